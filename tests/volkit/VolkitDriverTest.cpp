// The QXL.WIN driver's tool process against the volkit double: start,
// version check, I/O mode, navigation, listing and the end of the tool.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "VolkitTestUtil.h"

namespace {

using testenv::ScopedEnv;

std::vector<std::string> Names(const std::vector<SourceEntry>& listing) {
    std::vector<std::string> names;
    for (const SourceEntry& e : listing) names.push_back(e.name);
    return names;
}

// The result points into the listing, so it holds only until the listing changes, as the next
// LoadDir makes it do.
const SourceEntry* Find(const std::vector<SourceEntry>& listing, const std::string& name) {
    for (const SourceEntry& e : listing)
        if (e.name == name) return &e;
    return nullptr;
}

using VolkitStartTest = VolkitTest;

TEST_F(VolkitStartTest, WritableFileStartsWithWriteOptionAndAsksVersion) {
    Box().Write(m_box);
    {
        auto d = Open();
        EXPECT_FALSE(d->m_fileReadOnly);
        EXPECT_TRUE(d->m_writable);
        EXPECT_STREQ(d->GetVersion(), "volkit 1.13");
        EXPECT_EQ(d->m_medium, m_box);
    }
    // The log is read after the block has destroyed the driver; before that "quit" would be
    // missing from the commands.
    ToolLog log = Log();
    EXPECT_EQ(log.args, (std::vector<std::string>{"-W", m_box}));
    EXPECT_EQ(log.cmds, (std::vector<std::string>{"version", "quit"}));
    EXPECT_TRUE(modal.Seen().empty());
}

TEST_F(VolkitStartTest, PathWithBlankIsOneArgument) {
    // The new name is set before the box is written and opened. The exact argument list below then
    // shows that the blank did not split the path in two.
    m_box = m_dir + "/my box.win";
    Box().Write(m_box);
    { auto d = Open(); }
    EXPECT_EQ(Log().args, (std::vector<std::string>{"-W", m_box}));
}

// Root may write any file, so the read-only start is checked in a child
// running as an unprivileged user.
TEST_F(VolkitStartTest, ReadOnlyFileStartsWithoutWriteOptionAndStaysReadOnly) {
    char tmpl[] = "/tmp/volkit-ro.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // mkdtemp makes the directory with mode 0700, which another user cannot enter. With 0755 that
    // user can enter but not create files, so the log and the trace are made beforehand and opened
    // to all with 0666.
    chmod(dir.c_str(), 0755);
    std::string box = dir + "/ro.win", log = dir + "/log", trace = dir + "/trace";
    Box().File("f", "x").Write(box);
    chmod(box.c_str(), 0444);
    for (const std::string& f : {log, trace}) {
        testenv::WriteFile(f, "");
        chmod(f.c_str(), 0666);
    }
    ScopedEnv logEnv("VOLKIT_LOG", log);
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    // The child's values come back through a pipe as five ints, in the order of the expectations
    // below, so that the parent does the checking.
    testenv::RunUnprivileged([&] {
        close(results[0]);
        int fd = open(trace.c_str(), O_WRONLY | O_TRUNC);
        // SetMode writes its trace line to stderr, which goes to the trace file here for the
        // parent to compare.
        dup2(fd, 2);
        VolkitDriver* d = new VolkitDriver(box);
        int r[5] = {d->m_error, d->m_fileReadOnly, d->m_writable, d->SetMode(1), d->m_writable};
        // Deleting the driver sends "quit", which the expected command list ends with.
        delete d;
        (void)!write(results[1], r, sizeof r);
        return 0;
    });
    // Without closing the parent's own write end, the read below would wait forever if the child
    // ended without writing. With it closed, read returns 0 and the size check fails.
    close(results[1]);
    int r[5] = {9, 9, 9, 9, 9};
    ssize_t got = read(results[0], r, sizeof r);
    close(results[0]);
    ASSERT_EQ(got, (ssize_t)sizeof r);
    EXPECT_EQ(r[0], 0);  // usable
    EXPECT_EQ(r[1], 1);  // m_fileReadOnly
    EXPECT_EQ(r[2], 0);  // not writable from the start
    EXPECT_EQ(r[3], 0);  // SetMode(1) applies 0
    EXPECT_EQ(r[4], 0);
    ToolLog tool = ReadToolLog(log);
    EXPECT_EQ(tool.args, (std::vector<std::string>{box}));
    EXPECT_EQ(tool.cmds, (std::vector<std::string>{"version", "RO", "quit"}));
    EXPECT_EQ(testenv::ReadFile(trace), "RO 0\n");
    for (const std::string& f : {box, log, trace}) unlink(f.c_str());
    rmdir(dir.c_str());
}

struct VersionCase {
    const char* env;  // VOLKIT_VERSION, null for the double's own
    bool usable;
};

TEST_F(VolkitStartTest, VersionCheck) {
    // Minor versions count as whole numbers, not decimals: in ReadToolVersion's terms 1.5 is 105
    // and 1.13 is 113, so 1.5 is too old. A text without the word "volkit" gives 0 and is refused
    // too, even with the right number in it.
    const VersionCase cases[] = {
        {nullptr, true},  {"volkit 1.13", true}, {"volkit 2.0", true},     {"volkit 1.5", false},
        {"", false},      {"version 1.13", false}, {"volkit 1.12", false},
    };
    Box().Write(m_box);
    for (const VersionCase& c : cases) {
        std::unique_ptr<ScopedEnv> env;
        if (c.env) env.reset(new ScopedEnv("VOLKIT_VERSION", c.env));
        // The list of seen dialogs grows over all cases, so each case is measured against the
        // count before its driver starts. The driver is declared after env and therefore ends
        // before the variable is restored.
        size_t seen = modal.Seen().size();
        if (!c.usable) modal.Answer(wxID_OK);
        VolkitDriver d(m_box);
        EXPECT_EQ(d.m_error, c.usable ? 0 : -1) << (c.env ? c.env : "default");
        ASSERT_EQ(modal.Seen().size(), seen + (c.usable ? 0 : 1)) << (c.env ? c.env : "default");
        if (!c.usable) {
            EXPECT_EQ(modal.Seen().back().title, "Problem!");
            EXPECT_EQ(modal.Seen().back().message, "volkit version mismatch\nMinimum required version is 1.13");
            // The tool is left running for the destructor to end.
            EXPECT_NE(d.m_process, nullptr);
        }
    }
}

TEST_F(VolkitStartTest, UnreadableOrMissingFileStartsNothing) {
    modal.Answer(wxID_OK);
    std::string missing = m_dir + "/none.win";
    VolkitDriver d(missing);
    EXPECT_EQ(d.m_error, -1);
    EXPECT_EQ(d.m_process, nullptr);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error running volkit\n" + missing + "\n" + strerror(ENOENT)));
    EXPECT_FALSE(testenv::Exists(m_log));
}

TEST_F(VolkitStartTest, ToolNotFound) {
    Box().Write(m_box);
    // The box itself is readable here; ENOENT comes from looking up the program in a PATH that
    // does not hold it. The message still names the box.
    ScopedEnv path("PATH", m_dir + "/nowhere");
    modal.Answer(wxID_OK);
    VolkitDriver d(m_box);
    EXPECT_EQ(d.m_error, -1);
    EXPECT_EQ(d.m_process, nullptr);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error running volkit\n" + m_box + "\n" + strerror(ENOENT)));
}

TEST_F(VolkitStartTest, SetModeSendsModeAndWritesTraceLine) {
    Box().Write(m_box);
    auto d = Open();
    testing::internal::CaptureStderr();
    short applied1 = d->SetMode(1);
    bool writable1 = d->m_writable;
    short applied0 = d->SetMode(0);
    bool writable0 = d->m_writable;
    std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(applied1, 1);
    EXPECT_TRUE(writable1);
    EXPECT_EQ(applied0, 0);
    EXPECT_FALSE(writable0);
    EXPECT_EQ(trace, "RW 1\nRO 0\n");
    // Command 0 is the "version" sent at the start, so the list from 1 holds just the two mode
    // commands.
    EXPECT_EQ(CmdsFrom(1), (std::vector<std::string>{"RW", "RO"}));
    EXPECT_STREQ(d->GetVersion(), "volkit 1.13");  // a reply without lines keeps it
}

TEST_F(VolkitStartTest, ModeReplyLinesReplaceVersionText) {
    Box().Write(m_box);
    // The version text is not fixed at the start: a mode reply that carries lines overwrites what
    // GetVersion returns.
    ScopedEnv reply("VOLKIT_MODE_REPLY", "mode changed");
    auto d = Open();
    testing::internal::CaptureStderr();
    d->SetMode(1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(d->GetVersion(), "mode changed");
}

TEST_F(VolkitStartTest, ReadOnlyModeRefusesWritesInTheTool) {
    Box().File("keep", "old").Write(m_box);
    testenv::WriteFile(m_host + "/new.txt", "new");
    auto d = Open();
    testing::internal::CaptureStderr();
    d->SetMode(0);
    testing::internal::GetCapturedStderr();
    d->CopyInFile("new.txt");
    d->MkDir("dir", 0);
    EXPECT_EQ(d->m_error, 0);  // the tool's replies are not examined
    // As m_error stays 0, only the box shows the refusal: still one entry, with its old data. The
    // driver did send both commands, as the last check shows.
    BoxContents box = ReadBox(m_box);
    EXPECT_EQ(box.entries.size(), 1u);
    EXPECT_EQ(box.entries["keep"].data, "old");
    EXPECT_EQ(CmdsFrom(2), (std::vector<std::string>{"wr " + m_host + "/new.txt new_txt", "mkdir dir"}));
}

// Every test here starts from a box with two directories and two files at the root. They are added
// out of order, so a sorted listing does not simply repeat the order of creation.
class VolkitNavTest : public VolkitTest {
protected:
    void SetUp() override {
        VolkitTest::SetUp();
        Box()
            .File("zeta", "zz", "31/12/99 23:59:59")
            .Dir("docs")
            .File("docs/a_txt", "aaa")
            .Dir("docs/sub")
            .File("docs/sub/b_txt", "b")
            .File("Alpha", "12345", "01/01/00 00:00:00", true)
            .Dir("bin")
            .Write(m_box);
    }
};

TEST_F(VolkitNavTest, RootListingSortedWithPseudoEntries) {
    auto d = Open();
    EXPECT_EQ(d->LoadDir("."), 0);
    EXPECT_EQ(d->m_curDir, "");
    EXPECT_EQ(d->m_path, m_box + ":");
    // The pseudo entries come first, then directories, then files, each group by name. That is why
    // "bin" and "docs" stand before "Alpha".
    EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", "..", "bin", "docs", "Alpha", "zeta"}));
    const SourceEntry* alpha = Find(d->m_listing, "Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->size, 5);
    // 0x8000 marks a file and 0x40 is added for an executable one, as the last argument of File
    // made Alpha.
    EXPECT_EQ(alpha->mode, 0x8040);
    const SourceEntry* zeta = Find(d->m_listing, "zeta");
    ASSERT_NE(zeta, nullptr);
    EXPECT_EQ(zeta->mode, 0x8000);
    struct tm t = {};
    t.tm_mday = 31;
    // Months count from 0 and years from 1900, so 11 and 99 mean December 1999. tm_isdst stays 0,
    // which takes the time as standard time.
    t.tm_mon = 11;
    t.tm_year = 99;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    EXPECT_EQ(zeta->date, mktime(&t));
    for (const SourceEntry& e : d->m_listing)
        if (e.name == "." || e.name == ".." || e.name == "docs") {
            EXPECT_EQ(e.mode, 0x4000) << e.name;
            EXPECT_EQ(e.date, -1) << e.name;
        }
    // Each LoadDir of an accepted name sends these three commands; other tests here count on that
    // number when they index the log.
    EXPECT_EQ(CmdsFrom(1), (std::vector<std::string>{"cd .", "pwd", "ls"}));
}

TEST_F(VolkitNavTest, IntoSubdirectoriesUpAndToTheRoot) {
    auto d = Open();
    d->LoadDir(".");
    struct Step {
        const char* dir;
        const char* curDir;
        std::vector<std::string> names;
    };
    // Each step starts where the one before ended, so their order matters. The name sent is
    // relative, while m_curDir holds the whole path joined with "_": "sub" below "docs" gives
    // "docs_sub".
    const Step steps[] = {
        {"docs", "docs", {".", "..", "sub", "a_txt"}},
        {"sub", "docs_sub", {".", "..", "b_txt"}},
        {"..", "docs", {".", "..", "sub", "a_txt"}},
        {"sub", "docs_sub", {".", "..", "b_txt"}},
        {"/", "", {".", "..", "bin", "docs", "Alpha", "zeta"}},
        {"bin", "bin", {".", ".."}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(d->LoadDir(s.dir), 0);
        EXPECT_EQ(d->m_curDir, s.curDir) << s.dir;
        EXPECT_EQ(d->m_path, m_box + ":" + s.curDir) << s.dir;
        EXPECT_EQ(Names(d->m_listing), s.names) << s.dir;
    }
    // The first four commands are "version" and the three of the opening LoadDir. Each step then
    // takes three, so the fifth step, "/", begins at index 4 * 3 = 12.
    std::vector<std::string> cmds = CmdsFrom(4);
    ASSERT_GE(cmds.size(), 15u);
    EXPECT_EQ(cmds[0], "cd docs");
    EXPECT_EQ(cmds[12], "cd /");
}

TEST_F(VolkitNavTest, RefusedNameIsNotSentAndIsShownOnce) {
    auto d = Open();
    d->LoadDir("docs");
    // Each value would alter the command line: a blank makes two words, a line break would start a
    // second command such as "rm a_txt", an empty name leaves "cd" bare, and a leading "-" can
    // read as an option.
    for (const char* bad : {"two words", "x\nrm a_txt", "x\rls", "", "-sub"}) {
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        EXPECT_EQ(d->LoadDir(bad), EINVAL) << bad;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << bad;
        EXPECT_EQ(modal.Seen().back().message,
                  wxString("Error: " + std::to_string(EINVAL) + "\n" + bad + "\n" + strerror(EINVAL)))
            << bad;
        // The error is cleared once it has been shown, so a refused name does not block the next
        // LoadDir.
        EXPECT_EQ(d->m_error, 0) << bad;
        EXPECT_EQ(d->m_errPath, "") << bad;
        EXPECT_EQ(d->m_curDir, "docs");  // stays where it was
        EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", "..", "sub", "a_txt"}));
    }
    // "sub" exists only below "docs", so this also shows that the tool's own directory did not
    // move.
    EXPECT_EQ(d->LoadDir("sub"), 0);
    for (const std::string& c : Log().cmds) {
        EXPECT_EQ(c.find("two"), std::string::npos) << c;
        EXPECT_NE(c, "rm a_txt");
        EXPECT_NE(c, "cd -sub");
        EXPECT_NE(c, "cd ");
    }
    EXPECT_TRUE(ReadBox(m_box).entries.count("docs/a_txt"));
}

struct LsCase {
    const char* what;
    const char* raw;  // the body of the "ls" reply
    std::vector<std::string> names;
};

TEST_F(VolkitNavTest, ListingLinesAsTheyCome) {
    const LsCase cases[] = {
        {"carriage returns", "one\r\ntwo\r\n", {".", "..", "one", "two"}},
        {"short lines", "abcdefghijklmnopqrst\nx\n", {".", "..", "abcdefghijklmnopqrst", "x"}},
        {"no entries", "", {".", ".."}},
        // a line that is no entry line still becomes an entry
        {"error text", "ls: something failed\n", {".", "..", "ls: something failed"}},
        {"dot entries from the tool", ".\n..\nf\n", {".", "..", ".", "..", "f"}},  // files from the tool
    };
    for (const LsCase& c : cases) {
        // The variable is set before the driver starts, because the tool gets its environment when
        // it is launched.
        ScopedEnv raw("VOLKIT_LS_RAW", c.raw);
        VolkitDriver d(m_box);
        d.LoadDir(".");
        // The driver adds its own "." and ".." without looking for them in the reply, so dot
        // entries sent by the tool appear a second time, as files.
        std::vector<std::string> names = Names(d.m_listing);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(VolkitNavTest, ShortLinesAndEndLineWithTail) {
    ScopedEnv cut("VOLKIT_LS_SHORT", "20");
    ScopedEnv tail("VOLKIT_EOM_TAIL", "trailing text");
    ScopedEnv crlf("VOLKIT_CRLF", "1");
    auto d = Open();
    EXPECT_STREQ(d->GetVersion(), "volkit 1.13");
    d->LoadDir(".");
    EXPECT_EQ(d->m_curDir, "");
    // Two pseudo entries and the four of the root.
    ASSERT_EQ(d->m_listing.size(), 6u);
    for (const SourceEntry& e : d->m_listing) {
        if (e.name == "." || e.name == "..") continue;
        // only the name columns arrive: a file of size 0 without date
        EXPECT_EQ(e.size, 0) << e.name;
        EXPECT_EQ(e.date, -1) << e.name;
        // The mark of a directory stands in a column beyond the cut, so even "bin" and "docs" come
        // out as plain files.
        EXPECT_EQ(e.mode, 0x8000) << e.name;
    }
}

TEST_F(VolkitNavTest, ToolEndingLeavesPseudoEntriesOnly) {
    ScopedEnv exitAfter("VOLKIT_EXIT_AFTER", "3");  // version, cd, pwd
    auto d = Open();
    d->LoadDir("docs");
    // "pwd" was still answered before the tool ended, so the directory is known although its
    // listing never came.
    EXPECT_EQ(d->m_curDir, "docs");
    EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", ".."}));
    auto start = std::chrono::steady_clock::now();
    d->LoadDir("sub");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "waited for a gone tool";
    EXPECT_EQ(d->m_curDir, "docs");  // "pwd" got no answer
    EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", ".."}));
    EXPECT_EQ(Log().cmds, (std::vector<std::string>{"version", "cd docs", "pwd"}));
    d.reset();  // "quit" to a tool that is gone
}

TEST_F(VolkitNavTest, EndOfReplyMissingThenToolDies) {
    ScopedEnv noEom("VOLKIT_NO_EOM", "ls");
    auto d = Open();
    d->LoadDir(".");
    // Lines read before the tool went are kept even though the reply had no end line.
    EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", "..", "bin", "docs", "Alpha", "zeta"}));
    d->LoadDir("docs");
    // The second call gets no answer to "pwd", so m_curDir keeps the root's empty name, while the
    // listing is rebuilt with the pseudo entries alone.
    EXPECT_EQ(d->m_curDir, "");
    EXPECT_EQ(Names(d->m_listing), (std::vector<std::string>{".", ".."}));
}

TEST_F(VolkitNavTest, DestructorSendsQuitAndTheToolEnds) {
    auto d = Open();
    // The pid has to be taken now, as m_process is out of reach once the driver is gone.
    pid_t pid = d->m_process->pid;
    d.reset();
    ToolLog log = Log();
    EXPECT_EQ(log.cmds.back(), "quit");
    EXPECT_TRUE(log.ended);  // by itself, not ended by force
    // Signal 0 only asks whether the process exists. A child that ended but was not waited for
    // would still count, so -1 shows that the destructor collected it.
    EXPECT_EQ(kill(pid, 0), -1);  // gone and reaped
}

TEST_F(VolkitNavTest, ToolIgnoringQuitIsEndedAfterHalfASecond) {
    ScopedEnv ignore("VOLKIT_IGNORE_QUIT", "1");
    auto d = Open();
    pid_t pid = d->m_process->pid;
    auto start = std::chrono::steady_clock::now();
    d.reset();
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 50 ms of slack under the half second; the upper one is wide so that a
    // slow machine does not fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(450));
    EXPECT_LT(took, std::chrono::seconds(10)) << "not ended after the half second";
    ToolLog log = Log();
    EXPECT_EQ(log.cmds.back(), "quit");
    // The tool did receive "quit" but logged no end of its own, so it was stopped by force.
    EXPECT_FALSE(log.ended);
    EXPECT_EQ(kill(pid, 0), -1);
}

}  // namespace
