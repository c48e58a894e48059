/*
 * Gives the benchmarks a clock, scratch files and child runs of flopkit to time against. Both run
 * functions open the output file, let SpawnFlopkit make a descriptor the child's standard output,
 * and get the exit code from ExitOf. The child is looked up on PATH, so DoublesFirstOnPath has to
 * come first.
 */
#include "BenchKit.h"

#include <algorithm>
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

// Sorts its own copy; values must not be empty. Nine values give the fifth smallest, four give the
// third.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ScratchDir(const std::string& name) {
    std::string templ = "/tmp/" + name + ".XXXXXX";
    return mkdtemp(&templ[0]) ? templ : std::string();
}

namespace {
bool g_removedAll = true;
// Returns 0 even on failure so the walk goes on; the flag carries the failure to RemoveTree.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) g_removedAll = false;
    return 0;
}
}  // namespace

bool RemoveTree(const std::string& dir) {
    g_removedAll = true;
    // FTW_DEPTH visits contents before their directory, which remove() needs empty; FTW_PHYS keeps
    // the walk from following links out of the tree.
    return nftw(dir.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) == 0 && g_removedAll;
}

void DoublesFirstOnPath() {
    std::string path = KORVEL_DOUBLES_DIR;
    if (const char* old = getenv("PATH")) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
}

namespace {

// Starts the flopkit double with its output on descriptor out; 0 when none.
pid_t SpawnFlopkit(const std::vector<std::string>& args, int out) {
    std::vector<std::string> words = {"flopkit"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into words, which must stay unchanged until the spawn returns.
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
    if (fcntl(p[0], F_SETPIPE_SZ, 2 << 20) < 0) (void)fcntl(p[0], F_SETPIPE_SZ, 1 << 20);
    pid_t pid = SpawnFlopkit(args, p[1]);
    // While this process holds a writing end, the read loop would never see end of file.
    close(p[1]);
    static char buffer[65536];
    ssize_t n;
    bool written = true;
    // A failed write doesn't stop the draining, or the child could block on a full pipe.
    while ((n = read(p[0], buffer, sizeof buffer)) > 0)
        if (write(out, buffer, (size_t)n) != n) written = false;
    close(p[0]);
    close(out);
    int code = pid ? ExitOf(pid) : -1;
    return written ? code : -1;
}

bool WriteBytes(const std::string& path, size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, so a seed repeats its series; seed 1 gives 1103527590 and
        // first byte 0xC6.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (char)(seed >> 16);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail only at fclose, so its result counts too.
    return fclose(f) == 0 && written;
}
