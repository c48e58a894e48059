/*
 * Times code, prepares scratch files and runs child programs with posix_spawnp. Both flopkit runs
 * share SpawnFlopkit and ExitOf: one hands the child the output file itself, the other a pipe that
 * is drained here before the exit status is collected. ToolSession keeps one child alive across
 * commands: Start, then Command calls one after another, then Quit, which the destructor also
 * runs. Pipes and output files are opened close-on-exec, so of these a child gets just the ends
 * dup2 puts on its standard streams.
 */
#include "BenchKit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

double Now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Sorts its own copy, so the caller's order stays. Nine values give index 4, the middle; an even
// count gives the upper of the two middle ones. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ScratchDir(const std::string& name) {
    std::string templ = "/tmp/" + name + ".XXXXXX";
    return mkdtemp(&templ[0]) ? templ : std::string();
}

namespace {
// nftw passes its callback no user data, so a failure is reported through this global; one
// RemoveTree may run at a time.
bool g_removedAll = true;
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) g_removedAll = false;
    return 0;
}
}  // namespace

bool RemoveTree(const std::string& dir) {
    g_removedAll = true;
    // FTW_DEPTH visits contents before their directory, which must be empty to be removed;
    // FTW_PHYS removes a symbolic link, not what it points to.
    return nftw(dir.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) == 0 && g_removedAll;
}

void DoublesFirstOnPath() { FirstOnPath(KORVEL_DOUBLES_DIR); }

void FirstOnPath(const std::string& dir) {
    std::string path = dir;
    if (const char* old = getenv("PATH")) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
}

namespace {

// Starts the flopkit double with its output on descriptor out; 0 when none.
pid_t SpawnFlopkit(const std::vector<std::string>& args, int out) {
    std::vector<std::string> words = {"flopkit"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into words, which must not grow from here on.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "flopkit", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunFlopkit(const std::vector<std::string>& args, const std::string& outFile) {
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    pid_t pid = SpawnFlopkit(args, out);
    close(out);
    return pid ? ExitOf(pid) : -1;
}

int RunFlopkitThroughPipe(const std::vector<std::string>& args, const std::string& outFile) {
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        close(out);
        return -1;
    }
    // Asks for 2 MiB, then 1 MiB; if both are refused the pipe keeps its default size.
    if (fcntl(p[0], F_SETPIPE_SZ, 2 << 20) < 0) (void)fcntl(p[0], F_SETPIPE_SZ, 1 << 20);
    pid_t pid = SpawnFlopkit(args, p[1]);
    // While this writing end is open, the loop below would never see end of file.
    close(p[1]);
    static char buffer[65536];
    ssize_t n;
    // A failed write is only noted: reading goes on so the child cannot block on a full pipe.
    bool written = true;
    while ((n = read(p[0], buffer, sizeof buffer)) > 0)
        if (write(out, buffer, (size_t)n) != n) written = false;
    close(p[0]);
    close(out);
    int code = pid ? ExitOf(pid) : -1;
    return written ? code : -1;
}

ToolSession::~ToolSession() { Quit(); }

bool ToolSession::Start(const std::vector<std::string>& args) {
    if (args.empty() || m_pid) return false;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    m_pid = pid;
    m_in = in[1];
    m_out = out[0];
    m_ahead.clear();
    return true;
}

int ToolSession::Command(const std::string& line) {
    if (!m_pid) return -1;
    std::string text = line + "\n";
    if (write(m_in, text.data(), text.size()) != (ssize_t)text.size()) return -1;
    static const char kEnd[] = "EOM\b\b\b";
    int lines = 0;
    size_t start = 0;
    char block[65536];
    for (;;) {
        size_t nl;
        while ((nl = m_ahead.find('\n', start)) != std::string::npos) {
            bool end = m_ahead.compare(start, 6, kEnd) == 0;
            start = nl + 1;
            if (end) {
                // Drops the reply with its end line and keeps later bytes for the next call.
                // "a\nb\n" before the end line returns 2.
                m_ahead.erase(0, start);
                return lines;
            }
            ++lines;
        }
        ssize_t n = read(m_out, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        m_ahead.append(block, (size_t)n);
    }
}

void ToolSession::Quit() {
    if (!m_pid) return;
    static const char kQuit[] = "quit\n";
    if (write(m_in, kQuit, sizeof kQuit - 1) < 0) {
        // Gone already: closing its input ends it all the same.
    }
    // Closed before the wait, so a tool still reading its input meets end of file.
    close(m_in);
    close(m_out);
    ExitOf(m_pid);
    m_pid = 0;
    m_in = m_out = -1;
}

bool WriteBytes(const std::string& path, size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the low bits of such a generator repeat quickly. Seed 1 becomes
        // 1103527590, giving byte 0xC6.
        bytes[i] = (char)(seed >> 16);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and a failed flush
    // counts.
    return fclose(f) == 0 && written;
}
