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
// the tool. Needs a display (the copy shows its dialog).
#include <cstdio>
#include <string>
#include <vector>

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

// tamsel's application object as its tests have it: no start-up check, no
// main window until asked for one.
wxApp* CreateTestApp();

namespace {

const int kRounds = 21;
const size_t kBytes = 1400000;

double CpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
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
        panel->CopyFromQL(1);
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

    app->m_mainFrame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return RemoveTree(dir) ? 0 : 1;
}
