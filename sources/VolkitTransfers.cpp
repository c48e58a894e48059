// The QXL.WIN source's copies, deletion, new directories, information and
// formatting: all through the running tool process.
#include "VolkitDriver.h"

#include <cerrno>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "QxlFormatDialog.h"
#include "VolkitLines.h"
#include "HostText.h"

namespace {

const size_t kMaxQlName = 36;

std::string StripPrefix(const std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return path;
}



}  // namespace


int VolkitDriver::CopyInFile(const std::string& relNativePath) {
    std::string base = WorkDirBase();
    if (base.empty()) {
        m_error = errno ? errno : ENOENT;
        m_errPath = relNativePath;
        return 0;
    }
    std::string hostPath = base + relNativePath;
    std::string qlName = QlNameOfHostPath(relNativePath);
    ShowItem(qlName);
    if (qlName.size() > kMaxQlName) {
        m_error = ENAMETOOLONG;
        m_errPath = qlName;
        return 0;
    }
    if (Refused(hostPath) || Refused(qlName)) return 0;
    SendCommand("wr " + hostPath + " " + qlName);
    DrainReply();
    return 0;
}

int VolkitDriver::CopyOut(std::vector<int>* rows, SourceDriver* dst) {
    char* saved = nullptr;
    char* tmp = nullptr;
    int entered = 0;
    int enterErr = 0;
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
        // Nothing taken from the container lands outside the directory
        // being written.
        if (IsUnsafeHostName(name)) continue;
        if (IsDirMode(m_listing[row].mode)) {
            std::string hostPath = base;
            WalkTree(name, hostPath, WALK_COPY_OUT, dst);
        } else {
            std::string hostFile = QlNameToNative(name, base);
            ShowItem(name);
            // An abort during the label still lets the item under way finish;
            // only a file that Extract refused is not handed on.
            int before = m_error;
            Extract(hostFile, name);
            if (dst && m_error == before) dst->CopyInFile(StripPrefix(hostFile, base));
        }
    }
    if (dst) LeaveTempDir(saved, tmp);
    EndProgress();
    ReportAndClearError();
    return 0;
}

void VolkitDriver::WalkTree(const std::string& dirName, std::string& hostPath, int kind, SourceDriver* dst) {
    if (IsDotName(dirName)) return;
    if (kind == WALK_COPY_OUT && IsUnsafeHostName(dirName)) return;
    // Refused before "cd": a walk that stayed in the parent would list, and
    // in a delete remove, the parent's entries.
    if (Refused(dirName)) return;
    std::string remembered = hostPath;
    hostPath += dirName;
    SendCommand("cd " + dirName + "\n");
    DrainReply();
    std::vector<SourceEntry> entries;
    ListEntries(entries);
    std::string base;
    if (dst) base = WorkDirBase();
    if (kind == WALK_COPY_OUT) {
        mkdir(hostPath.c_str(), 0777);  // may exist already: the walk goes on
        if (dst) {
            std::string rel = StripPrefix(hostPath, base);
            for (char& c : rel)
                if (c == '/') c = '_';
            dst->MkDir(rel, 0);
        }
    }
    hostPath += "/";
    for (size_t i = 0; i < entries.size() && m_error == 0; ++i) {
        const SourceEntry& e = entries[i];
        if (kind == WALK_COPY_OUT && IsUnsafeHostName(e.name)) continue;
        if (IsDirMode(e.mode)) {
            WalkTree(e.name, hostPath, kind, dst);
            continue;
        }
        std::string label = m_curDir.empty() ? e.name : m_curDir + "_" + e.name;
        std::string hostFile = QlNameToNative(e.name, hostPath);
        ShowItem(label);
        if (kind == WALK_COPY_OUT) {
            int before = m_error;
            Extract(hostFile, e.name);
            if (dst && m_error == before) dst->CopyInFile(StripPrefix(hostFile, base));
        } else {
            RemoveOne(e.name, e.mode);
        }
    }
    SendCommand("cd ..");
    DrainReply();
    // Also after an abort or an error inside: the tool removes only an empty
    // directory, so one the walk emptied goes and any other stays.
    if (kind == WALK_DELETE) RemoveOne(dirName, MODE_DIR);
    hostPath = remembered;
}

int VolkitDriver::Extract(const std::string& nativeFile, const std::string& qlName) {
    if (Refused(qlName) || Refused(nativeFile)) return 0;
    SendCommand("cp " + qlName + " >" + nativeFile);
    DrainReply();
    return 0;
}

int VolkitDriver::MkDir(const std::string& name, int mode) {
    (void)mode;
    // Inside a directory the new directory's QL name holds the directory's
    // own name too, and the whole name has the QL limit.
    std::string tested = m_curDir.empty() ? name : m_curDir + "_" + name;
    if (name.empty() || tested.size() > kMaxQlName) {
        m_error = ENAMETOOLONG;
        m_errPath = tested;
        return 0;
    }
    if (Refused(name)) return 0;
    SendCommand("mkdir " + name);
    DrainReply();
    return 0;
}

void VolkitDriver::RemoveOne(const std::string& name, int mode) {
    if (Refused(name)) return;
    SendCommand((IsDirMode(mode) ? "rmdir " : "rm ") + name);
    DrainReply();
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
            WalkTree(name, hostPath, WALK_DELETE, nullptr);
        } else {
            ShowItem(name);
            RemoveOne(name, 0);
        }
    }
    EndProgress();
    ReportAndClearError();
    return 0;
}

void VolkitDriver::Info(const std::string& nativeFile) {
    if (Refused(nativeFile)) return;
    SendCommand("info >" + nativeFile);
    DrainReply();
}

int VolkitDriver::Format(wxWindow* parent) {
    SendCommand("info");
    std::string line;
    std::string file;
    std::string label;
    int sizeMb = 8;  // as for a new file when the reply gives none
    if (!ReadReplyLine(&line)) return -1;
    if (!ReadInfoFile(line, file)) {
        DrainReply();
        return -1;
    }
    if (!ReadReplyLine(&line)) return -1;
    ReadInfoLabel(line, label);
    if (!ReadReplyLine(&line)) return -1;
    if (!ReadReplyLine(&line)) return -1;
    ReadInfoSize(line, sizeMb);
    DrainReply();

    wxString fileText = HostText(file);
    wxString labelText = HostText(label);
    QxlFormatDialog* dialog = new QxlFormatDialog(parent, "Disk Format", &fileText, &labelText, &sizeMb);
    int answer = dialog->ShowModal();
    dialog->Destroy();
    if (answer != wxID_OK) return 0;

    file = HostBytes(fileText);
    label = HostBytes(labelText);
    // The label is the command's last word and may hold blanks.
    if (Refused(file) || Refused(label, true)) {
        ReportError();
        return 0;
    }
    SendCommand("close");
    DrainReply();
    std::ostringstream command;
    command << "format " << file << " " << sizeMb << " " << label;
    SendCommand(command.str());
    DrainReply();
    if (access(file.c_str(), W_OK) == 0) {
        SendCommand("open " + file);
        m_medium = file;
    } else {
        m_errPath = file;
        m_error = errno;
        ReportError();
        SendCommand("open");
    }
    DrainReply();
    return 0;
}
