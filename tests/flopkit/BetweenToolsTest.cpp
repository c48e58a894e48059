// Copies from one tool to the other through a temporary host directory, with
// both doubles: what the destination medium holds afterwards.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FlopkitTestUtil.h"
#include "VolkitDriver.h"
#include "../volkit/VolkitTestUtil.h"

namespace {

using Strings = std::vector<std::string>;

class BetweenToolsTest : public flop::FloppyTest {
protected:
    void SetUp() override {
        flop::FloppyTest::SetUp();
        m_box = m_dir + "/box.win";
        m_volkitLog.reset(new testenv::ScopedEnv("VOLKIT_LOG", m_dir + "/volkit.log"));
        FormatImage();
    }
    void TearDown() override {
        m_volkitLog.reset();
        flop::FloppyTest::TearDown();
    }

    std::unique_ptr<VolkitDriver> OpenBox() {
        std::unique_ptr<VolkitDriver> d(new VolkitDriver(m_box));
        EXPECT_EQ(d->m_error, 0);
        d->LoadDir(".");
        return d;
    }
    Strings BoxPaths() {
        Strings paths;
        for (const auto& e : ReadBox(m_box).entries) paths.push_back(e.first);
        return paths;
    }
    static std::vector<int> Rows(const SourceDriver& d, const Strings& names) {
        std::vector<int> rows;
        for (const std::string& n : names)
            for (size_t i = 0; i < d.m_listing.size(); ++i)
                if (d.m_listing[i].name == n) rows.push_back((int)i);
        EXPECT_EQ(rows.size(), names.size());
        return rows;
    }

    std::string m_box;
    std::unique_ptr<testenv::ScopedEnv> m_volkitLog;
};

// A directory whose name holds '.' keeps its files inside it on the other
// medium: it is named by the rule its files are named by.
TEST_F(BetweenToolsTest, DotsInDirectoryNamesKeepTheTreeFromQxlToFloppy) {
    Box().Dir("my.dir").File("my.dir/f_txt", "f").Dir("my.dir/sub.d").File("my.dir/sub.d/g", "g").Write(m_box);
    auto src = OpenBox();
    auto dst = Open();
    dst->LoadDir(".");
    std::vector<int> rows = Rows(*src, {"my.dir"});
    src->CopyOut(&rows, dst.get());
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(flop::MediumNames(m_image), (Strings{"my_dir", "my_dir_f_txt", "my_dir_sub_d", "my_dir_sub_d_g"}));
    EXPECT_EQ(MediumFile("my_dir_sub_d_g"), "g");
}

TEST_F(BetweenToolsTest, DotsInDirectoryNamesKeepTheTreeFromFloppyToQxl) {
    AddDir("a");
    AddDir("a_my.dir");
    AddFile("a_my.dir_f_txt", "f");
    Box().Write(m_box);
    auto src = Open();
    src->LoadDir(".");
    auto dst = OpenBox();
    std::vector<int> rows = Rows(*src, {"a"});
    src->CopyOut(&rows, dst.get());
    EXPECT_TRUE(modal.Seen().empty());
    dst.reset();
    EXPECT_EQ(BoxPaths(), (Strings{"a", "a/my_dir", "a/my_dir/f_txt"}));
    EXPECT_EQ(ReadBox(m_box).entries["a/my_dir/f_txt"].data, "f");
}

// A file whose read off the floppy failed must not replace the good file of
// that name on the other medium; the source tells once.
TEST_F(BetweenToolsTest, FailedReadDoesNotReplaceTheDestinationsFile) {
    AddFile("apple", "new apple");
    AddFile("pear", "new pear");
    Box().File("apple", "good apple").Write(m_box);
    auto src = Open();
    src->LoadDir(".");
    auto dst = OpenBox();
    std::vector<int> rows = Rows(*src, {"apple", "pear"});
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "apple");
    modal.Answer(wxID_OK);
    src->CopyOut(&rows, dst.get());
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_TRUE(modal.Seen()[0].message.StartsWith("Error: 9\n")) << modal.Seen()[0].message;
    dst.reset();
    BoxContents box = ReadBox(m_box);
    EXPECT_EQ(box.entries["apple"].data, "good apple");
    EXPECT_EQ(box.entries.count("pear"), 0u);  // the copy stopped there
}

// What the destination refuses stays on the destination: no box of its own
// while the source's copy runs, and the source goes on.
TEST_F(BetweenToolsTest, DestinationRefusalsAreNotShown) {
    AddDir("lvl");
    std::string longName = std::string(34, 'n');  // lvl_ + 34 = 38 on the floppy
    Box().File("short", "s").File(longName, "l").File("tail", "t").Write(m_box);
    auto src = OpenBox();
    auto dst = Open();
    dst->LoadDir("lvl");
    std::vector<int> rows = Rows(*src, {"short", longName, "tail"});
    src->CopyOut(&rows, dst.get());
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(flop::MediumNames(m_image), (Strings{"lvl", "lvl_short", "lvl_tail"}));
    EXPECT_EQ(src->m_error, 0);
}

// An entry the container tool delivers nothing for (it is listed but cannot
// be read) is not handed on: the other medium's tool never runs for it, and
// the end of the copy names it.
TEST_F(BetweenToolsTest, EntryThatDeliversNothingIsNotHandedOn) {
    Box().File("real", "here").Write(m_box);
    // The listing shows an entry the container does not hold.
    testenv::ScopedEnv raw("VOLKIT_LS_RAW", testenv::ColumnLine({{0, "ghost"}, {37, "4"}}) + "\n" +
                                                testenv::ColumnLine({{0, "real"}, {37, "4"}}) + "\n");
    auto src = OpenBox();
    auto dst = Open();
    dst->LoadDir(".");
    std::vector<int> rows = Rows(*src, {"ghost", "real"});
    modal.Answer(wxID_OK);
    src->CopyOut(&rows, dst.get());
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, "Error: 2\nghost\n" + wxString(strerror(ENOENT)));
    EXPECT_EQ(flop::MediumNames(m_image), (Strings{"real"}));
    auto writes = RunsOf("-W");
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 3u);
    EXPECT_NE(writes[0][2].find("=real"), std::string::npos) << writes[0][2];
}

struct DestinationEndCase {
    const char* what;
    bool fromFloppy;   // else from a second container
    const char* dies;  // the destination's tool dies at its first command of this word
    Strings rows;
    const char* item;  // the item the box names
    Strings taken;     // what the source took off its medium
};

// The destination's tool ending is no per-item error: the copy stops there,
// nothing more is taken off the source, and one box tells.
TEST_F(BetweenToolsTest, DestinationToolEndingStopsTheCopyWithOneBox) {
    const DestinationEndCase cases[] = {
        {"floppy files, ended at the first write", true, "wr", {"apple", "pear"}, "apple", {"apple"}},
        {"floppy tree, ended at its directory", true, "mkdir", {"a", "pear"}, "a", {"pear"}},
        {"container files, ended at the first write", false, "wr", {"apple", "pear"}, "apple", {"apple"}},
        {"container tree, ended at its directory", false, "mkdir", {"pear", "a"}, "a", {"pear"}},
    };
    std::string source = m_dir + "/source.win";
    std::string sourceLog = m_dir + "/source.log";
    for (const DestinationEndCase& c : cases) {
        SCOPED_TRACE(c.what);
        FormatImage();
        AddDir("a");
        AddFile("a_in", "in a");
        AddFile("apple", "apple");
        AddFile("pear", "pear");
        Box().Dir("a").File("a/in", "in a").File("apple", "apple").File("pear", "pear").Write(source);
        Box().Write(m_box);
        unlink(sourceLog.c_str());
        std::unique_ptr<SourceDriver> src;
        if (c.fromFloppy) {
            src = Open();
        } else {
            testenv::ScopedEnv log("VOLKIT_LOG", sourceLog);
            src.reset(new VolkitDriver(source));
            ASSERT_EQ(src->m_error, 0);
        }
        src->LoadDir(".");
        std::unique_ptr<VolkitDriver> dst;
        {
            testenv::ScopedEnv dies("VOLKIT_NO_EOM", c.dies);
            dst = OpenBox();
        }
        std::vector<int> rows = Rows(*src, c.rows);
        ClearRuns();
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        src->CopyOut(&rows, dst.get());
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        EXPECT_EQ(modal.Seen().back().title, "Problem!");
        EXPECT_EQ(modal.Seen().back().message,
                  wxString::Format("Error: %d\n%s\n", EPIPE, c.item) + strerror(EPIPE));
        Strings taken;
        if (c.fromFloppy) {
            for (const Strings& run : RunsOf("")) taken.push_back(run[1]);
        } else {
            for (const std::string& cmd : ReadToolLog(sourceLog).cmds)
                if (cmd.compare(0, 3, "cp ") == 0) taken.push_back(cmd.substr(3, cmd.find(" >") - 3));
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(src->m_error, 0);
        EXPECT_EQ(testenv::CurrentDir(), m_host);
    }
}

}  // namespace
