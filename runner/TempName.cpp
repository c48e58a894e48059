#include "TempName.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostTree.h"

namespace {

// The longest name handed out, without its terminator: the smallest place
// a caller passes holds 259 characters.
const size_t kNameMax = 258;

char g_nameBuffer[260];
unsigned g_counter = 0;

// This process's private temporary directory. A shared /tmp with names
// anyone can predict would let another user plant links under them; a
// directory made by mkdtemp with mode 0700 cannot be entered by others.
char* g_dir = nullptr;
pid_t g_dirOwner = 0;

void RemovePrivateDir() {
    // A forked copy of the program that exits must not remove the
    // directory of the process that made it.
    if (!g_dir || getpid() != g_dirOwner) return;
    int saved = errno;
    RemoveHostTree(g_dir, TREE_ONE_FILE_SYSTEM);
    errno = saved;
}

const char* PrivateDir() {
    if (g_dir) return g_dir;
    const char* tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string templ = base + "/korvel-XXXXXX";
    std::string made(templ);
    if (!mkdtemp(&made[0])) return nullptr;
    // Names stay valid after a change of the current directory.
    char* full = realpath(made.c_str(), nullptr);
    if (!full) {
        int saved = errno;
        rmdir(made.c_str());
        errno = saved;
        return nullptr;
    }
    g_dir = full;
    g_dirOwner = getpid();
    atexit(RemovePrivateDir);
    return g_dir;
}

}  // namespace

char* MakeTempName(char* buffer) {
    const char* dir = PrivateDir();
    if (!dir) return nullptr;
    char name[40];
    snprintf(name, sizeof name, "KORVEL.%08x.%08x.TMP", (unsigned)getpid(), g_counter);
    size_t len = strlen(dir) + 1 + strlen(name);
    if (len > kNameMax) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    char* out = buffer ? buffer : g_nameBuffer;
    std::string full = std::string(dir) + "/" + name;
    memcpy(out, full.c_str(), full.size() + 1);
    ++g_counter;
    return out;
}

int MediumSectors(const char* path) {
    if (!path || !*path) return 0;
    // Only files and block devices are opened: opening a FIFO or a terminal
    // could block or have effects.
    struct stat st;
    if (stat(path, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    long long bytes = -1;
    if (fstat(fd, &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            bytes = st.st_size;
        } else if (S_ISBLK(st.st_mode)) {
            uint64_t size = 0;
            if (ioctl(fd, BLKGETSIZE64, &size) == 0 && size <= (uint64_t)LLONG_MAX) bytes = (long long)size;
        }
    }
    close(fd);
    if (bytes < 0) return 0;
    long long sectors = bytes / 512;
    return sectors > INT_MAX ? INT_MAX : (int)sectors;
}
