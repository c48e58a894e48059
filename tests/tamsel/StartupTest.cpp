// The start-up: the tool check, the device rules, the main window's menus,
// status bar and boxes, the Device and Configure commands, and closing.
#include <cerrno>
#include <cstring>

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "MyOptions.h"
#include "TamselIds.h"
#include "TamselTestUtil.h"

namespace tams {
namespace {

// The tests compare this text as a whole, so the line feed at its end counts too.
const char kToolError[] = "Sorry, You don't appear to have a suitable version of \"flopkit\" (2.8 or later)\n";

class ToolCheckTest : public TamselTest {};

// The pointers are borrowed: what a row points at must outlive the table it stands in.
struct VersionCase {
    const char* line;  // nullptr: the tool prints nothing
    bool passes;
    const char* kept;  // m_toolVersion afterwards
};

// One application object goes through the whole table, so the loop resets or measures whatever a
// former row may have left behind.
TEST_F(ToolCheckTest, NeedsTheWordVersionInTheFirstLine) {
    // The prefix has 16 characters, so this line is 100 long; its first 79 are the prefix and 63
    // of the x's. The word ends well inside that part, so the check passes although the line is
    // cut.
    const std::string hundred = "flopkit version " + std::string(84, 'x');
    const std::string first79 = hundred.substr(0, 79);
    // The first 79 characters are all y's; the word starts at index 81, past the cut, so the check
    // must fail and y's alone are kept.
    const std::string late = std::string(80, 'y') + " version";
    const std::string lateKept = late.substr(0, 79);
    const VersionCase cases[] = {
        {"flopkit (version 2.15)", true, "flopkit (version 2.15)"},
        {"prefixversionsuffix", true, "prefixversionsuffix"},
        {"flopkit Version 2.15", false, "flopkit Version 2.15"},
        {"flopkit 2.15", false, "flopkit 2.15"},
        {"", false, ""},
        {hundred.c_str(), true, first79.c_str()},
        // The word beyond the 79 characters read does not count.
        {late.c_str(), false, lateKept.c_str()},
        {nullptr, false, ""},
    };
    MyApp* app = GetTheApp();
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(nothing)");
        // The row with an empty line and the row with none both give an empty value here; the
        // second variable is what tells them apart.
        testenv::ScopedEnv version("FLOPKIT_VERSION", c.line ? c.line : "");
        testenv::ScopedEnv none("FLOPKIT_NO_VERSION", c.line ? "" : "1");
        // Cleared so that the value compared below comes from this row's call and not from the row
        // before.
        app->m_toolVersion = "";
        // The list of seen boxes grows over the rows, so a row is judged by the growth: none for a
        // pass, one for a failure.
        size_t before = modal.Seen().size();
        // Queued ahead, because the box is shown and answered inside ToolCheckPasses.
        if (!c.passes) modal.Answer(wxID_OK);
        EXPECT_EQ(app->ToolCheckPasses(), c.passes);
        EXPECT_EQ(app->m_toolVersion, c.kept);
        if (c.passes) {
            EXPECT_EQ(modal.Seen().size(), before);
        } else {
            ASSERT_EQ(modal.Seen().size(), before + 1);
            EXPECT_EQ(modal.Seen().back().title, "flopkit error");
            EXPECT_EQ(modal.Seen().back().message, kToolError);
        }
    }
    // Only "-v" ran, once per case.
    EXPECT_EQ(Runs().size(), sizeof cases / sizeof cases[0]);
    // Comparing the whole argument list also catches an extra argument beside the switch.
    for (auto& r : Runs()) EXPECT_EQ(r, Strings{"-v"});
}

TEST_F(ToolCheckTest, NoToolGivesTheSpawnErrorAndThenTheVersionBox) {
    // With PATH naming this directory the tool is not found, which is where the ENOENT text
    // expected below comes from.
    testenv::ScopedEnv path("PATH", testenv::MakeScratchDir("nopath"));
    // One answer for each of the two boxes: the failed start reports first, and the check then
    // fails for want of a version line.
    modal.Answer(wxID_OK);
    modal.Answer(wxID_OK);
    EXPECT_FALSE(GetTheApp()->ToolCheckPasses());
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(modal.Seen()[0].title, "spawn error");
    EXPECT_EQ(modal.Seen()[0].message, strerror(ENOENT));
    EXPECT_EQ(modal.Seen()[1].title, "flopkit error");
    EXPECT_EQ(modal.Seen()[1].message, kToolError);
}

class DeviceTest : public TamselTest {};

// An argument wins for the current device, but the environment's value still becomes the default
// device. Without an argument both take the environment's value, and without that both are "a:".
TEST_F(DeviceTest, ArgumentThenEnvironmentThenA) {
    MyApp* app = GetTheApp();
    {
        testenv::ScopedEnv env("TAMS_DEVICE", "/dev/fd0");
        app->ChooseDevice("my \"quoted\" image.img");
        EXPECT_EQ(app->m_device, "my \"quoted\" image.img");
        EXPECT_EQ(app->m_defaultDevice, "/dev/fd0");
        EXPECT_TRUE(app->m_translate);
        app->ChooseDevice(nullptr);
        EXPECT_EQ(app->m_device, "/dev/fd0");
    }
    // Leaving the block ends the scoped value; the explicit unset also rules out one from the
    // environment the tests were started in.
    unsetenv("TAMS_DEVICE");
    app->ChooseDevice(nullptr);
    EXPECT_EQ(app->m_device, "a:");
    EXPECT_EQ(app->m_defaultDevice, "a:");
    EXPECT_FALSE(app->m_noDisk);
}

TEST_F(DeviceTest, DeviceWithBlanksAndQuotesReachesTheToolAsOneArgument) {
    // Passed to a shell unquoted, this name would split at its blanks, and the > would redirect
    // output into a file x.img.
    std::string odd = m_dir + "/my \"odd\" disk > x.img";
    ASSERT_EQ(Tool({odd, "-fdd", "ODD"}), 0);
    Start(odd);
    EXPECT_EQ(m_frame->GetTitle(), wxString("tamsel ") + odd);
    EXPECT_FALSE(GetTheApp()->m_noDisk);
    EXPECT_EQ(RunsOf("-d").size(), 1u);
    auto runs = Runs();
    ASSERT_FALSE(runs.empty());
    // The runs are lists of words, so equality here proves that the name arrived unsplit and with
    // its quotes.
    EXPECT_EQ(runs.back(), (Strings{odd, "-d"}));
    EXPECT_FALSE(testenv::Exists(m_host + "/x.img"));
}

TEST_F(DeviceTest, RelativeDeviceBeginningWithADashGetsDotSlash) {
    // Here the name follows a directory, so it does not start with a dash; the second word is the
    // real format switch, spelled the same.
    ASSERT_EQ(Tool({m_host + "/-fdd", "-fdd", "DASH"}), 0);
    Start("-fdd");
    auto runs = Runs();
    ASSERT_FALSE(runs.empty());
    // The prefix is for the tool's command line; the title checked below keeps the name as it was
    // given.
    EXPECT_EQ(runs.back(), (Strings{"./-fdd", "-d"}));
    EXPECT_FALSE(GetTheApp()->m_noDisk);
    EXPECT_EQ(m_frame->GetTitle(), "tamsel -fdd");
}

class MainWindowTest : public TamselTest {};

TEST_F(MainWindowTest, MenusStatusBarAndChildren) {
    FormatImage();
    Start();
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    struct Item {
        int menu;
        int id;
        const char* label;
        const char* help;
    } items[] = {
        {0, ID_DEVICE, "&Device ...", "Device"},       {0, ID_OPTIONS, "&Options ...", "Options"},
        {0, ID_EXIT, "E&xit", "Quit program"},         {1, ID_ABOUT, "&About", "About tamsel"},
        {1, ID_TOOL_VERSION, "&flopkit version", "flopkit version"},
    };
    // The next position to look at in either menu. The rows must therefore stand in menu order:
    // the fourth row is the first of menu 1 and reads its position 0.
    int index[2] = {0, 0};
    for (const Item& it : items) {
        wxMenu* menu = bar->GetMenu((size_t)it.menu);
        wxMenuItem* item = menu->FindItemByPosition((size_t)index[it.menu]++);
        EXPECT_EQ(item->GetId(), it.id);
        EXPECT_EQ(item->GetItemLabel(), it.label);
        EXPECT_EQ(item->GetHelp(), it.help);
        EXPECT_FALSE(item->IsCheckable());
    }
    // The loop would not notice items after the listed ones; the counts do.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 3u);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 2u);

    // A highlighted item's help goes to field 0.
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ID_EXIT);
    highlight.SetEventObject(m_frame);
    // ProcessEvent runs the handler before it returns, so the field can be read at once without
    // opening a menu.
    m_frame->GetEventHandler()->ProcessEvent(highlight);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Quit program");

    ASSERT_NE(m_frame->GetStatusBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), m_host);
    EXPECT_EQ(m_frame->GetTitle(), "tamsel " + m_image);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), m_frame);
    EXPECT_TRUE(m_frame->GetIcon().IsOk());
    EXPECT_EQ(m_frame->GetSize(), wxSize(550, 500));

    // The panel's children in their order: the buttons, then both lists.
    wxWindowList& kids = Panel()->GetChildren();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0]->GetId(), ID_COPY_TO_QL);
    EXPECT_EQ(kids[1]->GetId(), ID_COPY_FROM_QL);
    EXPECT_EQ(kids[2], Ql());
    EXPECT_EQ(kids[3], Host());
    EXPECT_EQ(Panel()->GetBackgroundColour(), wxColour(192, 192, 192));
    EXPECT_EQ(Ql()->GetColumnCount(), 3);
    wxListItem col;
    // GetColumn fills in the fields named by the mask, so both flags are needed for the text and
    // width read below.
    col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    const char* names[] = {"Name", "Size", "Date"};
    const int widths[] = {200, 80, 120};
    for (int i = 0; i < 3; ++i) {
        Host()->GetColumn(i, col);
        EXPECT_EQ(col.GetText(), names[i]);
        EXPECT_EQ(col.GetWidth(), widths[i]);
    }
}

TEST_F(MainWindowTest, AboutAndToolVersionBoxes) {
    FormatImage();
    Start();
    // Planted by hand, so that the second box is shown to take its text from this member.
    GetTheApp()->m_toolVersion = "flopkit (version 2.15)";
    modal.Answer(wxID_OK);
    modal.Answer(wxID_OK);
    wxCommandEvent about(wxEVT_MENU, ID_ABOUT);
    m_frame->GetEventHandler()->ProcessEvent(about);
    wxCommandEvent version(wxEVT_MENU, ID_TOOL_VERSION);
    m_frame->GetEventHandler()->ProcessEvent(version);
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(modal.Seen()[0].title, "About tamsel");
    EXPECT_TRUE(modal.Seen()[0].message.Contains("flopkit"));
    EXPECT_TRUE(modal.Seen()[0].message.Contains(TAMSEL_VERSION));
    EXPECT_TRUE(modal.Seen()[0].message.Contains("Copyright"));
    EXPECT_EQ(modal.Seen()[1].title, "flopkit version");
    EXPECT_EQ(modal.Seen()[1].message, "flopkit (version 2.15)");
}

TEST_F(MainWindowTest, DeviceDialogCancelledReadsNothingAndChosenReadsTheNewDevice) {
    FormatImage();
    std::string other = m_dir + "/other";  // no dot: the wildcard still shows it
    ASSERT_EQ(Tool({other, "-fdd", "OTHER"}), 0);
    Start();
    // Starting up has already run the tool; forgetting those runs lets the checks below see what
    // the menu command causes.
    ClearRuns();
    modal.Answer(wxID_CANCEL);
    wxCommandEvent device(wxEVT_MENU, ID_DEVICE);
    m_frame->GetEventHandler()->ProcessEvent(device);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(GetTheApp()->m_device, m_image);

    modal.Run([&](wxDialog* d) {
        wxFileDialog* files = dynamic_cast<wxFileDialog*>(d);
        // A failed ASSERT leaves just this lambda, not the test around it.
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->GetWildcard(), "*");
        EXPECT_EQ(files->GetMessage(), "Device/Disk Image");
        files->SetPath(other);
        // The toolkit's chooser takes the name once it has read the folder.
        for (int i = 0; i < 300 && files->GetPath() != other; ++i) {
            // Yielding lets the chooser handle its pending events; the wait is bounded at 300
            // rounds of 10 ms, about 3 seconds plus the time spent in events.
            wxYield();
            wxMilliSleep(10);
        }
        EXPECT_EQ(files->GetPath(), other);
        // Reached even when the path check above fails, so the dialog is ended and the test goes
        // on.
        d->EndModal(wxID_OK);
    });
    m_frame->GetEventHandler()->ProcessEvent(device);
    PumpEvents();
    EXPECT_EQ(GetTheApp()->m_device, other);
    // Exactly one run: the new device is listed once and the old one is not read again.
    EXPECT_EQ(Runs(), (std::vector<Strings>{{other, "-d"}}));
    EXPECT_EQ(m_frame->GetTitle(), "tamsel " + other);
    // The word before the first blank is the name the image was formatted with; the rest of the
    // field is not compared.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0).BeforeFirst(' '), "OTHER");
}

TEST_F(MainWindowTest, ConfigureChangesOnlyTheTwoValues) {
    FormatImage();
    Start();
    MyApp* app = GetTheApp();
    // Known values first, since start-up may have set others.
    app->m_defaultDevice = "a:";
    app->m_translate = true;
    ClearRuns();
    // Shown with the values, cancelled: nothing changes.
    modal.Run([](wxDialog* d) {
        MyOptions* o = dynamic_cast<MyOptions*>(d);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetTitle(), "Configure");
        EXPECT_EQ(o->m_deviceText->GetValue(), "a:");
        EXPECT_TRUE(o->m_translateBox->GetValue());
        // Edited before cancelling, so the checks afterwards prove that the edit is dropped.
        o->m_deviceText->SetValue("b:");
        ClickButton(o, wxID_CANCEL);
    });
    wxCommandEvent options(wxEVT_MENU, ID_OPTIONS);
    m_frame->GetEventHandler()->ProcessEvent(options);
    EXPECT_EQ(app->m_defaultDevice, "a:");
    EXPECT_TRUE(app->m_translate);

    modal.Run([](wxDialog* d) {
        MyOptions* o = static_cast<MyOptions*>(d);
        o->m_deviceText->SetValue("b:");
        o->m_translateBox->SetValue(false);
        ClickButton(o, wxID_OK);
    });
    m_frame->GetEventHandler()->ProcessEvent(options);
    // The default device changes while the current one stays on the image, so the new value does
    // not switch the window to another disk.
    EXPECT_EQ(app->m_defaultDevice, "b:");
    EXPECT_FALSE(app->m_translate);
    // The current device, the lists and the title stay.
    EXPECT_EQ(app->m_device, m_image);
    EXPECT_EQ(m_frame->GetTitle(), "tamsel " + m_image);
    // Covers both rounds, the cancelled and the accepted one, since the runs were last cleared
    // before the first.
    EXPECT_TRUE(Runs().empty());
}

TEST_F(MainWindowTest, ExitAndTheCloseBoxTakeTheSamePath) {
    FormatImage();
    // Way 0 sends the menu command and way 1 closes the frame; the same checks follow, and the
    // second round needs a fresh start because the first frame is gone.
    for (int way = 0; way < 2; ++way) {
        Start();
        wxWindowID frameId = m_frame->GetId();
        (void)frameId;
        if (way == 0) {
            wxCommandEvent quit(wxEVT_MENU, ID_EXIT);
            m_frame->GetEventHandler()->ProcessEvent(quit);
        } else {
            m_frame->Close();
        }
        EXPECT_FALSE(m_frame->IsShown());
        // The toolkit puts off deleting a closed top-level window until events are handled, so the
        // frame is merely hidden before this and gone after it.
        PumpEvents();
        // Destroyed: the application no longer has a main window.
        EXPECT_EQ(GetTheApp()->m_mainFrame, nullptr);
        // The frame has been deleted, so the fixture's pointer must not be used again.
        m_frame = nullptr;
    }
    // Neither way of closing asks for confirmation.
    EXPECT_TRUE(modal.Seen().empty());
}

}  // namespace
}  // namespace tams
