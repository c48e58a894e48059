#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include "ChildPipe.h"
#include "RunnerTestUtil.h"
#include "TempName.h"
#include "TestEnv.h"

namespace {

std::string Dir(const std::string& path) { return path.substr(0, path.rfind('/')); }
std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Expected(unsigned counter, pid_t pid = getpid()) {
    char name[64];
    snprintf(name, sizeof name, "KORVEL.%08x.%08x.TMP", (unsigned)pid, counter);
    return name;
}

TEST(MakeTempName, NamesInAPrivateDirectory) {
    // Each test runs in a process of its own: the counter starts at 0 here.
    char first[259];
    ASSERT_EQ(MakeTempName(first), first);
    std::string a = first;
    char* b = MakeTempName(nullptr);
    ASSERT_NE(b, nullptr);
    std::string second = b;
    EXPECT_EQ(MakeTempName(nullptr), b);  // the one name buffer

    EXPECT_EQ(Base(a), Expected(0));
    EXPECT_EQ(Base(second), Expected(1));
    EXPECT_EQ(Dir(a), Dir(second));
    EXPECT_EQ(Dir(a).substr(0, 1), "/");

    // Under $TMPDIR, only ours, nothing in it yet.
    const char* tmp = getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    char* realTmp = realpath(tmp, nullptr);
    EXPECT_EQ(Dir(Dir(a)), realTmp);
    free(realTmp);
    struct stat st;
    ASSERT_EQ(lstat(Dir(a).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_FALSE(testenv::Exists(a));
}

TEST(MakeTempName, DirectoryIsRemovedWithItsContentsAtExit) {
    ChildPipe* pipe = PipeOpen(Sim({"tempname"}).c_str(), "r", nullptr);
    ASSERT_NE(pipe, nullptr);
    pid_t child = pipe->process->pid;
    std::vector<std::string> lines = ReadLines(pipe);
    PipeClose(pipe);
    ASSERT_EQ(lines.size(), 3u);
    std::string a = lines[0].substr(5, lines[0].size() - 6);
    std::string b = lines[1].substr(5, lines[1].size() - 6);
    std::string dir = lines[2].substr(4, lines[2].size() - 5);
    EXPECT_EQ(Dir(a), dir);
    EXPECT_EQ(Base(a), Expected(0, child));
    EXPECT_EQ(Base(b), Expected(1, child));
    // The child made a file and a directory with a file in it, then ended.
    EXPECT_FALSE(testenv::Exists(dir));
}

// The directory is the process's that made it: a forked copy that ends with
// exit() leaves it; the maker's own end removes it.
TEST(MakeTempName, ForkedCopyEndingLeavesTheDirectory) {
    ProcessHandle process = nullptr;
    ChildPipe* pipe = nullptr;
    ASSERT_EQ(PipeOpenDuplex(&pipe, &process, Sim({"tempname", "forkexit", "serve"}).c_str(), nullptr), 0);
    std::vector<std::string> lines;
    char line[512];
    for (int i = 0; i < 4 && PipeGets(line, sizeof line, pipe); ++i) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "forked 0\n");
    std::string b = lines[1].substr(5, lines[1].size() - 6);
    std::string dir = lines[2].substr(4, lines[2].size() - 5);
    EXPECT_TRUE(testenv::Exists(b + "/inner"));
    PipePuts("quit\n", pipe);
    EXPECT_TRUE(ReadLines(pipe).empty());
    EXPECT_EQ(PipeExitStatus(pipe), 0);
    PipeClose(pipe);
    EXPECT_FALSE(testenv::Exists(dir));
}

// A file system mounted inside the directory is left as it is at exit, with
// everything on it; the rest goes.
TEST(MakeTempName, RemovalAtExitStaysOnItsFileSystem) {
    int r = InOwnMountSpace([] {
        ProcessHandle process = nullptr;
        ChildPipe* pipe = nullptr;
        if (PipeOpenDuplex(&pipe, &process, Sim({"tempname", "serve"}).c_str(), nullptr) != 0) return 1;
        std::vector<std::string> lines;
        char line[512];
        for (int i = 0; i < 3 && PipeGets(line, sizeof line, pipe); ++i) lines.push_back(line);
        if (lines.size() != 3) return 2;
        std::string a = lines[0].substr(5, lines[0].size() - 6);
        std::string dir = lines[2].substr(4, lines[2].size() - 5);
        std::string m = dir + "/mounted";
        if (mkdir(m.c_str(), 0700) != 0 || !MountScratch(m)) return 9;
        testenv::WriteFile(m + "/keep", "k");
        PipePuts("quit\n", pipe);
        ReadLines(pipe);
        PipeExitStatus(pipe);
        PipeClose(pipe);
        bool kept = testenv::Exists(m + "/keep"), rest = testenv::Exists(a);
        umount2(m.c_str(), MNT_DETACH);
        rmdir(m.c_str());
        rmdir(dir.c_str());
        if (!kept) return 3;
        if (rest) return 4;
        return 0;
    });
    if (r == kNoMountSpace || r == 9) GTEST_SKIP() << "no mount namespace or mount for this user";
    EXPECT_EQ(r, 0) << "1, 2: the child did not start or tell its names, 3: removed what is mounted, 4: left the rest";
}

TEST(MakeTempName, NoNameWithoutATemporaryDirectory) {
    struct Case {
        std::string tmpdir;
    } cases[] = {
        {"/nonexistent/korvel"},
        // Too long for the callers' 259-character places.
        {testenv::MakeScratchDir(std::string(220, 'd'))},
    };
    for (const Case& c : cases) {
        testenv::ScopedEnv env("TMPDIR", c.tmpdir);
        ChildPipe* pipe = PipeOpen(Sim({"tempname"}).c_str(), "r", nullptr);
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(ReadLines(pipe), (std::vector<std::string>{"name (null)\n", "name (null)\n"})) << c.tmpdir;
        PipeClose(pipe);
    }
}

TEST(MakeTempName, FailedCallsLeaveTheCounterAlone) {
    std::string good = testenv::MakeScratchDir("good");
    char* realGood = realpath(good.c_str(), nullptr);
    ASSERT_NE(realGood, nullptr);
    std::string base = realGood;
    free(realGood);
    // No temporary directory at first, then one.
    ChildPipe* pipe = PipeOpen(
        Sim({"setenv", "TMPDIR", "/nonexistent/korvel", "tempname", "setenv", "TMPDIR", good, "tempname"}).c_str(),
        "r", nullptr);
    ASSERT_NE(pipe, nullptr);
    pid_t child = pipe->process->pid;
    std::vector<std::string> lines = ReadLines(pipe);
    PipeClose(pipe);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "name (null)\n");
    EXPECT_EQ(lines[1], "name (null)\n");
    // The first names made count from 0 as if nothing had been tried.
    std::string a = lines[2].substr(5, lines[2].size() - 6);
    std::string b = lines[3].substr(5, lines[3].size() - 6);
    EXPECT_EQ(Base(a), Expected(0, child));
    EXPECT_EQ(Base(b), Expected(1, child));
    EXPECT_EQ(Dir(Dir(a)), base);
}

// ---- MediumSectors --------------------------------------------------------

TEST(MediumSectors, FilesBySizeOthersZero) {
    std::string dir = testenv::MakeScratchDir("img");
    struct Case {
        long long bytes;  // -1: no file
        int sectors;
    } cases[] = {
        {737280, 1440}, {1474560, 2880}, {737791, 1440}, {511, 0}, {512, 1}, {0, 0}, {-1, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string path = dir + "/image" + std::to_string(i++);
        if (c.bytes >= 0) {
            int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, c.bytes), 0);
            close(fd);
        }
        EXPECT_EQ(MediumSectors(path.c_str()), c.sectors) << c.bytes;
    }
    EXPECT_EQ(MediumSectors(dir.c_str()), 0);
    EXPECT_EQ(MediumSectors(""), 0);
    EXPECT_EQ(MediumSectors("/dev/null"), 0);
    // A FIFO is not opened (opening it would wait for a writer).
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(MediumSectors(fifo.c_str()), 0);
}

TEST(MediumSectors, TwoBackslashesAreAFileName) {
    std::string dir = testenv::MakeScratchDir("dev");
    testenv::ScopedCwd cwd(dir);
    EXPECT_EQ(MediumSectors("\\\\.\\a:"), 0);
    int fd = open("\\\\.\\a:", O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 1474560), 0);
    close(fd);
    EXPECT_EQ(MediumSectors("\\\\.\\a:"), 2880);
}

TEST(MediumSectors, BlockDeviceInSectors) {
    // Any block device will do, best one with a medium; the kernel tells its
    // size in 512-byte sectors in /sys. Without a node in /dev (a container)
    // one is made in the scratch directory when we may. Only the size is
    // asked; nothing is read.
    DIR* d = opendir("/sys/class/block");
    if (!d) GTEST_SKIP() << "no /sys/class/block";
    std::string scratch = testenv::MakeScratchDir("blk");
    std::string device;
    long long size = -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string sys = std::string("/sys/class/block/") + e->d_name;
        long long s = atoll(testenv::ReadFile(sys + "/size").c_str());
        if (s > 0x7fffffff || (size > 0 && s <= 0)) continue;
        std::string dev = std::string("/dev/") + e->d_name;
        struct stat st;
        if (stat(dev.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) {
            unsigned major = 0, minor = 0;
            if (sscanf(testenv::ReadFile(sys + "/dev").c_str(), "%u:%u", &major, &minor) != 2) continue;
            dev = scratch + "/" + e->d_name;
            if (mknod(dev.c_str(), S_IFBLK | 0600, makedev(major, minor)) != 0) continue;
        }
        int fd = open(dev.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) continue;
        close(fd);
        device = dev;
        size = s;
        if (size > 0) break;
    }
    closedir(d);
    if (device.empty()) GTEST_SKIP() << "no block device can be opened";
    EXPECT_EQ(MediumSectors(device.c_str()), size) << device;
}

}  // namespace
