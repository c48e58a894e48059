/*
 * Runs one volkit process for a container and talks to it in strict turns: SendCommand writes a
 * line, and the reply is then read to its end mark by ReadReplyLine or DrainReply, since an unread
 * reply would be taken for the next command's. The constructor starts the session and checks the
 * version; SetDir and LoadDir move the tool's current directory and rebuild m_listing from it.
 * Once the output stops, m_toolEnded stays set, and ToolEnded turns it into an error of the
 * running operation.
 */
#include "VolkitDriver.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "CommandText.h"
#include "ProblemBox.h"
#include "VolkitLines.h"

VolkitDriver::VolkitDriver(std::string file)
    : m_childPipe(nullptr), m_process(nullptr), m_fileReadOnly(false), m_toolEnded(false) {
    m_medium = file;
    if (StartSession(file) != 0) {
        ShowProblem("Error running volkit\n" + file + "\n" + m_startError);
        m_error = -1;
        return;
    }
    SendCommand("version");
    std::string line;
    while (ReadReplyLine(&line)) m_version = line;
    // Without a version line, as when the tool ended at once, m_version reads as 0 and counts as
    // too old; "volkit 1.13" gives 1 * 100 + 13 = 113 and just passes.
    if (ToolTooOld()) {
        ShowVersionMismatch("volkit");
        return;
    }
    m_error = 0;
}

VolkitDriver::~VolkitDriver() {
    if (m_process) {
        SendCommand("quit");
        // Must come before PipeClose, which releases the handle waited on here. After a failed
        // start m_process is null and this whole block is skipped.
        WaitOrTerminate(m_process);
        PipeClose(m_childPipe);  // releases m_process too
        m_childPipe = nullptr;
        m_process = nullptr;
    }
}

int VolkitDriver::StartSession(const std::string& file) {
    m_fileReadOnly = false;
    const char* option = " -W ";
    if (access(file.c_str(), W_OK) != 0) {
        option = " ";
        m_writable = false;
        // Kept for the whole session: SetMode consults it and stays read-only whatever mode is
        // asked for.
        m_fileReadOnly = true;
    }
    if (access(file.c_str(), R_OK) != 0) {
        m_startError = strerror(errno);
        return -1;
    }
    std::string command = std::string("volkit") + option + QuoteArg(NotAnOption(file));
    char* err = nullptr;
    int rc = PipeOpenDuplex(&m_childPipe, &m_process, command.c_str(), &err);
    if (rc != 0) {
        // err may be null, which a std::string cannot be built from; its text is copied before the
        // free below.
        m_startError = err ? err : "";
        m_childPipe = nullptr;
        m_process = nullptr;
    }
    free(err);
    return rc;
}

void VolkitDriver::SendCommand(const std::string& text) {
    if (!m_childPipe) return;
    // One write a command: the tool wakes once for it.
    if (text.find('\n') == std::string::npos)
        PipePuts((text + "\n").c_str(), m_childPipe);
    else
        PipePuts(text.c_str(), m_childPipe);
}

// False means the end of the reply or the end of the tool's output; only m_toolEnded tells the two
// apart.
bool VolkitDriver::ReadReplyLine(std::string* out) {
    char buffer[512];
    if (!m_childPipe || !PipeGets(buffer, sizeof buffer, m_childPipe)) {
        // No end-of-reply line and nothing more: the tool has ended.
        m_toolEnded = true;
        return false;
    }
    if (IsEndOfReply(buffer)) return false;
    if (out) *out = CutReplyLine(buffer);
    return true;
}

void VolkitDriver::DrainReply() {
    while (ReadReplyLine(nullptr)) {
    }
}

int VolkitDriver::MinToolVersion() { return 113; }

bool VolkitDriver::ToolTooOld() { return ReadToolVersion(m_version) < MinToolVersion(); }

short VolkitDriver::SetMode(short qxlMode) {
    if (m_fileReadOnly) qxlMode = 0;
    m_writable = qxlMode != 0;
    const char* command = m_writable ? "RW" : "RO";
    fprintf(stderr, "%s %d\n", command, m_writable ? 1 : 0);
    fflush(stderr);
    SendCommand(command);
    std::string line;
    while (ReadReplyLine(&line)) m_version = line;
    // The mode really in force, which is 0 for a read-only container even if another was
    // requested.
    return qxlMode;
}

void VolkitDriver::SetDir(const std::string& dir) {
    // A name the command line cannot carry leaves the directory as it is.
    if (CarriesAsWord(dir) && !ReadsAsOption(dir)) {
        SendCommand("cd " + dir);
        DrainReply();
    }
    // Asked even when no "cd" was sent, so m_curDir follows where the tool is and not where it was
    // told to go.
    SendCommand("pwd");
    std::string line;
    while (ReadReplyLine(&line)) m_curDir = line;
    if (m_curDir == "/") m_curDir.clear();
}

int VolkitDriver::LoadDir(std::string dir) {
    // Refused: the current directory is read again.
    int refused = RefuseQlName(dir);
    SetDir(refused ? std::string(".") : dir);
    m_listing.clear();
    m_listing.push_back(SourceEntry{".", 0, -1, MODE_DIR});
    m_listing.push_back(SourceEntry{"..", 0, -1, MODE_DIR});
    ListEntries(m_listing);
    m_path = m_medium + ":" + m_curDir;
    SortListing(m_listing);
    return refused;
}

// Appends without clearing: LoadDir has already put its two dot rows into the vector.
void VolkitDriver::ListEntries(std::vector<SourceEntry>& out) {
    SendCommand("ls");
    std::string line;
    while (ReadReplyLine(&line)) out.push_back(ReadLsLine(line));
}

bool VolkitDriver::CarriesAsWord(const std::string& value) { return !value.empty() && FitsOneWord(value); }

int VolkitDriver::RefuseValue(const std::string& value, bool isLabel) {
    // "my disk" passes as a label but not as a word, where the blank would split it.
    if (isLabel ? !HasLineBreak(value) : CarriesAsWord(value)) return 0;
    return Refuse(EINVAL, value, STOPS);
}

int VolkitDriver::RefuseQlName(const std::string& name) {
    if (int refused = RefuseValue(name)) return refused;
    if (!ReadsAsOption(name)) return 0;
    return Refuse(EINVAL, name, GOES_ON);
}

bool VolkitDriver::ToolHasEnded() const { return m_toolEnded; }

bool VolkitDriver::ToolEnded(const std::string& item) {
    if (!m_toolEnded) return false;
    // A positive error recorded earlier is the cause worth reporting and stays; 0 or a negative
    // value gives way to EPIPE.
    if (m_error <= 0) {
        m_error = EPIPE;
        m_errPath = item;
    }
    return true;
}

bool VolkitDriver::AskToolDir(std::string& dir, const std::string& item) {
    SendCommand("pwd");
    std::string line, last;
    while (ReadReplyLine(&line)) last = line;
    if (ToolEnded(item)) return false;
    dir = QlDirOfPwdReply(last);
    return true;
}

std::string VolkitDriver::QlDir() const { return QlDirOfPwdReply(m_curDir); }

std::string VolkitDriver::WorkDirBase() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return std::string();
    std::string dir = buf;
    // "/" becomes empty here, so the result is "/" and not "//"; "/home/u" gives "/home/u/".
    if (!dir.empty() && dir.back() == '/') dir.pop_back();  // the root
    return dir + "/";
}
