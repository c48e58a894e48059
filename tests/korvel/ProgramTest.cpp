// The korvel executable itself, started as a user or a desktop would start
// it: its window appears, a close request ends it cleanly with its settings
// written, and a floppy copy works even when it was started with SIGCHLD
// ignored.
#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceEntry.h"
#include "StartedProgram.h"

using namespace kt;

namespace {

// A started korvel: its output in a file, and its main window once shown.
class Program : public StartedProgram {
public:
    explicit Program(const std::string& output) : m_output(output) {}

    bool Start(bool ignoreChildSignal) {
        ProgramLaunch launch;
        launch.path = KORVEL_EXECUTABLE;
        launch.args = {"korvel"};
        launch.output = m_output;
        launch.ignoreChildSignal = ignoreChildSignal;
        return StartedProgram::Start(launch);
    }

    // Waits until a window of the program with this title is mapped;
    // false when none is within the time. The first one found is its main
    // window.
    bool WaitForWindow(int seconds, const std::string& title = "korvel") {
        XWindowId found = StartedProgram::WaitForWindow(title, seconds);
        if (!found) return false;
        if (!m_window) m_window = found;
        m_last = found;
        return true;
    }

    // The main window's top-left corner on the screen, and its size.
    wxRect Area() { return StartedProgram::Area(m_window); }

    // The close box of the main window, or of the window found last.
    void RequestClose(bool last = false) { StartedProgram::RequestClose(last ? m_last : m_window); }

    // The signals the program ignores, from the system's view of it.
    unsigned long long IgnoredSignals() {
        std::ifstream in("/proc/" + std::to_string(Pid()) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 7, "SigIgn:") == 0) return std::stoull(line.substr(7), nullptr, 16);
        return ~0ull;
    }

    std::string Output() const { return testenv::ReadFile(m_output); }

private:
    std::string m_output;
    XWindowId m_window = 0;
    XWindowId m_last = 0;
};

class ProgramTest : public KorvelTest {};

TEST_F(ProgramTest, ShowsItsWindowAndEndsOnACloseRequest) {
    testenv::WriteFile(m_host + "/note.txt", "n");
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Program korvel(m_dir + "/korvel.out");
    ASSERT_TRUE(korvel.Start(false));
    ASSERT_TRUE(korvel.WaitForWindow(30)) << korvel.Output();
    EXPECT_EQ(korvel.Area().GetSize(), wxSize(550, 500));
    korvel.RequestClose();
    EXPECT_EQ(korvel.WaitForExit(30), 0) << korvel.Output();
    // Its settings were written at the end.
    EXPECT_EQ(StoreValue("Width"), "550");
    EXPECT_EQ(StoreValue("right"), "1");
    EXPECT_EQ(StoreValue("QLfloppy"), m_image);
}

// Started with SIGCHLD ignored (which survives exec), korvel still reads its
// tools' exit statuses: a file copied onto the floppy by a user's clicks
// arrives, and one the tool refuses gives its error box (with the status
// lost, the failure would go unseen).
TEST_F(ProgramTest, FloppyCopyWorksWhenStartedWithChildSignalIgnored) {
    testenv::WriteFile(m_host + "/note.txt", "copied by clicks\n");
    testenv::WriteFile(m_host + "/refused", "r");
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));

    // Where the rows and the button lie in the window: the same window
    // built here, with the same settings, toolkit and fonts.
    Start();
    wxPoint origin = frame->GetScreenPosition();
    auto rowAt = [&](const std::string& name) {
        wxRect row;
        EXPECT_TRUE(Left()->GetItemRect(Row(Left(), name), row)) << name;
        return Left()->ClientToScreen(wxPoint(row.x + 40, row.y + row.height / 2)) - origin;
    };
    wxPoint noteAt = rowAt("note.txt"), refusedAt = rowAt("refused");
    wxRect button = frame->m_copyButtons[1]->GetScreenRect();
    wxPoint buttonAt = button.GetPosition() + wxPoint(button.width / 2, button.height / 2) - origin;
    Stop();

    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "refused");
    std::string log = m_dir + "/flopkit.log";
    testenv::ScopedEnv logEnv("FLOPKIT_LOG", log);
    Program korvel(m_dir + "/korvel.out");
    ASSERT_TRUE(korvel.Start(true));
    ASSERT_TRUE(korvel.WaitForWindow(30)) << korvel.Output();
    EXPECT_EQ(korvel.IgnoredSignals() & (1ull << (SIGCHLD - 1)), 0u);
    wxPoint at = korvel.Area().GetPosition();

    // The simulator takes the screen's scale from the top window: one that
    // is shown off the screen is enough.
    wxFrame* anchor = new wxFrame(nullptr, -1, "anchor", wxPoint(-2000, -2000), wxSize(50, 50));
    anchor->Show();
    wxTheApp->SetTopWindow(anchor);
    // The display hands the program its input in the order given: a click
    // follows the pointer's move, and the button's click the row's.
    wxUIActionSimulator sim;
    auto click = [&](wxPoint p) {
        sim.MouseMove(at + p);
        EXPECT_TRUE(WaitUntil([&] { return korvel.Pointer() == at + p; }, 30)) << "the pointer did not move";
        sim.MouseClick();
    };
    click(noteAt);
    click(buttonAt);
    // The copy is over once the program reads the floppy again after the
    // write: its progress dialog is gone, and clicks from now on wait their
    // turn until the copy's handler has returned.
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::string runs = testenv::ReadFile(log);
            size_t write = runs.find("=note_txt\n");
            return write != std::string::npos && runs.find("arg -d\n", write) != std::string::npos;
        },
        60))
        << korvel.Output();
    EXPECT_EQ(FloppyData("note_txt"), "copied by clicks\n") << korvel.Output();

    click(refusedAt);
    click(buttonAt);
    EXPECT_TRUE(korvel.WaitForWindow(60, "Problem!")) << korvel.Output();
    korvel.RequestClose(true);
    anchor->Destroy();
    korvel.RequestClose();
    EXPECT_EQ(korvel.WaitForExit(30), 0) << korvel.Output();
    EXPECT_EQ(FloppyNames(), (Strings{"note_txt"}));
}

}  // namespace
