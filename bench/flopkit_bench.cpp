// Copy-out of a full high-density image through the flopkit double: the
// driver's CopyOut (one 1.4 MB file, then 100 small files) against the
// double's own runs with their output straight into a file
// ("flopkit IMAGE NAME > file"), in the same run. Prints the median times
// and the ratios driver / direct (target for the large file: 1.3 or less),
// and, to show where a difference goes, Extract alone and the start of one
// run through the runner against a plain spawn.
// Needs a display (the copy shows its progress dialog).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "ChildPipe.h"
#include "FlopkitDriver.h"
#include "MainApp.h"

extern char** environ;

namespace {

const int kRounds = 9;
const size_t kBigBytes = 1400000;
const int kSmallFiles = 100;
const size_t kSmallBytes = 1024;

double Now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs the double with these arguments, its output into outFile when given.
int Run(const std::vector<std::string>& args, const char* outFile = nullptr) {
    std::vector<char*> argv;
    std::string name = "flopkit";
    argv.push_back(&name[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile ? outFile : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid;
    int rc = posix_spawnp(&pid, "flopkit", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteBytes(const std::string& path, size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (char)(seed >> 16);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) exit(2);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times the driver copying every file of the image's root out into outDir,
// and the double writing the same files into outDir directly.
void Compare(const char* what, const std::string& image, const std::string& outDir) {
    FlopkitDriver driver(image);
    if (driver.m_error != 0) exit(3);
    driver.LoadDir(".");
    std::vector<int> rows;
    std::vector<std::string> names;
    for (size_t i = 0; i < driver.m_listing.size(); ++i) {
        if (driver.m_listing[i].mode == 0x4000) continue;
        rows.push_back((int)i);
        names.push_back(driver.GetName((int)i));
    }
    if (chdir(outDir.c_str()) != 0) exit(4);
    std::vector<double> ours, direct;
    for (int r = 0; r < kRounds; ++r) {
        double t0 = Now();
        driver.CopyOut(&rows, nullptr);
        double t1 = Now();
        for (const std::string& n : names) Run({image, n}, (outDir + "/" + n + ".direct").c_str());
        double t2 = Now();
        ours.push_back(t1 - t0);
        direct.push_back(t2 - t1);
    }
    // Where the difference goes: the extraction runs alone (no progress
    // dialog), and the start of one run through the runner against a spawn.
    {
        std::vector<double> ex;
        for (int r = 0; r < kRounds; ++r) {
            double t0 = Now();
            for (const std::string& n : names) driver.Extract(n, n);
            ex.push_back(Now() - t0);
        }
        printf("%-28s Extract alone %8.2f ms\n", what, Median(ex) * 1e3);
        std::vector<double> ra, sp;
        for (int r = 0; r < kRounds; ++r) {
            double t0 = Now();
            RunAndWait("flopkit -v", nullptr);
            double t1 = Now();
            Run({"-v"});
            sp.push_back(Now() - t1);
            ra.push_back(t1 - t0);
        }
        printf("%-28s one start: runner %.2f ms, spawn %.2f ms\n", what, Median(ra) * 1e3, Median(sp) * 1e3);
    }
    double a = Median(ours), b = Median(direct);
    printf("%-28s files %3zu  driver %8.2f ms  direct %8.2f ms  ratio %.2f\n", what, names.size(), a * 1e3, b * 1e3,
           a / b);
}

}  // namespace

int main(int argc, char** argv) {
    char templ[] = "/tmp/flopkit-bench.XXXXXX";
    if (!mkdtemp(templ)) return 2;
    std::string dir = templ;
    std::string path = std::string(KORVEL_DOUBLES_DIR) + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    unsetenv("FLOPKIT_LOG");

    wxApp::SetInstance(new MainApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
        return 1;
    }

    std::string big = dir + "/big.img";
    std::string small = dir + "/small.img";
    std::string out = dir + "/out";
    mkdir(out.c_str(), 0700);
    if (Run({big, "-fhd", "BIG"}) != 0 || Run({small, "-fhd", "SMALL"}) != 0) return 2;
    std::string src = dir + "/src";
    WriteBytes(src, kBigBytes, 1);
    if (Run({big, "-W", src + "=big_dat"}) != 0) return 2;
    for (int i = 0; i < kSmallFiles; ++i) {
        WriteBytes(src, kSmallBytes, (unsigned)i + 7);
        if (Run({small, "-W", src + "=f" + std::to_string(i) + "_dat"}) != 0) return 2;
    }

    Compare("one 1.4 MB file", big, out);
    Compare("100 small files", small, out);

    nftw(dir.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    wxEntryCleanup();
    return 0;
}
