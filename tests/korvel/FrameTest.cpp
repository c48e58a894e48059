// The main window's menus: help with and without a book, a new QXL.WIN file,
// About, Exit and the close box.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "QxlFormatDialog.h"
#include "SourceDriver.h"
#include "VolkitTestUtil.h"

using namespace kt;

namespace {

// Fires the main window's menu commands, builds a small help book and counts open help windows.
// Its tests start and stop the real application through the base fixture.
class FrameTest : public KorvelTest {
protected:
    // Processes the command before returning, so a modal dialog it opens runs inside this call. A
    // test therefore queues its answers on modal first and looks at the results afterwards.
    void Menu(int id) {
        wxCommandEvent ev(wxEVT_MENU, id);
        ev.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(ev);
    }
    // A help book of our own: a contents entry "Main page" and its page.
    std::string MakeBook() {
        // Lies below the scratch area, so SetUp must have run. The returned path has no trailing
        // separator, which lets a case add its own.
        std::string dir = m_dir + "/help";
        mkdir(dir.c_str(), 0700);
        testenv::WriteFile(dir + "/korvel.hhp",
                           "[OPTIONS]\nContents file=korvel.hhc\nDefault topic=main.html\nTitle=Fixture book\n\n"
                           "[FILES]\nmain.html\nother.html\n");
        // "Other page" stands first in the contents on purpose: a lookup that just took the first
        // entry would show the wrong page.
        testenv::WriteFile(dir + "/korvel.hhc",
                           "<html><body><ul>\n"
                           "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Other page\">"
                           "<param name=\"Local\" value=\"other.html\"></object>\n"
                           "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Main page\">"
                           "<param name=\"Local\" value=\"main.html\"></object>\n"
                           "</ul></body></html>\n");
        // The page titles differ from the contents entries and from each other, so the title of
        // the opened page tells which file was really loaded.
        testenv::WriteFile(dir + "/main.html", "<html><head><title>Fixture main</title></head><body>main</body></html>");
        testenv::WriteFile(dir + "/other.html", "<html><head><title>Fixture other</title></head><body>o</body></html>");
        return dir;
    }
    // Goes through the library's list of top-level windows. A window already being destroyed can
    // stay in that list for a while, so it is left out of the count.
    static int HelpFrames() {
        int n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxHtmlHelpFrame*>(w) && !w->IsBeingDeleted()) ++n;
        return n;
    }
};

// SetUp has emptied KORVEL_HELP_DIR and no store is written, so neither source names a directory
// and no help controller is made.
TEST_F(FrameTest, HelpWithoutABookSaysHowToGetOne) {
    Start();
    EXPECT_EQ(frame->m_help, nullptr);
    // Queued before the command, because the message is modal and would otherwise open without an
    // answer.
    modal.Answer(wxID_OK);
    Menu(MainFrame::ID_MENU_HELP);
    // Fatal, since the next lines index the first recorded dialog.
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Help");
    EXPECT_EQ(modal.Seen()[0].message, "You must set the environment variable\nKORVEL_HELP_DIR\nTo access korvel help");
}

// The book from the setting, else from the environment; a trailing
// backslash is dropped. Help opens the page "Main page"; closing the main
// window keeps the help window's layout and closes it.
TEST_F(FrameTest, HelpOpensTheMainPage) {
    std::string book = MakeBook();
    struct Case {
        const char* name;
        std::string setting, env;
    };
    // In the third case the environment names a directory that does not exist, so the page can
    // only appear if the setting wins. The last case stores book plus one backslash, which
    // WriteStore doubles in the file.
    const Case cases[] = {
        {"setting", book, ""},
        {"environment", "", book},
        {"setting before environment", book, m_dir + "/nowhere"},
        {"trailing backslash", book + "\\", ""},
    };
    // Each case is a whole run of the application, from a fresh store to the end that writes the
    // settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With -1 on both sides neither pane has a source, so no image or container is needed.
        Store store = {{"left", "-1"}, {"right", "-1"}};
        // Without a setting the key is left out altogether, rather than written with an empty
        // value.
        if (!c.setting.empty()) store.push_back({"Help/Dir", c.setting});
        WriteStore(store);
        // Set before Start, because the controller is expected to exist as soon as Start returns.
        // The object lives for one round, so the next case does not inherit its value.
        testenv::ScopedEnv env("KORVEL_HELP_DIR", c.env);
        Start();
        ASSERT_NE(frame->m_help, nullptr);
        // The controller exists from the start, but its window is made only when Help is first
        // used.
        EXPECT_EQ(frame->m_help->GetFrame(), nullptr);
        Menu(MainFrame::ID_MENU_HELP);
        PumpEvents();
        ASSERT_NE(frame->m_help->GetFrame(), nullptr);
        EXPECT_TRUE(frame->m_help->GetFrame()->IsShown());
        wxHtmlWindow* html = frame->m_help->GetHelpWindow()->GetHtmlWindow();
        EXPECT_EQ(html->GetOpenedPageTitle(), "Fixture main");
        // Again: the same window shows the page again.
        html->LoadPage(wxString::FromUTF8(book + "/other.html"));
        // The other page was loaded in between, so finding "Fixture main" again proves that the
        // command navigates and does not merely raise the window.
        Menu(MainFrame::ID_MENU_HELP);
        PumpEvents();
        // A second command must reuse the open window; two would mean that a new one was made.
        EXPECT_EQ(HelpFrames(), 1);
        EXPECT_EQ(frame->m_help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle(), "Fixture main");
        // Both checks below need the finished stop: the help window goes with the main window, and
        // the settings are on disk only after the application's end.
        Stop();
        EXPECT_EQ(HelpFrames(), 0);
        // hcW is the width that the library's help window stores among its layout values. It has
        // no group here, so it is looked up at the root of the store.
        EXPECT_NE(StoreValue("hcW"), "") << StoreText();
        // The recorder is not reset between rounds, so this also covers the cases before.
        EXPECT_TRUE(modal.Seen().empty());
    }
}

// A relative help directory, from the setting or the environment, names the
// book of the directory korvel started in, also once the host pane has moved.
TEST_F(FrameTest, RelativeHelpDirectoryStaysTheOneOfTheStart) {
    MakeBook();
    MakeDir(m_host + "/help");
    struct Case {
        const char* name;
        bool setting;
    };
    for (const Case& c : {Case{"setting", true}, Case{"environment", false}}) {
        SCOPED_TRACE(c.name);
        testenv::ScopedCwd start(m_dir);
        Store store = {{"left", "0"}, {"right", "-1"}, {"Device", m_host}};
        if (c.setting) store.push_back({"Help/Dir", "help"});
        WriteStore(store);
        testenv::ScopedEnv env("KORVEL_HELP_DIR", c.setting ? "" : "help");
        Start();
        ASSERT_EQ(testenv::CurrentDir(), m_host);
        ASSERT_NE(frame->m_help, nullptr);
        Menu(MainFrame::ID_MENU_HELP);
        PumpEvents();
        ASSERT_NE(frame->m_help->GetFrame(), nullptr);
        EXPECT_EQ(frame->m_help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle(), "Fixture main");
        Stop();
    }
}

// The project's own book, where run-korvel.sh points korvel.
TEST_F(FrameTest, ProjectsBookOpensOnItsMainPage) {
    WriteStore({{"left", "-1"}, {"right", "-1"}});
    testenv::ScopedEnv env("KORVEL_HELP_DIR", KORVEL_HELP_BOOK_DIR);
    Start();
    Menu(MainFrame::ID_MENU_HELP);
    PumpEvents();
    ASSERT_NE(frame->m_help->GetFrame(), nullptr);
    // Compares just the end of the location, since the directory in front of it depends on the
    // build.
    EXPECT_TRUE(frame->m_help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage().EndsWith("main.html"))
        << frame->m_help->GetHelpWindow()->GetHtmlWindow()->GetOpenedPage();
    EXPECT_TRUE(modal.Seen().empty());
}

// A directory without a book is not reported; Help opens an empty window.
TEST_F(FrameTest, MissingBookIsNotReported) {
    WriteStore({{"left", "-1"}, {"right", "-1"}, {"Help/Dir", m_dir + "/no-book-here"}});
    Start();
    // Any directory named in the settings is enough for a controller, even one that does not
    // exist. Only when none is named does Help show its message instead.
    ASSERT_NE(frame->m_help, nullptr);
    Menu(MainFrame::ID_MENU_HELP);
    PumpEvents();
    EXPECT_NE(frame->m_help->GetFrame(), nullptr);
    EXPECT_TRUE(modal.Seen().empty());
}

// The counterpart of the hcW check in HelpOpensTheMainPage: a controller whose window was never
// shown has no layout to keep.
TEST_F(FrameTest, ClosingWithTheHelpWindowNeverOpenedWritesNoHelpLayout) {
    std::string book = MakeBook();
    WriteStore({{"left", "-1"}, {"right", "-1"}, {"Help/Dir", book}});
    Start();
    ASSERT_NE(frame->m_help, nullptr);
    Stop();
    EXPECT_EQ(StoreValue("hcW"), "");
    // Shows that the store was written at all; without this the empty hcW above could also come
    // from a store that was never saved.
    EXPECT_NE(StoreValue("Width"), "");
}

// One run of the tool with the four words, the label one of them; no pane
// is re-read, also when it shows that very file.
TEST_F(FrameTest, NewQxlFileRunsTheToolOnce) {
    // The file "kept" is the marker: formatting this container empties it on disk, while the right
    // pane must go on listing the name.
    Box().File("kept", "k").Write(m_box);
    WriteStore(HostAnd(SOURCE_QXL));
    Start();
    std::string log = m_dir + "/new.log";
    // Set after Start, so the tool runs that filled the right pane are not in this log.
    testenv::ScopedEnv logEnv("VOLKIT_LOG", log);
    struct Case {
        std::string file;
        bool ok;
    };
    // The first name has a space and must still reach the tool as one word. The second is the
    // container the right pane is showing, and the third is cancelled.
    const Case cases[] = {{m_dir + "/made here.win", true}, {m_box, true}, {m_dir + "/cancelled.win", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Drops the log of the round before. The cancelled case relies on this, as it takes a
        // missing log as proof that the tool did not run.
        unlink(log.c_str());
        Strings defaults;
        // Runs while the dialog is open. The defaults are copied out before the file name is
        // replaced, and are compared once the dialog is gone.
        modal.Run([&](wxDialog* d) {
            QxlFormatDialog* dialog = dynamic_cast<QxlFormatDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetTitle(), "Disk Format");
            defaults = {std::string(dialog->m_fileText->GetValue().utf8_str()),
                        std::string(dialog->m_labelText->GetValue().utf8_str()),
                        std::string(dialog->m_sizeText->GetValue().utf8_str())};
            dialog->m_fileText->SetValue(wxString::FromUTF8(c.file));
            ClickButton(dialog, c.ok ? wxID_OK : wxID_CANCEL);
        });
        Menu(MainFrame::ID_MENU_NEW_QXL);
        PumpEvents();
        // Expected in every round, so a name typed in one round must not turn up as the default of
        // the next.
        EXPECT_EQ(defaults, (Strings{"/tmp/*.WIN", "korvel formatted", "8"}));
        // Cancelling leaves two things undone: no tool run, hence no log, and no file.
        if (!c.ok) {
            EXPECT_FALSE(testenv::Exists(log));
            EXPECT_FALSE(testenv::Exists(c.file));
            continue;
        }
        // The dialog's fields go file, label, size, but the tool takes the size before the label.
        // The label's space does not split it into two words.
        EXPECT_EQ(ReadToolLog(log).args, (Strings{"-W", c.file, "8", "korvel formatted"}));
        // Reads the file back from disk, so the result is judged by the container itself and not
        // just by the arguments passed.
        BoxContents made = ReadBox(c.file);
        EXPECT_TRUE(made.valid);
        EXPECT_EQ(made.label, "korvel formatted");
        EXPECT_EQ(made.sizeMb, 8);
        EXPECT_TRUE(made.entries.empty());
    }
    // The pane on that file still shows what it showed.
    EXPECT_NE(Row(Right(), "kept"), -1);
    // One dialog for each of the three cases; a fourth would be a message that nobody expected.
    EXPECT_EQ(modal.Seen().size(), 3u);
}

// Neither a size nor a label may reach the tool where it reads options.
TEST_F(FrameTest, NewQxlFileRefusesValuesThatReadAsOptions) {
    WriteStore({{"left", "-1"}, {"right", "-1"}});
    Start();
    std::string log = m_dir + "/new.log";
    testenv::ScopedEnv logEnv("VOLKIT_LOG", log);
    struct Case {
        const char* label;
        const char* size;
        const char* shown;
    };
    // Each case has one value with a leading dash and one plain value, so the message must name
    // the right one of the two.
    const Case cases[] = {{"-R", "8", "-R"}, {"fine", "-5", "-5"}};
    for (const Case& c : cases) {
        modal.Run([&](wxDialog* d) {
            QxlFormatDialog* dialog = dynamic_cast<QxlFormatDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->m_fileText->SetValue(wxString::FromUTF8(m_dir + "/x.win"));
            dialog->m_labelText->SetValue(c.label);
            dialog->m_sizeText->SetValue(c.size);
            ClickButton(dialog, wxID_OK);
        });
        // Second answer in the queue: the callback above ends the format dialog, this one the
        // error message that follows it.
        modal.Answer(wxID_OK);
        Menu(MainFrame::ID_MENU_NEW_QXL);
        // The recorder keeps the dialogs of both rounds, two after the first and four after the
        // second. Hence the lower bound, and back() for the newest.
        ASSERT_GE(modal.Seen().size(), 2u);
        EXPECT_EQ(modal.Seen().back().title, "Problem!");
        // 22 is EINVAL on Linux. For the first case the whole text is "Error: 22", "-R" and
        // "Invalid argument" on three lines.
        EXPECT_EQ(modal.Seen().back().message, wxString("Error: 22\n") + c.shown + "\nInvalid argument");
        // No log means that the value was refused before the tool was started.
        EXPECT_FALSE(testenv::Exists(log));
        EXPECT_FALSE(testenv::Exists(m_dir + "/x.win"));
    }
}

TEST_F(FrameTest, AboutNamesTheToolsAndTheBuild) {
    Start();
    modal.Answer(wxID_OK);
    Menu(MainFrame::ID_MENU_ABOUT);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "About korvel");
    std::string text(modal.Seen()[0].message.utf8_str());
    // Position 0, not just found: the text has to begin with this sentence.
    EXPECT_EQ(text.find("korvel is a graphical front end to the free programs volkit and flopkit"), 0u) << text;
    size_t build = text.find("korvel  v0.09 ");
    // Fatal, because substr with npos as its start would throw.
    ASSERT_NE(build, std::string::npos) << text;
    std::string line = text.substr(build);
    // The build line is the last one, with no line break after it.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("v0.09 Linux/"), std::string::npos) << line;
    EXPECT_NE(line.find(" (GNU C Library "), std::string::npos) << line;
    // Joins the closing bracket of the C library's part to the wxWidgets version, which checks the
    // order of the two as well as their presence.
    EXPECT_NE(line.find(std::string(") ") + wxVERSION_STRING + " "), std::string::npos) << line;
    // __DATE__ is the day on which this test file was compiled, and the build line must carry the
    // same day.
    EXPECT_NE(line.find(__DATE__), std::string::npos) << line;
    // The credits name the project, no person; one blank line after the
    // first sentence and one before the build line.
    EXPECT_NE(text.find(".\n\n"), std::string::npos);
    EXPECT_NE(text.find("korvel project"), std::string::npos);
    EXPECT_EQ(text.substr(build - 2, 2), "\n\n");
}

// Exit and the close box both end in the close handling that stores the
// window's size; the next start uses it.
TEST_F(FrameTest, ExitAndCloseBoxStoreTheSize) {
    struct Case {
        const char* name;
        wxSize size;
        bool exitMenu;
    };
    // The two sizes differ, so the second case cannot pass on values left over from the first.
    const Case cases[] = {{"Exit", wxSize(640, 480), true}, {"close box", wxSize(700, 520), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStore({{"left", "-1"}, {"right", "-1"}});
        Start();
        frame->SetSize(c.size);
        PumpEvents();
        if (c.exitMenu) {
            Menu(MainFrame::ID_MENU_EXIT);
        } else {
            // true means that no handler vetoed the close.
            EXPECT_TRUE(frame->Close(false));
        }
        // Destroying a top-level window is put off until the event loop is idle, so m_frame is
        // looked at only after the events have run.
        PumpEvents();
        EXPECT_EQ(GetApp()->m_frame, nullptr);
        // The window is gone. Clearing the pointer keeps TearDown from closing it a second time.
        frame = nullptr;
        EXPECT_EQ(GetApp()->m_width, c.size.x);
        EXPECT_EQ(GetApp()->m_height, c.size.y);
        // Called directly instead of through Stop, so that the sizes held by the application can
        // be checked before they are written out.
        GetApp()->OnExit();
        EXPECT_EQ(StoreValue("Width"), std::to_string(c.size.x));
        EXPECT_EQ(StoreValue("Height"), std::to_string(c.size.y));
        // The store as left: the next start opens at that size.
        Start();
        EXPECT_EQ(frame->GetSize(), c.size);
        Stop();
    }
}

// A stored size larger than the display (a hand edit, or a size stored on
// a larger display) opens a window cut to the display; the size written back
// is the window's own.
TEST_F(FrameTest, StoredSizeLargerThanTheDisplayIsCutToIt) {
    const wxSize display = wxGetDisplaySize();
    const std::string wide = std::to_string(display.x), high = std::to_string(display.y);
    const std::string wider = std::to_string(display.x + 1), higher = std::to_string(display.y + 1);
    struct Case {
        std::string width, height;
        wxSize opens;
    };
    const Case cases[] = {
        {"999999999", "999999999", display},
        {"999999999", "400", wxSize(display.x, 400)},
        {"600", "999999999", wxSize(600, display.y)},
        {wider, higher, display},
        {wide, high, display},
        {"640", "480", wxSize(640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width + " x " + c.height);
        WriteStore({{"left", "-1"}, {"right", "-1"}, {"Width", c.width}, {"Height", c.height}});
        Start();
        EXPECT_EQ(frame->GetSize(), c.opens);
        wxRect area = frame->GetScreenRect();
        EXPECT_LE(area.width, display.x);
        EXPECT_LE(area.height, display.y);
        wxSize real = frame->GetSize();
        Stop();
        EXPECT_EQ(StoreValue("Width"), std::to_string(real.x));
        EXPECT_EQ(StoreValue("Height"), std::to_string(real.y));
    }
}

// By default a wxFrame answers a menu highlight by putting the item's help text into the status
// bar, which would overwrite the path shown there.
TEST_F(FrameTest, MenuHighlightKeepsThePanesPaths) {
    testenv::WriteFile(m_host + "/x", "x");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    // Fatal, because the check at the end means nothing unless the path was there to begin with.
    ASSERT_EQ(frame->m_statusBar->GetStatusText(0), wxString::FromUTF8(m_host));
    for (int id : {MainFrame::ID_MENU_EXIT, MainFrame::ID_MENU_HELP}) {
        wxMenuEvent ev(wxEVT_MENU_HIGHLIGHT, id);
        ev.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(ev);
    }
    EXPECT_EQ(frame->m_statusBar->GetStatusText(0), wxString::FromUTF8(m_host));
}

}  // namespace
