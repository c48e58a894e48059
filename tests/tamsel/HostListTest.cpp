// The host list: what a directory shows and in which order, the table's
// growth, sizes and dates, the selection marks and the double click.
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "DateText.h"
#include "TamselTestUtil.h"

namespace tams {
namespace {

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

}  // namespace
}  // namespace tams
