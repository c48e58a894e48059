#include "SourceDriver.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "DriverHost.h"
#include "HostText.h"
#include "HostTree.h"
#include "ProblemBox.h"
#include "ProgressDialog.h"
#include "TempName.h"
#include "ToolText.h"

namespace {

// The blocks of EnterTempDir whose temporary directory was made here.
std::vector<char*> g_madeTempDirs;

// A tree copied in: each directory made on this source before its contents,
// the first error ending the whole tree; a link loop ends it with ELOOP
// instead of copying forever.
class CopyInWalk : public HostTreeVisitor {
public:
    explicit CopyInWalk(SourceDriver& drv) : m_drv(drv) {}

    bool Stopped() override { return m_drv.m_error != 0; }
    void PassedOver(const std::string& path, int error) override { m_drv.RecordError(error, path); }
    // The directory's QL name by the rule its files are named by, so that
    // they land inside it. A refused name leaves the whole tree out.
    bool Entered(const std::string& dir) override { return m_drv.MkDir(QlNameForHostFile("", dir), 0) == 0; }
    void Entry(const std::string& path, const struct stat&) override { m_drv.CopyInHostFile(path); }

private:
    SourceDriver& m_drv;
};

}  // namespace

SourceDriver::SourceDriver()
    : m_error(0), m_writable(true), m_native(false), m_progress(nullptr), m_skipError(0), m_asDestination(0) {}

SourceDriver::~SourceDriver() {}

int SourceDriver::CopyIn(SourceDriver*, std::vector<int>*) { return 0; }
int SourceDriver::CopyInFile(const std::string&) { return 0; }
int SourceDriver::CopyOut(std::vector<int>*, SourceDriver*) { return 0; }
int SourceDriver::Extract(const std::string&, const std::string&) { return 0; }
int SourceDriver::Format(wxWindow*) { return 0; }
int SourceDriver::MkDir(const std::string&, int) { return 0; }
int SourceDriver::Remove(const std::string&) { return 0; }
int SourceDriver::Delete(std::vector<int>*) { return 0; }
std::string SourceDriver::GetName(int row) {
    return IsRow(row) ? m_listing[row].name : std::string();
}
int SourceDriver::Info(const std::string&) { return 0; }
const char* SourceDriver::GetVersion() { return nullptr; }
short SourceDriver::SetMode(short) { return 1; }
bool SourceDriver::ToolHasEnded() const { return false; }

void SourceDriver::ReportError() {
    if (m_error <= 0) return;
    // Exit statuses come as wait statuses: the number sits in the high byte.
    if (m_error > 256) m_error >>= 8;
    if (m_exitOf.empty())
        ShowError(m_error, m_errPath);
    else
        ShowExitStatus(m_error, m_errPath, m_exitOf);
}

void SourceDriver::RecordError(int error, const std::string& path) {
    m_error = error;
    m_errPath = path;
    m_exitOf.clear();
}

void SourceDriver::RecordExitStatus(int status, const std::string& path, const char* tool) {
    m_error = status;
    if (status != 0) m_errPath = path;
    // -1, a run that could not be told, is no exit status and is not shown.
    if (status > 0)
        m_exitOf = tool;
    else
        m_exitOf.clear();
}

void SourceDriver::ReportAndClearError() {
    if (m_error <= 0 && m_skipError != 0) {
        m_error = m_skipError;
        m_errPath = m_skipPath;
        m_exitOf.clear();
    }
    if (m_error != 0) ReportError();
    m_errPath.clear();
    m_error = 0;
    m_exitOf.clear();
    m_skipError = 0;
    m_skipPath.clear();
}

int SourceDriver::Refuse(int error, const std::string& value, RefusalKind kind) {
    if (!InOperation()) {
        RecordError(error, value);
        ReportError();
        m_error = 0;
        m_errPath.clear();
    } else if (kind == STOPS) {
        RecordError(error, value);
    } else {
        Skip(error, value);
    }
    return error;
}

void SourceDriver::Skip(int error, const std::string& what) {
    if (m_skipError != 0) return;
    m_skipError = error;
    m_skipPath = what;
}

SourceDriver::DestinationScope::DestinationScope(SourceDriver* dst) : m_dst(dst) {
    if (m_dst) ++m_dst->m_asDestination;
}

SourceDriver::DestinationScope::~DestinationScope() {
    if (!m_dst || --m_dst->m_asDestination > 0) return;
    m_dst->m_skipError = 0;
    m_dst->m_skipPath.clear();
}

void SourceDriver::CopyInHostFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        RecordError(errno, path);
        return;
    }
    // A FIFO would block the tool (and the window) for good, a device would
    // be read whole: only regular files, also behind a link, are copied.
    if (!S_ISREG(st.st_mode)) {
        Skip(EINVAL, path);
        return;
    }
    CopyInFile(path);
}

int SourceDriver::EnterTempDir(char** saved, char** tmp) {
    char* block = new char[2 * kHostPathRoom]();
    *saved = block;
    *tmp = block + kHostPathRoom;
    // Without a way back the copy must not start.
    if (!getcwd(*saved, kHostPathRoom)) {
        (*saved)[0] = '\0';
        return -1;
    }
    if (!MakeTempName(*tmp)) {
        (*tmp)[0] = '\0';
        return -1;
    }
    // A directory of that name that someone else made is neither entered
    // nor, afterwards, removed: only a directory made here is ours.
    if (mkdir(*tmp, 0700) != 0) return -1;
    g_madeTempDirs.push_back(block);
    return chdir(*tmp);
}

void SourceDriver::LeaveTempDir(char* saved, char* tmp) {
    if (saved && saved[0] != '\0' && chdir(saved) != 0) {
        // The tree is removed by its full name whether or not we got back.
    }
    auto made = std::find(g_madeTempDirs.begin(), g_madeTempDirs.end(), saved);
    if (saved && made != g_madeTempDirs.end()) {
        g_madeTempDirs.erase(made);
        if (tmp) RemoveTree(tmp);
    }
    delete[] saved;
}

int SourceDriver::RemoveTree(const char* path) { return RemoveHostTree(path, TREE_CROSSES_MOUNTS); }

int SourceDriver::CopyInTree(const std::string& dir) {
    CopyInWalk walk(*this);
    WalkHostTree(dir, TREE_LOOPS, walk);
    return 0;
}

std::string SourceDriver::QlNameToNative(const std::string& qlName, const std::string& prefix) {
    std::string name = qlName;
    std::replace(name.begin(), name.end(), '_', '.');
    return prefix.empty() ? name : prefix + name;
}

bool SourceDriver::ExtractWhole(const std::string& nativeFile, const std::string& qlName) {
    // An abort pressed while the name was shown leaves its value: the file
    // under way still counts when it arrived.
    int before = m_error;
    return Extract(nativeFile, qlName) == 0 && m_error == before;
}

void SourceDriver::HandFileTo(SourceDriver* dst, const std::string& relPath, const std::string& item) {
    if (!dst) return;
    dst->CopyInFile(relPath);
    StopIfEnded(dst, item);
}

void SourceDriver::HandDirTo(SourceDriver* dst, const std::string& name, const std::string& item) {
    if (!dst) return;
    dst->MkDir(name, 0);
    StopIfEnded(dst, item);
}

void SourceDriver::StopIfEnded(SourceDriver* dst, const std::string& item) {
    if (dst->ToolHasEnded() && m_error <= 0) RecordError(EPIPE, item);
}

void SourceDriver::StartProgress(const char* label) {
    m_exitOf.clear();
    m_skipError = 0;
    m_skipPath.clear();
    m_progress = new ProgressDialog(GetDriverHost()->GetDialogParent(), "Working..", label, &m_error);
    m_progress->Show(true);
    m_progress->StartBusy();
}

void SourceDriver::ShowItem(const std::string& text) {
    if (m_progress) m_progress->SetItemText(HostText(text));
}

void SourceDriver::EndProgress() {
    if (!m_progress) return;
    m_progress->Close(false);
    m_progress = nullptr;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<signed char>(a[i]);
        int cb = static_cast<signed char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 'a' - 'A';
        if (cb >= 'a' && cb <= 'z') cb -= 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool LessNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == -1; }

void SortListing(std::vector<SourceEntry>& listing) {
    // The key is a group letter ('a' directories, 'z' the rest) before the
    // name: the group decides first, then the name, without building keys.
    std::sort(listing.begin(), listing.end(), [](const SourceEntry& x, const SourceEntry& y) {
        bool dx = IsDirMode(x.mode), dy = IsDirMode(y.mode);
        if (dx != dy) return dx;
        return LessNoCase(x.name, y.name);
    });
}
