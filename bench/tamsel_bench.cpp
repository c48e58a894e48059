// tamsel's copies of a 1.4 MB file through the flopkit double, in the same
// run as the double's own runs of the same commands:
//   onto the image: CopyFileToQL (its progress dialog and the reading of the
//   progress lines included) against "flopkit IMAGE -l -W FILE" with its
//   output on the null device;
//   off the image: CopyFromQL into the host directory against
//   "flopkit IMAGE NAME" with its output straight into a file.
// Prints the median times, the ratios tamsel / direct (target 1.3 or less)
// and the CPU time tamsel itself spends while a copy onto the image waits for
// the tool. Needs a display (the copy shows its dialog).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "ChildPipe.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "MyQLGrid.h"

extern char** environ;

namespace {

const int kRounds = 21;
const size_t kBytes = 1400000;

double Now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double CpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Runs the double with these arguments, its output into outFile.
int Run(const std::vector<std::string>& args, const char* outFile) {
    std::vector<std::string> words = {"flopkit"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int rc = posix_spawnp(&pid, "flopkit", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class BenchApp : public MyApp {
public:
    bool OnInit() override {
        SetAppName("tamsel");
        MakeImageList();
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    RestoreChildSignal();
    std::string path = std::string(KORVEL_DOUBLES_DIR) + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    char dirTemplate[] = "/tmp/tamsel-bench.XXXXXX";
    if (!mkdtemp(dirTemplate)) return 2;
    std::string dir = dirTemplate;
    std::string host = dir + "/host";
    mkdir(host.c_str(), 0700);
    if (chdir(host.c_str()) != 0) return 2;
    std::string image = dir + "/disk.img";
    std::string source = dir + "/big.bin";
    {
        std::string bytes(kBytes, '\0');
        unsigned seed = 7;
        for (size_t i = 0; i < kBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = (char)(seed >> 16);
        }
        FILE* f = fopen(source.c_str(), "wb");
        if (!f) return 2;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    if (Run({image, "-fhd", "BENCH"}, "/dev/null") != 0) {
        fprintf(stderr, "the flopkit double did not run\n");
        return 2;
    }

    wxApp::SetInstance(new BenchApp);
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

    std::vector<double> toQl, toQlDirect, fromQl, fromQlDirect, cpuShare;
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
        Run({image, "-l", "-W", source}, "/dev/null");
        toQlDirect.push_back(Now() - t0);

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
        Run({image, "big_bin"}, (host + "/direct.bin").c_str());
        fromQlDirect.push_back(Now() - t0);

        struct stat a, b;
        if (stat((host + "/big.bin").c_str(), &a) != 0 || stat((host + "/direct.bin").c_str(), &b) != 0 ||
            a.st_size != (off_t)kBytes || b.st_size != (off_t)kBytes) {
            fprintf(stderr, "a copy off the image is incomplete\n");
            return 3;
        }
        wxTheApp->Yield();
    }
    double m1 = Median(toQl), d1 = Median(toQlDirect), m2 = Median(fromQl), d2 = Median(fromQlDirect);
    printf("1.4 MB onto the image:  tamsel %.1f ms, flopkit alone %.1f ms, ratio %.2f\n", m1 * 1e3, d1 * 1e3, m1 / d1);
    printf("1.4 MB off the image:   tamsel %.1f ms, flopkit alone %.1f ms, ratio %.2f\n", m2 * 1e3, d2 * 1e3, m2 / d2);
    printf("CPU time of tamsel while it copies onto the image: %.1f ms of %.1f ms (%.0f%%)\n",
           cpuWaiting / kRounds * 1e3, wallWaiting / kRounds * 1e3, 100.0 * cpuWaiting / wallWaiting);

    app->m_mainFrame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::string rm = "rm -rf '" + dir + "'";
    return system(rm.c_str()) == 0 ? 0 : 1;
}
