/*
 * Drives the source driver through RecordingDriver, whose `calls` lists the MkDir and CopyInFile
 * requests a tree copy makes, and checks what is left on the host disk and in the driver's error
 * fields. Failures travel in m_error and m_errPath: a copy stores them, ReportError turns them
 * into a message box, and ReportAndClearError also ends the copy. The tree tests build real files,
 * links and sockets in scratch directories and compare the record with them. EnterTempDir and
 * LeaveTempDir are tested as a pair, since the second takes the two texts that the first handed
 * out.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

#include "CoreTestUtil.h"
#include "ModalRecorder.h"
#include "SourceDriver.h"
#include "TempName.h"
#include "ToolDriver.h"
#include "TestEnv.h"

using testenv::Exists;
using testenv::MakeScratchDir;
using testenv::ScopedCwd;
using testenv::WriteFile;

namespace {

// ---- ReportError -------------------------------------------------------

struct ReportCase {
    // Either a plain number or a wait status with the exit code in its high byte; values of zero
    // and below count as nothing to show.
    int error;
    std::string errPath;
    // False means no box and an m_error left as it was; shownNumber is then not looked at.
    bool shown;
    int shownNumber;  // also the value left in m_error
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in its
// output, where it would otherwise dump the bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << "error " << c.error; }

class ReportErrorTest : public GuiTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(ReportErrorTest, ShowsProblemBoxForPositiveErrors) {
    const ReportCase& c = GetParam();
    RecordingDriver drv;
    drv.m_error = c.error;
    drv.m_errPath = c.errPath;
    // The box is modal and comes up inside ReportError, so its answer has to be waiting before the
    // call. Silent cases queue none.
    if (c.shown) modal.Answer(wxID_OK);
    drv.ReportError();
    if (!c.shown) {
        EXPECT_TRUE(modal.Seen().empty());
        EXPECT_EQ(drv.m_error, c.error);
        return;
    }
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    // For error 512 and path "x" the text is "Error: 2\nx\n" and then the system's words for 2.
    // Taking the third line from strerror keeps the test independent of the wording of the C
    // library.
    wxString expected = wxString::Format("Error: %d\n", c.shownNumber) + wxString::FromUTF8(c.errPath) + "\n" +
                        wxString::FromUTF8(strerror(c.shownNumber));
    EXPECT_EQ(modal.Seen()[0].message, expected);
    EXPECT_EQ(drv.m_error, c.shownNumber);
    EXPECT_EQ(drv.m_errPath, c.errPath);  // not cleared here
}

// The values sit around the point where the high byte is taken: 512 >> 8 gives 2 and 257 >> 8
// gives 1, but 256 is still shown as 256. Zero, -1 and -512 show nothing, so a negative value is
// not shifted either.
INSTANTIATE_TEST_SUITE_P(Cases, ReportErrorTest,
                         testing::Values(ReportCase{2, "a_b", true, 2}, ReportCase{512, "x", true, 2},
                                         ReportCase{256, "x", true, 256}, ReportCase{257, "x", true, 1},
                                         ReportCase{ENAMETOOLONG, "a_very_long", true, ENAMETOOLONG},
                                         ReportCase{0, "x", false, 0}, ReportCase{-1, "flopkit", false, 0},
                                         ReportCase{-512, "x", false, 0}));

using ReportErrorBoxTest = GuiTest;

// A lone E9 byte is not valid UTF-8, and a strict conversion of the path would give an empty
// string. The box must show it as the Latin-1 letter instead, which is C3 A9 in UTF-8.
TEST_F(ReportErrorBoxTest, HostNameNotUtf8StillShows) {
    RecordingDriver drv;
    drv.m_error = ENOENT;
    drv.m_errPath = "caf\xE9";
    modal.Answer(wxID_OK);
    drv.ReportError();
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_NE(modal.Seen()[0].message.Find(wxString::FromUTF8("caf\xC3\xA9")), wxNOT_FOUND);
}

struct ExitReportCase {
    int error;
    // This alone selects the third line: the number 13 appears both with a tool and without one,
    // and the expected texts differ.
    const char* exitOf;  // the tool whose exit status the value is; "" for an errno
    int shownNumber;
    std::string third;   // the box's third line
};

// An exit status is no error number: its third line says whose it is, and a
// wait status still shows its high byte.
TEST_F(ReportErrorBoxTest, ThirdLineOfAnExitStatusNamesTheTool) {
    // 13 << 8 is 3328, which comes back to 13 before it is shown, so the first two cases must give
    // the same box. The last one has no tool and falls back to strerror.
    const ExitReportCase cases[] = {
        {13, "flopkit", 13, "flopkit ended with exit status 13"},
        {13 << 8, "flopkit", 13, "flopkit ended with exit status 13"},
        {1, "flopkit", 1, "flopkit ended with exit status 1"},
        {13, "", 13, strerror(13)},
    };
    for (const ExitReportCase& c : cases) {
        // A new driver for each case keeps m_error and m_exitOf of one case out of the next.
        RecordingDriver drv;
        drv.m_error = c.error;
        drv.m_errPath = "f";
        drv.m_exitOf = c.exitOf;
        // The recorder belongs to the fixture and keeps the boxes of earlier rounds, so the test
        // checks that the count grows by one and reads the last entry.
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        drv.ReportError();
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.error;
        EXPECT_EQ(std::string(modal.Seen().back().message.utf8_str()),
                  "Error: " + std::to_string(c.shownNumber) + "\nf\n" + c.third)
            << c.error;
        EXPECT_EQ(drv.m_error, c.shownNumber);
    }
}

// The end of a copy forgets whose exit status it showed: an error number
// recorded afterwards gets the system's text.
TEST_F(ReportErrorBoxTest, EndOfACopyForgetsTheTool) {
    RecordingDriver drv;
    // Stores the status, the path and the tool's name together; the first box below shows all
    // three.
    drv.RecordExitStatus(13, "f", "flopkit");
    modal.Answer(wxID_OK);
    drv.ReportAndClearError();
    EXPECT_EQ(drv.m_exitOf, "");
    // EACCES is 13 here, the same number as the exit status before it. The two boxes can therefore
    // differ in their third line only through m_exitOf, and a name left over from the copy would
    // show up at once.
    drv.m_error = EACCES;
    drv.m_errPath = "g";
    modal.Answer(wxID_OK);
    drv.ReportError();
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(std::string(modal.Seen()[0].message.utf8_str()), "Error: 13\nf\nflopkit ended with exit status 13");
    EXPECT_EQ(std::string(modal.Seen()[1].message.utf8_str()), std::string("Error: 13\ng\n") + strerror(EACCES));
}

// ---- GetVersion -------------------------------------------------------

TEST(GetVersionTest, ToolDriverAnswersItsVersionTextHostDriverNull) {
    // A minimal tool driver with fixed answers, enough to create an object and read its version
    // text.
    struct Tool : ToolDriver {
        int LoadDir(std::string) override { return 0; }
        void SetDir(const std::string&) override {}
        int MinToolVersion() override { return 100; }
        bool ToolTooOld() override { return false; }
    } tool;
    // Calls go through the base interface, as a caller that does not know the kind of driver would
    // make them. Null then means a driver without a tool, while an empty text means a tool whose
    // version has not been set.
    SourceDriver* asSource = &tool;
    ASSERT_NE(asSource->GetVersion(), nullptr);
    EXPECT_STREQ(asSource->GetVersion(), "");
    // GetVersion is asked again after the assignment: a pointer obtained earlier may no longer be
    // valid once the string has changed.
    tool.m_version = "volkit 2.31";
    EXPECT_STREQ(asSource->GetVersion(), "volkit 2.31");
    RecordingDriver plain;
    EXPECT_EQ(plain.GetVersion(), nullptr);
    // The other defaults of the interface.
    EXPECT_EQ(plain.SetMode(0), 1);
    EXPECT_EQ(plain.m_error, 0);
    EXPECT_TRUE(plain.m_writable);
    EXPECT_FALSE(plain.m_native);
    EXPECT_EQ(plain.m_progress, nullptr);
    // GetName takes an index into m_listing, so one entry has to be there before position 0 can be
    // asked for.
    plain.m_listing.push_back(SourceEntry{"name_one", 0, -1, MODE_FILE});
    EXPECT_EQ(plain.GetName(0), "name_one");
}

// ---- CopyInTree -------------------------------------------------------

class CopyInTreeTest : public testing::Test {
protected:
    void SetUp() override { m_root = MakeScratchDir("tree"); }
    std::string m_root;
};

// Positions of calls in the record, -1 when absent.
int Pos(const std::vector<std::string>& calls, const std::string& call) {
    // Compares whole entries and gives the first match, so "MkDir a 0" is not found inside "MkDir
    // a_b 0".
    auto it = std::find(calls.begin(), calls.end(), call);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

TEST_F(CopyInTreeTest, MakesEachDirectoryBeforeItsContents) {
    // CopyInTree builds the target names from the path it is given, so the tests work with short
    // relative paths from inside the scratch directory. An absolute path would bring its leading
    // directories into the names.
    ScopedCwd cwd(m_root);
    MakeDir("a");
    WriteFile("a/x.txt", "x");
    MakeDir("a/b");
    WriteFile("a/b/y", "y");
    RecordingDriver drv;
    EXPECT_EQ(drv.CopyInTree("a"), 0);
    EXPECT_EQ(drv.m_error, 0);
    ASSERT_EQ(drv.calls.size(), 4u);
    EXPECT_EQ(drv.calls[0], "MkDir a 0");
    // The host lists a directory in no fixed order, so x.txt may come before or after b. What is
    // fixed is that "MkDir a 0" is first and that y, the single entry of b, follows directly on
    // the making of a_b.
    int x = Pos(drv.calls, "CopyInFile a/x.txt");
    int b = Pos(drv.calls, "MkDir a_b 0");
    int y = Pos(drv.calls, "CopyInFile a/b/y");
    ASSERT_GT(x, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(y, b + 1);
}

// The path handed in is made as one directory, p_q, with no call for p alone. Below it each level
// adds its name after an underscore, while files keep their host path. With one entry per level
// the order is certain and the whole record can be compared.
TEST_F(CopyInTreeTest, NestedPathGivesQlDirectoryNames) {
    ScopedCwd cwd(m_root);
    MakeDir("p");
    MakeDir("p/q");
    MakeDir("p/q/r");
    WriteFile("p/q/r/f.c", "");
    RecordingDriver drv;
    drv.CopyInTree("p/q");
    EXPECT_EQ(drv.calls, (std::vector<std::string>{"MkDir p_q 0", "MkDir p_q_r 0", "CopyInFile p/q/r/f.c"}));
}

TEST_F(CopyInTreeTest, DirectoryThatCannotBeOpenedIsRecorded) {
    ScopedCwd cwd(m_root);
    RecordingDriver drv;
    // The return value is 0 even here; a caller learns of the failure from m_error and m_errPath.
    EXPECT_EQ(drv.CopyInTree("missing"), 0);
    EXPECT_EQ(drv.m_error, ENOENT);
    EXPECT_EQ(drv.m_errPath, "missing");
    EXPECT_TRUE(drv.calls.empty());
}

// The dangling link is looked up through to its target, which gives ENOENT, and the error names
// the link. The directory itself was made before its entries were examined, so one call is on
// record.
TEST_F(CopyInTreeTest, EntryThatCannotBeStattedStopsTheTree) {
    ScopedCwd cwd(m_root);
    MakeDir("a");
    MakeLink("nowhere", "a/dangling");
    RecordingDriver drv;
    drv.CopyInTree("a");
    EXPECT_EQ(drv.m_error, ENOENT);
    EXPECT_EQ(drv.m_errPath, "a/dangling");
    EXPECT_EQ(drv.calls, (std::vector<std::string>{"MkDir a 0"}));
}

TEST_F(CopyInTreeTest, DriverErrorStopsEveryLevel) {
    ScopedCwd cwd(m_root);
    MakeDir("a");
    MakeDir("a/b");
    for (const char* f : {"a/b/1", "a/b/2", "a/b/3", "a/top1", "a/top2"}) WriteFile(f, "");
    RecordingDriver drv;
    // The recorder notes the matching call and reports failError for it, so the failing call is
    // itself part of the record.
    drv.failOn = "MkDir a_b 0";
    drv.failError = 28;
    drv.CopyInTree("a");
    EXPECT_EQ(drv.m_error, 28);
    // top1 and top2 may be listed before b and so be copied already. The test therefore does not
    // fix the full record, just that nothing follows the failed MkDir.
    EXPECT_EQ(drv.calls.back(), "MkDir a_b 0");
    for (const std::string& call : drv.calls) EXPECT_EQ(call.find("CopyInFile a/b/"), std::string::npos) << call;
    // Files of a listed after b are not copied either.
    int b = Pos(drv.calls, "MkDir a_b 0");
    // Pos gives the first match, so this also shows that the failed call was not tried a second
    // time.
    EXPECT_EQ(static_cast<size_t>(b) + 1, drv.calls.size());
}

TEST_F(CopyInTreeTest, LinksCountAsTheirTargetsAndLoopsEnd) {
    ScopedCwd cwd(m_root);
    MakeDir("outside");
    WriteFile("outside/o", "");
    MakeDir("a");
    WriteFile("real", "r");
    // Link targets are resolved from the directory that holds the link: "../real" inside a leads
    // to real beside a.
    MakeLink("../real", "a/filelink");
    MakeLink("../outside", "a/dirlink");
    RecordingDriver drv;
    drv.CopyInTree("a");
    EXPECT_EQ(drv.m_error, 0);
    EXPECT_NE(Pos(drv.calls, "CopyInFile a/filelink"), -1);
    EXPECT_NE(Pos(drv.calls, "MkDir a_dirlink 0"), -1);
    EXPECT_NE(Pos(drv.calls, "CopyInFile a/dirlink/o"), -1);

    MakeDir("loop");
    MakeDir("loop/sub");
    // The link leads from loop/sub back to loop, and following it would descend without end. The
    // walk reports ELOOP with the link's own path and makes no directory for it, so the record
    // stops at loop_sub.
    MakeLink("..", "loop/sub/up");
    RecordingDriver looped;
    looped.CopyInTree("loop");
    EXPECT_EQ(looped.m_error, ELOOP);
    EXPECT_EQ(looped.m_errPath, "loop/sub/up");
    EXPECT_EQ(looped.calls, (std::vector<std::string>{"MkDir loop 0", "MkDir loop_sub 0"}));
}

// A directory reached through two links is no loop: each link is copied as
// the directory it leads to.
TEST_F(CopyInTreeTest, TwoLinksToOneDirectoryAreBothCopied) {
    ScopedCwd cwd(m_root);
    MakeDir("shared");
    WriteFile("shared/f", "");
    MakeDir("a");
    MakeLink("../shared", "a/l1");
    MakeLink("../shared", "a/l2");
    RecordingDriver drv;
    drv.CopyInTree("a");
    EXPECT_EQ(drv.m_error, 0);
    // The two links may be listed in either order, so a sorted copy is compared as a set. The
    // positions in the unsorted record then show that each file came right after its own
    // directory.
    std::vector<std::string> calls = drv.calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"CopyInFile a/l1/f", "CopyInFile a/l2/f", "MkDir a 0", "MkDir a_l1 0",
                                               "MkDir a_l2 0"}));
    EXPECT_EQ(Pos(drv.calls, "CopyInFile a/l1/f"), Pos(drv.calls, "MkDir a_l1 0") + 1);
    EXPECT_EQ(Pos(drv.calls, "CopyInFile a/l2/f"), Pos(drv.calls, "MkDir a_l2 0") + 1);
}

// Only regular files reach the tool, also behind a link: a FIFO would block
// it (and the window) for good, a device would be read whole. What is left
// out is kept for the end of the copy, which goes on.
TEST_F(CopyInTreeTest, OnlyRegularFilesArePassedOn) {
    ScopedCwd cwd(m_root);
    MakeDir("a");
    MakeSocket("a/s");
    ASSERT_EQ(mkfifo("a/fifo", 0600), 0);
    MakeLink("fifo", "a/tofifo");
    MakeLink("/dev/null", "a/device");
    WriteFile("a/plain", "p");
    MakeLink("plain", "a/toplain");
    RecordingDriver drv;
    drv.CopyInTree("a");
    EXPECT_EQ(drv.m_error, 0);
    std::vector<std::string> calls = drv.calls;
    // Sorting starts behind the first entry so that "MkDir a 0" must really have come first; a
    // full sort would move it behind the "CopyInFile" entries.
    std::sort(calls.begin() + 1, calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"MkDir a 0", "CopyInFile a/plain", "CopyInFile a/toplain"}));
    // Skipped entries use m_skipError and m_skipPath, apart from m_error, which would have stopped
    // the copy.
    EXPECT_EQ(drv.m_skipError, EINVAL);
    // Four entries are left out but m_skipPath holds one. Which one depends on the order of the
    // host's listing, so each of them is accepted.
    const std::vector<std::string> leftOut = {"a/s", "a/fifo", "a/tofifo", "a/device"};
    EXPECT_NE(std::find(leftOut.begin(), leftOut.end(), drv.m_skipPath), leftOut.end()) << drv.m_skipPath;
}

// The directory is named by the rule of its files, so they land inside it.
TEST_F(CopyInTreeTest, DotsInDirectoryNamesBecomeUnderscores) {
    ScopedCwd cwd(m_root);
    MakeDir("my.dir");
    MakeDir("my.dir/sub.d");
    WriteFile("my.dir/sub.d/f.txt", "");
    RecordingDriver drv;
    // Slash and dot both turn into an underscore: my.dir/sub.d becomes my_dir_sub_d. The file is
    // still passed by its host path, because the driver has to open it there.
    drv.CopyInTree("my.dir");
    EXPECT_EQ(drv.calls,
              (std::vector<std::string>{"MkDir my_dir 0", "MkDir my_dir_sub_d 0", "CopyInFile my.dir/sub.d/f.txt"}));
}

// ---- RemoveTree -------------------------------------------------------

TEST(RemoveTreeTest, RemovesNestedTree) {
    std::string root = MakeScratchDir("rm");
    std::string t = root + "/t";
    MakeDir(t);
    MakeDir(t + "/d");
    MakeDir(t + "/d/e");
    WriteFile(t + "/f", "1");
    WriteFile(t + "/d/e/g", "2");
    // Removal takes any kind of entry, unlike the copy, which passes over a socket.
    MakeSocket(t + "/d/sock");
    RecordingDriver drv;
    EXPECT_EQ(drv.RemoveTree(t.c_str()), 0);
    EXPECT_FALSE(Exists(t));
    EXPECT_TRUE(Exists(root));
}

// A tree that is not there counts as removed: the result is 0, and the neighbouring file stays.
TEST(RemoveTreeTest, MissingPathRemovesNothing) {
    std::string root = MakeScratchDir("rm");
    WriteFile(root + "/keep", "k");
    RecordingDriver drv;
    EXPECT_EQ(drv.RemoveTree((root + "/none").c_str()), 0);
    EXPECT_TRUE(Exists(root + "/keep"));
}

TEST(RemoveTreeTest, LinksAreUnlinkedNotFollowed) {
    std::string root = MakeScratchDir("rm");
    std::string outside = root + "/outside";
    MakeDir(outside);
    WriteFile(outside + "/precious", "p");
    WriteFile(root + "/file", "f");
    std::string t = root + "/t";
    MakeDir(t);
    MakeDir(t + "/inner");
    MakeLink(outside, t + "/inner/dirlink");
    MakeLink(root + "/file", t + "/filelink");
    // A link to the tree itself would send a walk that follows links round in circles, and the
    // other two would lead it to files outside.
    MakeLink(t, t + "/self");
    RecordingDriver drv;
    EXPECT_EQ(drv.RemoveTree(t.c_str()), 0);
    EXPECT_FALSE(Exists(t));
    EXPECT_TRUE(Exists(outside + "/precious"));
    EXPECT_TRUE(Exists(root + "/file"));
}

// The rule for links inside a tree holds for the starting path too. The result is still 0, so a
// caller sees no difference from a removed tree.
TEST(RemoveTreeTest, LinkGivenAsTheTreeIsNotFollowed) {
    std::string root = MakeScratchDir("rm");
    MakeDir(root + "/target");
    WriteFile(root + "/target/precious", "p");
    MakeLink(root + "/target", root + "/link");
    RecordingDriver drv;
    EXPECT_EQ(drv.RemoveTree((root + "/link").c_str()), 0);
    EXPECT_TRUE(Exists(root + "/target/precious"));
}

// Permissions do not bind the super-user, so this runs as an ordinary user.
TEST(RemoveTreeTest, EntryThatCannotBeDeletedGivesFailure) {
    // Open to everyone, because the tree is created below it by the unprivileged user.
    std::string root = MakeScratchDir("rm", 0777);
    std::string t = root + "/t";
    int r = testenv::RunUnprivileged([&] {
        MakeDir(t);
        MakeDir(t + "/ro");
        WriteFile(t + "/ro/stuck", "s");
        WriteFile(t + "/loose", "l");
        // Mode 0500 lets the directory be listed and entered, but its entries cannot be deleted.
        chmod((t + "/ro").c_str(), 0500);
        RecordingDriver drv;
        int result = drv.RemoveTree(t.c_str());
        // Both answers are taken before the mode is changed back, so they describe what RemoveTree
        // left.
        bool stuck = Exists(t + "/ro/stuck"), loose = Exists(t + "/loose");
        chmod((t + "/ro").c_str(), 0700);
        if (result != -1) return 1;
        if (!stuck) return 2;
        // One failure must not end the walk: the result is -1, yet the file beside the protected
        // directory is gone.
        if (loose) return 3;
        return 0;
    });
    EXPECT_EQ(r, 0) << "1: reported success, 2: removed the protected file, 3: left the loose one";
}

// A path that is a plain file is no tree; it is left alone and the result is 0.
TEST(RemoveTreeTest, FileInPlaceOfTreeIsLeft) {
    std::string root = MakeScratchDir("rm");
    WriteFile(root + "/plain", "p");
    RecordingDriver drv;
    EXPECT_EQ(drv.RemoveTree((root + "/plain").c_str()), 0);
    EXPECT_TRUE(Exists(root + "/plain"));
}

// ---- EnterTempDir / LeaveTempDir ----------------------------------------

class TempDirTest : public testing::Test {
protected:
    void SetUp() override { m_start = MakeScratchDir("start"); }
    std::string m_start;
};

TEST_F(TempDirTest, EntersFreshDirectoryAndLeavesNothingBehind) {
    ScopedCwd cwd(m_start);
    RecordingDriver drv;
    char* saved = nullptr;
    char* tmp = nullptr;
    // Fatal on failure, since the lines below read both texts.
    ASSERT_EQ(drv.EnterTempDir(&saved, &tmp), 0);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(tmp, nullptr);
    // Copied because the text itself is handed to LeaveTempDir, and the name is still needed
    // afterwards to check that the directory is gone.
    std::string tmpName = tmp;
    EXPECT_EQ(std::string(saved), m_start);
    EXPECT_EQ(testenv::CurrentDir(), tmpName);
    EXPECT_NE(tmpName.find("KORVEL."), std::string::npos);
    EXPECT_NE(tmpName, m_start);
    // What a copy leaves there goes with the directory.
    MakeDir("sub");
    WriteFile("sub/file", "data");
    WriteFile("top", "t");
    drv.LeaveTempDir(saved, tmp);
    EXPECT_EQ(testenv::CurrentDir(), m_start);
    EXPECT_FALSE(Exists(tmpName));
}

TEST_F(TempDirTest, EachCopyGetsItsOwnDirectory) {
    ScopedCwd cwd(m_start);
    RecordingDriver drv;
    char *s1, *t1, *s2, *t2;
    ASSERT_EQ(drv.EnterTempDir(&s1, &t1), 0);
    std::string first = t1;
    drv.LeaveTempDir(s1, t1);
    ASSERT_EQ(drv.EnterTempDir(&s2, &t2), 0);
    // The first directory is already gone, so a free name alone would not tell the two apart: the
    // name has to move on with every copy.
    EXPECT_NE(std::string(t2), first);
    drv.LeaveTempDir(s2, t2);
    EXPECT_EQ(testenv::CurrentDir(), m_start);
}

// The runner's names are "<dir>/KORVEL.<pid>.<counter>.TMP": the one after
// `last`, so a test can take it first.
std::string NextTempName(const std::string& last) {
    size_t slash = last.rfind('/');
    unsigned pid = 0, counter = 0;
    // Both numbers are hexadecimal. With counter 00000009 the next name carries 0000000a, padded
    // to eight digits again so that it matches the real one. A name of another form gives an empty
    // string.
    if (sscanf(last.c_str() + slash + 1, "KORVEL.%8x.%8x.TMP", &pid, &counter) != 2) return "";
    char name[64];
    snprintf(name, sizeof name, "KORVEL.%08x.%08x.TMP", pid, counter + 1);
    return last.substr(0, slash + 1) + name;
}

TEST_F(TempDirTest, DirectoryMadeBySomeoneElseIsNeitherEnteredNorRemoved) {
    char last[260];
    // Taking one name shows where the counter stands. The prediction holds as long as no other
    // name is drawn before EnterTempDir asks for its own.
    ASSERT_NE(MakeTempName(last), nullptr);
    std::string planted = NextTempName(last);
    ASSERT_FALSE(planted.empty());
    MakeDir(planted);
    WriteFile(planted + "/theirs", "t");

    ScopedCwd cwd(m_start);
    RecordingDriver drv;
    char* saved = nullptr;
    char* tmp = nullptr;
    EXPECT_EQ(drv.EnterTempDir(&saved, &tmp), -1);
    // Read straight after the call, before the directory checks below can change errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testenv::CurrentDir(), m_start);
    EXPECT_EQ(std::string(tmp), planted);  // named for the error message
    // Leaving is called after a failed entry as well, and tmp then names a directory that this
    // driver did not make. The file inside must survive that.
    drv.LeaveTempDir(saved, tmp);
    EXPECT_EQ(testenv::CurrentDir(), m_start);
    EXPECT_TRUE(Exists(planted + "/theirs"));
}

TEST_F(TempDirTest, FileWhereTheDirectoryWouldGoMeansStayingHere) {
    char last[260];
    ASSERT_NE(MakeTempName(last), nullptr);
    std::string planted = NextTempName(last);
    WriteFile(planted, "not a directory");

    ScopedCwd cwd(m_start);
    RecordingDriver drv;
    // Neither pointer has a starting value, so the LeaveTempDir call below depends on EnterTempDir
    // setting both even when it returns -1.
    char *saved, *tmp;
    EXPECT_EQ(drv.EnterTempDir(&saved, &tmp), -1);
    EXPECT_EQ(testenv::CurrentDir(), m_start);
    drv.LeaveTempDir(saved, tmp);
    EXPECT_EQ(testenv::ReadFile(planted), "not a directory");
}

// With nothing to go back to and nothing to remove, the call must leave the current directory as
// it is.
TEST(LeaveTempDirTest, NullTextsAreHarmless) {
    RecordingDriver drv;
    std::string here = testenv::CurrentDir();
    drv.LeaveTempDir(nullptr, nullptr);
    EXPECT_EQ(testenv::CurrentDir(), here);
}

}  // namespace
