/*
 * Gives a test process surroundings of its own and helpers to look at them. Setup makes one
 * scratch directory, moves the home, settings and temporary directories into it, puts the doubles
 * first in PATH and has the scratch directory removed at exit. It must run before MakeScratchDir
 * and RunUnprivileged, which build on g_scratch. RunUnprivileged runs a function in a forked child
 * with places of its own. The Scoped classes change process-wide state and put it back in their
 * destructors, so nested ones must end in reverse order.
 */
#include "TestEnv.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

namespace {

std::string g_scratch;
// Shared by all hints, so names never repeat within a process: "a" and then "b" give a.1 and b.2.
int g_counter = 0;

void RemoveAll(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link in the scratch area is itself removed and its target
    // left alone.
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);  // tests make unreadable directories
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
                RemoveAll(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void RemoveScratch() {
    if (!g_scratch.empty()) RemoveAll(g_scratch);
}

}  // namespace

void Setup() {
    // Test programs read their children's exit status like the programs do:
    // a SIGCHLD that whoever started the suite ignored would hide it.
    signal(SIGCHLD, SIG_DFL);
    // Read before TMPDIR is replaced below; an empty value counts as unset.
    const char* tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = base + "/korvel-test.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        perror("mkdtemp");
        exit(2);
    }
    g_scratch = buf.data();
    // Others may pass through (not list) it, for RunUnprivileged's child.
    chmod(g_scratch.c_str(), 0711);
    atexit(RemoveScratch);

    std::string path = DoublesDir();
    if (const char* old = getenv("PATH")) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);

    std::string config = g_scratch + "/config";
    mkdir(config.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string home = g_scratch + "/home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    // Runner's private temporary directory goes under our scratch area too.
    std::string tmpdir = g_scratch + "/tmp";
    mkdir(tmpdir.c_str(), 0700);
    setenv("TMPDIR", tmpdir.c_str(), 1);
}

std::string DoublesDir() { return KORVEL_DOUBLES_DIR; }

std::string MakeScratchDir(const std::string& hint, int mode) {
    std::string dir = g_scratch + "/" + hint + "." + std::to_string(++g_counter);
    // mkdir's mode is cut by the umask, chmod's is not: under umask 077, a mode of 0755 would
    // otherwise end up as 0700.
    if (mkdir(dir.c_str(), 0700) != 0 || chmod(dir.c_str(), (mode_t)mode) != 0)
        throw std::runtime_error("mkdir " + dir);
    return dir;
}

namespace {

const uid_t kNobody = 65534;

bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Closing writes out what is still buffered, so a failed write shows in the stream's state
    // before the result is formed.
    out.close();
    return in && out && chmod(to.c_str(), mode) == 0;
}

// PATH without the build tree's doubles directory.
std::string PathWithoutDoubles() {
    // With the doubles in /d, "/d:/usr/bin:/bin" gives "/usr/bin:/bin"; an unset PATH gives "".
    const char* path = getenv("PATH");
    std::string rest, entry;
    std::istringstream in(path ? path : "");
    while (std::getline(in, entry, ':')) {
        if (entry == DoublesDir()) continue;
        if (!rest.empty()) rest += ":";
        rest += entry;
    }
    return rest;
}

// What an unprivileged step needs, in a directory of its own that it can
// reach: a copy of the doubles (the build tree may lie under a directory
// only its owner may enter, as a clone in a mkdtemp directory does), and a
// home, a settings directory and a temporary directory that it may write.
struct StepPlaces {
    std::string bin, home, config, tmp;
};

StepPlaces MakeStepPlaces(bool drop) {
    StepPlaces p;
    std::string own = MakeScratchDir("unprivileged", 0755);
    p.bin = own + "/bin";
    if (mkdir(p.bin.c_str(), 0755) != 0 || chmod(p.bin.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + p.bin);
    if (DIR* d = opendir(DoublesDir().c_str())) {
        while (dirent* e = readdir(d)) {
            std::string from = DoublesDir() + "/" + e->d_name;
            struct stat st;
            // stat follows links, so a link to a regular file is copied as a file, while
            // directories, "." and ".." are passed over.
            if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (!CopyFile(from, p.bin + "/" + e->d_name, 0755)) throw std::runtime_error("copy " + from);
        }
        closedir(d);
    }
    p.home = own + "/home";
    p.config = own + "/config";
    p.tmp = own + "/tmp";
    for (const std::string& dir : {p.home, p.config, p.tmp}) {
        // When root makes these directories, they must be handed over, or the child could not
        // write to its own home.
        if (mkdir(dir.c_str(), 0700) != 0 || (drop && chown(dir.c_str(), kNobody, kNobody) != 0))
            throw std::runtime_error("mkdir " + dir);
    }
    return p;
}

}  // namespace

// body runs in a copy of the process, so changes it makes in memory, recorded test failures
// included, do not reach the caller; only its result does. That travels as an exit status: 0 to
// 254 come back as they are, 256 comes back as 0, and 255 means failure and gives -1.
int RunUnprivileged(const std::function<int()>& body) {
    bool drop = geteuid() == 0;
    // Made before the fork, while the process still has the rights to read the build tree and give
    // directories away.
    StepPlaces places = MakeStepPlaces(drop);
    std::string path = places.bin + ":" + PathWithoutDoubles();
    // Otherwise both processes would hold the same buffered text, and it would appear twice if
    // body flushes.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The user goes last: after setuid the process could no longer change its groups.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(255);
        setenv("PATH", path.c_str(), 1);
        setenv("HOME", places.home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", places.config.c_str(), 1);
        setenv("TMPDIR", places.tmp.c_str(), 1);
        // _exit: the parent's exit handlers (scratch removal) are not ours.
        _exit(body() & 0xff);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal has no exit code and also gives -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

std::string CurrentDir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// A file that cannot be opened gives "", the same as an empty one; ChildrenSeen relies on this for
// processes that have gone.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The order is the file system's own, not sorted, and a directory that cannot be opened gives an
// empty list.
std::vector<std::string> ReaddirOrder(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::vector<std::string> SortedNames(const std::string& dir) {
    std::vector<std::string> names = ReaddirOrder(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<ChildSeen> ChildrenSeen() {
    std::vector<ChildSeen> out;
    for (const std::string& entry : ReaddirOrder("/proc")) {
        // Entries of /proc that are not process numbers come out as 0 and are skipped.
        int pid = atoi(entry.c_str());
        if (pid <= 0) continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        // A process that went between the listing and the read has no text.
        std::string stat = ReadFile("/proc/" + entry + "/stat");
        // The first "(" and the last ")" enclose the name even when it holds brackets. In "42 (sh)
        // S 7 0" they are at 3 and 6, so the name is the 2 characters from 4, the state is at 8
        // and the parent's number starts at 10.
        size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
        if (atoi(stat.c_str() + close + 4) != getpid()) continue;
        out.push_back(ChildSeen{pid, stat.substr(open + 1, close - open - 1), stat[close + 2]});
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat also finds a link whose target is gone.
    return lstat(path.c_str(), &st) == 0;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) m_saved = buf;
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
}

ScopedCwd::~ScopedCwd() {
    // A destructor must not throw, so a failure is only printed.
    if (!m_saved.empty() && chdir(m_saved.c_str()) != 0) perror("chdir back");
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : m_name(name) {
    const char* old = getenv(name.c_str());
    // Tells an unset variable from one set to "", so that the destructor can restore either.
    m_had = old != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv.
    if (old) m_old = old;
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedUtc::ScopedUtc() {
    const char* old = getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new TZ at once; localtime_r, for one, need not look at it by
    // itself.
    tzset();
}

ScopedUtc::~ScopedUtc() {
    if (m_had)
        setenv("TZ", m_old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Puts each text at its column, filling gaps with blanks: {0, "ab"} and {5, "x"} give "ab   x". A
// later part overwrites what it overlaps: {0, "abcd"} and {2, "XYZ"} give "abXYZ".
std::string ColumnLine(const std::vector<std::pair<size_t, std::string>>& parts) {
    std::string line;
    for (auto& p : parts) {
        if (line.size() < p.first) line.append(p.first - line.size(), ' ');
        line.replace(p.first, p.second.size(), p.second);
    }
    return line;
}

}  // namespace testenv
