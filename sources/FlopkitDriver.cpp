#include "FlopkitDriver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/textdlg.h>

#include "CommandText.h"
#include "DensityDialog.h"
#include "FlopkitLines.h"
#include "HostText.h"
#include "ProblemBox.h"
#include "ReplaceFile.h"
#include "TempName.h"

namespace {

// The system's text of a failed start: the runner's text when it gave one.
std::string StartErrorText(char* err, int savedErrno) {
    std::string text = err ? err : strerror(savedErrno);
    free(err);
    return text;
}

// The tool's name where the box tells its exit status.
const char kTool[] = "flopkit";

}  // namespace

FlopkitDriver::FlopkitDriver(std::string device) {
    m_medium = device;

    char* err = nullptr;
    ChildPipe* pipe = PipeOpen("flopkit -v", "r", &err);
    if (!pipe) {
        int saved = errno;
        ShowProblem("Error running flopkit\n" + StartErrorText(err, saved));
        m_error = -1;
        return;
    }
    free(err);
    char line[80];
    m_version = PipeGets(line, sizeof line, pipe) ? CutAtNewline(line) : std::string();
    // The rest of the output does not matter; the tool is not waited for.
    PipeClose(pipe);

    if (ToolTooOld()) {
        ShowVersionMismatch("flopkit");
        return;
    }
    m_error = 0;
}

FlopkitDriver::~FlopkitDriver() { DropAhead(); }

int FlopkitDriver::MinToolVersion() { return 213; }

bool FlopkitDriver::ToolTooOld() { return ReadFlopkitVersion(m_version) < MinToolVersion(); }

std::string FlopkitDriver::ToolCommand() const { return "flopkit " + QuoteArg(NotAnOption(m_medium)); }

std::string FlopkitDriver::ExtractCommand(const std::string& qlName) const {
    return ToolCommand() + " " + QuoteArg(qlName);
}

bool FlopkitDriver::AheadIs(const std::string& nativeFile, const std::string& command) const {
    return m_ahead && m_ahead->nativeFile == nativeFile && m_ahead->command == command;
}

void FlopkitDriver::RunTool(const std::string& args, const std::string& errPath) {
    int status = RunAndWait((ToolCommand() + args).c_str(), nullptr);
    if (status == -1 && errno > 0) {
        // The tool is gone (removed, PATH changed): the system's reason, so
        // that the end of a copy or delete can tell it.
        RecordError(errno, kTool);
        return;
    }
    RecordExitStatus(status, errPath, kTool);
}

int FlopkitDriver::RefuseQlName(const std::string& qlName) {
    if (!qlName.empty() && !ReadsAsOption(qlName)) return 0;
    return Refuse(EINVAL, qlName, GOES_ON);
}

void FlopkitDriver::SetDir(const std::string&) { m_curDir.clear(); }

int FlopkitDriver::LoadDir(std::string dir) {
    if (dir == "..") {
        size_t slash = m_curDir.rfind('/');
        if (slash == std::string::npos)
            m_curDir.clear();
        else
            m_curDir.erase(slash);
    } else if (dir == "/") {
        m_curDir.clear();
    } else if (dir != ".") {
        m_curDir = m_curDir.empty() ? dir : m_curDir + "/" + dir;
    }
    m_qlDir = m_curDir;
    for (char& c : m_qlDir)
        if (c == '/') c = '_';

    m_listing.clear();
    m_listing.push_back(SourceEntry{".", 0, -1, MODE_DIR});
    m_listing.push_back(SourceEntry{"..", 0, -1, MODE_DIR});

    char* err = nullptr;
    ChildPipe* pipe = PipeOpen((ToolCommand() + " -d").c_str(), "r", &err);
    if (!pipe) {
        int saved = errno;
        ShowProblem("Error getting directory for " + m_medium + "\n" + StartErrorText(err, saved));
        return 0;
    }
    free(err);

    std::string header;
    LevelFilter filter(m_qlDir);
    char buffer[1024];
    for (int n = 0; PipeGets(buffer, sizeof buffer, pipe); ++n) {
        std::string line = CutAtNewline(buffer);
        if (TakeDirLine(n, line, &header) != DIR_LINE_ENTRY) continue;
        SourceEntry e = ReadDirLine(line);
        std::string shown;
        if (filter.Take(e.name, e.mode == MODE_DIR, &shown)) {
            e.name = shown;
            m_listing.push_back(e);
        }
    }
    PipeClose(pipe);
    SortListing(m_listing);
    m_path = header + "  : " + m_medium + "/" + m_qlDir;
    return 0;
}

std::string FlopkitDriver::GetName(int row) {
    if (!IsRow(row)) return std::string();
    const std::string& name = m_listing[row].name;
    return m_qlDir.empty() ? name : m_qlDir + "_" + name;
}

int FlopkitDriver::CopyInFile(const std::string& relNativePath) {
    std::string qlName = QlNameForHostFile(m_qlDir, relNativePath);
    ShowItem(qlName);
    // "Abort" pressed while the item text was shown: the running copy stops
    // here instead of having the flag overwritten by this file's result.
    if (m_progress && m_error != 0) return 0;
    if (qlName.size() > kMaxQlName) return Refuse(ENAMETOOLONG, qlName, STOPS);
    if (int refused = RefuseQlName(qlName)) return refused;
    RunTool(" -W " + QuoteArg(NotAnOption(relNativePath) + "=" + qlName), qlName);
    return 0;
}

int FlopkitDriver::Extract(const std::string& nativeFile, const std::string& qlName) {
    if (int refused = RefuseQlName(qlName)) return refused;
    std::string command = ExtractCommand(qlName);
    if (AheadIs(nativeFile, command)) {
        std::unique_ptr<Capture> started = std::move(m_ahead);
        FinishCapture(*started);
        return 0;
    }
    DropAhead();
    CaptureToFile(command, nativeFile);
    return 0;
}

void FlopkitDriver::CaptureToFile(const std::string& command, const std::string& nativeFile) {
    Capture capture = OpenCapture(command, nativeFile);
    FinishCapture(capture);
}

FlopkitDriver::Capture FlopkitDriver::OpenCapture(const std::string& command, const std::string& nativeFile) {
    Capture c;
    c.nativeFile = nativeFile;
    c.command = command;
    // What would keep the file from being replaced is found before the tool
    // runs, as when the file itself was opened for writing.
    if (int refused = MayReplace(nativeFile)) {
        c.error = refused;
        c.errPath = nativeFile;
        return c;
    }
    c.fd = OpenBeside(nativeFile, ".korvel-", c.tempFile);
    if (c.fd < 0) {
        c.error = errno;
        c.errPath = nativeFile;
        return c;
    }
    c.pipe = PipeOpen(command.c_str(), "r", nullptr);
    if (!c.pipe) {
        c.error = errno ? errno : ENOENT;
        c.errPath = command;
        return c;
    }
    PipeWiden(c.pipe);
    return c;
}

void FlopkitDriver::FinishCapture(Capture& c) {
    if (c.error != 0) {
        RecordError(c.error, c.errPath);
        DropCapture(c);
        return;
    }
    FILE* out = fdopen(c.fd, "wb");
    if (!out) {
        RecordError(errno, c.nativeFile);
        DropCapture(c);
        return;
    }
    c.fd = -1;  // the stream owns it now
    std::string errPath;
    int error = PipeCopyToFile(c.pipe, out);
    if (error != 0) errPath = c.nativeFile;
    // Read to its end, the tool has ended: a non-zero exit is a failed read
    // (a name it cannot read, a bad medium), whatever it printed. An end
    // that could not be seen is EIO.
    bool exitStatus = false;
    if (error == 0) {
        int code = PipeExitStatus(c.pipe);
        exitStatus = code > 0;
        error = code < 0 ? EIO : code;
        errPath = c.command;
    }
    PipeClose(c.pipe);
    c.pipe = nullptr;
    if (error == 0 && fchmod(fileno(out), ModeForReplacing(c.nativeFile, 0664)) != 0) {
        error = errno;
        errPath = c.nativeFile;
    }
    errno = 0;
    if (fclose(out) != 0 && error == 0) {
        error = errno ? errno : EIO;
        errPath = c.nativeFile;
    }
    if (error == 0 && rename(c.tempFile.c_str(), c.nativeFile.c_str()) != 0) {
        error = errno;
        errPath = c.nativeFile;
    }
    if (error != 0) {
        unlink(c.tempFile.c_str());
        if (exitStatus)
            RecordExitStatus(error, errPath, kTool);
        else
            RecordError(error, errPath);
    }
    c.tempFile.clear();
}

void FlopkitDriver::DropCapture(Capture& c) {
    // The tool meets a closed pipe and ends; nothing of it reaches the host.
    if (c.pipe) PipeClose(c.pipe);
    if (c.fd >= 0) close(c.fd);
    if (!c.tempFile.empty()) unlink(c.tempFile.c_str());
    c.pipe = nullptr;
    c.fd = -1;
    c.tempFile.clear();
}

void FlopkitDriver::StartAhead(const std::string& nativeFile, const std::string& qlName) {
    // Never a run for a name the tool could take for an option.
    if (qlName.empty() || ReadsAsOption(qlName)) return;
    std::string command = ExtractCommand(qlName);
    if (AheadIs(nativeFile, command)) return;
    DropAhead();
    m_ahead.reset(new Capture(OpenCapture(command, nativeFile)));
}

void FlopkitDriver::DropAhead() {
    if (!m_ahead) return;
    DropCapture(*m_ahead);
    m_ahead.reset();
}

int FlopkitDriver::MkDir(const std::string& name, int) {
    // The name as given: a tree copy has already named it by the rule of
    // the files copied into it.
    std::string full = m_qlDir.empty() ? name : m_qlDir + "_" + name;
    if (name.empty() || full.size() > kMaxQlName) return Refuse(ENAMETOOLONG, full, STOPS);
    if (int refused = RefuseQlName(full)) return refused;
    RunTool(" -M " + QuoteArg(full), full);
    return 0;
}

int FlopkitDriver::Remove(const std::string& name) {
    if (int refused = RefuseQlName(name)) return refused;
    RunTool(" -r " + QuoteArg(name), name);
    return 0;
}

int FlopkitDriver::Info(const std::string& nativeFile) {
    CaptureToFile(ToolCommand() + " -i", nativeFile);
    return 0;
}

int FlopkitDriver::Format(wxWindow* parent) {
    wxString answer = wxGetTextFromUser("Disk Label: ", "Format Disk", "", nullptr, wxDefaultCoord, wxDefaultCoord, true);
    std::string label = HostBytes(answer);
    if (label.empty()) return 1;

    char letter = FormatDensity(label, [this] { return MediumSectors(m_medium.c_str()); });
    label = CutLabel(label);
    // The label follows the format option; the tool could read "-..." as
    // one more.
    if (ReadsAsOption(label)) return Refuse(EINVAL, label, STOPS);

    if (letter == 0) {
        DensityDialog* dialog = new DensityDialog(parent, "Disk Format");
        int rc = dialog->ShowModal();
        letter = dialog->GetDensity() == 0 ? 'd' : 'h';
        dialog->Destroy();
        if (rc != wxID_OK) return 1;
    }

    RunTool(std::string(" -f") + letter + "d " + QuoteArgAlways(label), m_medium);
    return 0;
}
