// Copy-out of a full high-density image through the flopkit double: the
// driver's CopyOut (one 1.4 MB file, then 100 small files) against the
// double's own runs with their output straight into a file
// ("flopkit IMAGE NAME > file"), in the same run. Prints the median times
// and the ratios driver / direct (target for the large file: 1.3 or less)
// beside what a bare read/write loop over a pipe pays,
// and, to show where a difference goes, Extract alone and the start of one
// run through the runner against a plain spawn.
// Needs a display (the copy shows its progress dialog).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "BenchKit.h"
#include "ChildPipe.h"
#include "FlopkitDriver.h"
#include "MainApp.h"

namespace {

const int kRounds = 9;
const size_t kBigBytes = 1400000;
const int kSmallFiles = 100;
const size_t kSmallBytes = 1024;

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
    std::vector<double> ours, direct, piped;
    for (int r = 0; r < kRounds; ++r) {
        double t0 = Now();
        driver.CopyOut(&rows, nullptr);
        double t1 = Now();
        for (const std::string& n : names) RunFlopkit({image, n}, outDir + "/" + n + ".direct");
        double t2 = Now();
        for (const std::string& n : names) RunFlopkitThroughPipe({image, n}, outDir + "/" + n + ".piped");
        double t3 = Now();
        ours.push_back(t1 - t0);
        direct.push_back(t2 - t1);
        piped.push_back(t3 - t2);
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
            RunFlopkit({"-v"});
            sp.push_back(Now() - t1);
            ra.push_back(t1 - t0);
        }
        printf("%-28s one start: runner %.2f ms, spawn %.2f ms\n", what, Median(ra) * 1e3, Median(sp) * 1e3);
    }
    double a = Median(ours), b = Median(direct), c = Median(piped);
    printf("%-28s files %3zu  driver %8.2f ms  direct %8.2f ms  ratio %.2f  (a bare pipe reader %8.2f ms, %.2f)\n",
           what, names.size(), a * 1e3, b * 1e3, a / b, c * 1e3, c / b);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ScratchDir("flopkit-bench");
    if (dir.empty()) return 2;
    DoublesFirstOnPath();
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
    if (RunFlopkit({big, "-fhd", "BIG"}) != 0 || RunFlopkit({small, "-fhd", "SMALL"}) != 0) return 2;
    std::string src = dir + "/src";
    if (!WriteBytes(src, kBigBytes, 1)) return 2;
    if (RunFlopkit({big, "-W", src + "=big_dat"}) != 0) return 2;
    for (int i = 0; i < kSmallFiles; ++i) {
        if (!WriteBytes(src, kSmallBytes, (unsigned)i + 7)) return 2;
        if (RunFlopkit({small, "-W", src + "=f" + std::to_string(i) + "_dat"}) != 0) return 2;
    }

    Compare("one 1.4 MB file", big, out);
    Compare("100 small files", small, out);

    RemoveTree(dir);
    wxEntryCleanup();
    return 0;
}
