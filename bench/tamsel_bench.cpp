// tamsel's copies of a 1.4 MB file through the flopkit double, in the same
// run as the double's own runs of the same commands:
//   onto the image: CopyFileToQL (its progress dialog and the reading of the
//   progress lines included) against "flopkit IMAGE -l -W FILE" with its
//   output on the null device;
//   off the image: CopyFromQL into the host directory against
//   "flopkit IMAGE NAME" with its output straight into a file;
//   beside both, the same runs read through a pipe by a bare read/write loop.
// Prints the median times, the ratios tamsel / direct (target 1.3 or less)
// and the CPU time tamsel itself spends while a copy onto the image waits for
// the tool.
// Then the host list on a directory of 20,000 entries: its fill, alone and
// with the paint of the rows it shows, against the listing it comes from
// (readdir, stat and sort of the same directory, done bare in the same run;
// target 0.2 or less), the whole re-read against the same listing, and the
// tamsel executable's time from its start to its mapped window in that
// directory and in a directory of a few entries.
// Needs a display (the copy shows its dialog).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "BenchKit.h"
#include "ChildPipe.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "MyQLGrid.h"
#include "BenchProgram.h"

// tamsel's application object as its tests have it: no start-up check, no
// main window until asked for one.
wxApp* CreateTestApp();

namespace {

const int kRounds = 21;
const size_t kBytes = 1400000;
const int kEntries = 20000;
const int kListRounds = 9;
const int kStartRounds = 5;

double CpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Files of a few bytes, one entry in a hundred a directory; false when the
// directory cannot be filled.
bool MakeBigDir(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0) return false;
    for (int i = 0; i < kEntries; ++i) {
        char name[64];
        snprintf(name, sizeof name, "/entry-%05d%s", i, i % 100 ? ".txt" : "");
        std::string path = dir + name;
        if (i % 100 == 0) {
            if (mkdir(path.c_str(), 0700) != 0) return false;
            continue;
        }
        FILE* f = fopen(path.c_str(), "w");
        if (!f) return false;
        fprintf(f, "%d\n", i);
        if (fclose(f) != 0) return false;
    }
    return true;
}

// The bare listing of the working directory, as the host list's rows come
// from it: every entry read and stat'ed, then sorted in the list's order.
size_t BareListing() {
    std::vector<DirEntry> rows;
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            struct stat st;
            if (stat(entry->d_name, &st) != 0) continue;
            DirEntry e;
            e.name = entry->d_name;
            e.size = (uint64_t)st.st_size;
            e.date = st.st_mtime;
            e.mode = (int)st.st_mode;
            rows.push_back(std::move(e));
        }
        closedir(dir);
    }
    std::sort(rows.begin(), rows.end(), [](const DirEntry& a, const DirEntry& b) { return CompareEntries(&a, &b) < 0; });
    return rows.size();
}

// Starts the tamsel executable in dir on the image and returns the seconds
// until its window is mapped (-1 when it never is), then asks it to close.
double ProgramStart(const std::string& dir, const std::string& image, const std::string& output) {
    ProgramLaunch launch;
    launch.path = TAMSEL_EXECUTABLE;
    launch.args = {"tamsel", image};
    launch.dir = dir;
    launch.output = output;
    return SecondsToWindow(launch);
}

}  // namespace

int main(int argc, char** argv) {
    RestoreChildSignal();
    DoublesFirstOnPath();
    std::string dir = ScratchDir("tamsel-bench");
    if (dir.empty()) return 2;
    std::string host = dir + "/host";
    mkdir(host.c_str(), 0700);
    if (chdir(host.c_str()) != 0) return 2;
    std::string image = dir + "/disk.img";
    std::string source = dir + "/big.bin";
    if (!WriteBytes(source, kBytes, 7)) return 2;
    if (RunFlopkit({image, "-fhd", "BENCH"}) != 0) {
        fprintf(stderr, "the flopkit double did not run\n");
        return 2;
    }

    wxApp::SetInstance(CreateTestApp());
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    MyApp* app = GetTheApp();
    app->ChooseDevice(image.c_str());
    app->BuildMainFrame();
    MyPanel* panel = app->m_mainFrame->m_panel;
    wxTheApp->Yield();

    std::vector<double> toQl, toQlDirect, toQlPipe, fromQl, fromQlDirect, fromQlPipe;
    double cpuWaiting = 0, wallWaiting = 0;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = Now();
        double c0 = CpuSeconds();
        panel->CopyFileToQL(source, kBytes);
        double c1 = CpuSeconds();
        double t1 = Now();
        toQl.push_back(t1 - t0);
        cpuWaiting += c1 - c0;
        wallWaiting += t1 - t0;

        t0 = Now();
        RunFlopkit({image, "-l", "-W", source});
        toQlDirect.push_back(Now() - t0);
        t0 = Now();
        RunFlopkitThroughPipe({image, "-l", "-W", source});
        toQlPipe.push_back(Now() - t0);

        panel->m_qlGrid->ReadDisk();
        int row = -1;
        for (int i = 0; i < panel->m_qlGrid->m_count; ++i)
            if (panel->m_qlGrid->m_entries[i].name == "big_bin") row = i;
        if (row < 0) {
            fprintf(stderr, "the copy did not reach the image\n");
            return 3;
        }
        panel->m_qlGrid->m_entries[row].selected = 1;
        t0 = Now();
        panel->CopyFromQL(MyPanel::QL_SAVE);
        fromQl.push_back(Now() - t0);

        t0 = Now();
        RunFlopkit({image, "big_bin"}, host + "/direct.bin");
        fromQlDirect.push_back(Now() - t0);
        t0 = Now();
        RunFlopkitThroughPipe({image, "big_bin"}, host + "/piped.bin");
        fromQlPipe.push_back(Now() - t0);

        struct stat a, b;
        if (stat((host + "/big.bin").c_str(), &a) != 0 || stat((host + "/direct.bin").c_str(), &b) != 0 ||
            a.st_size != (off_t)kBytes || b.st_size != (off_t)kBytes) {
            fprintf(stderr, "a copy off the image is incomplete\n");
            return 3;
        }
        wxTheApp->Yield();
    }
    double m1 = Median(toQl), d1 = Median(toQlDirect), p1 = Median(toQlPipe);
    double m2 = Median(fromQl), d2 = Median(fromQlDirect), p2 = Median(fromQlPipe);
    printf("1.4 MB onto the image:  tamsel %.1f ms, flopkit alone %.1f ms, ratio %.2f"
           " (a bare pipe reader %.1f ms, %.2f)\n",
           m1 * 1e3, d1 * 1e3, m1 / d1, p1 * 1e3, p1 / d1);
    printf("1.4 MB off the image:   tamsel %.1f ms, flopkit alone %.1f ms, ratio %.2f"
           " (a bare pipe reader %.1f ms, %.2f)\n",
           m2 * 1e3, d2 * 1e3, m2 / d2, p2 * 1e3, p2 / d2);
    printf("CPU time of tamsel while it copies onto the image: %.1f ms of %.1f ms (%.0f%%)\n",
           cpuWaiting / kRounds * 1e3, wallWaiting / kRounds * 1e3, 100.0 * cpuWaiting / wallWaiting);

    // The host list on a large directory.
    std::string big = dir + "/big";
    if (!MakeBigDir(big)) {
        fprintf(stderr, "cannot fill %s\n", big.c_str());
        return 2;
    }
    MyFileGrid* grid = panel->m_fileGrid;
    grid->m_cwd = big;
    grid->ReadDir();
    if (grid->m_count != kEntries + 2 || grid->GetItemCount() != kEntries + 2) {
        fprintf(stderr, "the host list has %d rows\n", grid->m_count);
        return 3;
    }
    Settle();
    std::vector<double> listings, reads, fills, fillsPainted;
    for (int round = 0; round < kListRounds; ++round) {
        double t0 = Now();
        size_t n = BareListing();
        listings.push_back(Now() - t0);
        if (n != (size_t)kEntries + 2) {
            fprintf(stderr, "the bare listing has %zu entries\n", n);
            return 3;
        }

        t0 = Now();
        grid->ReadDir();
        grid->Update();
        reads.push_back(Now() - t0);
        Settle();

        // The fill alone: the same rows shown again.
        t0 = Now();
        grid->FillRows();
        fills.push_back(Now() - t0);
        grid->Update();
        fillsPainted.push_back(Now() - t0);
        Settle();
    }
    grid->m_cwd = host;
    grid->ReadDir();

    app->m_mainFrame->Destroy();
    Settle();
    wxTheApp->OnExit();

    std::vector<double> bigStarts, smallStarts;
    for (int round = 0; round < kStartRounds; ++round) {
        bigStarts.push_back(ProgramStart(big, image, dir + "/tamsel.out"));
        smallStarts.push_back(ProgramStart(host, image, dir + "/tamsel.out"));
    }

    double l = Median(listings), r = Median(reads), f = Median(fills), fp = Median(fillsPainted);
    printf("host list of %d entries, medians of %d rounds\n", kEntries + 2, kListRounds);
    printf("  listing (readdir, stat, sort)   %8.2f ms\n", l * 1e3);
    printf("  fill                            %8.3f ms   fill / listing   %.4f\n", f * 1e3, f / l);
    printf("  fill and its paint              %8.3f ms   (fill + paint) / listing   %.3f (target 0.2 or less)\n",
           fp * 1e3, fp / l);
    printf("  ReadDir and its paint           %8.2f ms   ReadDir / listing   %.2f\n", r * 1e3, r / l);
    double bs = Median(bigStarts), ss = Median(smallStarts);
    printf("tamsel start to its mapped window, medians of %d starts\n", kStartRounds);
    printf("  in %d entries                %8.1f ms\n", kEntries + 2, bs * 1e3);
    printf("  in a directory of a few        %8.1f ms\n", ss * 1e3);

    wxEntryCleanup();
    bool failed = *std::min_element(bigStarts.begin(), bigStarts.end()) < 0 ||
                  *std::min_element(smallStarts.begin(), smallStarts.end()) < 0;
    return RemoveTree(dir) && !failed ? 0 : 1;
}
