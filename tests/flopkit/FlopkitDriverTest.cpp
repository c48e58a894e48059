// The floppy driver against the flopkit double: the tool check, levels and
// listing, names, copying in, extracting, directories, information and
// formatting.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <algorithm>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/radiobox.h>
#include <wx/textdlg.h>

#include "DensityDialog.h"
#include "FlopkitTestUtil.h"
#include "ProgressDialog.h"

namespace flop {
namespace {

using Strings = std::vector<std::string>;

// Compared whole, line break included, with the message box that follows a version line the driver
// does not accept.
const char kMismatch[] = "flopkit version mismatch\nMinimum required version is 2.13";

// The names in a host directory, sorted.
Strings HostNames(const std::string& dir) { return testenv::SortedNames(dir); }

// This process's children of this name that have not ended.
std::vector<pid_t> RunningChildren(const std::string& name) {
    // A child that has ended but has not been waited for is still seen, in state 'Z'. It is left
    // out, or a tool that already exited would count as running.
    std::vector<pid_t> out;
    for (const testenv::ChildSeen& c : testenv::ChildrenSeen())
        if (c.name == name && c.state != 'Z') out.push_back(c.pid);
    return out;
}

// ---- the tool check ----

class VersionCheckTest : public FloppyTest {};

TEST_F(VersionCheckTest, AcceptsTheDefaultVersionAndKeepsItsLine) {
    FormatImage();
    auto d = Open();
    EXPECT_EQ(d->m_version, "flopkit (version 2.15)");
    EXPECT_STREQ(d->GetVersion(), "flopkit (version 2.15)");
    EXPECT_TRUE(d->m_writable);
    EXPECT_FALSE(d->m_native);
    EXPECT_TRUE(d->m_listing.empty());
    EXPECT_TRUE(modal.Seen().empty());
    // One run, "-v" alone, and no listing yet.
    EXPECT_EQ(Runs(), (std::vector<Strings>{{"-v"}}));
}

// A null line and an empty one are different cases: in the first the tool prints nothing, in the
// second its line is blank. Both are refused and both leave m_version empty.
struct VersionLine {
    const char* line;  // nullptr: the tool prints nothing
    bool accepted;
};

// The part after the dot counts as a whole number, not as a decimal fraction: 2.9 is refused
// because 9 is below 13, and 2.20 is accepted because 20 is above it. The number must also stand
// behind "(version ", so "flopkit version 2.15" and a bare "2.15" are refused, while text after
// the bracket does no harm.
TEST_F(VersionCheckTest, RefusesMissingOrOlderVersions) {
    const VersionLine cases[] = {
        {"flopkit (version 2.13)", true}, {"flopkit (version 3.0)", true},  {"(version 2.20) x", true},
        {"flopkit (version 2.9)", false}, {"flopkit (version 2.12)", false}, {"flopkit version 2.15", false},
        {"2.15", false},                  {"", false},                       {nullptr, false},
    };
    for (const VersionLine& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(no line)");
        testenv::ScopedEnv version("FLOPKIT_VERSION", c.line ? c.line : "");
        // Set in every round, but to an empty value when the case has a line. The double has to
        // take an empty value as "off", or the accepted cases would get no version line.
        testenv::ScopedEnv none("FLOPKIT_NO_VERSION", c.line ? "" : "1");
        // The record of dialogs grows through the loop, so each round compares with the count
        // taken before its own driver is built.
        size_t before = modal.Seen().size();
        // The constructor itself runs the check and raises the box, so the answer must be queued
        // before the driver exists. Accepted cases queue none, as no dialog may come up.
        if (!c.accepted) modal.Answer(wxID_OK);
        FlopkitDriver d(m_image);
        if (c.accepted) {
            EXPECT_EQ(d.m_error, 0);
            EXPECT_EQ(modal.Seen().size(), before);
        } else {
            EXPECT_EQ(d.m_error, -1);
            ASSERT_EQ(modal.Seen().size(), before + 1);
            EXPECT_EQ(modal.Seen().back().title, "Problem!");
            EXPECT_EQ(modal.Seen().back().message, kMismatch);
        }
        // The line is kept even when it is refused.
        EXPECT_EQ(d.m_version, c.line ? c.line : "");
    }
}

TEST_F(VersionCheckTest, ToolThatCannotBeStarted) {
    std::string empty = testenv::MakeScratchDir("nopath");
    // With PATH naming one empty directory the lookup of the tool ends in ENOENT. The failed start
    // has its own message with the system's text, not the version mismatch.
    testenv::ScopedEnv path("PATH", empty);
    modal.Answer(wxID_OK);
    FlopkitDriver d(m_image);
    EXPECT_EQ(d.m_error, -1);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error running flopkit\n") + strerror(ENOENT));
}

// The tool stays on for half a minute after its line: the check is over
// while it still runs, however slowly this machine goes.
TEST_F(VersionCheckTest, ReadsOneLineAndDoesNotWaitForTheTool) {
    testenv::ScopedEnv hang("FLOPKIT_HANG", "30");
    // Counted before the driver is built, so that a child left over from something else is not
    // taken for this driver's tool.
    std::vector<pid_t> before = RunningChildren("flopkit");
    FlopkitDriver d(m_image);
    std::vector<pid_t> after = RunningChildren("flopkit");
    EXPECT_EQ(d.m_error, 0);
    EXPECT_EQ(after.size(), before.size() + 1) << "the check waited for the tool to end";
    // Done with: it need not sit out its half minute.
    for (pid_t pid : after)
        if (std::find(before.begin(), before.end(), pid) == before.end()) kill(pid, SIGKILL);
}

// ---- levels and listing ----

class ListingTest : public FloppyTest {
protected:
    // The medium has no real tree: its names are flat and '_' parts the levels. "a_b_f" is
    // therefore the file f in directory b inside a, and the listing tests walk down to it.
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage("-fdd", "LEVELS");
        AddDir("a");
        AddDir("a_b");
        AddFile("a_b_f", "fff");
        AddFile("x", "xx");
    }
};

TEST_F(ListingTest, ShowsOneLevelAtATime) {
    auto d = Open();
    d->LoadDir(".");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "x"}));
    EXPECT_EQ(d->m_curDir, "");
    // The level is kept in two forms. m_curDir joins the parts with '/', m_qlDir with '_' as on
    // the medium, so two steps down give "a/b" and "a_b". At the root both are empty.
    EXPECT_EQ(d->m_qlDir, "");
    // Rows 0 and 1 are the dots, so row 2 is the directory "a" and row 3 the file "x" with its two
    // bytes.
    EXPECT_EQ(d->m_listing[3].size, 2);
    EXPECT_EQ(d->m_listing[3].mode, MODE_FILE);
    EXPECT_EQ(d->m_listing[2].mode, MODE_DIR);
    EXPECT_EQ(d->m_listing[2].date, -1);

    d->LoadDir("a");
    EXPECT_EQ(d->m_curDir, "a");
    EXPECT_EQ(d->m_qlDir, "a");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "b"}));

    d->LoadDir("b");
    EXPECT_EQ(d->m_curDir, "a/b");
    EXPECT_EQ(d->m_qlDir, "a_b");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "f"}));
    // GetName puts the level's prefix back in front of the short name that the listing shows: row
    // 2 is "f" in the list and "a_b_f" on the medium. The dot rows get the prefix too, so a caller
    // has to leave them out itself.
    EXPECT_EQ(d->GetName(2), "a_b_f");
    EXPECT_EQ(d->GetName(0), "a_b_.");
    EXPECT_EQ(d->GetName(1), "a_b_..");

    d->LoadDir("..");
    EXPECT_EQ(d->m_curDir, "a");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "b"}));
    d->LoadDir("b");
    // From two levels down, "/" goes to the root in one step, where ".." would only reach "a".
    d->LoadDir("/");
    EXPECT_EQ(d->m_curDir, "");
    EXPECT_EQ(d->m_qlDir, "");
    EXPECT_EQ(d->GetName(3), "x");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "x"}));
}

// Going up at the root is no shortcut: two calls give two "-d" runs, so a changed medium is read
// afresh even when the level stays the same.
TEST_F(ListingTest, UpAtTheRootStaysAndReadsAgain) {
    auto d = Open();
    ClearRuns();
    d->LoadDir("..");
    d->LoadDir("..");
    EXPECT_EQ(d->m_curDir, "");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "x"}));
    EXPECT_EQ(RunsOf("-d"), (std::vector<Strings>{{m_image, "-d"}, {m_image, "-d"}}));
}

TEST_F(ListingTest, StatusTextNamesHeaderDeviceAndLevel) {
    auto d = Open();
    d->LoadDir(".");
    // The double's first two lines, the label and the sectors, joined by a blank.
    std::istringstream lines(Output({m_image, "-d"}));
    // The header is read from the double instead of being written out here, so the test does not
    // depend on the wording of the sector line. Only the label is fixed by the fixture.
    std::string line0, line1;
    std::getline(lines, line0);
    std::getline(lines, line1);
    ASSERT_EQ(line0, "LEVELS");
    std::string header = line0 + " " + line1;
    EXPECT_EQ(d->m_path, header + "  : " + m_image + "/");
    d->LoadDir("a");
    d->LoadDir("b");
    // The status text shows the level in its '_' form, "a_b", and not as the "a/b" of m_curDir.
    // The header part stays the same at every level.
    EXPECT_EQ(d->m_path, header + "  : " + m_image + "/a_b");
}

TEST_F(ListingTest, SortsDirectoriesFirst) {
    AddFile("Apple", "1");
    AddDir("zdir");
    auto d = Open();
    d->LoadDir(".");
    // Sorting by name alone would mix the kinds: "Apple" would not come after "zdir". Directories
    // form the first group, files the second, and each group is in order by itself.
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "zdir", "Apple", "x"}));
}

TEST_F(ListingTest, ListingThatStopsEarlyShowsWhatCame) {
    auto d = Open();
    testenv::ScopedEnv stop("FLOPKIT_LIST_STOP", "4");  // headers and "a"
    d->LoadDir(".");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a"}));
    // Covers the value 4 set above. With one line the tool ends after the label, before the second
    // header line and before the first entry.
    testenv::ScopedEnv stop2("FLOPKIT_LIST_STOP", "1");
    d->LoadDir(".");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", ".."}));
    // Only the two blanks of the separator "  : " follow the label. The blank that joins the
    // header lines is added only when a second line came, otherwise there would be three.
    EXPECT_EQ(d->m_path, "LEVELS  : " + m_image + "/");
}

TEST_F(ListingTest, ListingThatCannotBeStarted) {
    auto d = Open();
    d->LoadDir(".");
    std::string before = d->m_path;
    std::string empty = testenv::MakeScratchDir("nopath");
    testenv::ScopedEnv path("PATH", empty);
    modal.Answer(wxID_OK);
    // The result is 0 although the tool did not start. The failure shows only in the message box
    // and in a listing that holds nothing but the dots.
    EXPECT_EQ(d->LoadDir("a"), 0);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error getting directory for " + m_image + "\n") + strerror(ENOENT));
    EXPECT_EQ(Names(d->m_listing), (Strings{".", ".."}));
    // The status text is left from the last good listing, while m_curDir has already moved to "a".
    // After a failed read the two no longer describe the same level.
    EXPECT_EQ(d->m_path, before);
    EXPECT_EQ(d->m_curDir, "a");
}

TEST_F(ListingTest, FreshMediumListsOnlyTheDots) {
    FormatImage("-fhd", "EMPTY");
    auto d = Open();
    d->LoadDir(".");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", ".."}));
    EXPECT_EQ(d->m_path.compare(0, 6, "EMPTY "), 0) << d->m_path;
    // The tail is the separator of four characters, the image path and one slash, hence the path's
    // length plus 5. The sector line in the middle is not checked.
    EXPECT_EQ(d->m_path.substr(d->m_path.size() - m_image.size() - 5), "  : " + m_image + "/");
}

TEST_F(ListingTest, SetDirGoesToTheRootAtTheNextRead) {
    auto d = Open();
    d->LoadDir("a");
    // The name given here does not become the level: SetDir empties m_curDir at once, and the next
    // LoadDir brings m_qlDir and the listing to the root.
    d->SetDir("b");
    EXPECT_EQ(d->m_curDir, "");
    d->LoadDir(".");
    EXPECT_EQ(d->m_qlDir, "");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "x"}));
}

// Column reading through the whole path: the double prints a prepared
// listing as it is.
class ColumnsTest : public FloppyTest {
protected:
    // The expected dates below are seconds since 1970 for UTC. In another time zone the same
    // listing text would give other numbers.
    testenv::ScopedUtc m_utc;
};

TEST_F(ColumnsTest, ReadsSizesDatesAndMarks) {
    std::string raw = m_dir + "/listing.txt";
    std::string pad36 = std::string(36, ' ');
    // Fills the name with blanks to 36 characters, so that what is appended starts at column 36,
    // counted from 0. A name longer than 36 would make substr throw.
    auto name = [&](const std::string& n) { return n + pad36.substr(n.size()); };
    // name, mark (36), size (37-44), blank, date (46-62)
    auto file = [&](const std::string& n, const std::string& mark, const std::string& size, const std::string& date) {
        return name(n) + mark + size + (date.empty() ? "" : " " + date) + "\n";
    };
    // The first two lines go into the header, the third is skipped and entries begin at the
    // fourth. In the directory line the bracket is at column 36 and 99999 at 37-41, just where a
    // file has its size, so reading a directory by the file columns gives a wrong number instead
    // of 640.
    testenv::WriteFile(raw, "HEAD ONE\nHEAD TWO\nskipped line\n" +
                                name("dir") + "(99999     640)\n" +  // a directory's size at 42-49
                                file("dir_in", " ", "     123", "01/01/00 00:00:00") +
                                file("plain", " ", "     777", "31/12/99 23:59:59") +
                                file("prog", "E", "   12345", "15/06/10 12:00:00") +
                                file("nodate", " ", "      42", "") +  // ends at column 44
                                file("shortdate", " ", "       9", "15/06/10") + "tiny\n");
    testenv::ScopedEnv dir("FLOPKIT_DIR_FILE", raw);
    auto d = Open();
    d->LoadDir(".");
    // "dir_in" is missing because it belongs to the level below. The last line has five entries'
    // neighbours complete and itself stops before column 36, yet "tiny" is still listed.
    ASSERT_EQ(Names(d->m_listing), (Strings{".", "..", "dir", "nodate", "plain", "prog", "shortdate", "tiny"}));
    const std::vector<SourceEntry>& l = d->m_listing;
    EXPECT_EQ(l[2].size, 640);
    EXPECT_EQ(l[2].mode, MODE_DIR);
    EXPECT_EQ(l[2].date, -1);
    EXPECT_EQ(l[3].size, 42);
    EXPECT_EQ(l[3].date, -1);
    EXPECT_EQ(l[4].size, 777);
    // The year 99 is taken as 1999. "01/01/00 00:00:00" further down gives 946684800, exactly one
    // second more, so 00 is 2000 and the century changes between them.
    EXPECT_EQ(l[4].date, 946684799);
    EXPECT_EQ(l[4].mode, MODE_FILE);
    EXPECT_EQ(l[5].mode, MODE_EXEC_FILE);
    EXPECT_EQ(l[5].size, 12345);
    EXPECT_EQ(l[5].date, 1276603200);
    // A date without a time counts as midnight: 1276560000 is 43200 seconds, twelve hours, before
    // the noon of the same day in "prog".
    EXPECT_EQ(l[6].date, 1276560000);
    // A line that ends before the size column gives size 0 and the date -1, the same mark for "no
    // date" that directories carry.
    EXPECT_EQ(l[7].size, 0);
    EXPECT_EQ(l[7].date, -1);
    EXPECT_EQ(d->m_path, "HEAD ONE HEAD TWO  : " + m_image + "/");

    d->LoadDir("dir");
    ASSERT_EQ(Names(d->m_listing), (Strings{".", "..", "in"}));
    EXPECT_EQ(d->m_listing[2].size, 123);
    EXPECT_EQ(d->m_listing[2].date, 946684800);
}

// ---- copying in ----

class CopyInTest : public FloppyTest {
protected:
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
    }
    // A host file in the host pane's directory.
    void Host(const std::string& rel, const std::string& bytes) {
        // The search starts behind the host directory's own slash, so only parts of rel are made:
        // "src/sub/b.h" creates "src", then "src/sub". The result of mkdir is ignored because a
        // second file in the same directory finds it already there.
        std::string path = m_host + "/" + rel;
        for (size_t at = path.find('/', m_host.size() + 1); at != std::string::npos; at = path.find('/', at + 1))
            mkdir(path.substr(0, at).c_str(), 0700);
        testenv::WriteFile(path, bytes);
    }
};

TEST_F(CopyInTest, FilesAndTreesAtTheRootAndInALevel) {
    Host("notes.txt", "notes");
    Host("src/a.c", "int a;");
    Host("src/sub/b.h", "#define B");
    HostListing host;
    host.Add(".", MODE_DIR);
    host.Add("..", MODE_DIR);
    host.Add("notes.txt", MODE_FILE | 0644);
    host.Add("src", MODE_DIR | 0755);
    auto d = Open();
    d->LoadDir(".");
    // Rows are indexes into the host listing in the order of the Add calls, so 2 and 3 choose
    // "notes.txt" and "src" and pass over the dots.
    std::vector<int> rows = {2, 3};
    EXPECT_EQ(d->CopyIn(&host, &rows), 0);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(d->m_error, 0);
    // The progress dialog lives only during the copy, and the pointer must be cleared with it.
    // CopyInFile called alone later would otherwise find a dialog that is gone.
    EXPECT_EQ(d->m_progress, nullptr);
    // Sorted before comparing, as the order in which a host directory gives its entries is not
    // fixed.
    Strings names = MediumNames(m_image);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"notes_txt", "src", "src_a_c", "src_sub", "src_sub_b_h"}));
    EXPECT_EQ(MediumFile("notes_txt"), "notes");
    EXPECT_EQ(MediumFile("src_sub_b_h"), "#define B");
    // The directory is made before its contents.
    auto mk = RunsOf("-M");
    ASSERT_EQ(mk.size(), 2u);
    // A recorded run holds the image, the option and then the value, so index 2 is the name of the
    // new directory.
    EXPECT_EQ(mk[0][2], "src");
    EXPECT_EQ(mk[1][2], "src_sub");

    // Into a level: everything gets the level's name in front.
    AddDir("doc");
    d->LoadDir("doc");
    std::vector<int> one = {2};
    d->CopyIn(&host, &one);
    EXPECT_EQ(MediumFile("doc_notes_txt"), "notes");
    auto w = RunsOf("-W");
    // The host name stands left of '=' and the QL name right of it. The level's prefix goes only
    // on the right side: the file is still read from the host directory under its own name.
    EXPECT_EQ(w.back(), (Strings{m_image, "-W", "notes.txt=doc_notes_txt"}));
}

TEST_F(CopyInTest, DotRowsCopyNothing) {
    HostListing host;
    host.Add(".", MODE_DIR);
    host.Add("..", MODE_DIR);
    auto d = Open();
    ClearRuns();
    std::vector<int> rows = {0, 1};
    d->CopyIn(&host, &rows);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(MediumNames(m_image).empty());
}

TEST_F(CopyInTest, QlNameOfThirtySixCharactersAtMost) {
    // Turning '.' into '_' does not change the length, so 32 + 4 gives exactly the 36 that are
    // allowed and 33 + 4 is one too many.
    std::string host36 = std::string(32, 'n') + ".txt";   // 36 as a QL name
    std::string host37 = std::string(33, 'n') + ".txt";   // 37
    Host(host36, "ok");
    Host(host37, "long");
    auto d = Open();
    ClearRuns();
    d->CopyInFile(host36);
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(RunsOf("-W").size(), 1u);
    EXPECT_EQ(MediumFile(std::string(32, 'n') + "_txt"), "ok");

    // Refused outside a copy: shown at once, nothing run.
    ClearRuns();
    modal.Answer(wxID_OK);
    // With no copy running there is no later point at which the error could be shown. The call
    // shows it itself, returns the value and clears m_error and m_errPath, so the next operation
    // starts without an error.
    EXPECT_EQ(d->CopyInFile(host37), ENAMETOOLONG);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n", ENAMETOOLONG) + std::string(33, 'n') + "_txt\n" +
                                           strerror(ENAMETOOLONG));
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_errPath, "");
    EXPECT_TRUE(Runs().empty());
}

TEST_F(CopyInTest, ErrorStopsTheCopyAndIsShownOnce) {
    Host("first", "1");
    Host(std::string(40, 'L'), "long");
    Host("third", "3");
    HostListing host;
    host.Add("first", MODE_FILE);
    host.Add(std::string(40, 'L'), MODE_FILE);
    host.Add("third", MODE_FILE);
    auto d = Open();
    modal.Answer(wxID_OK);
    std::vector<int> rows = {0, 1, 2};
    // The second of three files is refused. What was copied before it stays on the medium, and the
    // third is not tried; the error is shown after the loop ends, so one answer is enough.
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message,
              wxString::Format("Error: %d\n", ENAMETOOLONG) + std::string(40, 'L') + "\n" + strerror(ENAMETOOLONG));
    EXPECT_EQ(MediumNames(m_image), (Strings{"first"}));
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_errPath, "");
}

TEST_F(CopyInTest, TreeStopsAtANameOverThirtySixCharacters) {
    Host("t/ok", "ok");
    Host("t/" + std::string(34, 'n'), "long");  // t_ + 34 = 36: fits
    Host("t/sub/" + std::string(31, 'x'), "too long");  // t_sub_ + 31 = 37
    Host("after", "after");
    HostListing host;
    host.Add("t", MODE_DIR);
    host.Add("after", MODE_FILE);
    auto d = Open();
    modal.Answer(wxID_OK);
    std::vector<int> rows = {0, 1};
    // The error arises two levels down in the tree and has to end the outer rows as well, or
    // "after" would still be copied. "t_sub" remains, since a directory is made before its files
    // are looked at.
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n", ENAMETOOLONG) + "t_sub_" +
                                           std::string(31, 'x') + "\n" + strerror(ENAMETOOLONG));
    // Only names that are certain are checked. The host may give "sub" before or after the files
    // beside it, so whether "t_ok" was copied before the stop is left open.
    Strings names = MediumNames(m_image);
    EXPECT_EQ(std::count(names.begin(), names.end(), "after"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "t_sub"), 1);
}

// Host names beginning with '-': at the root their QL names would read as
// options and are refused (a directory with all below it); the copy goes on
// and shows the first once. Inside a level the QL name is safe, and the
// host path gets "./" in front.
TEST_F(CopyInTest, NamesThatReadAsOptionsAreLeftOut) {
    Host("-lead.txt", "lead");
    Host("-dir/f.txt", "f");
    Host("-dir/sub/g", "g");
    Host("fine.txt", "fine");
    HostListing host;
    host.Add("-lead.txt", MODE_FILE);
    host.Add("-dir", MODE_DIR);
    host.Add("fine.txt", MODE_FILE);
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {0, 1, 2};
    ClearRuns();
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    EXPECT_EQ(MediumNames(m_image), (Strings{"fine_txt"}));
    // The one run shows that "-dir" was dropped as a whole: there is no "-M" for it and no write
    // for "f.txt" or "sub/g" below it.
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "-W", "fine.txt=fine_txt"}}));
    ASSERT_EQ(modal.Seen().size(), 1u);
    // Two rows were left out, but the box names only the first, "-lead_txt".
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n-lead_txt\n", EINVAL) + strerror(EINVAL));
    EXPECT_EQ(d->m_error, 0);

    AddDir("docs");
    d->LoadDir("docs");
    ClearRuns();
    std::vector<int> two = {0, 1};
    d->CopyIn(&host, &two);
    // Still the one box from the first copy. The same two rows now pass without an error because
    // the prefix "docs_" takes the '-' away from the front.
    EXPECT_EQ(modal.Seen().size(), 1u);
    auto w = RunsOf("-W");
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w[0], (Strings{m_image, "-W", "./-lead.txt=docs_-lead_txt"}));
    EXPECT_EQ(MediumFile("docs_-lead_txt"), "lead");
    EXPECT_EQ(MediumFile("docs_-dir_f_txt"), "f");
    EXPECT_EQ(MediumFile("docs_-dir_sub_g"), "g");
    EXPECT_EQ(RunsOf("-M"), (std::vector<Strings>{{m_image, "-M", "docs_-dir"}, {m_image, "-M", "docs_-dir_sub"}}));
}

// Directories named by the rule of their files: "my.dir/f.txt" lands in
// the directory made for "my.dir".
TEST_F(CopyInTest, DotsInDirectoryNamesKeepTheTree) {
    Host("my.dir/f.txt", "f");
    Host("my.dir/sub.d/g.c", "g");
    HostListing host;
    host.Add("my.dir", MODE_DIR);
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {0};
    d->CopyIn(&host, &rows);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(MediumNames(m_image), (Strings{"my_dir", "my_dir_f_txt", "my_dir_sub_d", "my_dir_sub_d_g_c"}));
    d->LoadDir("my_dir");
    // A file belongs to a level when its name starts with the directory's name and '_'. Had the
    // directory been made as "my.dir", "my_dir_f_txt" would not be found below it.
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "sub_d", "f_txt"}));
    d->LoadDir("sub_d");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "g_c"}));
}

// A FIFO, a socket or a device (also behind a link) never reaches the tool:
// left out, told once at the end, and the copy goes on.
TEST_F(CopyInTest, OnlyRegularFilesReachTheTool) {
    Host("t/a.txt", "a");
    // Opening a FIFO without a writer blocks, and reading /dev/zero has no end, so handing either
    // to the tool could hang the copy. The links test that the target's kind counts, not that of
    // the link.
    ASSERT_EQ(mkfifo((m_host + "/t/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", (m_host + "/t/tofifo").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (m_host + "/t/zero").c_str()), 0);
    ASSERT_EQ(mkfifo((m_host + "/top").c_str(), 0600), 0);
    Host("z.txt", "z");
    HostListing host;
    // For a chosen row the listing already gives the kind. The entries inside "t" are in no
    // listing, so their kind has to be found out while the tree is walked.
    host.Add("top", S_IFIFO | 0600);
    host.Add("t", MODE_DIR);
    host.Add("z.txt", MODE_FILE);
    auto d = Open();
    std::vector<int> rows = {0, 1, 2};
    ClearRuns();
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    // Four entries are left out, and the message names the first in row order, "top".
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\ntop\n", EINVAL) + strerror(EINVAL));
    Strings names = MediumNames(m_image);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"t", "t_a_txt", "z_txt"}));
    for (const auto& r : Runs())
        for (const std::string& a : r) EXPECT_EQ(a.find("fifo"), std::string::npos) << a;
}

// A tool that is gone by the time of the copy (removed, PATH changed): the
// copy stops, and its end tells why with the system's text.
TEST_F(CopyInTest, ToolThatCannotBeStartedIsShownAtTheEnd) {
    Host("a.txt", "a");
    Host("b.txt", "b");
    HostListing host;
    host.Add("a.txt", MODE_FILE);
    host.Add("b.txt", MODE_FILE);
    // Opened while the tool can still be found, since the version check would fail otherwise. PATH
    // is changed only after that.
    auto d = Open();
    std::string empty = testenv::MakeScratchDir("nopath");
    testenv::ScopedEnv path("PATH", empty);
    std::vector<int> rows = {0, 1};
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\nflopkit\n", ENOENT) + strerror(ENOENT));
    EXPECT_EQ(d->m_error, 0);
}

// The write that lets the tool choose the name (the older program's).
TEST_F(CopyInTest, DoubleWritesUnderItsOwnNameAndCountsTheBytes) {
    std::string src = m_dir + "/my.file.txt";
    // 1300 bytes are two full blocks of 512 and a rest of 276, which gives the three running
    // totals 512, 1024 and 1300.
    testenv::WriteFile(src, std::string(1300, 'b'));
    EXPECT_EQ(Output({m_image, "-l", "-W", src}), "512 bytes written\n1024 bytes written\n1300 bytes written\n");
    EXPECT_EQ(MediumNames(m_image), (Strings{"my_file_txt"}));
    EXPECT_EQ(MediumFile("my_file_txt"), std::string(1300, 'b'));
}

TEST_F(CopyInTest, ToolFailureIsTheErrorValue) {
    Host("a.txt", "a");
    auto d = Open();
    // The double looks for this text within its arguments: the one that matches here is
    // "a.txt=a_txt".
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "a_txt");
    testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "7");
    d->CopyInFile("a.txt");
    // A failure of the tool is treated differently from a refused name: the call shows no box and
    // leaves m_error and m_errPath set for the caller. That is why no answer is queued.
    EXPECT_EQ(d->m_error, 7);
    EXPECT_EQ(d->m_errPath, "a_txt");
}

// A driver that records the progress dialog's texts at each file.
class WatchedDriver : public FlopkitDriver {
public:
    using FlopkitDriver::FlopkitDriver;
    // CopyIn reaches each file through this virtual method, so the override sees the dialog while
    // it is still open.
    int CopyInFile(const std::string& rel) override {
        // Without a running copy m_progress is null and there is nothing to click.
        if (rel == abortAt && m_progress) {
            // The click arrives while the item text is shown.
            wxCommandEvent click(wxEVT_BUTTON, ProgressDialog::ID_ABORT);
            // Posted, not sent: the event waits in the queue until events are next processed, as a
            // real click would. Handling it here would set the abort before the base method has
            // begun with the file.
            wxPostEvent(m_progress, click);
        }
        FlopkitDriver::CopyInFile(rel);
        // Read after the base method, which puts the QL name into the dialog. Before the call the
        // item would still be that of the file before.
        seen.push_back(TextsOf(m_progress));
        // The base result is dropped; an error can still be read from m_error.
        return 0;
    }
    std::string abortAt;
    std::vector<ProgressTexts> seen;
};

TEST_F(CopyInTest, ProgressDialogShowsEachQlName) {
    Host("one.txt", "1");
    Host("two", "2");
    HostListing host;
    host.Add("one.txt", MODE_FILE);
    host.Add("two", MODE_FILE);
    WatchedDriver d(m_image);
    std::vector<int> rows = {0, 1};
    d.CopyIn(&host, &rows);
    ASSERT_EQ(d.seen.size(), 2u);
    EXPECT_EQ(d.seen[0].title, "Working..");
    EXPECT_EQ(d.seen[0].label, "Copying:");
    EXPECT_EQ(d.seen[0].item, "one_txt");
    EXPECT_EQ(d.seen[1].item, "two");
    EXPECT_EQ(d.m_progress, nullptr);
}

TEST_F(CopyInTest, AbortStopsBeforeTheNextFile) {
    for (const char* n : {"f1", "f2", "f3"}) Host(n, n);
    HostListing host;
    for (const char* n : {"f1", "f2", "f3"}) host.Add(n, MODE_FILE);
    WatchedDriver d(m_image);
    d.abortAt = "f2";
    std::vector<int> rows = {0, 1, 2};
    d.CopyIn(&host, &rows);
    // The abort is noticed in "f2" before the tool is run for it, so only "f1" is on the medium.
    // The override was still entered for "f2", which makes two records, and "f3" is not reached.
    EXPECT_EQ(MediumNames(m_image), (Strings{"f1"}));
    EXPECT_EQ(d.seen.size(), 2u);
    EXPECT_EQ(d.m_error, 0);
    EXPECT_TRUE(modal.Seen().empty());  // an abort is no error to show
}

// ---- values that reach the tool as one argument each ----

TEST_F(CopyInTest, AwkwardNamesReachTheToolAsOneArgumentEach) {
    // The image path itself holds quotes, a blank and '>', so every command line in this test is
    // tried with it and not only those with odd file names.
    std::string odd = m_dir + "/my \"disk\" >x.img";
    ASSERT_EQ(Tool({odd, "-fhd", "LBL"}), 0);
    m_image = odd;
    const Strings hosts = {"my file.txt", "say \"hi\"", "a>b", "x-", "tab\there", "it's"};
    for (const std::string& h : hosts) Host(h, "bytes of " + h);
    auto d = Open();
    ClearRuns();
    for (const std::string& h : hosts) {
        d->CopyInFile(h);
        EXPECT_EQ(d->m_error, 0) << h;
    }
    auto w = RunsOf("-W");
    ASSERT_EQ(w.size(), hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i) {
        // Only '.' and '/' are replaced. Quotes, blanks, tabs and '>' stay in the QL name, and "my
        // file.txt" becomes "my file_txt".
        std::string ql = hosts[i];
        for (char& c : ql)
            if (c == '.' || c == '/') c = '_';
        EXPECT_EQ(w[i], (Strings{odd, "-W", hosts[i] + "=" + ql}));
        // And back out under the same QL name.
        std::string out = m_dir + "/out." + std::to_string(i);
        d->Extract(out, ql);
        EXPECT_EQ(testenv::ReadFile(out), "bytes of " + hosts[i]) << ql;
    }
    d->LoadDir(".");
    // Put through a shell, this name would leave a file "c" in the host directory, and the image
    // path one called "x.img". The two checks at the end look for these.
    d->MkDir("a \"b\" >c", 0);
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(RunsOf("-M").back(), (Strings{odd, "-M", "a \"b\" >c"}));
    d->Remove("a>b");
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(RunsOf("-r").back(), (Strings{odd, "-r", "a>b"}));
    // Nothing was taken as a redirection.
    EXPECT_FALSE(testenv::Exists(m_host + "/c"));
    EXPECT_FALSE(testenv::Exists(m_host + "/x.img"));
}

// ---- extracting and information ----

class ExtractTest : public FloppyTest {
protected:
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage("-fdd", "INFOLBL");
        // As 7 is odd, i * 7 runs through all 256 byte values, zero and line ends included, so a
        // read that treats the data as text would change it. The length also passes two blocks of
        // 512.
        for (int i = 0; i < 1300; ++i) m_bytes.push_back((char)(i * 7));
        AddFile("bin_dat", m_bytes);
    }
    std::string m_bytes;
};

TEST_F(ExtractTest, WritesTheBytesUnchanged) {
    auto d = Open();
    testenv::WriteFile("bin.dat", "old contents that are longer than nothing");
    d->Extract("bin.dat", "bin_dat");
    EXPECT_EQ(d->m_error, 0);
    // The relative name is found again below m_host, which means the driver works with the host
    // directory as its current directory.
    EXPECT_EQ(testenv::ReadFile(m_host + "/bin.dat"), m_bytes);
    struct stat st;
    ASSERT_EQ(stat("bin.dat", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ExtractTest, MissingNameIsTheToolsErrorAndMakesNoFile) {
    auto d = Open();
    d->Extract("none", "no_such");
    EXPECT_EQ(d->m_error, 2);  // the double's exit code for no such entry
    // For a failed read the error path is the command with image and name, not the host file that
    // was asked for.
    EXPECT_EQ(d->m_errPath, "flopkit " + m_image + " no_such");
    EXPECT_EQ(HostNames(m_host), Strings{});  // no temporary file left either
}

TEST_F(ExtractTest, HostFileThatCannotBeCreated) {
    auto d = Open();
    ClearRuns();
    // The directory is missing, so the host side fails before the tool is started. The error then
    // names the host path as it was given.
    d->Extract("no/dir/file", "bin_dat");
    EXPECT_EQ(d->m_error, ENOENT);
    EXPECT_EQ(d->m_errPath, "no/dir/file");
    // Extract leaves its error standing, so it is reset by hand before the next call is judged.
    d->m_error = 0;
    d->Info("no/dir/info");
    EXPECT_EQ(d->m_error, ENOENT);
    EXPECT_EQ(d->m_errPath, "no/dir/info");
    EXPECT_TRUE(Runs().empty());
}

TEST_F(ExtractTest, ToolThatCannotBeStarted) {
    auto d = Open();
    std::string empty = testenv::MakeScratchDir("nopath");
    testenv::ScopedEnv path("PATH", empty);
    d->Extract("out", "bin_dat");
    EXPECT_EQ(d->m_error, ENOENT);
    EXPECT_EQ(d->m_errPath.compare(0, 8, "flopkit "), 0) << d->m_errPath;
    EXPECT_NE(d->m_errPath.find("bin_dat"), std::string::npos);
    EXPECT_FALSE(testenv::Exists(m_host + "/out"));
}

struct FailedReadCase {
    const char* what;
    const char* var;  // the double's switch, or PATH
    const char* value;
    int error;
};

// The read goes into a temporary file beside the host file: a read that
// fails leaves a file of that name as it was, and nothing else behind.
TEST_F(ExtractTest, FailedReadLeavesTheHostFileAsItWas) {
    // The table keeps a bare pointer into this string, so it must live as long as the cases do.
    std::string empty = testenv::MakeScratchDir("nopath");
    const FailedReadCase cases[] = {
        {"tool exits non-zero", "FLOPKIT_FAIL_ON", "bin_dat", 9},
        {"tool breaks off", "FLOPKIT_PARTIAL", "bin_dat", 9},
        {"tool cannot be started", "PATH", empty.c_str(), ENOENT},
    };
    auto d = Open();
    for (const FailedReadCase& c : cases) {
        testenv::WriteFile(m_host + "/bin.dat", "the user's own file");
        {
            // The inner block puts the variable back before the checks and the next case. The last
            // read, after the loop, needs the tool to work again.
            testenv::ScopedEnv env(c.var, c.value);
            d->m_error = 0;
            d->Extract("bin.dat", "bin_dat");
        }
        EXPECT_EQ(d->m_error, c.error) << c.what;
        EXPECT_EQ(testenv::ReadFile(m_host + "/bin.dat"), "the user's own file") << c.what;
        // One name in the directory proves that the temporary file was removed.
        EXPECT_EQ(HostNames(m_host), Strings{"bin.dat"}) << c.what;
    }
    // And a read that succeeds replaces it, keeping its permissions.
    chmod((m_host + "/bin.dat").c_str(), 0640);
    d->m_error = 0;
    d->Extract("bin.dat", "bin_dat");
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(testenv::ReadFile(m_host + "/bin.dat"), m_bytes);
    struct stat st;
    ASSERT_EQ(stat((m_host + "/bin.dat").c_str(), &st), 0);
    // The new contents come by way of another file, so the old one's 0640 has to be carried over
    // to it; a replaced file would otherwise get the permissions of the temporary one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(HostNames(m_host), Strings{"bin.dat"});
}

TEST_F(ExtractTest, InfoWritesTheToolsLines) {
    auto d = Open();
    d->Info("info.txt");
    EXPECT_EQ(d->m_error, 0);
    std::string text = testenv::ReadFile(m_host + "/info.txt");
    EXPECT_EQ(text, Output({m_image, "-i"}));
    EXPECT_NE(text.find("INFOLBL"), std::string::npos);
    EXPECT_EQ(RunsOf("-i"), (std::vector<Strings>{{m_image, "-i"}}));
}

// ---- values the tool would read as options, and other refused values ----

struct RefusedCall {
    const char* what;
    std::function<int(FlopkitDriver&)> call;
    std::string errPath;
    int error;
};

// Outside a copy or delete a refused value runs nothing, gives a non-zero
// result and is shown once; the error is cleared again.
TEST_F(FloppyTest, RefusedValuesOfSingleOperationsAreShownOnce) {
    FormatImage();
    // The medium really has entries with these names, so the refusal cannot come from a missing
    // entry. Passed on as an argument, "-fdd" would format the medium instead of reading the
    // entry.
    for (const char* n : {"-fdd", "-i", "-lead_txt"}) AddFile(n, "keep me");
    const std::string out = m_host + "/out";
    // An empty name gives different values: EINVAL when reading, ENAMETOOLONG when making a
    // directory, which reports a wrong length in both directions with the one value.
    const RefusedCall cases[] = {
        {"view a name like the format option", [&](FlopkitDriver& d) { return d.Extract(out, "-fdd"); }, "-fdd",
         EINVAL},
        {"view a name like the information option", [&](FlopkitDriver& d) { return d.Extract(out, "-i"); }, "-i",
         EINVAL},
        {"view an empty name", [&](FlopkitDriver& d) { return d.Extract(out, ""); }, "", EINVAL},
        {"make a directory like an option", [](FlopkitDriver& d) { return d.MkDir("-lx", 0777); }, "-lx", EINVAL},
        {"make a directory with no name", [](FlopkitDriver& d) { return d.MkDir("", 0777); }, "", ENAMETOOLONG},
        {"remove a name like an option", [](FlopkitDriver& d) { return d.Remove("-lead_txt"); }, "-lead_txt",
         EINVAL},
    };
    auto d = Open();
    // At the root there is no prefix, so the '-' stays in front. Inside a level the same names
    // would be passed on.
    d->LoadDir(".");
    for (const RefusedCall& c : cases) {
        ClearRuns();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        EXPECT_EQ(c.call(*d), c.error) << c.what;
        EXPECT_TRUE(Runs().empty()) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(modal.Seen().back().title, "Problem!") << c.what;
        EXPECT_EQ(modal.Seen().back().message,
                  wxString::Format("Error: %d\n", c.error) + c.errPath + "\n" + strerror(c.error))
            << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
        EXPECT_EQ(d->m_errPath, "") << c.what;
    }
    EXPECT_FALSE(testenv::Exists(out));
    Strings names = MediumNames(m_image);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"-fdd", "-i", "-lead_txt"}));  // the medium is unchanged
    EXPECT_EQ(MediumFile("-fdd"), "keep me");
}

// A relative image path that begins with '-' stands first in every command
// line: it gets "./" in front.
TEST_F(FloppyTest, RelativeDeviceThatReadsAsAnOptionGetsADirectory) {
    ASSERT_EQ(Tool({m_host + "/-disk", "-fdd", "MINUS"}), 0);
    // The path is relative to the host directory, where the image was just made under its full
    // path.
    FlopkitDriver d("-disk");
    ASSERT_EQ(d.m_error, 0);
    ClearRuns();
    d.LoadDir(".");
    testenv::WriteFile(m_host + "/f.txt", "f");
    d.CopyInFile("f.txt");
    EXPECT_EQ(d.m_error, 0);
    EXPECT_EQ(Runs(), (std::vector<Strings>{{"./-disk", "-d"}, {"./-disk", "-W", "f.txt=f_txt"}}));
    EXPECT_EQ(d.m_path.compare(0, 6, "MINUS "), 0) << d.m_path;
    EXPECT_NE(d.m_path.find(": -disk/"), std::string::npos) << d.m_path;  // shown as configured
    // Read back with the full path, which begins with '/' and needs no "./".
    EXPECT_EQ(Output({m_host + "/-disk", "f_txt"}), "f");
}

// ---- directories ----

class MkDirTest : public FloppyTest {
protected:
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
        AddDir("a");
    }
};

TEST_F(MkDirTest, MakesTheDirectoryInTheCurrentLevel) {
    auto d = Open();
    d->LoadDir(".");
    d->MkDir("top", 0755);
    EXPECT_EQ(d->m_error, 0);
    d->LoadDir("a");
    d->MkDir("c", 0);
    EXPECT_EQ(d->m_error, 0);
    // The level's prefix goes in front of the typed name, so "c" made inside "a" is "a_c". The
    // mode makes no difference here: 0755 and 0 both give a directory.
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_c", "top"}));
    d->LoadDir("/");
    EXPECT_EQ(Names(d->m_listing), (Strings{".", "..", "a", "top"}));
}

// A typed name is the QL name as typed: only a tree copy names a directory
// by the rule of the host files below it.
TEST_F(MkDirTest, KeepsATypedNameAsItIs) {
    auto d = Open();
    d->LoadDir("a");
    EXPECT_EQ(d->MkDir("v1.2", 0777), 0);
    // The dot stays, while a tree copy would have made "v1_2". Only the level's prefix is added.
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_v1.2"}));
}

TEST_F(MkDirTest, RefusesEmptyAndTooLongNames) {
    auto d = Open();
    // The length that counts is that of the full name with its prefix. An empty name inside "a" is
    // refused although "a_" itself is not empty, and the error path shows that prefix alone.
    const struct {
        const char* level;  // "" for the root
        std::string name;
        std::string errPath;
    } cases[] = {
        {"", "", ""},
        {"", std::string(37, 'm'), std::string(37, 'm')},
        {"a", "", "a_"},
        {"a", std::string(35, 'm'), "a_" + std::string(35, 'm')},  // a_ + 35 = 37
    };
    for (const auto& c : cases) {
        // Every case starts from the root, or a second LoadDir("a") would look for "a" inside "a".
        d->LoadDir("/");
        if (*c.level) d->LoadDir(c.level);
        ClearRuns();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        EXPECT_EQ(d->MkDir(c.name, 0), ENAMETOOLONG) << c.errPath;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.errPath;
        EXPECT_EQ(modal.Seen().back().message,
                  wxString::Format("Error: %d\n", ENAMETOOLONG) + c.errPath + "\n" + strerror(ENAMETOOLONG));
        EXPECT_EQ(d->m_error, 0);
        EXPECT_EQ(d->m_errPath, "");
        EXPECT_TRUE(Runs().empty()) << c.errPath;
    }
    // The last case left the driver in "a", so the full name is "a_" + 34 = 36 and just fits. A
    // root case added at the end of the table would change what this line tests.
    EXPECT_EQ(d->MkDir(std::string(34, 'm'), 0), 0);
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(RunsOf("-M").size(), 1u);
}

TEST_F(MkDirTest, ToolRefusalIsTheErrorValue) {
    auto d = Open();
    d->LoadDir(".");
    // The tool refuses this, not the driver, so the error stays set and no box appears.
    d->MkDir("a", 0);  // exists already
    EXPECT_NE(d->m_error, 0);
    EXPECT_EQ(d->m_errPath, "a");
    EXPECT_TRUE(modal.Seen().empty());
}

// ---- formatting ----

// Answers the label question with this text.
std::function<void(wxDialog*)> TypeLabel(const std::string& label) {
    // The label is captured by value because the function runs only later, when the dialog is up.
    return [label](wxDialog* dlg) {
        wxTextEntryDialog* entry = dynamic_cast<wxTextEntryDialog*>(dlg);
        // A failed ASSERT returns from the handler before the button is pressed. It can be used
        // here because the handler returns void.
        ASSERT_NE(entry, nullptr);
        entry->SetValue(wxString::FromUTF8(label.c_str()));
        ClickButton(dlg, wxID_OK);
    };
}

// Picks a density choice and presses "OK".
std::function<void(wxDialog*)> PickDensity(int choice) {
    return [choice](wxDialog* dlg) {
        DensityDialog* density = dynamic_cast<DensityDialog*>(dlg);
        ASSERT_NE(density, nullptr);
        // The choice is set in the radio box and then confirmed by the real "OK" button, whose
        // handler stores it. Ending the dialog without that handler leaves no choice, as a later
        // test shows.
        density->m_sizeBox->SetSelection(choice);
        ClickButton(dlg, wxID_OK);
    };
}

struct FormatCase {
    const char* what;
    std::string label;
    long imageBytes;  // 0: no image file
    int dialog;       // -1 no density dialog; 0 or 1 the choice; 2 Cancel
    std::string option;  // "" when the tool must not run
    std::string sent;    // the label the tool gets
    int result;
};

// Found by googletest through the parameter's type and used when a case is printed. PrintToString
// escapes bytes of the label that cannot be printed.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "label " << testing::PrintToString(c.label) << " on " << c.imageBytes << " bytes";
}

class FormatTest : public FloppyTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, DecidesTheDensity) {
    const FormatCase& c = GetParam();
    // Only the size of the file matters for the decision, so zeros will do: 737280 / 512 is 1440
    // sectors and 1474560 / 512 is 2880. With 0 the image does not exist.
    if (c.imageBytes > 0) {
        std::string zeros((size_t)c.imageBytes, '\0');
        testenv::WriteFile(m_image, zeros);
    }
    auto d = Open();
    ClearRuns();
    // Handlers are used in the order in which they were queued, so the label's comes before that
    // of the density dialog.
    modal.Run(TypeLabel(c.label));
    if (c.dialog == 0 || c.dialog == 1) modal.Run(PickDensity(c.dialog));
    if (c.dialog == 2) modal.Answer(wxID_CANCEL);
    EXPECT_EQ(d->Format(nullptr), c.result);
    // ASSERT and not EXPECT, since the lines below index the record.
    ASSERT_EQ(modal.Seen().size(), c.dialog >= 0 ? 2u : 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Format Disk");
    if (c.dialog >= 0) {
        EXPECT_EQ(modal.Seen()[1].title, "Disk Format");
    }
    auto runs = Runs();
    if (c.option.empty()) {
        EXPECT_TRUE(runs.empty());
        return;
    }
    EXPECT_EQ(runs, (std::vector<Strings>{{m_image, c.option, c.sent}}));
    EXPECT_EQ(d->m_error, 0);
    struct stat st;
    ASSERT_EQ(stat(m_image.c_str(), &st), 0);
    // The size follows from the option and not from the file before: an image of 4096 bytes, or
    // none, has the full size after formatting.
    EXPECT_EQ(st.st_size, c.option == "-fhd" ? 1474560 : 737280);
}

// A valid suffix after ten characters decides first, so "ABCDEFGHIJ*d" gives "-fdd" even on 2880
// sectors. Another letter there asks, whatever the size. Without a suffix the size decides if it
// is one of the two known ones, and otherwise the dialog asks. Cancelling or an empty label gives
// 1 and runs nothing.
INSTANTIATE_TEST_SUITE_P(
    Ways, FormatTest,
    testing::Values(
        FormatCase{"suffix *H", "ABCDEFGHIJ*H", 737280, -1, "-fhd", "ABCDEFGHIJ", 0},
        FormatCase{"suffix *d beats the medium", "ABCDEFGHIJ*d", 1474560, -1, "-fdd", "ABCDEFGHIJ", 0},
        FormatCase{"1440 sectors", "disk", 737280, -1, "-fdd", "disk", 0},
        FormatCase{"2880 sectors", "disk", 1474560, -1, "-fhd", "disk", 0},
        FormatCase{"bad suffix asks whatever the size", "ABCDEFGHIJ*x", 1474560, 0, "-fdd", "ABCDEFGHIJ", 0},
        FormatCase{"unknown size asks, HD chosen", "disk", 4096, 1, "-fhd", "disk", 0},
        FormatCase{"no image asks", "disk", 0, 0, "-fdd", "disk", 0},
        FormatCase{"long label cut to ten", "ABCDEFGHIJKLMN", 737280, -1, "-fdd", "ABCDEFGHIJ", 0},
        FormatCase{"label with quotes and blanks", "a \"b\" >c", 737280, -1, "-fdd", "a \"b\" >c", 0},
        // Characters, not bytes: ten two-byte letters, then the suffix.
        FormatCase{"accented label with suffix", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xAA*H", 737280, -1, "-fhd",
                   "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xAA", 0},
        FormatCase{"long accented label", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 737280, -1, "-fdd",
                   "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 0},
        FormatCase{"density dialog cancelled", "disk", 4096, 2, "", "", 1},
        FormatCase{"empty label", "", 737280, -1, "", "", 1}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        // googletest allows only letters, digits and '_' in these names, so "suffix *H" becomes
        // "suffix__H". Two cases must still differ after that. The cast is needed because isalnum
        // is undefined for negative values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

TEST_F(FloppyTest, FormatLabelQuestionCancelled) {
    FormatImage("-fdd");
    auto d = Open();
    ClearRuns();
    modal.Answer(wxID_CANCEL);
    // The same result as for a cancelled density dialog: 1 means that nothing was formatted.
    EXPECT_EQ(d->Format(nullptr), 1);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(FloppyTest, DensityDialogAnsweredWithoutAChoiceGivesHighDensity) {
    // Five bytes fit neither known size, so the density dialog is sure to come.
    testenv::WriteFile(m_image, "small");
    auto d = Open();
    ClearRuns();
    modal.Run(TypeLabel("disk"));
    modal.Answer(wxID_OK);  // ended without its "OK" handler: no choice stored
    EXPECT_EQ(d->Format(nullptr), 0);
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "-fhd", "disk"}}));
}

// The label follows the format option: one that reads as an option is
// refused and shown.
TEST_F(FloppyTest, FormatLabelThatReadsAsAnOptionIsRefused) {
    FormatImage("-fdd", "KEEP");
    AddFile("f", "kept");
    auto d = Open();
    ClearRuns();
    modal.Run(TypeLabel("-fhd"));
    // Answers the error box, not a density dialog: the image has 1440 sectors, so the density is
    // already decided.
    modal.Answer(wxID_OK);
    EXPECT_EQ(d->Format(nullptr), EINVAL);
    EXPECT_TRUE(Runs().empty());
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(modal.Seen()[1].message, wxString::Format("Error: %d\n-fhd\n", EINVAL) + strerror(EINVAL));
    // The refusal comes before the tool is run, so the old contents are still there.
    EXPECT_EQ(MediumFile("f"), "kept");
    EXPECT_EQ(d->m_error, 0);
}

TEST_F(FloppyTest, FormatFailureNamesTheMedium) {
    FormatImage("-fdd");
    auto d = Open();
    // Matches the option "-fdd". No exit code is set, so the double uses its own, 9.
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "-f");
    modal.Run(TypeLabel("disk"));
    // The result is 0 although the tool failed; a caller has to look at m_error. The only dialog
    // was the label question, so Format does not show this failure itself.
    EXPECT_EQ(d->Format(nullptr), 0);
    EXPECT_EQ(d->m_error, 9);
    EXPECT_EQ(d->m_errPath, m_image);
    EXPECT_EQ(modal.Seen().size(), 1u);
}

}  // namespace
}  // namespace flop
