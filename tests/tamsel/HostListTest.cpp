// The host list: what a directory shows and in which order, the table's
// growth, sizes and dates, the selection marks and the double click; and
// the marks of both lists as a user's own clicks and keys set them (this
// suite has a display of its own, so nothing covers the window).
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <wx/uiaction.h>

#include "DateText.h"
#include "TamselIds.h"
#include "TamselTestUtil.h"

namespace tams {
namespace {

// A user's clicks and keys on a list's rows, through the display's own
// input; each returns once the list has taken it.
class UserInput {
public:
    explicit UserInput(MyGrid* grid) : m_grid(grid) {
        for (wxWindow* w : grid->GetChildren()) {
            w->Bind(wxEVT_LEFT_UP, &UserInput::OnButtonUp, this);
            w->Bind(wxEVT_KEY_UP, &UserInput::OnKeyUp, this);
            w->Bind(wxEVT_PAINT, &UserInput::OnPaint, this);
            m_windows.push_back(w);
        }
        // Painted only once it is on the screen.
        grid->Raise();
        grid->Refresh();
        Await(m_paints, 0, "the list is never painted");
    }
    ~UserInput() {
        for (wxWindow* w : m_windows) {
            w->Unbind(wxEVT_LEFT_UP, &UserInput::OnButtonUp, this);
            w->Unbind(wxEVT_KEY_UP, &UserInput::OnKeyUp, this);
            w->Unbind(wxEVT_PAINT, &UserInput::OnPaint, this);
        }
    }

    // A click on a row, with Shift or Ctrl held as the modifiers say.
    void Click(int row, int modifiers = wxMOD_NONE) {
        wxRect rect;
        ASSERT_TRUE(m_grid->GetItemRect(row, rect)) << row;
        // Never twice at one place: two clicks there would be a double click.
        m_farther = !m_farther;
        wxUIActionSimulator sim;
        sim.MouseMove(m_grid->ClientToScreen(wxPoint(rect.x + (m_farther ? 100 : 30), rect.y + rect.height / 2)));
        int before = m_ups;
        if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
        sim.MouseClick();
        if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
        Await(m_ups, before, "a click never reached the list");
    }
    // A key pressed with these modifiers held.
    void Key(int key, int modifiers = wxMOD_NONE) {
        int before = m_keyUps;
        wxUIActionSimulator().Char(key, modifiers);
        Await(m_keyUps, before, "a key never reached the list");
    }

private:
    void OnButtonUp(wxMouseEvent& e) {
        ++m_ups;
        e.Skip();
    }
    void OnKeyUp(wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_SHIFT && e.GetKeyCode() != WXK_CONTROL) ++m_keyUps;
        e.Skip();
    }
    void OnPaint(wxPaintEvent& e) {
        ++m_paints;
        e.Skip();
    }
    // Lets events run until the count has moved past before; the limit only
    // keeps a lost event from hanging the suite.
    void Await(const int& count, int before, const char* failure) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count == before && std::chrono::steady_clock::now() < end) {
            PumpEvents();
            wxMilliSleep(2);
        }
        // The list's own handling of the event has ended too: the count
        // moved inside it.
        PumpEvents();
        EXPECT_NE(count, before) << failure;
    }

    MyGrid* m_grid;
    std::vector<wxWindow*> m_windows;
    int m_ups = 0;
    int m_keyUps = 0;
    int m_paints = 0;
    bool m_farther = false;
};

// The rows whose mark is set, and the rows the control shows selected.
std::vector<int> Marked(MyGrid* grid) {
    std::vector<int> rows;
    for (int i = 0; i < grid->m_count; ++i)
        if (grid->m_entries[i].selected) rows.push_back(i);
    return rows;
}
std::vector<int> SelectedInControl(MyGrid* grid) {
    std::vector<int> rows;
    for (long r = -1; (r = grid->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        rows.push_back((int)r);
    return rows;
}

// One thing a user does: a click on a row, or a key.
struct Act {
    enum { CLICK, KEY } kind;
    int what;  // the row, or the key
    int modifiers;
};
Act ClickRow(int row) { return {Act::CLICK, row, wxMOD_NONE}; }
Act ShiftClickRow(int row) { return {Act::CLICK, row, wxMOD_SHIFT}; }
Act CtrlClickRow(int row) { return {Act::CLICK, row, wxMOD_CONTROL}; }
Act Press(int key, int modifiers) { return {Act::KEY, key, modifiers}; }

void Perform(UserInput& input, const std::vector<Act>& acts) {
    for (const Act& a : acts) {
        if (a.kind == Act::CLICK)
            input.Click(a.what, a.modifiers);
        else
            input.Key(a.what, a.modifiers);
    }
}

// Builds real directories, lets the list read them, and compares its table (m_entries, m_count,
// m_capacity) with the rows of the control, both indexed by the same row number. Entries are
// created before Start(), which does the first reading; a later change on disk shows only after
// ReadDir() or a double click that reads again. The marks and m_lastSelected are set by the
// control's selection events, and the double click acts on them.
class HostListTest : public TamselTest {
protected:
    void SetUp() override {
        TamselTest::SetUp();
        FormatImage();
    }
    void Touch(const std::string& name, const std::string& bytes = "") {
        testenv::WriteFile(m_host + "/" + name, bytes);
    }
    // Sets access and modification time alike, to the whole second. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void SetTime(const std::string& name, time_t t) {
        struct timeval tv[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimes((m_host + "/" + name).c_str(), tv), 0);
    }
    // The event names no row: the list acts on the row selected before, so select first.
    void DoubleClick(MyGrid* grid) {
        wxMouseEvent ev(wxEVT_LEFT_DCLICK);
        ev.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(ev);
    }
};

TEST_F(HostListTest, DirectoriesFirstInByteOrderWithDotAndDotDot) {
    mkdir((m_host + "/sub").c_str(), 0700);
    mkdir((m_host + "/-dash").c_str(), 0700);
    mkdir((m_host + "/Zed").c_str(), 0700);
    Touch("b.txt");
    Touch("A.txt");
    Touch("caf\xe9");
    Start();
    // Byte order, whatever the locale: "-" (0x2d) comes before "." (0x2e), and capitals come
    // before small letters, so Zed precedes sub.
    EXPECT_EQ(RowNames(Host()), (Strings{"-dash", ".", "..", "Zed", "sub", "A.txt", "b.txt", "caf\xe9"}));
    // Row i of the table is row i of the control; names decoded for the screen only.
    std::vector<wxString> shown = ColumnTexts(Host(), 0);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[7], wxString::FromUTF8("caf\xc3\xa9"));
    EXPECT_EQ(shown[3], "Zed");
    // Icons: ".." up, directories folder, files file.
    auto icon = [&](int row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        Host()->GetItem(item);
        return item.GetImage();
    };
    EXPECT_EQ(icon(2), 0);
    EXPECT_EQ(icon(1), 1);
    EXPECT_EQ(icon(0), 1);
    EXPECT_EQ(icon(5), 2);
}

TEST_F(HostListTest, SixHundredEntriesGrowTheTableOnce) {
    // Numbers from 1000 on all have four digits, so byte order is also numeric order and file i
    // lands in row i + 2, behind "." and "..".
    for (int i = 0; i < 598; ++i) Touch("f" + std::to_string(1000 + i), std::string((size_t)(i % 7), 'x'));
    Start();
    EXPECT_EQ(Host()->m_count, 600);  // and "." and ".."
    EXPECT_EQ(Host()->m_capacity, 1024);
    EXPECT_EQ(Host()->GetItemCount(), 600);
    EXPECT_EQ(Host()->m_entries[2].name, "f1000");
    EXPECT_EQ(Host()->m_entries[599].name, "f1597");
    EXPECT_EQ(Host()->GetItemText(599, 0), "f1597");
    EXPECT_EQ(Host()->GetItemText(599, 1), "         2");  // 597 % 7
}

TEST_F(HostListTest, ExactlyFiveHundredTwelveRowsGrowAfterTheLast) {
    for (int i = 0; i < 510; ++i) Touch("g" + std::to_string(1000 + i));
    Start();
    // 510 files and the two dot entries fill 512 rows exactly. The table grows as soon as it is
    // full, not when another row needs room, hence 1024 already.
    EXPECT_EQ(Host()->m_count, 512);
    EXPECT_EQ(Host()->m_capacity, 1024);
    // Leaves only g1509, which with "." and ".." makes three rows.
    for (int i = 0; i < 509; ++i) unlink((m_host + "/g" + std::to_string(1000 + i)).c_str());
    Host()->ReadDir();
    // Never shrunk.
    EXPECT_EQ(Host()->m_count, 3);
    EXPECT_EQ(Host()->m_capacity, 1024);
}

TEST_F(HostListTest, SizeAndDateTexts) {
    testenv::ScopedUtc utc;
    Touch("five", "12345");
    Touch("old");
    Touch("edge");
    Touch("inside");
    Touch("ahead");
    Touch("unknown");
    time_t now = time(nullptr);
    // The fill takes its own "now" a moment later; keep clear of the second.
    SetTime("old", now - 400 * 86400);
    // 15811200 seconds are 183 days, the limit between the two date forms. Five seconds beyond it
    // can only grow while the list is being filled, but "inside" and "ahead" drift towards their
    // limits, so these two get 30 seconds to spare.
    SetTime("edge", now - 15811200 - 5);
    SetTime("inside", now - 15811200 + 30);
    SetTime("ahead", now + 3600 + 30);
    SetTime("unknown", -1);
    Start();
    auto text = [&](const std::string& name, int column) { return Host()->GetItemText(RowOf(Host(), name), column); };
    EXPECT_EQ(text("five", 1), "         5");
    EXPECT_EQ(text("old", 2), DateText(now - 400 * 86400, now, "").c_str());
    // The length tells the form: month, day and year with two blanks take 3 + 2 + 4 + 2 = 11
    // characters, and a time of day instead of the year takes 12.
    EXPECT_EQ(text("old", 2).Length(), 11u);  // "%b %d %Y"
    EXPECT_EQ(text("edge", 2).Length(), 11u);
    EXPECT_EQ(text("inside", 2).Length(), 12u);  // "%b %d %H:%M"
    EXPECT_EQ(text("ahead", 2).Length(), 11u);
    EXPECT_EQ(text("unknown", 2), "(unknown)");
    // A directory shows its own size the same way.
    EXPECT_EQ(text(".", 1).Length(), 10u);
}

TEST_F(HostListTest, FileOfTwoGibibytesShowsItsSizeInFull) {
    std::string big = m_host + "/big";
    int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing any data. The size is 5 times 2^30, so a 32-bit field would
    // keep only 1073741824 of it.
    if (ftruncate(fd, 5368709120LL) != 0) {
        close(fd);
        GTEST_SKIP() << "no sparse files here";
    }
    close(fd);
    Start();
    int row = RowOf(Host(), "big");
    EXPECT_EQ(Host()->m_entries[row].size, 5368709120ULL);
    EXPECT_EQ(Host()->GetItemText(row, 1), "5368709120");
}

TEST_F(HostListTest, MarksFollowTheListEvents) {
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) Touch(n);
    Start();
    int r2 = RowOf(Host(), "b"), r5 = RowOf(Host(), "e");
    Select(Host(), {r2, r5});
    EXPECT_EQ(Host()->m_entries[r2].selected, 1);
    EXPECT_EQ(Host()->m_entries[r5].selected, 1);
    EXPECT_EQ(Host()->m_lastSelected, r5);
    Host()->SetItemState(r5, 0, wxLIST_STATE_SELECTED);
    EXPECT_EQ(Host()->m_entries[r5].selected, 0);
    EXPECT_EQ(Host()->m_entries[r2].selected, 1);
    // Deselecting a row does not reset m_lastSelected, so it may name a row that is no longer
    // marked.
    EXPECT_EQ(Host()->m_lastSelected, r5);
}

TEST_F(HostListTest, DoubleClickEntersADirectoryAndTheWorkingDirectoryFollows) {
    mkdir((m_host + "/sub\xe9").c_str(), 0700);
    testenv::WriteFile(m_host + "/sub\xe9/inner", "i");
    Touch("file");
    Start();
    // A file: nothing but the deselection.
    Select(Host(), {RowOf(Host(), "file")});
    DoubleClick(Host());
    EXPECT_EQ(Host()->m_cwd, m_host);
    EXPECT_EQ(Host()->m_lastSelected, -1);
    EXPECT_EQ(Host()->m_entries[RowOf(Host(), "file")].selected, 0);
    // Nothing selected: nothing happens.
    DoubleClick(Host());
    EXPECT_EQ(Host()->m_cwd, m_host);

    Select(Host(), {RowOf(Host(), "sub\xe9")});
    DoubleClick(Host());
    EXPECT_EQ(Host()->m_cwd, m_host + "/sub\xe9");
    EXPECT_EQ(testenv::CurrentDir(), m_host + "/sub\xe9");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), wxString(m_host) + wxString::FromUTF8("/sub\xc3\xa9"));
    EXPECT_EQ(RowNames(Host()), (Strings{".", "..", "inner"}));
    EXPECT_EQ(Host()->m_lastSelected, -1);

    Select(Host(), {RowOf(Host(), "..")});
    DoubleClick(Host());
    // The path is resolved, not left with "/.." at its end.
    EXPECT_EQ(Host()->m_cwd, m_host);
    EXPECT_EQ(testenv::CurrentDir(), m_host);
}

TEST_F(HostListTest, DirectoryThatCannotBeEnteredListsTheSameAgain) {
    mkdir((m_host + "/gone").c_str(), 0700);
    Touch("keep");
    Start();
    Select(Host(), {RowOf(Host(), "gone")});
    // Removed after the list was read, so the row is stale when it is clicked. The directory
    // cannot be entered, and reading the old one again drops the row.
    rmdir((m_host + "/gone").c_str());
    DoubleClick(Host());
    EXPECT_EQ(Host()->m_cwd, m_host);
    EXPECT_EQ(RowNames(Host()), (Strings{".", "..", "keep"}));
}

// Every way a user picks rows: each case starts from a plain click, so
// nothing of the case before stays selected.
TEST_F(HostListTest, EverySelectedRowIsMarkedHoweverTheUserChoseIt) {
    for (int i = 0; i < 10; ++i) Touch("f" + std::to_string(i));
    Start();
    ASSERT_EQ(Host()->m_count, 12);  // ".", ".." and f0 to f9
    // last: the row of the newest selection, the rows that one action
    // selected counting in their order; a row that stays selected is no
    // new selection.
    struct Case {
        const char* what;
        std::vector<Act> acts;
        std::vector<int> rows;
        int last;
    } cases[] = {
        {"a plain click", {ClickRow(4)}, {4}, 4},
        {"Shift-click below", {ClickRow(2), ShiftClickRow(6)}, {2, 3, 4, 5, 6}, 6},
        {"Shift-click above", {ClickRow(6), ShiftClickRow(2)}, {2, 3, 4, 5, 6}, 5},
        {"a range moved across its first row", {ClickRow(3), ShiftClickRow(7), ShiftClickRow(1)}, {1, 2, 3}, 2},
        {"Ctrl-clicks add rows and take one away", {ClickRow(2), CtrlClickRow(5), CtrlClickRow(9), CtrlClickRow(5)}, {2, 9}, 9},
        {"Ctrl-click takes a row out of a range", {ClickRow(2), ShiftClickRow(6), CtrlClickRow(4)}, {2, 3, 5, 6}, 6},
        {"a plain click ends a range", {ClickRow(2), ShiftClickRow(8), ClickRow(5)}, {5}, 8},
        {"all rows: the first, then Shift+End",
         {ClickRow(0), Press(WXK_END, wxMOD_SHIFT)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         11},
        {"all rows: the last, then Shift+Home", {ClickRow(11), Press(WXK_HOME, wxMOD_SHIFT)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10},
        {"Shift with the arrows, grown and shrunk past its start",
         {ClickRow(5), Press(WXK_DOWN, wxMOD_SHIFT), Press(WXK_DOWN, wxMOD_SHIFT), Press(WXK_UP, wxMOD_SHIFT),
          Press(WXK_UP, wxMOD_SHIFT), Press(WXK_UP, wxMOD_SHIFT), Press(WXK_UP, wxMOD_SHIFT)},
         {3, 4, 5},
         3},
        {"Ctrl+Space takes the row in focus out of a range",
         {ClickRow(2), ShiftClickRow(4), Press(WXK_SPACE, wxMOD_CONTROL)},
         {2, 3},
         4},
        {"a plain arrow key ends a range", {ClickRow(7), ShiftClickRow(10), Press(WXK_UP, wxMOD_NONE)}, {9}, 10},
    };
    UserInput input(Host());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Perform(input, c.acts);
        // What the control shows is what the user did; the marks say the same.
        EXPECT_EQ(SelectedInControl(Host()), c.rows);
        EXPECT_EQ(Marked(Host()), c.rows);
        EXPECT_EQ(Host()->m_lastSelected, c.last);
    }
}

// The copy takes what the marks say and clears them, control and all.
TEST_F(HostListTest, ACopyTakesARangeChosenWithShiftAndLeavesNothingSelected) {
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) Touch(n, n);
    Start();
    UserInput input(Host());
    Perform(input, {ClickRow(RowOf(Host(), "b.txt")), ShiftClickRow(RowOf(Host(), "e.txt")),
                    CtrlClickRow(RowOf(Host(), "c.txt"))});
    ExpectCopies(3);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    EXPECT_EQ(Written(), (Strings{m_host + "/b.txt", m_host + "/d.txt", m_host + "/e.txt"}));
    EXPECT_EQ(Marked(Host()), std::vector<int>{});
    EXPECT_EQ(SelectedInControl(Host()), std::vector<int>{});
    // A plain click afterwards picks one row again, as ever.
    input.Click(RowOf(Host(), "a.txt"));
    EXPECT_EQ(Marked(Host()), std::vector<int>{RowOf(Host(), "a.txt")});
}

// The QL list has the same base: a range there is what Delete sends.
TEST_F(HostListTest, TheQlListMarksARangeChosenWithShiftToo) {
    for (const char* n : {"q1", "q2", "q3", "q4", "q5"}) AddFile(n, n);
    Start();
    ASSERT_EQ(RowNames(Ql()), (Strings{".", "q1", "q2", "q3", "q4", "q5"}));
    UserInput input(Ql());
    Perform(input, {ClickRow(1), ShiftClickRow(4), CtrlClickRow(3)});
    EXPECT_EQ(Marked(Ql()), (std::vector<int>{1, 2, 4}));
    ClearRuns();
    Ql()->DeleteSelected();
    EXPECT_EQ(RunsOf("-r"), (std::vector<Strings>{{m_image, "-r", "q1"}, {m_image, "-r", "q2"}, {m_image, "-r", "q4"}}));
    EXPECT_EQ(RowNames(Ql()), (Strings{".", "q3", "q5"}));
    EXPECT_EQ(Marked(Ql()), std::vector<int>{});
}

}  // namespace
}  // namespace tams
