// Copying between the lists: host files and trees onto the medium with one
// progress dialog per file (their percentages: ScreenTest), QL files into
// the host directory under the name rule, and "View".
#include <algorithm>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TamselIds.h"
#include "TamselTestUtil.h"
#include "flkCopyDialog.h"
#include "flkDialog.h"

namespace tams {
namespace {

// Marks rows in one list, presses a copy button or picks View, then compares the tool's recorded
// runs, the files on both sides and the marks left behind. Files are put on the host or the medium
// before Start(), because that is when the lists are read. ClearRuns() comes after it, so that
// Runs() holds only what the command caused. ExpectCopies() must come before the click, as the
// copying and its dialogs are over when Click() returns.
class CopyTest : public TamselTest {
protected:
    void SetUp() override {
        TamselTest::SetUp();
        FormatImage("-fhd", "COPY");
    }
};

TEST_F(CopyTest, FilesAndTreesInListOrderAndReaddirOrder) {
    Put("a.txt", "AAAA");
    Dir("src");
    Put("src/x.txt", "XX");
    Dir("src/lib");
    Put("src/lib/y.h", "YYY");
    Start();
    SelectNames(Host(), {"a.txt", "src"});
    // Expected: rows in list order ("src" is a directory, so first), inside
    // a directory in readdir order with each subdirectory walked where met.
    Strings expected;
    // The order readdir gives differs between file systems, so the expectation follows the real
    // directory: lib/y.h may come before x.txt or after it.
    for (const std::string& n : ReaddirOrder(m_host + "/src")) {
        if (n == "lib")
            expected.push_back(m_host + "/src/lib/y.h");
        else
            expected.push_back(m_host + "/src/" + n);
    }
    expected.push_back(m_host + "/a.txt");
    ExpectCopies(3);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    EXPECT_EQ(Written(), expected);
    // An ASSERT, since the loop below would read past the end of m_copies if fewer dialogs had
    // come.
    ASSERT_EQ(m_copies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_copies[i]->title, wxString("Copying ... ") + expected[i]);
    }
    // The medium holds the files byte for byte; the QL list read once.
    EXPECT_EQ(MediumFile("a_txt"), "AAAA");
    // Only the last part of a path reaches the medium, its dot turned into an underscore:
    // src/lib/y.h arrives as y_h, beside a_txt.
    EXPECT_EQ(MediumFile("x_txt"), "XX");
    EXPECT_EQ(MediumFile("y_h"), "YYY");
    EXPECT_EQ(RunsOf("-d").size(), 1u);
    EXPECT_GE(RowOf(Ql(), "y_h"), 0);
    for (int i = 0; i < Host()->m_count; ++i) EXPECT_EQ(Host()->m_entries[i].selected, 0) << i;
    EXPECT_EQ(Host()->GetSelectedItemCount(), 0);
}

TEST_F(CopyTest, OnlyRegularFilesGoAndLinkLoopsEnd) {
    Put("file", "F");
    // Opening a fifo for reading waits for a writer, so a walk that took it for a file would hang.
    ASSERT_EQ(mkfifo((m_host + "/fifo").c_str(), 0600), 0);
    Dir("tree");
    Put("tree/inner", "I");
    ASSERT_EQ(mkfifo((m_host + "/tree/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("..", (m_host + "/tree/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (m_host + "/tree/self").c_str()), 0);
    Start();
    SelectNames(Host(), {"file", "fifo", "tree"});
    // "up" leads back to the host directory, which this walk has not met:
    // its file comes once more under that path, then the walk meets "tree"
    // again and stops; "self" is "tree" itself.
    ExpectCopies(3);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    Strings written = Written();
    // Whether inner or up is walked first depends on readdir, so the paths are sorted before they
    // are compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (Strings{m_host + "/file", m_host + "/tree/inner", m_host + "/tree/up/file"}));
}

// Within one selected tree a directory is walked once, however many links
// lead to it; the next selected tree walks it again.
TEST_F(CopyTest, ADirectoryReachedTwiceInATreeIsWalkedOnce) {
    Dir("shared");
    Put("shared/s", "S");
    Dir("tree");
    ASSERT_EQ(symlink("../shared", (m_host + "/tree/l1").c_str()), 0);
    ASSERT_EQ(symlink("../shared", (m_host + "/tree/l2").c_str()), 0);
    Start();
    SelectNames(Host(), {"tree", "shared"});
    Strings order = ReaddirOrder(m_host + "/tree");
    ASSERT_EQ(order.size(), 2u);
    ExpectCopies(2);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    Strings written = Written();
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (Strings{m_host + "/shared/s", m_host + "/tree/" + order[0] + "/s"}));
}

TEST_F(CopyTest, NoWorkingDirectoryCopiesNothing) {
    Put("file", "F");
    Start();
    SelectNames(Host(), {"file"});
    // The row and its mark stay; only the directory needed to build its path is gone. Nothing may
    // be sent, yet the mark must be cleared.
    Host()->m_cwd = "";
    ClearRuns();
    Click(ID_COPY_TO_QL);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Host()->m_entries[RowOf(Host(), "file")].selected, 0);
}

TEST_F(CopyTest, HostNamesWithBlanksQuotesAndTheByteE9ReachTheToolAsOneArgument) {
    // A shell would split this at the blanks, drop the quotes and take > as a redirection into a
    // file of its own. The lone byte E9 is not valid UTF-8, so a conversion that assumes UTF-8
    // would lose it.
    const std::string odd = "my \"odd\" file > x\xe9.txt";
    Put(odd, "ODD");
    Start();
    SelectNames(Host(), {odd});
    ExpectCopies(1);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    EXPECT_EQ(Written(), (Strings{m_host + "/" + odd}));
    EXPECT_FALSE(testenv::Exists(m_host + "/x\xe9.txt"));
    EXPECT_EQ(MediumFile("my \"odd\" file > x\xe9_txt"), "ODD");
}

TEST_F(CopyTest, HostFilesTheToolWouldNameLikeAnOptionStayOffTheMedium) {
    // The tool names a file by its base name: those that begin with '-'
    // would give QL names that no later command could name.
    Put("-minus.txt", "M");
    Put("a-b.txt", "AB");
    Dir("tree");
    Put("tree/-inner", "I");
    Put("tree/ok", "OK");
    Start();
    SelectNames(Host(), {"-minus.txt", "a-b.txt", "tree"});
    ExpectCopies(2);
    ClearRuns();
    Click(ID_COPY_TO_QL);
    Strings written = Written();
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (Strings{m_host + "/a-b.txt", m_host + "/tree/ok"}));
    EXPECT_EQ(m_copies.size(), 2u);
    Strings onMedium = MediumNames(m_image);
    std::sort(onMedium.begin(), onMedium.end());
    EXPECT_EQ(onMedium, (Strings{"a-b_txt", "ok"}));
    EXPECT_EQ(Host()->GetSelectedItemCount(), 0);
}

class CopyOffTest : public CopyTest {};

TEST_F(CopyOffTest, SavesUnderTheNameRuleByteForByte) {
    std::string binary;
    // 7 has no factor in common with 256, so the 2000 bytes run through each byte value, zero and
    // newline included; a copy made as text would show.
    for (int i = 0; i < 2000; ++i) binary += (char)(i * 7);
    // In these rows the last underscore becomes a dot when it is not the first character and at
    // most three follow it: a_b_doc gives a_b.doc and prog_ gives "prog.", while long_name (four
    // follow) and _abc (it is first) stay as they are.
    const std::pair<const char*, const char*> files[] = {
        {"data_txt", "data.txt"}, {"a_b_doc", "a_b.doc"}, {"prog_", "prog."},
        {"long_name", "long_name"}, {"_abc", "_abc"}, {"readme", "readme"}, {"caf\xe9_t", "caf\xe9.t"},
    };
    for (auto& f : files) AddFile(f.first, std::string(f.first) + binary);
    AddDir("dir");
    Start();
    Strings names;
    for (auto& f : files) names.push_back(f.first);
    names.push_back("dir");
    SelectNames(Ql(), names);
    ClearRuns();
    Click(ID_COPY_FROM_QL);
    for (auto& f : files) EXPECT_EQ(testenv::ReadFile(m_host + "/" + f.second), std::string(f.first) + binary) << f.second;
    // The directory row is not sent; every row deselected; the host list read again.
    EXPECT_EQ(Runs().size(), sizeof files / sizeof files[0]);
    for (auto& r : Runs()) EXPECT_NE(r.back(), "dir");
    for (int i = 0; i < Ql()->m_count; ++i) EXPECT_EQ(Ql()->m_entries[i].selected, 0);
    EXPECT_GE(RowOf(Host(), "data.txt"), 0);
    EXPECT_EQ(Ql()->GetSelectedItemCount(), 0);
    // No temporary file stays behind.
    for (const std::string& n : ReaddirOrder(m_host)) EXPECT_NE(n.substr(0, 8), ".tamsel-") << n;
}

TEST_F(CopyOffTest, OnlyDirectoriesSelectedReadsNoList) {
    AddDir("d1");
    Start();
    SelectNames(Ql(), {"d1", "."});
    ClearRuns();
    Click(ID_COPY_FROM_QL);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(Ql()->GetSelectedItemCount(), 0);
}

TEST_F(CopyOffTest, UnsafeListingNamesAreNotWritten) {
    AddFile("good", "G");
    std::string list = m_dir + "/list.txt";
    auto line = [](const std::string& name) { return testenv::ColumnLine({{0, name}, {36, " "}, {37, "       1"}}); };
    // Under the name rule "._" would become "..", the parent directory. The names with a slash, a
    // backslash or a colon could be read as paths. "up_.._x" only looks like them: its last
    // underscore turns into a dot and gives "up_...x", one plain name.
    testenv::WriteFile(list, "H\nH\n\n" + line("._") + "\n" + line("up_.._x") + "\n" + line("a/b") + "\n" +
                                 line("..\\evil") + "\n" + line("c:z") + "\n" + line("good") + "\n");
    Start();
    {
        testenv::ScopedEnv raw("FLOPKIT_DIR_FILE", list);
        Ql()->ReadDisk();
    }
    ASSERT_EQ(Ql()->m_count, 7);
    for (int i = 1; i < 7; ++i) Select(Ql(), {i});
    // Taken before the click, so that a file slipping out into m_dir shows as a difference.
    Strings before = ReaddirOrder(m_dir);
    ClearRuns();
    Click(ID_COPY_FROM_QL);
    // Only "good" (and "up_.._x", whose name stays one plain name) are asked for.
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "up_.._x"}, {m_image, "good"}}));
    EXPECT_EQ(testenv::ReadFile(m_host + "/good"), "G");
    EXPECT_EQ(ReaddirOrder(m_dir), before);
    EXPECT_FALSE(testenv::Exists(m_host + "/a"));
}

TEST_F(CopyOffTest, NamesThatReadAsOptionsAreNeverSent) {
    // A copy run is the image followed by the name, so this name would make it the command that
    // formats the medium.
    AddFile("-fdd", "NOT AN OPTION");
    AddFile("keep", "K");
    Start();
    SelectNames(Ql(), {"-fdd"});
    ClearRuns();
    Click(ID_COPY_FROM_QL);
    // The click took the marks away, so the row is marked again for View.
    SelectNames(Ql(), {"-fdd"});
    wxCommandEvent view(wxEVT_MENU, ID_POPUP_VIEW);
    // The menu is built after the marking but never shown: the event goes straight to its handler.
    // The caller owns the menu.
    std::unique_ptr<wxMenu> menu(Ql()->MakePopupMenu());
    menu->ProcessEvent(view);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(OutputWindows().empty());
    EXPECT_EQ(MediumNames(m_image), (Strings{"-fdd", "keep"}));
    EXPECT_FALSE(testenv::Exists(m_host + "/-fdd"));
}

TEST_F(CopyOffTest, AFailedToolLeavesTheOldFile) {
    AddFile("data_txt", "NEW DATA");
    Put("data.txt", "OLD DATA");
    // 0640 differs from the 0600 that mkstemp gives and from the common 0644, so a replacement
    // that did not keep the old mode would show.
    chmod((m_host + "/data.txt").c_str(), 0640);
    Start();
    {
        // Two kinds of failure are tried: here the tool starts and fails on this argument, below
        // it is not found in PATH at all. The third copy, with both settings undone, must succeed.
        testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "data_txt");
        SelectNames(Ql(), {"data_txt"});
        Click(ID_COPY_FROM_QL);
    }
    EXPECT_EQ(testenv::ReadFile(m_host + "/data.txt"), "OLD DATA");
    {
        testenv::ScopedEnv path("PATH", testenv::MakeScratchDir("nopath"));
        SelectNames(Ql(), {"data_txt"});
        Click(ID_COPY_FROM_QL);
    }
    EXPECT_EQ(testenv::ReadFile(m_host + "/data.txt"), "OLD DATA");
    SelectNames(Ql(), {"data_txt"});
    Click(ID_COPY_FROM_QL);
    EXPECT_EQ(testenv::ReadFile(m_host + "/data.txt"), "NEW DATA");
    struct stat st;
    ASSERT_EQ(stat((m_host + "/data.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (const std::string& n : ReaddirOrder(m_host)) EXPECT_NE(n.substr(0, 8), ".tamsel-") << n;
}

TEST_F(CopyOffTest, AFileTheUserMayNotWriteIsLeftAlone) {
    // As an ordinary user (the super-user may write any file), in a
    // directory where that user may make and rename files.
    const std::string dir = testenv::MakeScratchDir("mayreplace", 0777);
    const std::string image = dir + "/disk.img";
    const std::string log = dir + "/runs.log";
    ASSERT_EQ(floppy::Tool({image, "-fdd", "RO"}), 0);
    struct Case {
        const char* qlName;
        const char* local;
        mode_t mode;
        const char* after;
    } cases[] = {
        {"locked_txt", "locked.txt", 0444, "OLD"},
        {"open_txt", "open.txt", 0666, "NEW"},
    };
    for (const Case& c : cases) {
        floppy::WriteMediumFile(image, dir + "/" + c.local + ".src", c.qlName, "NEW");
        testenv::WriteFile(dir + "/" + c.local, "OLD");
        ASSERT_EQ(chmod((dir + "/" + c.local).c_str(), c.mode), 0);
        unlink((dir + "/" + c.local + ".src").c_str());
    }
    ASSERT_EQ(chmod(image.c_str(), 0644), 0);
    testenv::WriteFile(log, "");
    ASSERT_EQ(chmod(log.c_str(), 0666), 0);
    Start();
    testenv::ScopedEnv logEnv("FLOPKIT_LOG", log);
    MyPanel* panel = Panel();
    int r = testenv::RunUnprivileged([&] {
        if (chdir(dir.c_str()) != 0) return 1;
        GetTheApp()->m_device = image;
        for (const Case& c : cases) panel->SaveQlFile(c.qlName, c.local);
        return 0;
    });
    ASSERT_EQ(r, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(testenv::ReadFile(dir + "/" + c.local), c.after) << c.local;
        struct stat st;
        ASSERT_EQ(stat((dir + "/" + c.local).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.local;
    }
    // The tool is not even asked for the file that stays.
    const std::string runs = testenv::ReadFile(log);
    EXPECT_EQ(runs.find("arg locked_txt\n"), std::string::npos) << runs;
    EXPECT_NE(runs.find("arg open_txt\n"), std::string::npos) << runs;
    for (const std::string& n : ReaddirOrder(dir)) EXPECT_NE(n.substr(0, 8), ".tamsel-") << n;
}

TEST_F(CopyOffTest, ViewOpensOneWindowPerRowTitledWithTheQlName) {
    AddFile("notes_txt", "line one\nline two\n");
    AddFile("caf\xe9", "accent\n");
    AddDir("dir");
    Start();
    SelectNames(Ql(), {"notes_txt", "caf\xe9", "dir"});
    ClearRuns();
    wxCommandEvent view(wxEVT_MENU, ID_POPUP_VIEW);
    std::unique_ptr<wxMenu> menu(Ql()->MakePopupMenu());
    menu->ProcessEvent(view);
    auto windows = OutputWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0]->GetTitle(), "notes_txt");
    EXPECT_EQ(windows[0]->m_text->GetValue(), "line one\nline two\n");
    EXPECT_EQ(windows[1]->GetTitle(), wxString::FromUTF8("caf\xc3\xa9"));
    EXPECT_EQ(windows[1]->m_text->GetValue(), "accent\n");
    // A directory prints nothing: the error line, and the buttons go off.
    EXPECT_EQ(windows[2]->m_text->GetValue(), "Error getting info\n");
    EXPECT_TRUE(GetTheApp()->m_noDisk);
    EXPECT_FALSE(m_frame->m_toQlButton->IsEnabled());
    // The QL name unchanged in the command; no list read again.
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "notes_txt"}, {m_image, "caf\xe9"}, {m_image, "dir"}}));
    // View only reads: the name a copy would have used must not appear on the host.
    EXPECT_FALSE(testenv::Exists(m_host + "/notes.txt"));
}

}  // namespace
}  // namespace tams
