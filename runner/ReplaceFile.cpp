#include "ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int MayReplace(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (access(target.c_str(), W_OK) != 0) return errno ? errno : EACCES;
    return 0;
}

namespace {

// The directory target lies in.
std::string DirOf(const std::string& target) {
    size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
}

// The template of a new name beside target: its directory, prefix and the
// six characters mkstemp and mkdtemp replace.
std::vector<char> TemplateBeside(const std::string& target, const char* prefix) {
    std::string name = DirOf(target) + "/" + prefix + "XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    return buf;
}

}  // namespace

int OpenBeside(const std::string& target, const char* prefix, std::string& tempPath) {
    std::vector<char> buf = TemplateBeside(target, prefix);
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) tempPath = buf.data();
    return fd;
}

mode_t ModeForReplacing(const std::string& target, mode_t createMode) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    return createMode & ~mask;
}

int WriteSlot::Make(const std::string& target, const char* prefix) {
    std::string parent = DirOf(target);
    if (!m_dir.empty() && parent == m_parent) {
        // What an earlier run left (a tool that ended mid-write) goes.
        unlink(m_file.c_str());
        return 0;
    }
    Drop();
    std::vector<char> buf = TemplateBeside(target, prefix);
    if (!mkdtemp(buf.data())) return errno ? errno : EIO;
    m_parent = parent;
    m_dir = buf.data();
    m_file = m_dir + "/new";
    return 0;
}

int WriteSlot::ReplaceTarget(const std::string& target, mode_t createMode) {
    int error = ENOENT;
    struct stat st;
    // Only a regular file counts as arrived: the directory is ours alone, so
    // what is there is what the other process wrote.
    if (!m_file.empty() && lstat(m_file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        error = 0;
        mode_t mode = ModeForReplacing(target, createMode);
        if (((st.st_mode & 07777) != mode && chmod(m_file.c_str(), mode) != 0) ||
            rename(m_file.c_str(), target.c_str()) != 0)
            error = errno ? errno : EIO;
    }
    if (error != 0 && !m_file.empty()) unlink(m_file.c_str());
    return error;
}

void WriteSlot::Drop() {
    if (m_dir.empty()) return;
    unlink(m_file.c_str());
    rmdir(m_dir.c_str());
    m_parent.clear();
    m_dir.clear();
    m_file.clear();
}
