// The QXL.WIN source's copies, deletion, new directories, information and
// formatting: all through the running tool process.
#include "VolkitDriver.h"

#include <cerrno>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "HostText.h"
#include "QxlFormatDialog.h"
#include "ReplaceFile.h"
#include "VolkitLines.h"

namespace {

std::string StripPrefix(const std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
}

// Two QL directory names for the same directory, whatever form each came in.
bool SameQlDir(const std::string& a, const std::string& b) {
    return CompareNoCase(QlDirOfPwdReply(a), QlDirOfPwdReply(b)) == 0;
}

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "_" + name; }

}  // namespace

bool VolkitDriver::LeftOutOfCopy(const std::string& name, const std::string& qlPath) {
    // Nothing taken from the container lands outside the directory being
    // written; the user is told at the end what was left out (an empty name
    // is refused as such later).
    if (name.empty() || !LeavesHostDir(name)) return false;
    Skip(EINVAL, qlPath);
    return true;
}

int VolkitDriver::CopyInFile(const std::string& relNativePath) {
    std::string base = WorkDirBase();
    if (base.empty()) {
        m_error = errno ? errno : ENOENT;
        m_errPath = relNativePath;
        return 0;
    }
    std::string hostPath = base + relNativePath;
    std::string qlName = QlNameForHostFile("", relNativePath);
    ShowItem(qlName);
    // The limit holds for the whole QL name, the pane's directory included.
    std::string whole = QlNameForHostFile(QlDir(), relNativePath);
    if (whole.size() > kMaxQlName) return Refuse(ENAMETOOLONG, whole, STOPS);
    if (int refused = RefuseValue(hostPath)) return refused;
    if (int refused = RefuseQlName(qlName)) return refused;
    SendCommand("wr " + hostPath + " " + qlName);
    DrainReply();
    ToolEnded(qlName);
    return 0;
}

int VolkitDriver::CopyOut(std::vector<int>* rows, SourceDriver* dst) {
    char* saved = nullptr;
    char* tmp = nullptr;
    int entered = 0;
    int enterErr = 0;
    DestinationScope asDestination(dst);
    if (dst) {
        entered = EnterTempDir(&saved, &tmp);
        enterErr = errno;
    }
    m_error = 0;
    StartProgress("Copying:");
    if (entered != 0) {
        // Still in the former directory: nothing may be extracted here.
        m_error = enterErr ? enterErr : EIO;
        m_errPath = tmp ? tmp : "";
    }
    std::string base = WorkDirBase();
    if (m_error == 0 && base.empty()) {
        m_error = errno ? errno : ENOENT;
        m_errPath = ".";
    }
    for (size_t i = 0; rows && i < rows->size() && m_error == 0; ++i) {
        int row = (*rows)[i];
        if (!IsRow(row)) continue;
        std::string name = GetName(row);
        if (IsDotName(name)) continue;
        if (LeftOutOfCopy(name, name)) continue;
        if (IsDirMode(m_listing[row].mode)) {
            std::string hostPath = base;
            WalkTree(name, hostPath, WALK_COPY_OUT, dst, QlDir());
        } else {
            std::string hostFile = QlNameToNative(name, base);
            ShowItem(name);
            // An abort during the label still lets the item under way finish;
            // only a file that did not arrive is not handed on.
            if (ExtractWhole(hostFile, name)) HandFileTo(dst, StripPrefix(hostFile, base), name);
        }
    }
    m_slot.Drop();
    if (dst) LeaveTempDir(saved, tmp);
    EndProgress();
    ReportAndClearError();
    return 0;
}

void VolkitDriver::WalkTree(const std::string& dirName, std::string& hostPath, int kind, SourceDriver* dst,
                            const std::string& parentDir) {
    if (IsDotName(dirName)) return;
    if (kind == WALK_COPY_OUT && !dirName.empty() && LeavesHostDir(dirName)) return;
    // Refused before "cd": a walk that stayed in the parent would list, and
    // in a delete remove, the parent's entries.
    if (RefuseQlName(dirName)) return;
    std::string here = Join(parentDir, dirName);
    SendCommand("cd " + dirName + "\n");
    DrainReply();
    // Where the tool is decides whether the walk goes on: a name that the
    // listing's columns could not carry exactly (a trailing blank) or a
    // directory removed meanwhile leaves it where it was.
    std::string now;
    if (ToolEnded(here) || !AskToolDir(now, here)) return;
    if (!SameQlDir(now, here)) {
        if (SameQlDir(now, parentDir)) {
            Skip(ENOENT, here);
        } else {
            // Somewhere else: nothing more may be touched.
            m_error = EIO;
            m_errPath = here;
        }
        return;
    }
    std::vector<SourceEntry> entries;
    ListEntries(entries);
    if (ToolEnded(here)) return;
    std::string remembered = hostPath;
    hostPath += dirName;
    std::string base;
    if (dst) base = WorkDirBase();
    if (kind == WALK_COPY_OUT) {
        mkdir(hostPath.c_str(), 0777);  // may exist already: the walk goes on
        // Named as the destination will name the files in it.
        HandDirTo(dst, QlNameForHostFile("", StripPrefix(hostPath, base)), here);
    }
    hostPath += "/";
    std::string labelDir = QlDir();
    for (size_t i = 0; i < entries.size() && m_error == 0; ++i) {
        const SourceEntry& e = entries[i];
        if (kind == WALK_COPY_OUT && (IsDotName(e.name) || LeftOutOfCopy(e.name, Join(here, e.name)))) continue;
        if (IsDirMode(e.mode)) {
            WalkTree(e.name, hostPath, kind, dst, here);
            continue;
        }
        std::string hostFile = QlNameToNative(e.name, hostPath);
        ShowItem(Join(labelDir, e.name));
        if (kind == WALK_COPY_OUT) {
            if (ExtractWhole(hostFile, e.name)) HandFileTo(dst, StripPrefix(hostFile, base), e.name);
        } else {
            RemoveOne(e.name, e.mode);
        }
    }
    hostPath = remembered;
    if (m_toolEnded) return;
    SendCommand("cd ..");
    DrainReply();
    if (ToolEnded(here) || !AskToolDir(now, here)) return;
    if (!SameQlDir(now, parentDir)) {
        m_error = EIO;
        m_errPath = here;
        return;
    }
    // Also after an abort or an error inside: the tool removes only an empty
    // directory, so one the walk emptied goes and any other stays.
    if (kind == WALK_DELETE) RemoveOne(dirName, MODE_DIR);
}

int VolkitDriver::Extract(const std::string& nativeFile, const std::string& qlName) {
    if (int refused = RefuseQlName(qlName)) return refused;
    if (int refused = RefuseValue(nativeFile)) return refused;
    // What would keep the file from being opened for writing leaves it as it
    // is, and the tool is not asked.
    int error = MayReplace(nativeFile);
    // The tool writes into a directory of our own beside the file, which it
    // replaces only once the whole reply came and the file is there: a tool
    // that dies on the way leaves the user's file as it was.
    // A copy keeps one slot for the files of a directory; a view, its own.
    WriteSlot single;
    WriteSlot& slot = InOperation() ? m_slot : single;
    if (error == 0) error = slot.Make(nativeFile, ".korvel-");
    if (error != 0) {
        RecordError(error, nativeFile);
        return 0;
    }
    SendCommand("cp " + qlName + " >" + slot.Path());
    DrainReply();
    if (ToolEnded(qlName)) return 0;
    error = slot.ReplaceTarget(nativeFile, 0666);
    if (error == ENOENT) {
        // Nothing there: the tool could not read the entry (its reply is not
        // examined), and the old file stays. A copy hands nothing on and
        // names the entry at its end; a view shows an empty file.
        if (!InOperation()) return 0;
        Skip(ENOENT, qlName);
        return ENOENT;
    }
    if (error != 0) RecordError(error, nativeFile);
    return 0;
}

int VolkitDriver::MkDir(const std::string& name, int mode) {
    (void)mode;
    // The name as given (a tree copy has already named it by the rule of the
    // files copied into it); the QL limit holds for the whole name, the
    // pane's directory included.
    std::string whole = QlDir().empty() ? name : QlDir() + "_" + name;
    if (name.empty() || whole.size() > kMaxQlName) return Refuse(ENAMETOOLONG, whole, STOPS);
    if (int refused = RefuseQlName(name)) return refused;
    SendCommand("mkdir " + name);
    DrainReply();
    ToolEnded(name);
    return 0;
}

void VolkitDriver::RemoveOne(const std::string& name, int mode) {
    if (RefuseQlName(name)) return;
    SendCommand((IsDirMode(mode) ? "rmdir " : "rm ") + name);
    DrainReply();
    ToolEnded(name);
}

int VolkitDriver::Delete(std::vector<int>* rows) {
    m_error = 0;
    StartProgress("Deleting:");
    std::string base = WorkDirBase();
    for (size_t i = 0; rows && i < rows->size() && m_error == 0; ++i) {
        int row = (*rows)[i];
        if (!IsRow(row)) continue;
        std::string name = GetName(row);
        if (IsDotName(name)) continue;
        if (IsDirMode(m_listing[row].mode)) {
            std::string hostPath = base;
            WalkTree(name, hostPath, WALK_DELETE, nullptr, QlDir());
        } else {
            ShowItem(name);
            RemoveOne(name, 0);
        }
    }
    EndProgress();
    ReportAndClearError();
    return 0;
}

int VolkitDriver::Info(const std::string& nativeFile) {
    if (int refused = RefuseValue(nativeFile)) return refused;
    SendCommand("info >" + nativeFile);
    DrainReply();
    return 0;
}

int VolkitDriver::Format(wxWindow* parent) {
    // Nothing left from an earlier operation (a copy that had this driver as
    // its destination) may stand for what happens here.
    m_error = 0;
    m_errPath.clear();
    // The tool ending on the way is told once, naming the container.
    auto ended = [this](const std::string& file) {
        if (!ToolEnded(file)) return false;
        ReportAndClearError();
        return true;
    };
    SendCommand("info");
    std::string line;
    std::string file;
    std::string label;
    int sizeMb = 8;  // as for a new file when the reply gives none
    if (!ReadReplyLine(&line)) {
        ended(m_medium);
        return -1;
    }
    if (!ReadInfoFile(line, file)) {
        DrainReply();
        return -1;
    }
    for (int n = 2; n <= 4; ++n) {
        if (!ReadReplyLine(&line)) {
            ended(m_medium);
            return -1;
        }
        if (n == 2) ReadInfoLabel(line, label);
        if (n == 4) ReadInfoSize(line, sizeMb);
    }
    DrainReply();
    if (ended(m_medium)) return -1;

    wxString fileText = HostText(file);
    wxString labelText = HostText(label);
    QxlFormatDialog* dialog = new QxlFormatDialog(parent, "Disk Format", &fileText, &labelText, &sizeMb);
    int answer = dialog->ShowModal();
    dialog->Destroy();
    if (answer != wxID_OK) return 0;

    file = HostBytes(fileText);
    label = HostBytes(labelText);
    // The label is the command's last word and may hold blanks; the file
    // may not be empty, and neither may read as an option.
    if (int refused = RefuseValue(file)) return refused;
    if (int refused = RefuseValue(label, true)) return refused;
    if (ReadsAsOption(label)) return Refuse(EINVAL, label, STOPS);
    std::string fileWord = NotAnOption(file);
    SendCommand("close");
    DrainReply();
    std::ostringstream command;
    command << "format " << fileWord << " " << sizeMb << " " << label;
    SendCommand(command.str());
    DrainReply();
    if (ended(file)) return -1;
    if (access(file.c_str(), W_OK) == 0) {
        SendCommand("open " + fileWord);
        m_medium = file;
    } else {
        m_errPath = file;
        m_error = errno;
        ReportAndClearError();
        SendCommand("open");
    }
    DrainReply();
    if (ended(file)) return -1;
    return 0;
}
