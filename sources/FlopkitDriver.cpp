#include "FlopkitDriver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <wx/textdlg.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "DensityDialog.h"
#include "FlopkitLines.h"
#include "HostText.h"
#include "ProblemBox.h"
#include "ProgressDialog.h"
#include "TempName.h"

namespace {



// The system's text of a failed start: the runner's text when it gave one.
std::string StartErrorText(char* err, int savedErrno) {
    std::string text = err ? err : strerror(savedErrno);
    free(err);
    return text;
}

}  // namespace

struct FlopkitDriver::Capture {
    std::string nativeFile;
    std::string command;
    int fd = -1;
    // Opened ahead without truncating: emptied only when the run is taken
    // over, and removed again when dropped if it was made for this run.
    bool truncateLater = false;
    bool created = false;
    ChildPipe* pipe = nullptr;
    int error = 0;
    std::string errPath;
};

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

std::string FlopkitDriver::ToolCommand() const { return "flopkit " + QuoteArg(m_medium); }

std::string FlopkitDriver::ExtractCommand(const std::string& qlName) const {
    return ToolCommand() + " " + QuoteArg(qlName);
}

bool FlopkitDriver::AheadIs(const std::string& nativeFile, const std::string& command) const {
    return m_ahead && m_ahead->nativeFile == nativeFile && m_ahead->command == command;
}

void FlopkitDriver::RunTool(const std::string& args, const std::string& errPath) {
    m_error = RunAndWait((ToolCommand() + args).c_str(), nullptr);
    if (m_error != 0) m_errPath = errPath;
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
        if (n == 0) {
            header = line;
        } else if (n == 1) {
            header += " " + line;
        } else if (n > 2) {
            SourceEntry e = ReadDirLine(line);
            std::string shown;
            if (filter.Take(e.name, e.mode == MODE_DIR, &shown)) {
                e.name = shown;
                m_listing.push_back(e);
            }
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
    if (qlName.size() > 36) {
        m_error = ENAMETOOLONG;
        m_errPath = qlName;
        return 0;
    }
    RunTool(" -W " + QuoteArg(relNativePath + "=" + qlName), qlName);
    return 0;
}

int FlopkitDriver::Extract(const std::string& nativeFile, const std::string& qlName) {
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
    Capture capture = OpenCapture(command, nativeFile, false);
    FinishCapture(capture);
}

FlopkitDriver::Capture FlopkitDriver::OpenCapture(const std::string& command, const std::string& nativeFile,
                                                  bool keepExisting) {
    Capture c;
    c.nativeFile = nativeFile;
    c.command = command;
    if (keepExisting) {
        c.fd = open(nativeFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
        if (c.fd >= 0) {
            c.created = true;
        } else if (errno == EEXIST) {
            c.fd = open(nativeFile.c_str(), O_WRONLY | O_CLOEXEC);
            c.truncateLater = true;
        }
    } else {
        c.fd = open(nativeFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
    }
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
    // Room for a whole floppy file where the system allows it (else the
    // most an ordinary user may have): the tool writes on instead of
    // waiting for each 64 KB to be taken. Without it the copy is only
    // slower.
    if (fcntl(c.pipe->outRead, F_SETPIPE_SZ, 2 << 20) < 0) (void)fcntl(c.pipe->outRead, F_SETPIPE_SZ, 1 << 20);
    return c;
}

void FlopkitDriver::FinishCapture(Capture& c) {
    if (c.fd >= 0 && c.truncateLater && ftruncate(c.fd, 0) != 0 && c.error == 0) {
        c.error = errno;
        c.errPath = c.nativeFile;
    }
    if (c.error != 0) {
        // The file stays, emptied, when only the tool could not be started.
        m_error = c.error;
        m_errPath = c.errPath;
        if (c.pipe) PipeClose(c.pipe);
        if (c.fd >= 0) close(c.fd);
        c.pipe = nullptr;
        c.fd = -1;
        return;
    }
    ChildPipe* pipe = c.pipe;
    int fd = c.fd;
    c.pipe = nullptr;
    c.fd = -1;
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        m_error = errno;
        m_errPath = c.nativeFile;
        close(fd);
        PipeClose(pipe);
        return;
    }
    // The blocks go through a file stream: one write per 64 KB, not per
    // block.
    std::vector<char> streamBuffer(65536);
    setvbuf(out, streamBuffer.data(), _IOFBF, streamBuffer.size());
    char block[512];
    int n;
    while ((n = PipeReadFully(block, 1, sizeof block, pipe)) > 0) {
        // A host file that cannot take the bytes (a full disk) is an error,
        // not a short copy.
        errno = 0;
        if (fwrite(block, 1, (size_t)n, out) != (size_t)n) {
            m_error = errno ? errno : EIO;
            m_errPath = c.nativeFile;
            break;
        }
    }
    PipeClose(pipe);
    errno = 0;
    if (fclose(out) != 0 && m_error == 0) {
        m_error = errno ? errno : EIO;
        m_errPath = c.nativeFile;
    }
}

void FlopkitDriver::DropCapture(Capture& c, bool removeMadeFile) {
    // The tool meets a closed pipe and ends; nothing of it reaches the host.
    if (c.pipe) PipeClose(c.pipe);
    if (c.fd >= 0) close(c.fd);
    if (c.created && removeMadeFile) unlink(c.nativeFile.c_str());
    c.pipe = nullptr;
    c.fd = -1;
}

void FlopkitDriver::StartAhead(const std::string& nativeFile, const std::string& qlName) {
    std::string command = ExtractCommand(qlName);
    if (AheadIs(nativeFile, command)) return;
    DropAhead();
    m_ahead.reset(new Capture(OpenCapture(command, nativeFile, true)));
}

void FlopkitDriver::DropAhead(bool removeMadeFile) {
    if (!m_ahead) return;
    DropCapture(*m_ahead, removeMadeFile);
    m_ahead.reset();
}

int FlopkitDriver::MkDir(const std::string& name, int) {
    std::string full = m_qlDir.empty() ? name : m_qlDir + "_" + name;
    if (full.empty() || full.size() > 36) {
        m_error = ENAMETOOLONG;
        m_errPath = full;
        return 0;
    }
    RunTool(" -M " + QuoteArg(full), full);
    return 0;
}

int FlopkitDriver::Remove(const std::string& name) {
    RunTool(" -r " + QuoteArg(name), name);
    return 0;
}

void FlopkitDriver::Info(const std::string& nativeFile) { CaptureToFile(ToolCommand() + " -i", nativeFile); }

int FlopkitDriver::Format(wxWindow* parent) {
    wxString answer = wxGetTextFromUser("Disk Label: ", "Format Disk", "", nullptr, wxDefaultCoord, wxDefaultCoord, true);
    std::string label = HostBytes(answer);
    if (label.empty()) return 1;

    char letter = 0;
    if (LabelHasDensityMark(label))
        letter = DensityOfLabel(label);
    else
        letter = DensityOfSectors(MediumSectors(m_medium.c_str()));
    if (label.size() > 10) label.erase(10);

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
