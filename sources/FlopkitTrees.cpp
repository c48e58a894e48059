// Copy-out and delete of whole directory trees on a QL floppy: files of the
// selection at once, then each selected directory by a walk of the tool's
// flat listing of the medium.
#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "FlopkitDriver.h"
#include "FlopkitLines.h"

bool BelongsToWalk(const std::string& name, const std::string& dir) {
    if (name.size() < dir.size()) return false;
    if (CompareNoCase(name.substr(0, dir.size()), dir) != 0) return false;
    return name.size() == dir.size() || name[dir.size()] == '_';
}

void FlopkitDriver::ListAll(std::vector<SourceEntry>& out) {
    ChildPipe* pipe = PipeOpen((ToolCommand() + " -d").c_str(), "r", nullptr);
    if (!pipe) {
        RecordError(errno ? errno : ENOENT, m_medium);
        return;
    }
    char buffer[256];
    for (int n = 0; PipeGets(buffer, sizeof buffer, pipe); ++n) {
        std::string line = CutAtNewline(buffer);
        if (TakeDirLine(n, line, nullptr) != DIR_LINE_ENTRY)
            out.push_back(SourceEntry{std::string(), 0, -1, 0});
        else
            out.push_back(SourceEntry{DirLineName(line), 0, -1, IsDirLine(line) ? MODE_DIR : 0});
    }
    PipeClose(pipe);
}

namespace {

const int kDone = -1;

}  // namespace

int FlopkitDriver::CopyOut(std::vector<int>* rows, SourceDriver* dst) {
    m_error = 0;
    size_t count = rows ? rows->size() : 0;
    std::vector<char> marked(count, 0);
    int dirCount = 0;
    // A name left out because it would leave the directory being written.
    auto unsafe = [this](const std::string& part, const std::string& qlName) {
        if (!LeavesHostDir(part)) return false;
        Skip(EINVAL, qlName.empty() ? std::string("\"\"") : qlName);
        return true;
    };
    DestinationScope asDestination(dst);
    // Only a file that arrived whole is handed on (a failed read must not
    // replace a good file of that name on the other medium), and it goes
    // from the temporary directory once the destination has it.
    auto extract = [this, dst](const std::string& host, const std::string& qlName) {
        bool arrived = ExtractWhole(host, qlName);
        DropAhead();  // an Extract of our own kind has taken it over
        if (!dst || !arrived) return;
        HandFileTo(dst, host, qlName);
        unlink(host.c_str());
    };

    char* saved = nullptr;
    char* tmp = nullptr;
    bool haveDir = true;
    int tempErrno = 0;
    if (dst && EnterTempDir(&saved, &tmp) != 0) {
        haveDir = false;
        tempErrno = errno ? errno : EACCES;
    }
    if (haveDir) {
        // The first file of the selection is read while the dialog is
        // built and painted.
        for (size_t i = 0; i < count; ++i) {
            int row = (*rows)[i];
            if (!IsRow(row) || IsDotName(m_listing[row].name) || IsDirMode(m_listing[row].mode)) continue;
            std::string q = GetName(row);
            std::string h = QlNameToNative(q, "");
            if (!LeavesHostDir(h)) StartAhead(h, q);
            break;
        }
    }
    StartProgress("Copying:");
    if (!haveDir) {
        // Nothing is taken off the medium when there is no private place
        // to put it: the working directory is another pane's.
        RecordError(tempErrno, tmp && *tmp ? tmp : "temporary directory");
    }

    for (size_t i = 0; haveDir && i < count && m_error == 0; ++i) {
        int row = (*rows)[i];
        if (!IsRow(row)) continue;
        const SourceEntry& e = m_listing[row];
        if (IsDotName(e.name)) continue;
        if (IsDirMode(e.mode)) {
            ++dirCount;
            continue;
        }
        std::string q = GetName(row);
        std::string h = QlNameToNative(q, "");
        bool safe = !unsafe(h, q);
        if (safe) StartAhead(h, q);
        ShowItem(q);
        marked[i] = 1;
        if (safe) extract(h, q);
    }

    if (haveDir && dirCount != 0) {
        std::vector<SourceEntry> flat;
        ListAll(flat);
        std::vector<std::pair<std::string, std::string>> stack;  // (QL prefix, host prefix)
        std::string qlPrefix, hostPrefix;
        for (size_t i = 0; i < count && m_error == 0; ++i) {
            int row = (*rows)[i];
            if (marked[i] || !IsRow(row) || IsDotName(m_listing[row].name)) continue;
            std::string dir = GetName(row);
            for (size_t j = 0; j < flat.size() && m_error == 0; ++j) {
                SourceEntry& f = flat[j];
                if (f.mode == kDone) continue;
                const std::string& name = f.name;
                if (!BelongsToWalk(name, dir)) continue;
                if (ReadsAsOption(name)) {
                    // Never read, and no host directory for it: everything
                    // under such a directory reads as an option too.
                    Skip(EINVAL, name);
                    f.mode = kDone;
                    continue;
                }
                while (!stack.empty() && name.compare(0, stack.back().first.size(), stack.back().first) != 0)
                    stack.pop_back();
                qlPrefix = stack.empty() ? std::string() : stack.back().first;
                hostPrefix = stack.empty() ? std::string() : stack.back().second;
                std::string rest = name.substr(qlPrefix.size());
                if (f.mode == MODE_DIR) {
                    if (!unsafe(rest, name)) {
                        std::string hostDir = hostPrefix + rest;
                        mkdir(hostDir.c_str(), 0777);  // an existing directory is used as it is
                        stack.push_back(std::make_pair(name + "_", hostDir + "/"));
                        // Named as the destination will name the files in it.
                        HandDirTo(dst, QlNameForHostFile("", hostDir), name);
                    }
                } else if (!unsafe(QlNameToNative(rest, ""), name)) {
                    std::string host = QlNameToNative(rest, hostPrefix);
                    StartAhead(host, name);
                    ShowItem(name);
                    extract(host, name);
                }
                f.mode = kDone;
            }
        }
    }

    // A first file started ahead that the copy never came to (an abort
    // while the dialog was first painted): nothing of it reaches the host.
    DropAhead();
    if (dst) LeaveTempDir(saved, tmp);
    EndProgress();
    ReportAndClearError();
    return 0;
}

int FlopkitDriver::Delete(std::vector<int>* rows) {
    m_error = 0;
    size_t count = rows ? rows->size() : 0;
    std::vector<char> marked(count, 0);
    int dirCount = 0;
    StartProgress("Deleting");
    // "Abort" while the dialog was first painted.
    bool aborted = m_error != 0;

    // The first failure of the whole delete is the one shown at its end.
    int firstError = 0;
    std::string firstPath, firstExitOf;
    auto keepFirst = [&] {
        if (m_error > 0 && firstError == 0) {
            firstError = m_error;
            firstPath = m_errPath;
            firstExitOf = m_exitOf;
        }
    };

    // Every selected file is tried, whatever happens to the others. An abort
    // meanwhile spares the directories.
    for (size_t i = 0; i < count; ++i) {
        int row = (*rows)[i];
        if (!IsRow(row)) continue;
        const SourceEntry& e = m_listing[row];
        if (IsDirMode(e.mode)) {
            if (!IsDotName(e.name)) ++dirCount;
            continue;
        }
        std::string q = GetName(row);
        m_error = 0;
        ShowItem(q);
        if (m_error != 0) aborted = true;
        Remove(q);
        keepFirst();
        marked[i] = 1;
    }
    m_error = 0;

    if (!aborted && dirCount != 0) {
        std::vector<SourceEntry> flat;
        ListAll(flat);
        for (size_t i = 0; i < count && m_error == 0; ++i) {
            int row = (*rows)[i];
            if (marked[i] || !IsRow(row) || IsDotName(m_listing[row].name)) continue;
            std::string dir = GetName(row);
            // Backwards: the tool lists a directory before its contents, so
            // the contents go first and the directory itself last.
            for (size_t j = flat.size(); j-- > 0 && m_error == 0;) {
                SourceEntry& f = flat[j];
                if (f.mode == kDone || !BelongsToWalk(f.name, dir)) continue;
                ShowItem(f.name);
                // "Abort" is handled while the name is shown; the entry is
                // still removed, but its result must not wipe the abort out.
                int abortValue = m_error;
                Remove(f.name);
                if (m_error == 0) m_error = abortValue;
                f.mode = kDone;
            }
        }
        keepFirst();
    }

    if (firstError != 0) {
        m_error = firstError;
        m_errPath = firstPath;
        m_exitOf = firstExitOf;
    }
    EndProgress();
    ReportAndClearError();
    return 0;
}
