#include "TestEnv.h"

#include <cerrno>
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
int g_counter = 0;

void RemoveAll(const std::string& path) {
    struct stat st;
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
    const char* tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = base + "/korvel-test.XXXXXX";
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
    if (mkdir(dir.c_str(), 0700) != 0 || chmod(dir.c_str(), (mode_t)mode) != 0)
        throw std::runtime_error("mkdir " + dir);
    return dir;
}

int RunUnprivileged(const std::function<int()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(255);
        // _exit: the parent's exit handlers (scratch removal) are not ours.
        _exit(body() & 0xff);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

std::string CurrentDir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) m_saved = buf;
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
}

ScopedCwd::~ScopedCwd() {
    if (!m_saved.empty() && chdir(m_saved.c_str()) != 0) perror("chdir back");
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : m_name(name) {
    const char* old = getenv(name.c_str());
    m_had = old != nullptr;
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
    tzset();
}

ScopedUtc::~ScopedUtc() {
    if (m_had)
        setenv("TZ", m_old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::string ColumnLine(const std::vector<std::pair<size_t, std::string>>& parts) {
    std::string line;
    for (auto& p : parts) {
        if (line.size() < p.first) line.append(p.first - line.size(), ' ');
        line.replace(p.first, p.second.size(), p.second);
    }
    return line;
}

}  // namespace testenv
