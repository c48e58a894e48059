// The panes: rows, icons, sizes and dates as shown, the selection handed to
// the commands, double clicks, the pop-up menu and every pane command
// against both tool panes.
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceDriver.h"
#include "TempName.h"
#include "TextViewDialog.h"
#include "VolkitTestUtil.h"

using namespace kt;

namespace {

// Both starters write the files and settings before calling Start(), so the first listing already
// shows them. A test that changes the medium afterwards sees the change in the pane once the
// directory is read again.
class PaneTest : public KorvelTest {
protected:
    // A host pane on the left on m_host, with the files a to f.
    void StartOnHostFiles() {
        for (const char* n : {"a", "b", "c", "d", "e", "f"}) testenv::WriteFile(m_host + "/" + n, n);
        // A right pane set to "-1" has no driver and stays without rows.
        WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
        Start();
    }
    // The host pane beside a tool pane of this kind holding the same small tree.
    void StartOnTool(int kind) {
        // The floppy keeps a flat list of names, so the inner file is the separate entry
        // docs_inner beside docs. The box stores it under the path docs/inner. Inside docs both
        // show up as "inner".
        if (kind == SOURCE_FLOPPY) {
            MakeImage();
            FloppyFile("notes_txt", "some notes\n");
            FloppyFile("read_me", "read me\nplease\n");
            FloppyDir("docs");
            FloppyFile("docs_inner", "inside\n");
        } else {
            Box().File("notes_txt", "some notes\n")
                .File("read_me", "read me\nplease\n")
                .Dir("docs")
                .File("docs/inner", "inside\n")
                .Write(m_box);
        }
        WriteStore(HostAnd(kind));
        Start();
    }
    // The tool's own name of what the pane shows as docs' inner file.
    static std::string Inner(int kind) { return kind == SOURCE_FLOPPY ? "docs_inner" : "docs/inner"; }
    // Looks at the medium itself and not at the pane, so a command that merely changed the rows
    // would be caught. Names are compared whole: "docs" does not match "docs_inner".
    bool OnMedium(int kind, const std::string& path) {
        if (kind == SOURCE_FLOPPY) {
            for (const std::string& n : FloppyNames())
                if (n == path) return true;
            return false;
        }
        return ReadBox(m_box).entries.count(path) > 0;
    }
};

// Each TEST_P runs once per source kind listed in the instantiation at the end. GetParam() gives
// the SOURCE_ constant, which picks the medium and the names to expect.
class ToolPaneTest : public PaneTest, public testing::WithParamInterface<int> {};

// Formats in local time and in this process's locale, so an expected month name or hour depends on
// the same settings as a cell drawn by the pane.
std::string Printed(const char* format, time_t t) {
    struct tm parts;
    localtime_r(&t, &parts);
    char buf[80];
    strftime(buf, sizeof buf, format, &parts);
    return buf;
}

// Sets the access and modification times alike. The function has to return void because a failing
// ASSERT_EQ returns from it, and such a failure ends this helper but not the test that called it.
void SetTime(const std::string& path, time_t t) {
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// The menu's items as "label+" (enabled) or "label-", in their order.
Strings MenuItems(wxMenu* menu) {
    Strings out;
    // The id range keeps the pane's own commands, so the enumerators from ID_DELETE to ID_VERSION
    // must stay together for this filter to work.
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator() && item->GetId() >= PaneList::ID_DELETE && item->GetId() <= PaneList::ID_VERSION)
            out.push_back(std::string(item->GetItemLabelText().utf8_str()) + (item->IsEnabled() ? "+" : "-"));
    // The menu is used up here: a caller must check whatever else it wants, such as the title,
    // before this call and must not touch the pointer later.
    delete menu;
    return out;
}

// Row zero goes to the end and the other rows stay ascending, whatever the order of selecting:
// picking 5, 1, 0, 2 gives 1, 2, 5, 0.
TEST_F(PaneTest, SelectedRowsPutRowZeroLast) {
    StartOnHostFiles();
    PaneList* pane = Left();
    ASSERT_GE(pane->GetItemCount(), 8);
    struct Case {
        std::vector<long> select;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {{0, 3, 5}, {3, 5, 0}}, {{3, 5}, {3, 5}}, {{0}, {0}}, {{}, {}}, {{5, 1, 0, 2}, {1, 2, 5, 0}},
    };
    for (const Case& c : cases) {
        // The cases share one pane, so the selection of the previous one is cleared first. The
        // last argument is the mask of bits to change, and the zero before it switches the
        // selected bit off.
        for (long i = 0; i < pane->GetItemCount(); ++i) pane->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (long r : c.select) pane->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        EXPECT_EQ(pane->GetSelectedRows(), c.rows);
    }
}

// A pane without rows gives an empty selection without asking the control
// (which would assert): no driver, and a driver with an empty listing.
TEST_F(PaneTest, SelectedRowsOfAnEmptyPane) {
    StartOnHostFiles();
    EXPECT_EQ(Right()->GetItemCount(), 0);
    EXPECT_TRUE(Right()->GetSelectedRows().empty());
    // Emptying the listing alone would leave the control with its old row count; FillList() brings
    // the two together again.
    Left()->m_driver->m_listing.clear();
    Left()->FillList();
    EXPECT_EQ(Left()->GetItemCount(), 0);
    EXPECT_TRUE(Left()->GetSelectedRows().empty());
    DoubleClick(Left());
    EXPECT_TRUE(modal.Seen().empty());
}

// Dates at the two bounds show the year, one second inside them the time of
// day; sizes right-aligned in eight places or wider.
TEST_F(PaneTest, SizeAndDateCells) {
    testenv::WriteFile(m_host + "/size123", std::string(123, 'x'));
    testenv::WriteFile(m_host + "/big", "");
    // truncate() lengthens the empty file without any data being written. Its size has nine
    // digits, one more than the column's eight places, and must be shown uncut.
    ASSERT_EQ(truncate((m_host + "/big").c_str(), 123456789), 0);
    for (const char* n : {"old_bound", "old_inside", "new_bound", "new_inside"}) testenv::WriteFile(m_host + "/" + n, "");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    PaneList* pane = Left();
    // The fill takes the time once; the files are dated from the same
    // second, so the case is tried again when the clock moved meanwhile,
    // until one fill lay within one second: never is a failure.
    bool checked = false;
    for (int attempt = 0; attempt < 100 && !checked; ++attempt) {
        time_t now = time(nullptr);
        // The four times sit in pairs around the two bounds. A file exactly 15811200 seconds old
        // shows its year, one a second younger its time of day; ahead of the clock the same switch
        // lies between 3600 and 3599 seconds.
        SetTime(m_host + "/old_bound", now - 15811200);
        SetTime(m_host + "/old_inside", now - 15811199);
        SetTime(m_host + "/new_bound", now + 3600);
        SetTime(m_host + "/new_inside", now + 3599);
        // The new times reach the cells by way of the driver's listing, so it is read again before
        // the rows are filled.
        pane->m_driver->LoadDir(".");
        pane->FillList();
        // This check has to come before the expectations. With now at 1000 and a fill at 1001,
        // new_bound, dated 4600, would be only 3599 seconds ahead and rightly show a time of day
        // instead of the year.
        if (time(nullptr) != now) continue;
        checked = true;
        EXPECT_EQ(Cell(pane, Row(pane, "old_bound"), 2), Printed("%b %d %Y", now - 15811200));
        EXPECT_EQ(Cell(pane, Row(pane, "old_inside"), 2), Printed("%b %d %H:%M", now - 15811199));
        EXPECT_EQ(Cell(pane, Row(pane, "new_bound"), 2), Printed("%b %d %Y", now + 3600));
        EXPECT_EQ(Cell(pane, Row(pane, "new_inside"), 2), Printed("%b %d %H:%M", now + 3599));
    }
    EXPECT_TRUE(checked) << "the clock moved on during every fill";
    EXPECT_EQ(Cell(pane, Row(pane, "size123"), 1), "     123");
    EXPECT_EQ(Cell(pane, Row(pane, "big"), 1), "123456789");
    EXPECT_EQ(Cell(pane, Row(pane, "old_bound"), 1), "       0");
}

TEST_F(PaneTest, ToolRowsWithoutDateShowAnEmptyCell) {
    StartOnTool(SOURCE_QXL);
    PaneList* pane = Right();
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "notes_txt", "read_me"}));
    EXPECT_EQ(Cell(pane, 0, 2), "");
    EXPECT_EQ(Cell(pane, Row(pane, "docs"), 2), "");
    EXPECT_NE(Cell(pane, Row(pane, "notes_txt"), 2), "");
    // "some notes" and its newline are 11 bytes, so six spaces fill the cell up to eight places.
    EXPECT_EQ(Cell(pane, Row(pane, "notes_txt"), 1), "      11");
}

// The type bits of a socket are 0xC000, those of a directory 0x4000. Testing the single bit 0x4000
// would take the socket for a directory; comparing the whole type does not.
TEST_F(PaneTest, IconsByNameAndMode) {
    MakeDir(m_host + "/sub");
    testenv::WriteFile(m_host + "/plain", "p");
    testenv::WriteFile(m_host + "/tool", "#!");
    // Only the owner gets the execute bit here, and that has to be enough for the program icon.
    chmod((m_host + "/tool").c_str(), 0744);
    // A socket carries the directory bit 0x4000 among its type bits.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock = m_host + "/sock";
    // sun_path is a fixed array, and strcpy() also writes the closing zero. The strict comparison
    // leaves room for it, so a scratch path that is too long fails here instead of running over
    // the end.
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // bind() has made the entry in the file system, and closing the descriptor does not remove it,
    // so the pane still lists it.
    close(fd);
    // bind() may leave execute bits on the socket, depending on the umask. They are taken away so
    // that the type alone decides the icon.
    chmod(sock.c_str(), 0644);
    Box().File("prog", "x", "01/02/03 04:05:06", true).File("text", "t").Write(m_box);
    WriteStore(HostAnd(SOURCE_QXL));
    Start();

    struct Case {
        PaneList* pane;
        const char* name;
        int image;
    };
    // Directories normally carry execute bits too, yet "sub" must get the folder and not the
    // program icon. ".." is told apart by its name, while "." counts as an ordinary folder.
    const Case cases[] = {
        {Left(), "..", PaneList::IMAGE_UP},      {Left(), ".", PaneList::IMAGE_FOLDER},
        {Left(), "sub", PaneList::IMAGE_FOLDER}, {Left(), "plain", PaneList::IMAGE_FILE},
        {Left(), "tool", PaneList::IMAGE_EXE},   {Left(), "sock", PaneList::IMAGE_FILE},
        {Right(), "..", PaneList::IMAGE_UP},     {Right(), ".", PaneList::IMAGE_FOLDER},
        {Right(), "prog", PaneList::IMAGE_EXE},  {Right(), "text", PaneList::IMAGE_FILE},
    };
    for (const Case& c : cases) {
        long r = Row(c.pane, c.name);
        // Stops the test when the row is missing, before Image() is asked about row -1.
        ASSERT_NE(r, -1) << c.name;
        EXPECT_EQ(Image(c.pane, r), c.image) << c.name;
    }

    // A socket is no directory for a double click either.
    Select(Left(), {"sock"});
    DoubleClick(Left());
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    EXPECT_TRUE(Selected(Left()).empty());
}

// The steps build on each other: each one starts in the directory where the one before it ended.
TEST_F(PaneTest, DoubleClicksMoveThroughDirectories) {
    MakeDir(m_host + "/sub");
    testenv::WriteFile(m_host + "/sub/inside", "i");
    testenv::WriteFile(m_host + "/file", "f");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    PaneList* pane = Left();

    // A plain file is not entered, but the double click still drops the selection.
    Select(pane, {"file"});
    DoubleClick(pane);
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    EXPECT_TRUE(Selected(pane).empty());

    Select(pane, {"sub"});
    DoubleClick(pane);
    EXPECT_EQ(testenv::CurrentDir(), m_host + "/sub");
    EXPECT_NE(Row(pane, "inside"), -1);
    EXPECT_EQ(std::string(frame->m_statusBar->GetStatusText(0).utf8_str()), m_host + "/sub");

    // The file is written after sub was listed, so its row can appear only if the double click on
    // "." reads the directory again.
    testenv::WriteFile(m_host + "/sub/later", "l");
    Select(pane, {"."});
    DoubleClick(pane);
    EXPECT_NE(Row(pane, "later"), -1);
    EXPECT_TRUE(Selected(pane).empty());

    Select(pane, {".."});
    DoubleClick(pane);
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    EXPECT_NE(Row(pane, "file"), -1);

    // Nothing selected: nothing happens.
    DoubleClick(pane);
    EXPECT_EQ(testenv::CurrentDir(), m_host);
}

TEST_F(PaneTest, FloppyDoubleClicksFollowTheQlDirectories) {
    StartOnTool(SOURCE_FLOPPY);
    PaneList* pane = Right();
    Select(pane, {"docs"});
    DoubleClick(pane);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "inner"}));
    EXPECT_EQ(pane->m_driver->m_curDir, "docs");
    Select(pane, {".."});
    DoubleClick(pane);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "notes_txt", "read_me"}));
}

// A re-read leaves nothing selected: the rows would now name other entries.
TEST_F(PaneTest, RereadDropsTheSelection) {
    StartOnTool(SOURCE_FLOPPY);
    PaneList* pane = Right();
    // Written after the first listing, this file sorts before notes_txt. Rows 3 and 4 were
    // notes_txt and read_me; after the re-read they are a_first and notes_txt, so a selection kept
    // by number would hit the wrong files.
    FloppyFile("a_first", "shifts the rows");
    Select(pane, {".", "notes_txt", "read_me"});
    DoubleClick(pane);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "a_first", "notes_txt", "read_me"}));
    EXPECT_TRUE(Selected(pane).empty());
    EXPECT_TRUE(pane->GetSelectedRows().empty());
    // The command is sent although nothing is selected, and the floppy must keep all its entries,
    // the new one included.
    Command(pane, PaneList::ID_DELETE);
    EXPECT_EQ(FloppyNames(), (Strings{"a_first", "docs", "docs_inner", "notes_txt", "read_me"}));
}

// A listing cut by a failing re-read, whose message box repaints the pane
// with the old count: rows past the listing draw nothing.
TEST_F(PaneTest, RowsPastTheListingDrawNothing) {
    StartOnTool(SOURCE_FLOPPY);
    PaneList* pane = Right();
    ASSERT_EQ(pane->GetItemCount(), 5);
    std::string noTools = testenv::MakeScratchDir("empty-path");
    // Set after the start, so that the first listing succeeds and the re-read then finds no tool
    // to run.
    testenv::ScopedEnv path("PATH", noTools);
    Strings during;
    // Runs while the message box is open. Refresh() only marks the pane for painting and Update()
    // paints it at once. Row 4 was read_me; past the cut listing it gives an empty text and image
    // -1, hence "|-1".
    ModalObserver observe([&](wxDialog*) {
        pane->Refresh();
        pane->Update();
        during.push_back(Cell(pane, 4, 0) + "|" + std::to_string(Image(pane, 4)));
    });
    // The answer is prepared before the double click, because the box opens and has to be closed
    // within that call.
    modal.Answer(wxID_OK);
    Select(pane, {"."});
    DoubleClick(pane);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(during, (Strings{"|-1"}));
    EXPECT_EQ(Names(pane), (Strings{".", ".."}));
}

TEST_F(PaneTest, PopupEnablingFollowsSelectionAndWritable) {
    Box().File("text", "t")
        .File("prog", "p", "01/02/03 04:05:06", true)
        .Dir("dir")
        .Write(m_box);
    struct Case {
        const char* mode;
        Strings select;
        Strings items;
    };
    // Delete needs a writable source and a selection, Format and Mkdir a writable source and no
    // selection. View needs at least one plain file, even on a read-only source: prog with text
    // enables it, dir with prog does not. Info and Version stay enabled throughout.
    const Case cases[] = {
        {"1", {}, {"Delete-", "Format ...+", "Info+", "Mkdir ...+", "Version ...+", "View-"}},
        {"0", {}, {"Delete-", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View-"}},
        {"1", {"text"}, {"Delete+", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View+"}},
        {"1", {"dir", "prog"}, {"Delete+", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View-"}},
        {"1", {"dir"}, {"Delete+", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View-"}},
        {"1", {"prog", "text"}, {"Delete+", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View+"}},
        {"0", {"text"}, {"Delete-", "Format ...-", "Info+", "Mkdir ...-", "Version ...+", "View+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.select.size()));
        Store store = HostAnd(SOURCE_QXL);
        // Relies on HostAnd() putting the writable setting last in the store.
        store.back().second = c.mode;
        WriteStore(store);
        // The setting comes from the store, so each case writes its own and starts afresh; Stop()
        // at the end of the round makes way for the next one.
        Start();
        Select(Right(), c.select);
        wxMenu* menu = Right()->MakePopupMenu();
        EXPECT_EQ(menu->GetTitle(), "Popup");
        EXPECT_EQ(MenuItems(menu), c.items);
        Stop();
    }
}

TEST_P(ToolPaneTest, DeleteRemovesFilesAndTreesWithoutAsking) {
    int kind = GetParam();
    StartOnTool(kind);
    PaneList* pane = Right();
    Select(pane, {"docs", "notes_txt"});
    Command(pane, PaneList::ID_DELETE);
    // No dialog may have appeared, not even for a directory with contents.
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_FALSE(OnMedium(kind, "notes_txt"));
    EXPECT_FALSE(OnMedium(kind, "docs"));
    EXPECT_FALSE(OnMedium(kind, Inner(kind)));
    EXPECT_TRUE(OnMedium(kind, "read_me"));
    EXPECT_EQ(Names(pane), (Strings{".", "..", "read_me"}));
}

TEST_P(ToolPaneTest, MkdirMakesTheDirectoryAndAnEmptyAnswerNothing) {
    int kind = GetParam();
    StartOnTool(kind);
    PaneList* pane = Right();
    // An empty answer and a cancelled dialog are separate ways to give no name, and both must
    // leave the rows as they were.
    AnswerText(modal, "");
    Command(pane, PaneList::ID_MKDIR);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "notes_txt", "read_me"}));
    modal.Answer(wxID_CANCEL);
    Command(pane, PaneList::ID_MKDIR);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "notes_txt", "read_me"}));

    AnswerText(modal, "fresh");
    Command(pane, PaneList::ID_MKDIR);
    // Three commands, three dialogs: each command asked exactly once, and index 2 is the one
    // answered with "fresh".
    ASSERT_EQ(modal.Seen().size(), 3u);
    EXPECT_EQ(modal.Seen()[2].title, "Make Directory");
    EXPECT_TRUE(OnMedium(kind, "fresh"));
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "fresh", "notes_txt", "read_me"}));
    EXPECT_EQ(Image(pane, Row(pane, "fresh")), PaneList::IMAGE_FOLDER);
}

TEST_P(ToolPaneTest, InfoShowsTheToolsInformationAndDropsItsFile) {
    int kind = GetParam();
    StartOnTool(kind);
    std::string shown, file;
    modal.Run([&](wxDialog* d) {
        TextViewDialog* view = dynamic_cast<TextViewDialog*>(d);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetTitle(), "Filesystem Info");
        EXPECT_EQ(view->GetParent(), frame);
        file = view->m_fileName;
        // The text control is not a direct child of the dialog but sits one level down, in its
        // first child.
        for (wxWindow* w : view->GetChildren().front()->GetChildren())
            if (wxTextCtrl* t = dynamic_cast<wxTextCtrl*>(w)) shown = std::string(t->GetValue().utf8_str());
        // The click comes last, since the title, text and file name have to be read while the
        // dialog is still open.
        ClickButton(view, TextViewDialog::ID_TEXT_OK);
    });
    Command(Right(), PaneList::ID_INFO);
    PumpEvents();
    EXPECT_NE(shown.find(kind == SOURCE_FLOPPY ? "Medium name : TESTDISK" : "Label TEST"), std::string::npos)
        << shown;
    // Without this check an empty name would let the next expectation pass without proving that a
    // file was removed.
    EXPECT_FALSE(file.empty());
    EXPECT_FALSE(testenv::Exists(file));
}

TEST_P(ToolPaneTest, ViewOpensOneWindowPerPlainFile) {
    int kind = GetParam();
    StartOnTool(kind);
    PaneList* pane = Right();
    Select(pane, {"docs", "notes_txt", "read_me"});
    Command(pane, PaneList::ID_VIEW);
    PumpEvents();
    std::vector<TextViewDialog*> views;
    // The windows are not modal, so they are still open after the command has returned. The parent
    // and the shown state keep other top-level windows out, and docs must not have opened one.
    for (wxWindow* w : wxTopLevelWindows)
        if (TextViewDialog* v = dynamic_cast<TextViewDialog*>(w))
            if (v->GetParent() == pane && v->IsShown()) views.push_back(v);
    ASSERT_EQ(views.size(), 2u);
    Strings titles;
    std::vector<std::string> files;
    for (TextViewDialog* v : views) {
        titles.push_back(std::string(v->GetTitle().utf8_str()));
        files.push_back(v->m_fileName);
        std::string expect = v->GetTitle() == "notes_txt" ? "some notes\n" : "read me\nplease\n";
        EXPECT_EQ(testenv::ReadFile(v->m_fileName), expect);
    }
    // The order of the top-level window list is not what is tested here, so the titles are sorted
    // before they are compared.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (Strings{"notes_txt", "read_me"}));
    EXPECT_TRUE(Selected(pane).empty());
    // The file names were copied beforehand, because the dialogs may be gone once their buttons
    // have been clicked.
    for (TextViewDialog* v : views) ClickButton(v, TextViewDialog::ID_TEXT_OK);
    PumpEvents();
    for (const std::string& f : files) EXPECT_FALSE(testenv::Exists(f));
}

// Without a temporary name there is no file for the tool to write into:
// Info and View do nothing at all.
TEST_F(PaneTest, InfoAndViewDoNothingWithoutATemporaryName) {
    StartOnTool(SOURCE_FLOPPY);
    testenv::ScopedEnv tmp("TMPDIR", m_dir + "/no/such/dir");
    // A name that can still be made means the changed TMPDIR has no effect in this process, and
    // the test would prove nothing.
    if (MakeTempName(nullptr))
        GTEST_SKIP() << "this process made its temporary directory earlier (run the test alone)";
    std::string log = m_dir + "/flopkit.log";
    // The log is set after the start, so the runs for the first listing are not in it. If it does
    // not exist at the end, neither command started the tool.
    testenv::ScopedEnv logEnv("FLOPKIT_LOG", log);
    PaneList* pane = Right();
    Select(pane, {"notes_txt", "read_me"});
    Command(pane, PaneList::ID_INFO);
    Command(pane, PaneList::ID_VIEW);
    PumpEvents();
    EXPECT_TRUE(modal.Seen().empty());
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<TextViewDialog*>(w), nullptr);
    EXPECT_FALSE(testenv::Exists(log));
    // The selection stays, unlike after a View that opened its windows.
    EXPECT_EQ(Selected(pane), (Strings{"notes_txt", "read_me"}));
}

TEST_P(ToolPaneTest, VersionShowsTheToolsText) {
    int kind = GetParam();
    StartOnTool(kind);
    modal.Answer(wxID_OK);
    Command(Right(), PaneList::ID_VERSION);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Version");
    EXPECT_EQ(modal.Seen()[0].message, wxString(Right()->m_driver->GetVersion()));
    EXPECT_NE(modal.Seen()[0].message.find(kind == SOURCE_FLOPPY ? "flopkit" : "volkit"), wxString::npos);
}

TEST_P(ToolPaneTest, FormatRereadsTheRootAlsoWhenCancelled) {
    int kind = GetParam();
    StartOnTool(kind);
    PaneList* pane = Right();
    Select(pane, {"docs"});
    DoubleClick(pane);
    // Makes sure the pane really is inside docs; otherwise the root listing after the command
    // would prove nothing.
    ASSERT_EQ(Names(pane), (Strings{".", "..", "inner"}));
    modal.Answer(wxID_CANCEL);
    Command(pane, PaneList::ID_FORMAT);
    EXPECT_EQ(Names(pane), (Strings{".", "..", "docs", "notes_txt", "read_me"}));
    EXPECT_TRUE(OnMedium(kind, Inner(kind)));
}

TEST_P(ToolPaneTest, FormatEmptiesTheMedium) {
    int kind = GetParam();
    StartOnTool(kind);
    // The floppy's dialog takes a name for the medium, while the box's is simply confirmed, and
    // the box must then keep its label "TEST".
    if (kind == SOURCE_FLOPPY) {
        AnswerText(modal, "FRESH");
    } else {
        modal.Run([](wxDialog* d) { ClickButton(d, wxID_OK); });
    }
    Command(Right(), PaneList::ID_FORMAT);
    EXPECT_EQ(Names(Right()), (Strings{".", ".."}));
    EXPECT_FALSE(OnMedium(kind, "notes_txt"));
    if (kind == SOURCE_QXL) {
        EXPECT_EQ(ReadBox(m_box).label, "TEST");
    }
}

// The generator gives the runs readable names, such as
// Tools/ToolPaneTest.FormatEmptiesTheMedium/Floppy. The names must be unique and made of letters,
// digits or underscores, so a further kind needs its own name here.
INSTANTIATE_TEST_SUITE_P(Tools, ToolPaneTest, testing::Values(SOURCE_FLOPPY, SOURCE_QXL),
                         [](const testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SOURCE_FLOPPY ? "Floppy" : "Qxl");
                         });

}  // namespace
