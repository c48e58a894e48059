// The QXL.WIN driver's copies, deletion, directories, information and
// format against the volkit double: the commands it logged and the
// container and host files afterwards.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "ProgressDialog.h"
#include "QxlFormatDialog.h"
#include "TempName.h"
#include "VolkitTestUtil.h"

namespace {

using testenv::Exists;
using testenv::ReadFile;
using testenv::ScopedEnv;
using testenv::WriteFile;

// An unknown name fails the test without stopping it, and -1 comes back as the row.
int RowOf(const std::vector<SourceEntry>& listing, const std::string& name) {
    for (size_t i = 0; i < listing.size(); ++i)
        if (listing[i].name == name) return (int)i;
    ADD_FAILURE() << "no row " << name;
    return -1;
}

// Rows come out in the order of names, not of the listing. Tests use this to choose which entry an
// operation meets first.
std::vector<int> RowsOf(const std::vector<SourceEntry>& listing, const std::vector<std::string>& names) {
    std::vector<int> rows;
    for (const std::string& n : names) rows.push_back(RowOf(listing, n));
    return rows;
}

// The text of an error box: number, item and system message on three lines. On Linux, EINVAL for
// "-d" gives "Error: 22", "-d" and "Invalid argument".
std::string ProblemText(int error, const std::string& path) {
    return "Error: " + std::to_string(error) + "\n" + path + "\n" + strerror(error);
}

// Commands with the private directory a "cp" writes into shown as "(new)":
// ".../docs/.korvel-Ab12Cd/new" reads ".../docs/(new)".
std::vector<std::string> WithSlots(std::vector<std::string> cmds) {
    const std::string tail = "/new";
    for (std::string& cmd : cmds) {
        // The marker "/.korvel-" has 9 characters and the varying part 6, hence the 15. A command
        // is rewritten only if it is a "cp" and exactly "/new" follows those 15 characters.
        // Anything else stays as it was logged, so an unexpected target shows up in the
        // comparison.
        size_t dir = cmd.rfind("/.korvel-");
        if (cmd.compare(0, 3, "cp ") != 0 || dir == std::string::npos || cmd.size() != dir + 15 + tail.size() ||
            cmd.compare(dir + 15, tail.size(), tail) != 0)
            continue;
        cmd = cmd.substr(0, dir) + "/(new)";
    }
    return cmds;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// A string that is not there gives v.size(), an index after that of every string present.
size_t IndexOf(const std::vector<std::string>& v, const std::string& s) {
    return (size_t)(std::find(v.begin(), v.end(), s) - v.begin());
}

// A host listing standing for the host pane.
class HostPane : public RecordingDriver {
public:
    // The rows passed to CopyIn are indexes into this listing, so a test's entries must stand in
    // the order its row numbers assume.
    explicit HostPane(std::vector<SourceEntry> listing) { m_listing = std::move(listing); }
};

using VolkitCopyInTest = VolkitTest;

// Copies one file and one tree from the host. Dots in names become underscores and levels are
// joined by underscores, so "sub/deeper/x.dat" is sent as "sub_deeper_x_dat" and appears in the
// container as "sub/deeper/x_dat".
TEST_F(VolkitCopyInTest, FilesAndTreesGetTheirQlNames) {
    Box().Write(m_box);
    WriteFile(m_host + "/notes.txt", "top notes");
    mkdir((m_host + "/sub").c_str(), 0700);
    WriteFile(m_host + "/sub/notes.txt", "sub notes");
    mkdir((m_host + "/sub/deeper").c_str(), 0700);
    WriteFile(m_host + "/sub/deeper/x.dat", "x");
    HostPane host({HostEntry(".", true), HostEntry("..", true), HostEntry("notes.txt", false), HostEntry("sub", true)});
    auto d = Open();
    // Rows 0 and 1 are "." and "..". They are mixed in among the real entries to show that they
    // are passed over without a command or an error box.
    std::vector<int> rows = {0, 2, 1, 3};
    EXPECT_EQ(d->CopyIn(&host, &rows), 0);
    EXPECT_EQ(d->m_progress, nullptr);
    EXPECT_EQ(d->m_error, 0);
    // Index 0 of the log is the "version" command sent when the driver starts, so the copy's own
    // commands begin at 1.
    std::vector<std::string> cmds = CmdsFrom(1);
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0], "wr " + m_host + "/notes.txt notes_txt");
    EXPECT_EQ(cmds[1], "mkdir sub");
    // Inside "sub" the test does not fix whether the file or the directory is sent first. It asks
    // only that both are there and that "sub_deeper" is made before the file that goes into it.
    EXPECT_TRUE(Has(cmds, "wr " + m_host + "/sub/notes.txt sub_notes_txt"));
    EXPECT_TRUE(Has(cmds, "mkdir sub_deeper"));
    EXPECT_LT(IndexOf(cmds, "mkdir sub_deeper"), IndexOf(cmds, "wr " + m_host + "/sub/deeper/x.dat sub_deeper_x_dat"));
    BoxContents box = ReadBox(m_box);
    EXPECT_EQ(box.entries["notes_txt"].data, "top notes");
    EXPECT_EQ(box.entries["sub/notes_txt"].data, "sub notes");
    EXPECT_TRUE(box.entries["sub/deeper"].dir);
    EXPECT_EQ(box.entries["sub/deeper/x_dat"].data, "x");
    EXPECT_TRUE(modal.Seen().empty());
}

// The limit is 36 characters. 32 letters plus ".txt" make 36 and are sent; 33 letters make 37 and
// stop the copy with ENAMETOOLONG. "after.txt" would fit, but it comes later in the rows and must
// not be sent.
TEST_F(VolkitCopyInTest, TooLongQlNameStopsTheCopyWithOneBox) {
    Box().Write(m_box);
    std::string fits = std::string(32, 'a') + ".txt";  // 36 characters
    std::string tooLong = std::string(33, 'b') + ".txt";  // 37
    for (const std::string& f : {fits, tooLong, std::string("after.txt")}) WriteFile(m_host + "/" + f, "x");
    HostPane host({HostEntry(fits, false), HostEntry(tooLong, false), HostEntry("after.txt", false)});
    auto d = Open();
    std::vector<int> rows = {0, 1, 2};
    // The answer has to be queued before the copy starts, because the error box is modal and comes
    // up inside CopyIn.
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    std::string qlLong = std::string(33, 'b') + "_txt";
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(ENAMETOOLONG, qlLong)));
    EXPECT_EQ(CmdsFrom(1), (std::vector<std::string>{"wr " + m_host + "/" + fits + " " + std::string(32, 'a') + "_txt"}));
    // Showing the error also clears it. A value left in m_error or m_errPath would still be there
    // when the next operation begins.
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_errPath, "");
}

struct RefusedCase {
    const char* what;
    std::string file;
};

// Commands are sent as lines with blanks between their words. A host file called "a\nrm keep"
// would therefore reach the tool as two lines, the second being the command "rm keep". Such names
// must be refused before anything is written, and the refusal stops the copy, so "later.txt" is
// not sent either.
TEST_F(VolkitCopyInTest, LineBreaksAndBlanksAreRefusedNotSent) {
    const RefusedCase cases[] = {
        {"line feed", "a\nrm keep"},
        {"carriage return", "a\rrm keep"},
        {"blank", "two words.txt"},
    };
    Box().File("keep", "k").Write(m_box);
    for (const RefusedCase& c : cases) {
        WriteFile(m_host + "/" + c.file, "x");
        WriteFile(m_host + "/later.txt", "y");
        HostPane host({HostEntry(c.file, false), HostEntry("later.txt", false)});
        auto d = Open();
        // Each case opens its own driver while the log keeps growing, so the starting index is
        // taken after Open, behind the new "version" line.
        size_t before = Log().cmds.size();
        std::vector<int> rows = {0, 1};
        modal.Answer(wxID_OK);
        d->CopyIn(&host, &rows);
        EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{}) << c.what;
        ASSERT_FALSE(modal.Seen().empty());
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EINVAL, m_host + "/" + c.file))) << c.what;
        // The driver is destroyed before the log and the container are checked, so anything it
        // still sends while closing is covered too.
        d.reset();
        for (const std::string& cmd : Log().cmds) EXPECT_NE(cmd, "rm keep") << c.what;
        EXPECT_TRUE(ReadBox(m_box).entries.count("keep")) << c.what;
        // Removed so that the next case starts without this odd name in the host directory.
        unlink((m_host + "/" + c.file).c_str());
    }
    // The recorder's list is not reset between the cases: three cases with one box each make 3.
    EXPECT_EQ(modal.Seen().size(), 3u);
}

// The file's own name is harmless here. The "wr" command carries the absolute host path, so a
// blank in the working directory would split the command just as one in the name would. The error
// therefore names the full path.
TEST_F(VolkitCopyInTest, WorkingDirectoryWithBlankIsRefused) {
    Box().Write(m_box);
    std::string spaced = m_dir + "/with blank";
    mkdir(spaced.c_str(), 0700);
    WriteFile(spaced + "/f.txt", "x");
    // Replaces the fixture's working directory for this test. It is declared before the driver is
    // opened, so the driver runs in the directory with the blank from the start.
    testenv::ScopedCwd cwd(spaced);
    HostPane host({HostEntry("f.txt", false)});
    auto d = Open();
    std::vector<int> rows = {0};
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, spaced + "/f.txt")));
    EXPECT_EQ(CmdsFrom(1), std::vector<std::string>{});
}

// Directories named by the rule of their files: "my.dir/f.txt" lands in
// the directory made for "my.dir".
TEST_F(VolkitCopyInTest, DotsInDirectoryNamesKeepTheTree) {
    Box().Write(m_box);
    mkdir((m_host + "/my.dir").c_str(), 0700);
    WriteFile(m_host + "/my.dir/f.txt", "f");
    mkdir((m_host + "/my.dir/sub.d").c_str(), 0700);
    WriteFile(m_host + "/my.dir/sub.d/g.c", "g");
    HostPane host({HostEntry("my.dir", true)});
    auto d = Open();
    std::vector<int> rows = {0};
    d->CopyIn(&host, &rows);
    EXPECT_TRUE(modal.Seen().empty());
    d.reset();
    std::vector<std::string> paths;
    // The entries come from a map sorted by path, so the expected list does not depend on the
    // order in which the files were sent. Each directory stands directly before what it holds.
    for (const auto& e : ReadBox(m_box).entries) paths.push_back(e.first);
    EXPECT_EQ(paths, (std::vector<std::string>{"my_dir", "my_dir/f_txt", "my_dir/sub_d", "my_dir/sub_d/g_c"}));
}

// Host names beginning with '-' give QL names that would read as options:
// left out (a directory with all below it), told once, the copy goes on.
TEST_F(VolkitCopyInTest, NamesThatReadAsOptionsAreLeftOut) {
    Box().Write(m_box);
    WriteFile(m_host + "/-lead.txt", "lead");
    mkdir((m_host + "/-dir").c_str(), 0700);
    WriteFile(m_host + "/-dir/f.txt", "f");
    WriteFile(m_host + "/fine.txt", "fine");
    // The refused names come first in the rows, so "fine.txt" is reached only if the copy goes on
    // after them.
    HostPane host({HostEntry("-lead.txt", false), HostEntry("-dir", true), HostEntry("fine.txt", false)});
    auto d = Open();
    std::vector<int> rows = {0, 1, 2};
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    EXPECT_EQ(CmdsFrom(1), (std::vector<std::string>{"wr " + m_host + "/fine.txt fine_txt"}));
    ASSERT_EQ(modal.Seen().size(), 1u);
    // One box stands for both refusals. It names the first one met, in its QL form: "-lead_txt",
    // not "-lead.txt".
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, "-lead_txt")));
    d.reset();
    BoxContents box = ReadBox(m_box);
    // A single entry shows that "-dir" was not created and that its file did not land somewhere
    // else.
    EXPECT_EQ(box.entries.size(), 1u);
    EXPECT_EQ(box.entries["fine_txt"].data, "fine");
}

// The 36-character limit counts the whole QL name, the pane's directory
// included, whichever form the tool's "pwd" reply takes.
TEST_F(VolkitCopyInTest, LimitCountsThePanesDirectory) {
    std::string ok = std::string(23, 'k') + ".txt";    // work_old_ + 27 = 36
    std::string over = std::string(24, 'v') + ".txt";  // work_old_ + 28 = 37
    for (const std::string& f : {ok, over, std::string("after.txt")}) WriteFile(m_host + "/" + f, "x");
    // Both rounds use the same host files. The container is written anew each time, because the
    // first round has already stored a file in it.
    for (bool slashForm : {false, true}) {
        SCOPED_TRACE(slashForm ? "pwd as /work/old" : "pwd as work_old");
        Box().Dir("work").Dir("work/old").Write(m_box);
        std::unique_ptr<ScopedEnv> form;
        // The variable must be in place before Open, since the tool receives its environment when
        // it starts.
        if (slashForm) form.reset(new ScopedEnv("VOLKIT_PWD_SLASH", "1"));
        HostPane host({HostEntry(ok, false), HostEntry(over, false), HostEntry("after.txt", false)});
        auto d = Open();
        d->LoadDir("work");
        d->LoadDir("old");
        // Taken after both LoadDir calls, so that the commands they send are not counted as part
        // of the copy.
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        std::vector<int> rows = {0, 1, 2};
        modal.Answer(wxID_OK);
        d->CopyIn(&host, &rows);
        std::string qlOk = std::string(23, 'k') + "_txt";
        // The command carries just the 27 characters of the file's name, although the limit was
        // checked with the 9 of "work_old_" in front. Checking only what is sent would let the
        // 28-character name through.
        EXPECT_EQ(CmdsFrom(before), (std::vector<std::string>{"wr " + m_host + "/" + ok + " " + qlOk}));
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        EXPECT_EQ(modal.Seen().back().message,
                  wxString(ProblemText(ENAMETOOLONG, "work_old_" + std::string(24, 'v') + "_txt")));
        d.reset();
        BoxContents box = ReadBox(m_box);
        // "work", "work/old" and the one file that fitted.
        EXPECT_EQ(box.entries.size(), 3u);
        EXPECT_TRUE(box.entries.count("work/old/" + qlOk));
    }
}

// A FIFO would block the tool (and the window) for good: only regular files
// reach it, also behind a link; the rest is told once and the copy goes on.
TEST_F(VolkitCopyInTest, OnlyRegularFilesReachTheTool) {
    // The tree holds one ordinary file beside a FIFO, a link to that FIFO and a link to an endless
    // device. Opening a FIFO for reading waits for a writer, and reading /dev/zero has no end, so
    // a mistake here would show as a hang and not as a failed comparison.
    Box().Write(m_box);
    mkdir((m_host + "/t").c_str(), 0700);
    WriteFile(m_host + "/t/a.txt", "a");
    ASSERT_EQ(mkfifo((m_host + "/t/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", (m_host + "/t/tofifo").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (m_host + "/t/zero").c_str()), 0);
    ASSERT_EQ(mkfifo((m_host + "/top").c_str(), 0600), 0);
    WriteFile(m_host + "/z.txt", "z");
    // The entry for "top" is built by hand, because HostEntry makes only directories and regular
    // files. This covers a FIFO chosen directly in the pane; those below "t" are met during the
    // walk.
    HostPane host({SourceEntry{"top", 0, 0, S_IFIFO | 0600}, HostEntry("t", true), HostEntry("z.txt", false)});
    auto d = Open();
    std::vector<int> rows = {0, 1, 2};
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    // "top" is the first row and so the first entry left out. The ones found later in "t" get no
    // box of their own.
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, "top")));
    for (const std::string& cmd : Log().cmds) {
        EXPECT_EQ(cmd.find("fifo"), std::string::npos) << cmd;
        EXPECT_EQ(cmd.find("zero"), std::string::npos) << cmd;
        EXPECT_EQ(cmd.find("top"), std::string::npos) << cmd;
    }
    d.reset();
    std::vector<std::string> paths;
    for (const auto& e : ReadBox(m_box).entries) paths.push_back(e.first);
    EXPECT_EQ(paths, (std::vector<std::string>{"t", "t/a_txt", "z_txt"}));
}

class VolkitCopyOutTest : public VolkitTest {
protected:
    // The base class must run first, because it sets m_box. The tree gives the walks a file at the
    // top, a file in each of two nested levels and a directory without entries. Several tests
    // replace it by writing their own Box.
    void SetUp() override {
        VolkitTest::SetUp();
        Box()
            .File("read_me_txt", "read me")
            .Dir("docs")
            .File("docs/a_txt", "aaa")
            .Dir("docs/sub")
            .File("docs/sub/b_c_txt", "bc")
            .Dir("docs/empty")
            .Write(m_box);
    }
};

// Without a destination driver the files go straight into the working directory. Underscores turn
// into dots on the way out, so "docs/sub/b_c_txt" becomes "docs/sub/b.c.txt". Each file is first
// written into a private directory next to its target, which WithSlots shows as "(new)".
TEST_F(VolkitCopyOutTest, IntoTheWorkingDirectory) {
    auto d = Open();
    d->LoadDir(".");
    // The rows hold "read_me_txt" before "docs", and the commands below follow that order. "." and
    // ".." are chosen as well and must lead to no command.
    std::vector<int> rows = RowsOf(d->m_listing, {".", "read_me_txt", "..", "docs"});
    size_t before = Log().cmds.size();
    EXPECT_EQ(d->CopyOut(&rows, nullptr), 0);
    EXPECT_EQ(d->m_progress, nullptr);
    EXPECT_EQ(ReadFile(m_host + "/read.me.txt"), "read me");
    EXPECT_EQ(ReadFile(m_host + "/docs/a.txt"), "aaa");
    EXPECT_EQ(ReadFile(m_host + "/docs/sub/b.c.txt"), "bc");
    struct stat st;
    // A directory without entries must still be created, although no file calls for it.
    EXPECT_TRUE(stat((m_host + "/docs/empty").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // After each "cd" the walk asks where the tool is.
    EXPECT_EQ(WithSlots(CmdsFrom(before)), (std::vector<std::string>{
                                    "cp read_me_txt >" + m_host + "/(new)",
                                    "cd docs",
                                    "pwd",
                                    "ls",
                                    "cp a_txt >" + m_host + "/docs/(new)",
                                    "cd sub",
                                    "pwd",
                                    "ls",
                                    "cp b_c_txt >" + m_host + "/docs/sub/(new)",
                                    "cd ..",
                                    "pwd",
                                    "cd empty",
                                    "pwd",
                                    "ls",
                                    "cd ..",
                                    "pwd",
                                    "cd ..",
                                    "pwd",
                                }));
    EXPECT_TRUE(modal.Seen().empty());
}

// With a destination driver, the files are first extracted into a temporary directory and then
// handed on one by one. MkDir receives the joined QL name, such as "docs_sub", while CopyInFile
// receives the host path "docs/sub/b.c.txt" relative to that directory.
TEST_F(VolkitCopyOutTest, ThroughTheTemporaryDirectoryIntoAnotherSource) {
    auto d = Open();
    d->LoadDir(".");
    RecordingDriver dst;
    dst.m_source = d.get();
    // The temporary directory is shared with other programs' files, so the test compares its names
    // before and after the copy and does not expect it to be empty.
    std::vector<std::string> tempBefore = TempEntries();
    std::vector<int> rows = RowsOf(d->m_listing, {"docs", "read_me_txt"});
    d->CopyOut(&rows, &dst);
    ASSERT_EQ(dst.m_calls.size(), 6u);
    EXPECT_EQ(dst.m_calls[0].what, "mkdir docs 0");
    EXPECT_EQ(dst.m_calls[1].what, "file docs/a.txt");
    EXPECT_EQ(dst.m_calls[1].data, "aaa");
    EXPECT_EQ(dst.m_calls[2].what, "mkdir docs_sub 0");
    EXPECT_EQ(dst.m_calls[3].what, "file docs/sub/b.c.txt");
    EXPECT_EQ(dst.m_calls[3].data, "bc");
    EXPECT_EQ(dst.m_calls[4].what, "mkdir docs_empty 0");
    EXPECT_EQ(dst.m_calls[5].what, "file read.me.txt");
    EXPECT_EQ(dst.m_calls[5].data, "read me");
    // The progress label still shows the container's name, while the file handed on already has
    // its host name.
    EXPECT_EQ(dst.m_calls[5].label, "read_me_txt");
    // all in one temporary directory, gone afterwards; back in the host dir
    std::string tmp = dst.m_calls[0].cwd;
    // The destination finds the files by relative path, so the working directory must be the same
    // temporary one during every call, from the first "mkdir" on.
    EXPECT_NE(tmp, m_host);
    for (const auto& c : dst.m_calls) EXPECT_EQ(c.cwd, tmp);
    EXPECT_FALSE(Exists(tmp));
    EXPECT_EQ(TempEntries(), tempBefore);
    char cwd[4096];
    // The copy changes the working directory of the whole process. Were it not put back, later
    // relative paths would point into a directory that is gone.
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), m_host);
    EXPECT_FALSE(Exists(m_host + "/docs"));
    EXPECT_TRUE(modal.Seen().empty());
}

// With the pane in "docs", a file chosen there is labelled with its bare name, while one met
// during the walk of "sub" gets the pane's directory in front: "docs_b_c_txt".
TEST_F(VolkitCopyOutTest, WalkLabelsCarryThePanesDirectory) {
    auto d = Open();
    d->LoadDir("docs");
    ASSERT_EQ(d->m_curDir, "docs");
    RecordingDriver dst;
    dst.m_source = d.get();
    std::vector<int> rows = RowsOf(d->m_listing, {"a_txt", "sub"});
    d->CopyOut(&rows, &dst);
    std::vector<std::string> labels;
    for (const auto& c : dst.m_calls)
        if (c.what.compare(0, 5, "file ") == 0) labels.push_back(c.what + " = " + c.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"file a.txt = a_txt", "file sub/b.c.txt = docs_b_c_txt"}));
}

// A container can hold names that mean something else as host paths: "..", or names with a slash,
// a backslash or a colon. They are planted at the top and inside "ok", each next to an ordinary
// file that must still arrive. PathOf is needed because Dir and File would otherwise take the
// slashes as level separators.
TEST_F(VolkitCopyOutTest, NamesThatWouldLeaveTheDirectoryAreNotWritten) {
    Box()
        .File(Box::PathOf({"x/../../escaped"}), "bad")
        .File(Box::PathOf({"c:evil"}), "bad")
        .File(Box::PathOf({"back\\slash"}), "bad")
        .File(Box::PathOf({".."}), "bad")
        .Dir(Box::PathOf({"up/dir"}))
        .File(Box::PathOf({"up/dir", "f"}), "bad")
        .Dir("ok")
        .File(Box::PathOf({"ok", "../../../escaped2"}), "bad")
        .Dir(Box::PathOf({"ok", ".."}))
        .File("ok/good", "good")
        .File("fine", "fine")
        .Write(m_box);
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows;
    // Every row is chosen, "." and ".." included, as when the whole pane is marked.
    for (size_t i = 0; i < d->m_listing.size(); ++i) rows.push_back((int)i);
    size_t before = Log().cmds.size();
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, nullptr);
    EXPECT_EQ(ReadFile(m_host + "/fine"), "fine");
    EXPECT_EQ(ReadFile(m_host + "/ok/good"), "good");
    std::vector<std::string> cmds = CmdsFrom(before);
    for (const std::string& cmd : cmds)
        for (const char* part : {"escaped", "evil", "slash", "up/dir", "cp .."})
            EXPECT_EQ(cmd.find(part), std::string::npos) << cmd;
    // only the walk of ok goes down and up again
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "cd .."), 1);
    EXPECT_TRUE(Has(cmds, "cd ok"));
    // Seen from the host directory or from "ok", the planted paths would end up in the scratch
    // directory, one level above the host directory.
    EXPECT_FALSE(Exists(m_dir + "/escaped"));
    EXPECT_FALSE(Exists(m_dir + "/escaped2"));
    EXPECT_FALSE(Exists(m_host + "/up"));
    // What was left out is told once, at the end, by the first such name.
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, "ok_../../../escaped2")));
    // The error told at the end must not stay behind in the driver.
    EXPECT_EQ(d->m_error, 0);
}

// A name with a blank cannot be sent as one word, so here the copy stops, unlike with names that
// are merely left out. "first" has been handed on by then, "third" is not asked for, and the
// temporary directory is removed although the copy did not finish.
TEST_F(VolkitCopyOutTest, RefusedNameStopsWithOneBoxAndLeavesNoTemporaryDirectory) {
    Box().File("first", "1").File("two words", "2").File("third", "3").Write(m_box);
    auto d = Open();
    d->LoadDir(".");
    RecordingDriver dst;
    std::vector<std::string> tempBefore = TempEntries();
    std::vector<int> rows = RowsOf(d->m_listing, {"first", "two words", "third"});
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, &dst);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, "two words")));
    ASSERT_EQ(dst.m_calls.size(), 1u);
    EXPECT_EQ(dst.m_calls[0].what, "file first");
    EXPECT_EQ(TempEntries(), tempBefore);
    for (const std::string& cmd : Log().cmds) EXPECT_EQ(cmd.find("third"), std::string::npos) << cmd;
}

// Clicks Abort as soon as queued events run, without waiting for a certain item. How far the copy
// got by then is left open: at most one file may have arrived, and the walk of "docs" must not
// have begun.
TEST_F(VolkitCopyOutTest, AbortStopsAndLeavesNoTemporaryDirectory) {
    auto d = Open();
    d->LoadDir(".");
    RecordingDriver dst;
    std::vector<std::string> tempBefore = TempEntries();
    std::vector<int> rows = RowsOf(d->m_listing, {"read_me_txt", "docs"});
    VolkitDriver* drv = d.get();
    bool clicked = false;
    // The lambda holds references to locals of this test, so it has to run before the test
    // returns. It runs when the copy first handles events with its dialog up.
    wxTheApp->CallAfter([&] {
        if (!drv->m_progress) return;
        clicked = ClickButton(drv->m_progress, ProgressDialog::ID_ABORT);
        if (drv->m_error > 0) modal.Answer(wxID_OK);  // a positive value is reported
    });
    size_t before = Log().cmds.size();
    d->CopyOut(&rows, &dst);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_progress, nullptr);
    EXPECT_LE(dst.m_calls.size(), 1u);  // at most the item under way
    // "docs" comes after the file in the rows, so its "cd" would show that the copy went on past
    // the abort.
    EXPECT_FALSE(Has(CmdsFrom(before), "cd docs"));
    EXPECT_EQ(TempEntries(), tempBefore);
    // Handles events still pending from the closed dialog while the driver and the destination
    // exist.
    PumpEvents();
}

TEST_F(VolkitCopyOutTest, NoTemporaryDirectoryMeansNothingIsExtracted) {
    // The next temporary name is taken already, so the copy cannot make its
    // temporary directory.
    std::string name = MakeTempName(nullptr);
    // The name ends in eight hexadecimal digits and ".TMP". The digits are read back as a counter
    // and raised by one: "0000000a.TMP" gives "0000000b.TMP". The number is padded to eight digits
    // again, since a shorter one would name a different path.
    size_t dot = name.rfind(".TMP");
    ASSERT_NE(dot, std::string::npos);
    unsigned counter = (unsigned)strtoul(name.substr(dot - 8, 8).c_str(), nullptr, 16);
    char next[16];
    snprintf(next, sizeof next, "%08x", counter + 1);
    std::string taken = name.substr(0, dot - 8) + next + ".TMP";
    // The test must create this directory itself. If the call failed, the copy could find its name
    // free and the test would prove nothing.
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    // The file inside lets the test see later whether the copy cleaned out a directory it did not
    // make.
    WriteFile(taken + "/theirs", "t");
    auto d = Open();
    d->LoadDir(".");
    RecordingDriver dst;
    std::vector<int> rows = RowsOf(d->m_listing, {"read_me_txt", "docs"});
    size_t before = Log().cmds.size();
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, &dst);
    // The temporary directory comes before the first command, so its failure leaves the tool
    // unasked and the destination uncalled.
    EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{});
    EXPECT_TRUE(dst.m_calls.empty());
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    char cwd[4096];
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), m_host);
    // The copy must not fall back to writing into the working directory when it has no temporary
    // one.
    EXPECT_FALSE(Exists(m_host + "/read.me.txt"));
    EXPECT_FALSE(Exists(m_host + "/docs"));
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_progress, nullptr);
    EXPECT_EQ(ReadFile(taken + "/theirs"), "t");  // not ours: left alone
    unlink((taken + "/theirs").c_str());
    rmdir(taken.c_str());
}

struct AbortItemCase {
    const char* what;
    std::vector<std::string> rows;
    const char* abortAt;  // the progress item at which "Abort" is pressed
    std::vector<std::string> dstCalls;
    const char* lastData;  // the bytes of the last file handed on
    std::vector<std::string> notSent;  // no command starts with these
};

// Unlike the test that clicks at the first chance, this one aborts at a known item, so the result
// is exact. The item being shown is still extracted and handed on with all its bytes, and nothing
// after it is started. The second case does this inside a walk, where both the rest of the
// directory and the next row must be dropped.
TEST_F(VolkitCopyOutTest, AbortFinishesTheItemUnderWayOnly) {
    const AbortItemCase cases[] = {
        {"file at the top", {"read_me_txt", "docs"}, "read_me_txt", {"file read.me.txt"}, "read me", {"cd docs"}},
        {"file inside a walk",
         {"docs", "read_me_txt"},
         "a_txt",
         {"mkdir docs 0", "file docs/a.txt"},
         "aaa",
         {"cd sub", "cd empty", "cp read_me_txt"}},
    };
    for (const AbortItemCase& c : cases) {
        auto d = Open();
        d->LoadDir(".");
        RecordingDriver dst;
        std::vector<std::string> tempBefore = TempEntries();
        std::vector<int> rows = RowsOf(d->m_listing, c.rows);
        size_t before = Log().cmds.size();
        // Must directly precede the copy: the watcher is queued as an event and looks for the
        // dialog of whichever operation is running when that event is handled.
        AbortAtItem(d.get(), c.abortAt);
        d->CopyOut(&rows, &dst);
        std::vector<std::string> calls;
        for (const auto& call : dst.m_calls) calls.push_back(call.what);
        EXPECT_EQ(calls, c.dstCalls) << c.what;
        // Guards back(), which must not be called on an empty vector; the comparison above has
        // already reported the missing calls.
        if (!dst.m_calls.empty()) {
            EXPECT_EQ(dst.m_calls.back().data, c.lastData) << c.what;
        }
        for (const std::string& cmd : CmdsFrom(before))
            for (const std::string& part : c.notSent) EXPECT_NE(cmd.compare(0, part.size(), part), 0) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;  // an abort is not reported
        EXPECT_EQ(d->m_progress, nullptr) << c.what;
        EXPECT_EQ(TempEntries(), tempBefore) << c.what;
        PumpEvents();
    }
    EXPECT_TRUE(modal.Seen().empty());
}

struct DyingCase {
    const char* what;
    const char* var;
    const char* value;
    const char* item;  // the item the box names
};

// The tool either exits after a number of commands or leaves out the end line of one reply. The
// count includes "version": with 3, the tool reads version, cp and "cd docs" and is then gone, so
// the box names "docs". With 5 it also answers pwd and ls, and the next command, for "a_txt", is
// the one that fails.
TEST_F(VolkitCopyOutTest, ToolEndingMidCopyStopsWithOneBox) {
    // Commands: version, then cp read_me_txt, cd docs, pwd, ls, cp a_txt...
    const DyingCase cases[] = {
        {"exits after the version", "VOLKIT_EXIT_AFTER", "1", "read_me_txt"},
        {"exits after cd docs", "VOLKIT_EXIT_AFTER", "3", "docs"},
        {"exits inside the walk", "VOLKIT_EXIT_AFTER", "5", "a_txt"},
        {"no end line after cp", "VOLKIT_NO_EOM", "cp", "read_me_txt"},
        {"no end line after ls", "VOLKIT_NO_EOM", "ls", "docs"},
        {"no end line after pwd", "VOLKIT_NO_EOM", "pwd", "docs"},
    };
    for (const DyingCase& c : cases) {
        ScopedEnv env(c.var, c.value);
        auto d = Open();
        // The listing is filled in by hand, because LoadDir would send commands of its own and use
        // up the count before the copy begins.
        d->m_listing = {SourceEntry{"read_me_txt", 7, -1, 0x8000}, SourceEntry{"docs", 0, -1, 0x4000}};
        RecordingDriver dst;
        std::vector<std::string> tempBefore = TempEntries();
        std::vector<int> rows = {0, 1};
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        auto start = std::chrono::steady_clock::now();
        d->CopyOut(&rows, &dst);
        // A reply without its end line could keep the driver waiting. The time limit turns a long
        // wait into a failure, provided the copy returns at all.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(modal.Seen().back().title, "Problem!") << c.what;
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EPIPE, c.item))) << c.what;
        // Nothing after the item under way: no half-read file handed on.
        for (const auto& call : dst.m_calls) EXPECT_NE(call.what, "file docs/a.txt") << c.what;
        EXPECT_EQ(TempEntries(), tempBefore) << c.what;
        char cwd[4096];
        // The early end must take the same way out as a whole copy: working directory restored,
        // temporary directory removed, dialog gone and error cleared.
        EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), m_host) << c.what;
        EXPECT_EQ(d->m_progress, nullptr) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
        d->LoadDir(".");
        EXPECT_EQ(d->m_listing.size(), 2u) << c.what;  // the pane shows what the tool left
    }
}

// Masks off the file type and keeps the permission bits with setuid, setgid and sticky. A path
// that cannot be read gives 0, which matches none of the modes these tests set.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct OverHostFileCase {
    const char* what;
    std::vector<std::string> rows;
    const char* entry;  // the container entry that lands on the host file
    const char* host;   // the host file, relative to the host directory
    const char* data;   // its bytes in the container
    std::vector<std::string> namesAfter;  // the host file's directory after a whole copy
};

// Used by both tests below, once for a file chosen directly and once for a file met in a walk. The
// names in the last column are sorted, as DirNames returns them.
const OverHostFileCase kOverHostFile[] = {
    {"at the top", {"read_me_txt"}, "read_me_txt", "read.me.txt", "read me", {"docs", "read.me.txt"}},
    {"inside a copied directory", {"docs"}, "a_txt", "docs/a.txt", "aaa", {"a.txt", "empty", "sub"}},
};

// A tool that dies while it writes a file leaves the host file that file was
// to replace as it was, and nothing of its own beside it.
TEST_F(VolkitCopyOutTest, BrokenOffCopyLeavesTheHostFileItWasToReplace) {
    // Made beforehand so that a host file can already lie at "docs/a.txt" when the copy reaches
    // it.
    mkdir((m_host + "/docs").c_str(), 0700);
    for (const OverHostFileCase& c : kOverHostFile) {
        SCOPED_TRACE(c.what);
        std::string host = m_host + "/" + c.host;
        std::string dir = host.substr(0, host.rfind('/'));
        WriteFile(host, "the user's own file");
        // The mode is set explicitly, so the later check does not depend on the umask.
        chmod(host.c_str(), 0640);
        // Comparing the whole directory before and after shows that the private directory the tool
        // wrote into is gone as well, whatever its name was.
        std::vector<std::string> namesBefore = DirNames(dir);
        // Names the entry at which the tool breaks off. For the second case this is "a_txt", so
        // the walk into "docs" itself still succeeds.
        ScopedEnv breakOff("VOLKIT_CP_BREAK", c.entry);
        auto d = Open();
        d->LoadDir(".");
        std::vector<int> rows = RowsOf(d->m_listing, c.rows);
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        d->CopyOut(&rows, nullptr);
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        // Names the container's entry, not the host file that would have been replaced.
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EPIPE, c.entry)));
        EXPECT_EQ(ReadFile(host), "the user's own file");
        EXPECT_EQ(ModeOf(host), 0640u);
        EXPECT_EQ(DirNames(dir), namesBefore);
    }
}

// A copy that arrives whole replaces the host file and keeps its mode.
TEST_F(VolkitCopyOutTest, WholeCopyReplacesTheHostFileKeepingItsMode) {
    mkdir((m_host + "/docs").c_str(), 0700);
    for (const OverHostFileCase& c : kOverHostFile) {
        SCOPED_TRACE(c.what);
        std::string host = m_host + "/" + c.host;
        std::string dir = host.substr(0, host.rfind('/'));
        // Longer than the new contents on purpose: if the file were overwritten in place without
        // being cut, the end of the old text would remain.
        WriteFile(host, "the user's own, longer than what replaces it");
        // An unusual mode, so that it can hardly come from the defaults of a newly created file.
        chmod(host.c_str(), 0751);
        auto d = Open();
        d->LoadDir(".");
        std::vector<int> rows = RowsOf(d->m_listing, c.rows);
        d->CopyOut(&rows, nullptr);
        EXPECT_EQ(ReadFile(host), c.data);
        EXPECT_EQ(ModeOf(host), 0751u);
        // The host file's directory holds just the copied names, so no private directory stays
        // behind after a success either.
        EXPECT_EQ(DirNames(dir), c.namesAfter);
    }
    EXPECT_TRUE(modal.Seen().empty());
}

// The count of 2 covers "version" and the first "wr". The second file meets a tool that is gone,
// so the box names "two_txt", and the third is not tried. The log proves that the first command
// did arrive.
TEST_F(VolkitCopyOutTest, ToolEndingMidCopyInStopsWithOneBox) {
    for (const char* f : {"one.txt", "two.txt", "three.txt"}) WriteFile(m_host + "/" + f, f);
    HostPane host({HostEntry("one.txt", false), HostEntry("two.txt", false), HostEntry("three.txt", false)});
    ScopedEnv exitAfter("VOLKIT_EXIT_AFTER", "2");  // version, wr one_txt
    auto d = Open();
    std::vector<int> rows = {0, 1, 2};
    modal.Answer(wxID_OK);
    d->CopyIn(&host, &rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EPIPE, "two_txt")));
    EXPECT_EQ(Log().cmds, (std::vector<std::string>{"version", "wr " + m_host + "/one.txt one_txt"}));
    EXPECT_EQ(d->m_error, 0);
}

struct NotEnteredCase {
    const char* what;
    bool copy;  // else delete
    bool ghost;  // the listing names a directory that is not there
};

// A directory the tool does not enter (a trailing blank the listing's
// columns cannot carry, a directory removed meanwhile) is left out and told
// once; nothing outside it is touched, the walk does not repeat, and the
// operation goes on with the next row.
TEST_F(VolkitTest, WalkThatCannotEnterTouchesNothingElse) {
    // Both operations are run against both causes. In each case the listing shows a directory "d"
    // that "cd d" does not find.
    const NotEnteredCase cases[] = {
        {"delete, trailing blank", false, false},
        {"copy out, trailing blank", true, false},
        {"delete, removed meanwhile", false, true},
        {"copy out, removed meanwhile", true, true},
    };
    for (const NotEnteredCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory is really called "d " and holds a file. "sib" and "keep" stand beside it,
        // to be damaged if the walk went on from the wrong place. "next" is the row after it,
        // which must still be handled.
        Box().Dir("d ").File("d /x", "x").File("keep", "k").Dir("sib").File("sib/s", "s").File("next", "n").Write(m_box);
        std::unique_ptr<ScopedEnv> raw;
        if (c.ghost)
            raw.reset(new ScopedEnv("VOLKIT_LS_RAW", testenv::ColumnLine({{0, "d"}, {53, "("}}) + "\n" +
                                                         testenv::ColumnLine({{0, "next"}, {37, "1"}}) + "\n"));
        auto d = Open();
        // In the removed-directory cases this reads the two prepared lines, "d" and "next", in
        // place of the container's own entries.
        d->LoadDir(".");
        std::vector<int> rows = RowsOf(d->m_listing, {"d", "next"});
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        if (c.copy)
            d->CopyOut(&rows, nullptr);
        else
            d->Delete(&rows);
        raw.reset();
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(ENOENT, "d")));
        std::vector<std::string> cmds = CmdsFrom(before);
        // One "cd d" shows that the walk does not try again. There must be no "cd ..", because the
        // tool has not moved down, and going up would leave the directory in which the operation
        // runs.
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "cd d"), 1);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "cd .."), 0);
        for (const std::string& cmd : cmds) {
            EXPECT_EQ(cmd.find("keep"), std::string::npos) << cmd;
            EXPECT_EQ(cmd.find("sib"), std::string::npos) << cmd;
        }
        d.reset();
        std::vector<std::string> left;
        for (const auto& e : ReadBox(m_box).entries) left.push_back(e.first);
        if (c.copy) {
            // A copy leaves the container as it was. After a delete only "next" is missing, and "d
            // " keeps its contents.
            EXPECT_EQ(left, (std::vector<std::string>{"d ", "d /x", "keep", "next", "sib", "sib/s"}));
            EXPECT_EQ(ReadFile(m_host + "/next"), "n");
            EXPECT_FALSE(Exists(m_host + "/d"));
            // Removed so that the next copy case cannot pass on the file left by this one.
            unlink((m_host + "/next").c_str());
        } else {
            EXPECT_EQ(left, (std::vector<std::string>{"d ", "d /x", "keep", "sib", "sib/s"}));
        }
    }
}

// The walk's check of where the tool is holds for either form of the
// "pwd" reply, from a directory below the root too.
TEST_F(VolkitTest, WalksBelowTheRootWithEitherPwdForm) {
    for (bool slashForm : {false, true}) {
        SCOPED_TRACE(slashForm ? "pwd as /docs/sub" : "pwd as docs_sub");
        // The walked tree lies below "docs", so the expected place is more than a single name:
        // "docs_sub" in one form and "/docs/sub" in the other. "docs/keep" stands outside the walk
        // and must survive the delete.
        Box().Dir("docs").Dir("docs/sub").File("docs/sub/a_txt", "a").Dir("docs/sub/in").File("docs/sub/in/b", "b")
            .File("docs/keep", "k").Write(m_box);
        std::unique_ptr<ScopedEnv> form;
        if (slashForm) form.reset(new ScopedEnv("VOLKIT_PWD_SLASH", "1"));
        auto d = Open();
        d->LoadDir("docs");
        std::vector<int> rows = RowsOf(d->m_listing, {"sub"});
        d->CopyOut(&rows, nullptr);
        EXPECT_EQ(ReadFile(m_host + "/sub/a.txt"), "a");
        EXPECT_EQ(ReadFile(m_host + "/sub/in/b"), "b");
        // The rows chosen before the copy are used again, so the copy must leave the pane's
        // listing and the tool's directory as they were.
        d->Delete(&rows);
        EXPECT_TRUE(modal.Seen().empty());
        d.reset();
        std::vector<std::string> left;
        for (const auto& e : ReadBox(m_box).entries) left.push_back(e.first);
        EXPECT_EQ(left, (std::vector<std::string>{"docs", "docs/keep"}));
        RecordingDriver cleaner;
        // Clears the host copy, so that the second round has to produce its own files for the
        // reads above to succeed.
        cleaner.RemoveTree((m_host + "/sub").c_str());
    }
}

// Names that would read as options are never sent: left out, told once,
// the operation goes on.
TEST_F(VolkitTest, NamesThatReadAsOptionsAreNeitherReadNorRemoved) {
    Box().File("-fdd", "f").File("-x", "x").Dir("-d").File("-d/in", "in").File("ok", "ok").Write(m_box);
    // The copy comes first, because the delete removes "ok" from the container.
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy out" : "delete");
        auto d = Open();
        d->LoadDir(".");
        // "-d" is put first, so it is the name the single box shows for all three refused rows.
        // "ok" is last and is reached only if the operation goes on.
        std::vector<int> rows = RowsOf(d->m_listing, {"-d", "-fdd", "-x", "ok"});
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        if (copy)
            d->CopyOut(&rows, nullptr);
        else
            d->Delete(&rows);
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EINVAL, "-d")));
        std::vector<std::string> cmds = WithSlots(CmdsFrom(before));
        // One command in total: "-d" is not entered, so there is no "cd" or "ls" for it either.
        EXPECT_EQ(cmds, (std::vector<std::string>{copy ? "cp ok >" + m_host + "/(new)" : "rm ok"}));
    }
    EXPECT_EQ(ReadFile(m_host + "/ok"), "ok");
    EXPECT_FALSE(Exists(m_host + "/-d"));
    std::vector<std::string> left;
    for (const auto& e : ReadBox(m_box).entries) left.push_back(e.first);
    // The refused entries are still there after the delete, including the file inside "-d".
    EXPECT_EQ(left, (std::vector<std::string>{"-d", "-d/in", "-fdd", "-x"}));
}

struct SingleRefusal {
    const char* what;
    std::function<int(VolkitDriver&)> call;
    std::string errPath;
};

// View, information and directories outside a copy or delete: a refused
// value sends nothing, gives a non-zero result and is shown once.
TEST_F(VolkitTest, RefusedValuesOfSingleOperationsAreShownOnce) {
    Box().File("-x", "x").File("f", "f").Write(m_box);
    std::string spaced = m_dir + "/with blank";
    const SingleRefusal cases[] = {
        {"view a name like an option", [&](VolkitDriver& d) { return d.Extract(m_dir + "/v", "-x"); }, "-x"},
        {"view an empty name", [&](VolkitDriver& d) { return d.Extract(m_dir + "/v", ""); }, ""},
        {"view into a path with a blank", [&](VolkitDriver& d) { return d.Extract(spaced, "f"); }, spaced},
        {"information into a path with a blank", [&](VolkitDriver& d) { return d.Info(spaced); }, spaced},
        {"information into an empty path", [](VolkitDriver& d) { return d.Info(""); }, ""},
    };
    // One driver serves all the cases, so each case also shows that the refusal before it left no
    // error behind.
    auto d = Open();
    d->LoadDir(".");
    for (const SingleRefusal& c : cases) {
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        // The caller gets EINVAL back even though the driver has already shown the box and cleared
        // its own error.
        EXPECT_EQ(c.call(*d), EINVAL) << c.what;
        EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{}) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EINVAL, c.errPath))) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
        EXPECT_EQ(d->m_errPath, "") << c.what;
    }
    // A refused view must not create its target file either.
    EXPECT_FALSE(Exists(m_dir + "/v"));
}

// A relative container path that begins with '-' stands where the tool
// reads options: it gets "./" in front.
TEST_F(VolkitTest, RelativeContainerThatReadsAsAnOptionGetsADirectory) {
    // Written into the host directory, which is the working directory, so the bare relative name
    // finds it.
    Box().File("f", "x").Write(m_host + "/-box.win");
    VolkitDriver d("-box.win");
    ASSERT_EQ(d.m_error, 0);
    d.LoadDir(".");
    // The pane keeps the name as it was given. Only the tool's start argument gets the "./".
    EXPECT_EQ(d.m_path, "-box.win:");
    // ".", ".." and "f": the container was really opened under the changed path.
    EXPECT_EQ(d.m_listing.size(), 3u);
    EXPECT_EQ(Log().args, (std::vector<std::string>{"-W", "./-box.win"}));
}

// What each operation's progress dialog shows: its title, its caption line
// and one item per file, in the tool's order within a directory.
TEST_F(VolkitCopyOutTest, ProgressDialogShowsOperationAndItems) {
    WriteFile(m_host + "/notes.txt", "n");
    mkdir((m_host + "/sub").c_str(), 0700);
    WriteFile(m_host + "/sub/x.txt", "x");
    HostPane host({HostEntry("notes.txt", false), HostEntry("sub", true)});
    auto d = Open();
    // The copy goes into "docs", so afterwards "docs" also holds "notes_txt" and its "sub" also
    // holds "x_txt". That is why both turn up in the lists of the later operations.
    d->LoadDir("docs");
    std::vector<std::string> shown;
    std::vector<int> in = {0, 1};
    // Needed again before each operation, since the watcher is put into the dialog of one
    // operation and goes with it.
    WatchProgress(d.get(), &shown);
    d->CopyIn(&host, &in);
    EXPECT_EQ(shown, (std::vector<std::string>{"Working..|Copying:|notes_txt", "Working..|Copying:|sub_x_txt"}));

    d->LoadDir("/");
    std::vector<int> rows = RowsOf(d->m_listing, {"read_me_txt", "docs"});
    shown.clear();
    WatchProgress(d.get(), &shown);
    d->CopyOut(&rows, nullptr);
    // Directories get no item of their own. The files of "sub" come between those of "docs",
    // because the walk goes down as soon as it meets the directory.
    EXPECT_EQ(shown, (std::vector<std::string>{"Working..|Copying:|read_me_txt", "Working..|Copying:|a_txt",
                                               "Working..|Copying:|b_c_txt", "Working..|Copying:|x_txt",
                                               "Working..|Copying:|notes_txt"}));

    shown.clear();
    WatchProgress(d.get(), &shown);
    // Deletes by the rows already used for the copy; the listing has not been loaded again in
    // between.
    d->Delete(&rows);
    EXPECT_EQ(shown, (std::vector<std::string>{"Working..|Deleting:|read_me_txt", "Working..|Deleting:|a_txt",
                                               "Working..|Deleting:|b_c_txt", "Working..|Deleting:|x_txt",
                                               "Working..|Deleting:|notes_txt"}));
    d->LoadDir("/");
    // Only "." and ".." are left at the root.
    EXPECT_EQ(d->m_listing.size(), 2u);
    EXPECT_TRUE(modal.Seen().empty());
    PumpEvents();
}

using VolkitDeleteTest = VolkitTest;

// A directory can be removed only when it is empty, so the walk deletes what it finds, goes back
// up and then sends "rmdir". After each "cd", downward or upward, it asks for "pwd" before going
// on, so that no "rm" is sent from the wrong directory.
TEST_F(VolkitDeleteTest, TreesGoContentsFirst) {
    Box()
        .Dir("docs")
        .File("docs/a_txt", "a")
        .Dir("docs/sub")
        .File("docs/sub/b_txt", "b")
        .File("docs/z_txt", "z")
        .File("f", "f")
        .File("keep", "k")
        .Write(m_box);
    auto d = Open();
    d->LoadDir(".");
    // "." and ".." are among the rows and must be passed over: entering ".." would take the delete
    // outside the chosen entries.
    std::vector<int> rows = RowsOf(d->m_listing, {"..", "docs", "f", "."});
    size_t before = Log().cmds.size();
    EXPECT_EQ(d->Delete(&rows), 0);
    EXPECT_EQ(CmdsFrom(before), (std::vector<std::string>{"cd docs", "pwd", "ls", "rm a_txt", "cd sub", "pwd", "ls",
                                                          "rm b_txt", "cd ..", "pwd", "rmdir sub", "rm z_txt", "cd ..",
                                                          "pwd", "rmdir docs", "rm f"}));
    BoxContents box = ReadBox(m_box);
    ASSERT_EQ(box.entries.size(), 1u);
    EXPECT_TRUE(box.entries.count("keep"));
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(d->m_progress, nullptr);
}

struct DeleteStopCase {
    const char* what;
    Box box;
    const char* abortAt;  // null: no abort
    std::vector<std::string> cmds;
    std::vector<std::string> left;  // the container's entries afterwards
    int boxes;                      // error boxes shown
};

// However the walk ends, the driver goes back up and asks for the directory's removal. If "a_txt"
// was the last file, "docs" goes. If "b_txt" is still there, the tool keeps the directory, and
// after an abort this is not reported. A refused name stops the walk before "b_txt" and is told in
// one box.
TEST_F(VolkitDeleteTest, StoppedWalkStillAsksToRemoveItsDirectory) {
    const DeleteStopCase cases[] = {
        {"abort at the last file",
         Box().Dir("docs").File("docs/a_txt", "a").File("keep", "k"),
         "a_txt",
         {"cd docs", "pwd", "ls", "rm a_txt", "cd ..", "pwd", "rmdir docs"},
         {"keep"},
         0},
        {"abort with files left",
         Box().Dir("docs").File("docs/a_txt", "a").File("docs/b_txt", "b").File("keep", "k"),
         "a_txt",
         {"cd docs", "pwd", "ls", "rm a_txt", "cd ..", "pwd", "rmdir docs"},
         {"docs", "docs/b_txt", "keep"},
         0},
        {"refused entry inside",
         Box().Dir("docs").File("docs/two words", "a").File("docs/b_txt", "b").File("keep", "k"),
         nullptr,
         {"cd docs", "pwd", "ls", "cd ..", "pwd", "rmdir docs"},
         {"docs", "docs/b_txt", "docs/two words", "keep"},
         1},
    };
    for (const DeleteStopCase& c : cases) {
        // Each case replaces the container left by the one before.
        c.box.Write(m_box);
        auto d = Open();
        d->LoadDir(".");
        std::vector<int> rows = RowsOf(d->m_listing, {"docs"});
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        if (c.abortAt) AbortAtItem(d.get(), c.abortAt);
        // Queues just as many answers as boxes are expected, none for the abort cases.
        for (int i = 0; i < c.boxes; ++i) modal.Answer(wxID_OK);
        d->Delete(&rows);
        EXPECT_EQ(CmdsFrom(before), c.cmds) << c.what;
        std::vector<std::string> left;
        for (const auto& e : ReadBox(m_box).entries) left.push_back(e.first);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(modal.Seen().size(), seen + (size_t)c.boxes) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
        PumpEvents();
    }
}

// The name is refused before any command, so the walk does not start. All three entries stay, and
// the one box names the directory as it stands in the container.
TEST_F(VolkitDeleteTest, DirectoryWithBlankIsNotEntered) {
    Box().Dir("two words").File("two words/x", "x").File("sibling", "s").Write(m_box);
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = RowsOf(d->m_listing, {"two words"});
    size_t before = Log().cmds.size();
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{});
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EINVAL, "two words")));
    EXPECT_EQ(ReadBox(m_box).entries.size(), 3u);
}

TEST_F(VolkitDeleteTest, ToolEndingMidDeleteStopsWithOneBox) {
    Box().Dir("docs").File("docs/a", "a").File("docs/b", "b").File("z", "z").Write(m_box);
    // version, cd ., pwd, ls, cd docs, pwd, ls: gone before "rm a"
    ScopedEnv exitAfter("VOLKIT_EXIT_AFTER", "7");
    auto d = Open();
    d->LoadDir(".");
    // "z" is a plain file after the directory. It must not be tried once the tool is gone, which
    // would bring a second box.
    std::vector<int> rows = RowsOf(d->m_listing, {"docs", "z"});
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString(ProblemText(EPIPE, "a")));
    EXPECT_EQ(Log().cmds.back(), "ls");  // the tool read nothing after it
    // "docs", its two files and "z": nothing was deleted.
    EXPECT_EQ(ReadBox(m_box).entries.size(), 4u);
    EXPECT_EQ(d->m_error, 0);
}

using VolkitMkDirTest = VolkitTest;

struct MkDirCase {
    const char* curDir;  // "" for the root
    std::string name;
    bool sent;
    std::string errPath;
};

// The limit counts the whole QL name: the directory's own, "_" and the
// new name, whichever form the tool's "pwd" reply takes below the root.
TEST_F(VolkitMkDirTest, NameLimitsAtTheRootAndInsideADirectory) {
    const MkDirCase cases[] = {
        {"", "new", true, ""},
        {"", "v1.2", true, ""},  // a typed name goes as typed
        {"", std::string(36, 'r'), true, ""},
        {"", std::string(37, 'r'), false, std::string(37, 'r')},
        {"", "", false, ""},
        {"work", "inner", true, ""},
        {"work", std::string(31, 'w'), true, ""},  // work_ + 31 = 36
        {"work", std::string(32, 'w'), false, "work_" + std::string(32, 'w')},
        {"work", "", false, "work_"},
        {"work/old", std::string(27, 'o'), true, ""},  // work_old_ + 27 = 36
        {"work/old", std::string(28, 'o'), false, "work_old_" + std::string(28, 'o')},
    };
    // The container is written once per form and then collects the directories of all the cases,
    // so every accepted name has to be new in its directory.
    for (bool slashForm : {false, true}) {
        SCOPED_TRACE(slashForm ? "pwd as /work/old" : "pwd as work_old");
        Box().Dir("work").Dir("work/old").Write(m_box);
        std::unique_ptr<ScopedEnv> form;
        if (slashForm) form.reset(new ScopedEnv("VOLKIT_PWD_SLASH", "1"));
        auto d = Open();
        for (const MkDirCase& c : cases) {
            d->LoadDir("/");
            std::string dir = c.curDir;
            // Enters the directory one level at a time: "work/old" loads "work" and then "old". An
            // empty string skips the loop and stays at the root.
            for (size_t at = 0; !dir.empty();) {
                size_t slash = dir.find('/', at);
                d->LoadDir(dir.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
                if (slash == std::string::npos) break;
                at = slash + 1;
            }
            size_t before = Log().cmds.size();
            size_t seen = modal.Seen().size();
            if (!c.sent) modal.Answer(wxID_OK);
            int rc = d->MkDir(c.name, 0777);
            if (c.sent) {
                EXPECT_EQ(rc, 0) << c.name;
                EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{"mkdir " + c.name}) << c.name;
                EXPECT_EQ(modal.Seen().size(), seen) << c.name;
            } else {
                // Refused: nothing sent, the reason shown once.
                EXPECT_EQ(rc, ENAMETOOLONG) << c.name;
                EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{}) << c.name;
                ASSERT_EQ(modal.Seen().size(), seen + 1) << c.name;
                EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(ENAMETOOLONG, c.errPath))) << c.name;
            }
            EXPECT_EQ(d->m_error, 0) << c.name;
            EXPECT_EQ(d->m_errPath, "") << c.name;
        }
        d.reset();
        BoxContents box = ReadBox(m_box);
        EXPECT_TRUE(box.entries["new"].dir);
        EXPECT_TRUE(box.entries["v1.2"].dir);
        EXPECT_TRUE(box.entries["work/inner"].dir);
        EXPECT_TRUE(box.entries["work/" + std::string(31, 'w')].dir);
        EXPECT_TRUE(box.entries["work/old/" + std::string(27, 'o')].dir);
        // The two directories written at the start plus the six accepted names: three at the root,
        // two in "work" and one in "work/old".
        EXPECT_EQ(box.entries.size(), 8u);
    }
}

struct RefusedValueCase {
    const char* what;
    std::string name;
    int error;
};

// Refused values outside a copy or delete: nothing sent, a non-zero
// result, one box, and the error cleared again.
TEST_F(VolkitMkDirTest, RefusedNamesAreShownOnce) {
    const RefusedValueCase cases[] = {
        {"blank", "my dir", EINVAL},
        {"line break", "x\nrm y", EINVAL},
        {"reads as an option", "-x", EINVAL},
    };
    Box().File("y", "y").Write(m_box);
    auto d = Open();
    d->LoadDir(".");
    for (const RefusedValueCase& c : cases) {
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        EXPECT_EQ(d->MkDir(c.name, 0777), c.error) << c.what;
        EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{}) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(modal.Seen().back().title, "Problem!") << c.what;
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(c.error, c.name))) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
        EXPECT_EQ(d->m_errPath, "") << c.what;
    }
    d.reset();
    // The container is read after the driver is gone. "y" as its only entry shows that no refused
    // name created a directory, whole or in part.
    BoxContents box = ReadBox(m_box);
    EXPECT_EQ(box.entries.size(), 1u);
    EXPECT_TRUE(box.entries.count("y"));
}

using VolkitInfoTest = VolkitTest;

// The driver asks the tool to write its information into the given path, so the reply is found in
// the file and not in the driver. The path contains no blank, which would be refused.
TEST_F(VolkitInfoTest, InformationGoesIntoTheHostFile) {
    Box().Label("MYDISK").Write(m_box);
    auto d = Open();
    std::string out = m_dir + "/info.txt";
    EXPECT_EQ(d->Info(out), 0);
    EXPECT_EQ(CmdsFrom(1), std::vector<std::string>{"info >" + out});
    std::string text = ReadFile(out);
    EXPECT_NE(text.find("file " + m_box), std::string::npos) << text;
    EXPECT_NE(text.find("Label MYDISK"), std::string::npos) << text;
}

// Gives null when another kind of dialog is shown.
QxlFormatDialog* AsFormat(wxDialog* d) { return dynamic_cast<QxlFormatDialog*>(d); }

using VolkitFormatTest = VolkitTest;

// The dialog opens with the values from the tool's "info" reply; the size of 8 is the one
// Box::Write puts into each container. After OK the old container is closed before the new one is
// formatted and opened. The label is last on the command line and may hold a blank.
TEST_F(VolkitFormatTest, AnsweredDialogFormatsAndOpensTheNewFile) {
    Box().Label("OLD").File("f", "x").Write(m_box);
    auto d = Open();
    std::string fresh = m_dir + "/fresh.win";
    wxString shownFile, shownLabel, shownSize;
    // The lambda runs while the dialog is shown inside Format. The first values are read before
    // they are replaced, and the assertions on them follow after the dialog is gone.
    modal.Run([&](wxDialog* dlg) {
        QxlFormatDialog* f = AsFormat(dlg);
        // Ends the lambda, not the test, if the dialog is of another type.
        ASSERT_NE(f, nullptr);
        shownFile = f->m_fileText->GetValue();
        shownLabel = f->m_labelText->GetValue();
        shownSize = f->m_sizeText->GetValue();
        f->m_fileText->SetValue(fresh);
        f->m_labelText->SetValue("NEW LABEL");
        f->m_sizeText->SetValue("16");
        ClickButton(dlg, wxID_OK);
    });
    EXPECT_EQ(d->Format(nullptr), 0);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Disk Format");
    EXPECT_EQ(shownFile, wxString(m_box));
    EXPECT_EQ(shownLabel, "OLD");
    EXPECT_EQ(shownSize, "8");
    EXPECT_EQ(CmdsFrom(1), (std::vector<std::string>{"info", "close", "format " + fresh + " 16 NEW LABEL",
                                                     "open " + fresh}));
    // The driver now stands on the new file, so later listings and the pane's path come from
    // there.
    EXPECT_EQ(d->m_medium, fresh);
    BoxContents box = ReadBox(fresh);
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.label, "NEW LABEL");
    EXPECT_EQ(box.sizeMb, 16);
    EXPECT_TRUE(box.entries.empty());
    d->LoadDir("/");
    EXPECT_EQ(d->m_path, fresh + ":");
    EXPECT_EQ(d->m_listing.size(), 2u);
}

struct FormatEndCase {
    const char* what;
    const char* var;
    const char* value;
    bool dialog;       // the format dialog came up
    const char* item;  // "box" or "fresh": the file the box names
};

// The tool ending during a format is told once, naming the container, and
// the format gives -1.
TEST_F(VolkitFormatTest, ToolEndingIsShownOnce) {
    const FormatEndCase cases[] = {
        {"gone before the information", "VOLKIT_EXIT_AFTER", "1", false, "box"},
        {"information without its end", "VOLKIT_NO_EOM", "info", false, "box"},
        {"format without its end", "VOLKIT_NO_EOM", "format", true, "fresh"},
    };
    std::string fresh = m_dir + "/fresh.win";
    for (const FormatEndCase& c : cases) {
        Box().Write(m_box);
        ScopedEnv env(c.var, c.value);
        auto d = Open();
        size_t seen = modal.Seen().size();
        if (c.dialog)
            modal.Run([&](wxDialog* dlg) {
                AsFormat(dlg)->m_fileText->SetValue(fresh);
                ClickButton(dlg, wxID_OK);
            });
        modal.Answer(wxID_OK);
        EXPECT_EQ(d->Format(nullptr), -1) << c.what;
        // The recorder counts the format dialog as well, so a case that reaches it adds two
        // entries: the dialog and the error box.
        ASSERT_EQ(modal.Seen().size(), seen + (c.dialog ? 2 : 1)) << c.what;
        std::string item = std::string(c.item) == "box" ? m_box : fresh;
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EPIPE, item))) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
    }
}

// "info" is sent before the dialog, so it is logged even when the user cancels. The result is 0,
// as a cancel is no error, and without a "close" the old container stays in use.
TEST_F(VolkitFormatTest, CancelSendsNothingMore) {
    Box().Write(m_box);
    auto d = Open();
    modal.Answer(wxID_CANCEL);
    EXPECT_EQ(d->Format(nullptr), 0);
    EXPECT_EQ(CmdsFrom(1), std::vector<std::string>{"info"});
    EXPECT_EQ(d->m_medium, m_box);
}

// The reply is cut to a few lines or to none. Values for the dialog are then missing, so Format
// gives -1 without a dialog and without an error box. No answer is queued, since none should be
// needed.
TEST_F(VolkitFormatTest, ShortInformationReplyGivesNoDialog) {
    Box().Write(m_box);
    for (const char* lines : {"3", "1", "0"}) {
        ScopedEnv env("VOLKIT_INFO_LINES", lines);
        VolkitDriver d(m_box);
        size_t before = Log().cmds.size();
        EXPECT_EQ(d.Format(nullptr), -1) << lines;
        EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{"info"}) << lines;
    }
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(VolkitFormatTest, FirstLineWithoutFileGivesNoDialogAndReadsTheReplyToItsEnd) {
    Box().File("f", "x").Write(m_box);
    ScopedEnv env("VOLKIT_INFO_LINE1", "container " + m_box);
    auto d = Open();
    EXPECT_EQ(d->Format(nullptr), -1);
    EXPECT_EQ(CmdsFrom(1), std::vector<std::string>{"info"});
    EXPECT_TRUE(modal.Seen().empty());
    // The rest of the reply is gone: the next command reads its own.
    d->LoadDir(".");
    EXPECT_EQ(d->m_curDir, "");
    // ".", ".." and "f". Lines left over from the "info" reply would have been taken for the
    // answer to "cd" or "ls" and would show here or in m_curDir.
    ASSERT_EQ(d->m_listing.size(), 3u);
    EXPECT_EQ(d->m_listing[2].name, "f");
}

// The directory of the new file does not exist, so formatting it fails after the old container has
// been closed. The driver tells the error and sends "open" without a name, which brings the old
// container back. Format still returns 0.
TEST_F(VolkitFormatTest, NotWritableNewFileReopensTheOldOne) {
    Box().File("f", "x").Write(m_box);
    auto d = Open();
    std::string bad = m_dir + "/no_such_dir/new.win";
    modal.Run([&](wxDialog* dlg) {
        AsFormat(dlg)->m_fileText->SetValue(bad);
        ClickButton(dlg, wxID_OK);
    });
    modal.Answer(wxID_OK);
    EXPECT_EQ(d->Format(nullptr), 0);
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(modal.Seen()[1].title, "Problem!");
    EXPECT_EQ(modal.Seen()[1].message, wxString(ProblemText(ENOENT, bad)));
    std::vector<std::string> cmds = CmdsFrom(1);
    // "info", "close", the "format" that fails and the "open".
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[3], "open");
    EXPECT_EQ(d->m_medium, m_box);
    d->LoadDir("/");
    EXPECT_EQ(d->m_listing.size(), 3u);  // the old container is open again
}

struct BadFormatCase {
    const char* what;
    const char* file;   // null: unchanged
    const char* label;  // null: unchanged
    std::string errPath;
};

// Values typed into the dialog are checked before anything is closed, so the log gains only the
// "info" that filled the dialog. A line break in either field would start a second command, "rm
// f", which is why the container holds a file of that name. A blank is refused in the file but
// allowed in a label.
TEST_F(VolkitFormatTest, RefusedFileAndLabelValues) {
    Box().File("f", "x").Write(m_box);
    const BadFormatCase cases[] = {
        {"blank in file", "/tmp/a b.win", nullptr, "/tmp/a b.win"},
        {"line feed in file", "/tmp/a\nrm f", nullptr, "/tmp/a\nrm f"},
        {"empty file", "", nullptr, ""},
        {"line feed in label", nullptr, "L\nrm f", "L\nrm f"},
        {"carriage return in label", nullptr, "L\rrm f", "L\rrm f"},
        {"label that reads as an option", nullptr, "-fhd", "-fhd"},
    };
    auto d = Open();
    // The same driver runs through all the cases: a refusal must leave the container open, or the
    // next "info" would fail.
    for (const BadFormatCase& c : cases) {
        size_t before = Log().cmds.size();
        size_t seen = modal.Seen().size();
        modal.Run([&](wxDialog* dlg) {
            if (c.file) AsFormat(dlg)->m_fileText->SetValue(c.file);
            if (c.label) AsFormat(dlg)->m_labelText->SetValue(c.label);
            ClickButton(dlg, wxID_OK);
        });
        modal.Answer(wxID_OK);
        EXPECT_EQ(d->Format(nullptr), EINVAL) << c.what;
        EXPECT_EQ(CmdsFrom(before), std::vector<std::string>{"info"}) << c.what;
        // The format dialog and the error box.
        ASSERT_EQ(modal.Seen().size(), seen + 2) << c.what;
        EXPECT_EQ(modal.Seen().back().message, wxString(ProblemText(EINVAL, c.errPath))) << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
    }
    d.reset();
    for (const std::string& cmd : Log().cmds) EXPECT_NE(cmd, "rm f");
    // "f" is still there, so none of the embedded commands was carried out.
    EXPECT_TRUE(ReadBox(m_box).entries.count("f"));
}

}  // namespace
