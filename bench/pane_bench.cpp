// A pane on a 20,000-entry host directory: the driver's LoadDir against the
// pane's FillList (with the paint of the rows it shows), in the same run;
// prints both median times and the ratio FillList / LoadDir (target 0.2 or
// less), one fill of a plain report list inserted row by row for contrast,
// and korvel's time from its start to a shown window on that directory (the
// executable, until its window is mapped, and the start in this process).
// Needs a display.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include "BenchKit.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "NativeDirDriver.h"
#include "PaneList.h"
#include "BenchProgram.h"

namespace {

const int kEntries = 20000;
const int kRounds = 9;

// Starts the korvel executable and returns the seconds until its window is
// mapped (-1 when it never is), then asks it to close.
double ProgramStart(const std::string& output) {
    ProgramLaunch launch;
    launch.path = KORVEL_EXECUTABLE;
    launch.args = {"korvel"};
    launch.output = output;
    return SecondsToWindow(launch);
}

}  // namespace

int main(int argc, char** argv) {
    std::string top = ScratchDir("pane-bench");
    if (top.empty()) return 2;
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
    RemoveTree(top);
    return programStart < 0 ? 1 : 0;
}
