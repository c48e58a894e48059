// A pane on a 20,000-entry host directory: the driver's LoadDir against the
// pane's FillList (with the paint of the rows it shows), in the same run;
// prints both median times and the ratio FillList / LoadDir (target 0.2 or
// less), one fill of a plain report list inserted row by row for contrast,
// and korvel's time from its start to a shown window on that directory (the
// executable, until its window is mapped, and the start in this process).
// Needs a display.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include "MainApp.h"
#include "MainFrame.h"
#include "NativeDirDriver.h"
#include "PaneList.h"

namespace {

const int kEntries = 20000;
const int kRounds = 9;

double Now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

long PidOf(Display* d, Window w, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Starts the korvel executable and returns the seconds until its window is
// mapped (-1 when it never is), then asks it to close.
double ProgramStart(const std::string& output) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execl(KORVEL_EXECUTABLE, "korvel", static_cast<char*>(nullptr));
        _exit(127);
    }
    double shown = -1;
    Window window = 0;
    while (shown < 0 && Now() - start < 60) {
        Window root = DefaultRootWindow(d), parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, root, &root, &parent, &children, &n)) {
            for (unsigned k = 0; k < n && !window; ++k) {
                XWindowAttributes attrs;
                if (PidOf(d, children[k], pidAtom) == pid && XGetWindowAttributes(d, children[k], &attrs) &&
                    attrs.map_state == IsViewable)
                    window = children[k];
            }
            if (children) XFree(children);
        }
        if (window)
            shown = Now() - start;
        else
            usleep(1000);
    }
    if (window) {
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, window, False, NoEventMask, &ev);
        XFlush(d);
    }
    for (int i = 0; i < 3000; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        usleep(10000);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(d);
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    char templ[] = "/tmp/pane-bench.XXXXXX";
    if (!mkdtemp(templ)) return 2;
    std::string top = templ;
    std::string dir = top + "/big";
    std::string config = top + "/config";
    mkdir(dir.c_str(), 0700);
    mkdir(config.c_str(), 0700);
    for (int i = 0; i < kEntries; ++i) {
        char name[64];
        // One in a hundred a directory, the rest files of a few bytes.
        snprintf(name, sizeof name, "%s/entry-%05d%s", dir.c_str(), i, i % 100 ? ".txt" : "");
        if (i % 100 == 0) {
            mkdir(name, 0700);
        } else {
            FILE* f = fopen(name, "w");
            if (!f) return 2;
            fprintf(f, "%d\n", i);
            fclose(f);
        }
    }
    FILE* store = fopen((config + "/korvel.conf").c_str(), "w");
    if (!store) return 2;
    fprintf(store, "left=0\nright=-1\nDevice=%s\n", dir.c_str());
    fclose(store);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("TMPDIR", top.c_str(), 1);

    wxApp::SetInstance(new MainApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
        return 1;
    }

    // The bare operation: reading and sorting the directory.
    std::vector<double> loads;
    {
        NativeDirDriver driver(dir);
        for (int r = 0; r < kRounds; ++r) {
            double t = Now();
            driver.LoadDir(".");
            loads.push_back(Now() - t);
        }
        if (driver.m_listing.size() != static_cast<size_t>(kEntries) + 2) {
            fprintf(stderr, "listing has %zu entries\n", driver.m_listing.size());
            return 2;
        }
    }

    // korvel's own start in this process: settings, window, the pane's
    // source read and filled, the window shown and painted.
    double t = Now();
    GetApp()->OnInit();
    MainFrame* frame = GetApp()->m_frame;
    frame->Update();
    Settle();
    double inProcessStart = Now() - t;
    PaneList* pane = frame->m_leftPane;
    if (pane->GetItemCount() != kEntries + 2) {
        fprintf(stderr, "pane has %d rows\n", pane->GetItemCount());
        return 2;
    }

    std::vector<double> fills, fillsPainted;
    for (int r = 0; r < kRounds; ++r) {
        t = Now();
        pane->FillList();
        fills.push_back(Now() - t);
        pane->Update();
        fillsPainted.push_back(Now() - t);
        Settle();
    }

    // For contrast: a plain report list, every row inserted with its two
    // cells, once.
    double plain = 0;
    {
        wxListCtrl* list = new wxListCtrl(pane->GetParent(), -1, wxDefaultPosition, wxSize(200, 300), wxLC_REPORT);
        list->InsertColumn(0, "Name");
        list->InsertColumn(1, "Size");
        list->InsertColumn(2, "Date");
        NativeDirDriver& driver = *static_cast<NativeDirDriver*>(pane->m_driver);
        t = Now();
        for (size_t i = 0; i < driver.m_listing.size(); ++i) {
            long row = list->InsertItem(static_cast<long>(i), driver.m_listing[i].name, 2);
            list->SetItem(row, 1, "       3");
            list->SetItem(row, 2, "Jan 01 12:00");
        }
        list->Update();
        plain = Now() - t;
        list->Destroy();
        Settle();
    }

    frame->Destroy();
    Settle();
    GetApp()->OnExit();

    double programStart = ProgramStart(top + "/korvel.out");

    double load = Median(loads), fill = Median(fills), painted = Median(fillsPainted);
    printf("pane of %d host entries, medians of %d rounds\n", kEntries + 2, kRounds);
    printf("  LoadDir                      %8.2f ms\n", load * 1e3);
    printf("  FillList                     %8.3f ms   FillList / LoadDir   %.4f\n", fill * 1e3, fill / load);
    printf("  FillList and its paint       %8.2f ms   (FillList + paint) / LoadDir   %.3f (target 0.2 or less)\n",
           painted * 1e3, painted / load);
    printf("  plain report list, inserts   %8.1f ms   / LoadDir   %.1f\n", plain * 1e3, plain / load);
    printf("  korvel start to shown window %8.1f ms   (executable, until its window is mapped)\n",
           programStart * 1e3);
    printf("  the same start in-process    %8.1f ms   (settings, window, source, fill, paint)\n",
           inProcessStart * 1e3);

    wxEntryCleanup();
    nftw(top.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    return programStart < 0 ? 1 : 0;
}
