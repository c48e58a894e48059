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

int OpenBeside(const std::string& target, const char* prefix, std::string& tempPath) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = dir + "/" + prefix + "XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) tempPath = buf.data();
    return fd;
}

mode_t ModeForReplacing(const std::string& target, mode_t createMode) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return createMode & ~mask;
}
