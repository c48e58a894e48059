// korvel's QXL.WIN path: copy in and copy out of 1,000 small files through
// the driver, progress dialog included, against a bare session with the same
// tool that writes the same command lines and reads each reply to its end,
// in the same run, inside korvel's own window with the drivers of its two
// panes. The tool is the benchmark's fast stand-in
// (volkit_standin.cpp), so that what shows is the driver's own cost.
// Prints the medians and the ratios driver / bare (medians of each round's
// ratio; target 1.2 or less both ways) and, to show where a difference
// goes, the driver's transfers without the dialog (Extract, CopyInFile) and
// the dialog alone: made, StartBusy, its item texts, closed, its yields.
// The host listing that a copy in starts from is timed apart.
// Needs a display (the copies show their progress dialog).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "BenchKit.h"
#include "ChildPipe.h"
#include "HostText.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "ProgressDialog.h"
#include "ToolText.h"
#include "VolkitDriver.h"

namespace {

const int kRounds = 11;
const int kFiles = 1000;

struct Times {
    std::vector<double> driver, bare, noDialog;
};

void Fail(const std::string& why) {
    fprintf(stderr, "%s\n", why.c_str());
    exit(3);
}

off_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Empties a directory of plain files.
void Clear(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) Fail("cannot read " + dir);
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
}

void Enter(const std::string& dir) {
    if (chdir(dir.c_str()) != 0) Fail("cannot enter " + dir);
}

std::string Contents(const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
        fclose(f);
    }
    return bytes;
}

// Every host file arrived in dir under its own name, whole.
void CheckArrived(const std::string& what, const std::string& host, const std::string& dir,
                  const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (SizeOf(dir + "/" + n) < 0 || Contents(dir + "/" + n) != Contents(host + "/" + n))
            Fail(what + ": " + n + " did not arrive whole");
}

// The ratio of each round: the driver's pass against the bare pass beside
// it, so that a load that changes between rounds changes both.
std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
    return r;
}

struct DialogTimes {
    std::vector<double> made, busy, items, closed, yields;
};

// The progress dialog as an operation drives it, without a tool: made with
// the top window as parent, shown, StartBusy, one item text a name, closed;
// then a second one with only the yields.
void TimeDialog(const std::vector<std::string>& names, DialogTimes& t) {
    static int abortFlag = 0;  // outlives the dialogs, which go at a later idle time
    double t0 = Now();
    ProgressDialog* dlg = new ProgressDialog(GetApp()->GetTopWindow(), "Working..", "Copying:", &abortFlag);
    dlg->Show(true);
    double t1 = Now();
    dlg->StartBusy();
    double t2 = Now();
    for (const std::string& n : names) dlg->SetItemText(HostText(n));
    double t3 = Now();
    dlg->Close(false);
    double t4 = Now();
    t.made.push_back(t1 - t0);
    t.busy.push_back(t2 - t1);
    t.items.push_back(t3 - t2);
    t.closed.push_back(t4 - t3);
    wxTheApp->Yield();

    dlg = new ProgressDialog(GetApp()->GetTopWindow(), "Working..", "Copying:", &abortFlag);
    dlg->Show(true);
    dlg->StartBusy();
    t0 = Now();
    for (size_t i = 0; i < names.size(); ++i) wxYield();
    t.yields.push_back(Now() - t0);
    dlg->Close(false);
    wxTheApp->Yield();
}

void Print(const char* what, const char* alone, const Times& t) {
    double d = Median(t.driver), b = Median(t.bare), n = Median(t.noDialog);
    printf("%s\n", what);
    printf("  driver, dialog included  %8.2f ms  %6.1f us a file   ratio %.2f (target 1.2 or less)\n", d * 1e3,
           d / kFiles * 1e6, Median(Ratios(t.driver, t.bare)));
    printf("  bare session             %8.2f ms  %6.1f us a file\n", b * 1e3, b / kFiles * 1e6);
    printf("  %-24s %8.2f ms  %6.1f us a file   ratio %.2f (no dialog)\n", alone, n * 1e3, n / kFiles * 1e6,
           Median(Ratios(t.noDialog, t.bare)));
}

}  // namespace

int main(int argc, char** argv) {
    RestoreChildSignal();
    std::string dir = ScratchDir("volkit-bench");
    if (dir.empty()) return 2;
    FirstOnPath(KORVEL_STANDIN_DIR);
    setenv("TMPDIR", dir.c_str(), 1);
    std::string host = dir + "/host", out = dir + "/out", bareOut = dir + "/bare", config = dir + "/config";
    std::string container = dir + "/bench.win";
    for (const std::string& d : {host, out, bareOut, config}) mkdir(d.c_str(), 0700);
    if (!WriteBytes(container, 0, 0)) return 2;
    // Small files of a few hundred bytes to two KB, each its own bytes.
    std::vector<std::string> names, qlNames;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        snprintf(name, sizeof name, "file%04d.dat", i);
        if (!WriteBytes(host + "/" + name, 200 + (size_t)(i * 37) % 1800, (unsigned)i + 1)) return 2;
        names.push_back(name);
        qlNames.push_back(QlNameForHostFile("", name));
    }
    // korvel as a user has it: the host directory in the left pane, the
    // container read/write in the right one.
    FILE* store = fopen((config + "/korvel.conf").c_str(), "w");
    if (!store) return 2;
    fprintf(store, "left=0\nright=2\nDevice=%s\nQXLDev=%s\nQXLMode=1\n", host.c_str(), container.c_str());
    fclose(store);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    wxApp::SetInstance(new MainApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
        return 1;
    }
    // The copies run inside korvel's window, whose events every item's
    // yield handles, with the drivers of its two panes.
    GetApp()->OnInit();
    MainFrame* frame = GetApp()->m_frame;
    frame->Update();
    wxTheApp->Yield();
    auto* driver = dynamic_cast<VolkitDriver*>(frame->m_rightPane->m_driver);
    SourceDriver* native = frame->m_leftPane->m_driver;
    if (!driver || !native || !native->m_native) Fail("korvel did not open both panes");
    ToolSession bare;
    if (!bare.Start({"volkit", "-W", container}) || bare.Command("RW") != 0) Fail("the bare session did not start");

    // As in korvel, the copies run from a handler of the main loop: every
    // item's look for waiting events asks that loop.
    wxTheApp->CallAfter([&] {
        std::vector<double> listings;
        DialogTimes dialog;
        Times in, outT;
        for (int r = 0; r < kRounds; ++r) {
            // Alternate who goes first, so that both meet the same state.
            bool bareFirst = r % 2 == 1;

            Enter(host);
            double t = Now();
            native->LoadDir(".");
            listings.push_back(Now() - t);
            std::vector<int> rows;
            for (size_t i = 0; i < native->m_listing.size(); ++i)
                if (!IsDirMode(native->m_listing[i].mode)) rows.push_back((int)i);
            if (rows.size() != (size_t)kFiles) Fail("the host listing is not complete");

            // Copy in, from the host pane's directory.
            for (int pass = 0; pass < 2; ++pass) {
                t = Now();
                if ((pass == 0) != bareFirst) {
                    driver->CopyIn(native, &rows);
                    in.driver.push_back(Now() - t);
                } else {
                    for (int i = 0; i < kFiles; ++i)
                        if (bare.Command("wr " + host + "/" + names[i] + " " + qlNames[i]) != 0)
                            Fail("bare wr failed");
                    in.bare.push_back(Now() - t);
                }
            }
            t = Now();
            for (const std::string& n : names) driver->CopyInFile(n);
            in.noDialog.push_back(Now() - t);

            driver->LoadDir(".");
            std::vector<int> outRows;
            for (size_t i = 0; i < driver->m_listing.size(); ++i)
                if (!IsDirMode(driver->m_listing[i].mode)) outRows.push_back((int)i);
            if (outRows.size() != (size_t)kFiles) Fail("the copy in did not reach the container");

            // Copy out, into the working directory as into a host pane's.
            Clear(out);
            Clear(bareOut);
            Enter(out);
            for (int pass = 0; pass < 2; ++pass) {
                t = Now();
                if ((pass == 0) != bareFirst) {
                    driver->CopyOut(&outRows, nullptr);
                    outT.driver.push_back(Now() - t);
                } else {
                    for (int i = 0; i < kFiles; ++i)
                        if (bare.Command("cp " + qlNames[i] + " >" + bareOut + "/" + names[i]) != 0)
                            Fail("bare cp failed");
                    outT.bare.push_back(Now() - t);
                }
            }
            CheckArrived("copy out", host, out, names);
            CheckArrived("bare cp", host, bareOut, names);
            Clear(out);
            t = Now();
            for (int i = 0; i < kFiles; ++i) driver->Extract(out + "/" + names[i], qlNames[i]);
            outT.noDialog.push_back(Now() - t);
            CheckArrived("Extract", host, out, names);

            TimeDialog(qlNames, dialog);
            wxTheApp->Yield();
        }

        printf("%d files of 200 to 2000 bytes through the volkit stand-in, medians of %d rounds\n", kFiles, kRounds);
        Print("copy out (CopyOut into the working directory; cp NAME >FILE)", "Extract alone (a view's)", outT);
        Print("copy in (CopyIn of the host pane's rows; wr FILE NAME)", "CopyInFile alone", in);
        double l = Median(listings), d = Median(in.driver), b = Median(in.bare);
        printf("  host listing             %8.2f ms  (not in the copy in; with it the ratio is %.2f)\n", l * 1e3,
               (l + d) / b);
        printf("the progress dialog alone, no tool (as an operation has it)\n");
        printf("  made and shown           %8.2f ms  once an operation\n", Median(dialog.made) * 1e3);
        printf("  StartBusy                %8.2f ms  once an operation (its yield keeps the other windows disabled)\n",
               Median(dialog.busy) * 1e3);
        double i = Median(dialog.items), y = Median(dialog.yields);
        printf("  %d item texts          %8.2f ms  %6.1f us an item\n", kFiles, i * 1e3, i / kFiles * 1e6);
        printf("  closed                   %8.2f ms\n", Median(dialog.closed) * 1e3);
        printf("  %d yields alone        %8.2f ms  %6.1f us a yield (after StartBusy, no item text)\n", kFiles,
               y * 1e3, y / kFiles * 1e6);

        bare.Quit();
        frame->Destroy();
    });
    wxTheApp->OnRun();
    Enter(dir);
    RemoveTree(dir);
    wxEntryCleanup();
    return 0;
}
