/*
 * Checks the host directory driver against real files in a scratch directory. The fixture makes
 * that directory the current one, and most tests then create entries by relative name, build a
 * driver on it and call LoadDir. The driver moves the process's current directory, so that is
 * state shared by test and driver: it must follow a successful move and stay put after a refused
 * one. Entries have to exist before LoadDir, which lists what it finds at that moment. The
 * permission tests run as an ordinary user and report by return code.
 */
#include <algorithm>
#include <climits>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreTestUtil.h"
#include "NativeDirDriver.h"
#include "TestEnv.h"

using testenv::MakeScratchDir;
using testenv::ScopedCwd;
using testenv::WriteFile;

namespace {

// Resolves links in the scratch path, so that it can be compared as text with the paths the driver
// reports. A path that cannot be resolved gives an empty string.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? buf : "";
}

int CountNamed(const NativeDirDriver& drv, const std::string& name) {
    return static_cast<int>(std::count_if(drv.m_listing.begin(), drv.m_listing.end(),
                                          [&](const SourceEntry& e) { return e.name == name; }));
}

// Points into m_listing, so the result must not be kept across another LoadDir. It is null when
// the name is not listed.
const SourceEntry* Find(const NativeDirDriver& drv, const std::string& name) {
    for (const SourceEntry& e : drv.m_listing)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> Names(const NativeDirDriver& drv) {
    std::vector<std::string> names;
    for (const SourceEntry& e : drv.m_listing) names.push_back(e.name);
    return names;
}

// Directories first, each group in case-blind order.
void ExpectListingOrder(const NativeDirDriver& drv) {
    for (size_t i = 1; i < drv.m_listing.size(); ++i) {
        const SourceEntry& a = drv.m_listing[i - 1];
        const SourceEntry& b = drv.m_listing[i];
        bool ad = IsDirMode(a.mode), bd = IsDirMode(b.mode);
        // Fails just for a file followed by a directory; the other three pairings are in order.
        EXPECT_TRUE(ad || !bd) << a.name << " before directory " << b.name;
        if (ad == bd) {
            // 0 is allowed next to -1, since names that differ only in case compare as equal.
            EXPECT_NE(CompareNoCase(a.name, b.name), 1) << a.name << " before " << b.name;
        }
    }
}

class NativeDirDriverTest : public testing::Test {
protected:
    void SetUp() override {
        // The directory must be current before a test starts, because MakeDir, WriteFile and the
        // others are given relative names.
        m_dir = RealPath(MakeScratchDir("host"));
        m_cwd.reset(new ScopedCwd(m_dir));
    }
    std::string m_dir;
    std::unique_ptr<ScopedCwd> m_cwd;
};

TEST_F(NativeDirDriverTest, ConstructionEntersConfiguredDirectory) {
    MakeDir("sub");
    NativeDirDriver drv(m_dir + "/sub");
    EXPECT_TRUE(drv.m_native);
    EXPECT_TRUE(drv.m_writable);
    EXPECT_EQ(drv.m_error, 0);
    EXPECT_EQ(drv.m_curDir, m_dir + "/sub");
    EXPECT_EQ(testenv::CurrentDir(), m_dir + "/sub");
    EXPECT_TRUE(drv.m_listing.empty());  // read only by LoadDir
    EXPECT_EQ(drv.SetMode(0), 1);
    EXPECT_EQ(drv.GetVersion(), nullptr);
}

// Sparse files: the sizes without the disk space.
TEST_F(NativeDirDriverTest, SizesBeyondTheFieldShowTheLargestItHolds) {
    // INT32_MAX is 2147483647, one less than 1 << 31, so the first two rows sit on either side of
    // the limit. The cast comes before the shift because an int cannot hold these values.
    const struct {
        const char* name;
        off_t bytes;
        int32_t shown;
    } cases[] = {
        {"just_below", (off_t)INT32_MAX, INT32_MAX},
        {"two_gib", (off_t)1 << 31, INT32_MAX},
        {"four_gib", (off_t)1 << 32, INT32_MAX},            // wrapped to 0 before
        {"four_gib_and_5", ((off_t)1 << 32) + 5, INT32_MAX},  // wrapped to 5
        {"small", 5, 5},
    };
    for (const auto& c : cases) {
        WriteFile(c.name, "");
        // Lengthens the empty file to the wanted size without writing data.
        ASSERT_EQ(truncate(c.name, c.bytes), 0) << c.name;
    }
    NativeDirDriver drv(m_dir);
    drv.LoadDir(".");
    for (const auto& c : cases) {
        const SourceEntry* e = Find(drv, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->size, c.shown) << c.name;
    }
}

TEST_F(NativeDirDriverTest, EmptyDirectoryListsDotThenDotDot) {
    NativeDirDriver drv(m_dir);
    EXPECT_EQ(drv.LoadDir("."), 0);
    EXPECT_EQ(Names(drv), (std::vector<std::string>{".", ".."}));
    for (const SourceEntry& e : drv.m_listing) EXPECT_TRUE(IsDirMode(e.mode)) << e.name;
    EXPECT_EQ(drv.m_path, m_dir);
    EXPECT_EQ(drv.m_curDir, m_dir);
}

TEST_F(NativeDirDriverTest, EntriesCarryStatValuesInListingOrder) {
    WriteFile("b.txt", "12345");
    WriteFile("A.txt", "");
    MakeDir("zdir");
    MakeDir("Bdir");
    WriteFile("run", "#!");
    // Sets the execute bits explicitly, since the check on "run" below depends on them.
    chmod("run", 0755);
    struct stat st;
    ASSERT_EQ(stat("b.txt", &st), 0);
    NativeDirDriver drv(m_dir);
    drv.LoadDir(".");
    // Neither creation order nor capitals decide: "Bdir" comes before "zdir" and "A.txt" before
    // "b.txt", with the directories ahead of both files.
    EXPECT_EQ(Names(drv), (std::vector<std::string>{".", "..", "Bdir", "zdir", "A.txt", "b.txt", "run"}));
    const SourceEntry* b = Find(drv, "b.txt");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, 5);
    EXPECT_EQ(b->date, st.st_mtime);
    // The whole st_mode is kept, file type bits included, which IsDirMode needs.
    EXPECT_EQ(b->mode, static_cast<int>(st.st_mode));
    const SourceEntry* run = Find(drv, "run");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->mode & MODE_EXEC);
    const SourceEntry* dot = Find(drv, ".");
    ASSERT_NE(dot, nullptr);
    EXPECT_NE(dot->date, -1);  // the enumeration's own "."
}

// What the root holds differs between machines, so the test checks the order and the single "."
// and names no other entries.
TEST_F(NativeDirDriverTest, RootListsOneDotAndSortedEntries) {
    NativeDirDriver drv("/");
    drv.LoadDir(".");
    EXPECT_EQ(drv.m_path, "/");
    EXPECT_EQ(testenv::CurrentDir(), "/");
    EXPECT_EQ(CountNamed(drv, "."), 1);
    EXPECT_GT(drv.m_listing.size(), 2u);
    ExpectListingOrder(drv);
}

// Each relative name counts from where the previous LoadDir ended: "two" is found only because
// "one" was entered first. Absolute paths work from any place.
TEST_F(NativeDirDriverTest, MovesDownUpAndToTheRoot) {
    MakeDir("one");
    MakeDir("one/two");
    NativeDirDriver drv(m_dir);
    drv.LoadDir("one");
    EXPECT_EQ(drv.m_path, m_dir + "/one");
    drv.LoadDir("two");
    EXPECT_EQ(drv.m_path, m_dir + "/one/two");
    drv.LoadDir("..");
    EXPECT_EQ(drv.m_path, m_dir + "/one");
    EXPECT_NE(Find(drv, "two"), nullptr);
    drv.LoadDir(m_dir);
    EXPECT_EQ(drv.m_path, m_dir);
    drv.LoadDir("/");
    EXPECT_EQ(drv.m_path, "/");
    EXPECT_EQ(CountNamed(drv, "."), 1);
}

TEST_F(NativeDirDriverTest, ReloadSeesNewEntriesWithoutMoving) {
    NativeDirDriver drv(m_dir);
    drv.LoadDir(".");
    EXPECT_EQ(Find(drv, "new"), nullptr);
    WriteFile("new", "n");
    drv.LoadDir(".");
    EXPECT_EQ(drv.m_path, m_dir);
    EXPECT_NE(Find(drv, "new"), nullptr);
}

TEST_F(NativeDirDriverTest, DirectoryThatCannotBeEnteredKeepsThePlace) {
    WriteFile("plainfile", "");
    MakeLink("nowhere", "dangling");
    NativeDirDriver drv(m_dir);
    // A plain file, a dangling link, a missing name and an empty one must all be refused. The
    // listing is still filled from the old place, as "plainfile" shows.
    for (const char* target : {"plainfile", "dangling", "missing", ""}) {
        drv.LoadDir(target);
        EXPECT_EQ(drv.m_path, m_dir) << target;
        EXPECT_EQ(testenv::CurrentDir(), m_dir) << target;
        EXPECT_NE(Find(drv, "plainfile"), nullptr) << target;
    }
}

// With the configured directory out of reach, the driver stays where the process already is, here
// the fixture's m_dir.
TEST_F(NativeDirDriverTest, ConfiguredPathThatDoesNotExistShowsCurrentDirectory) {
    NativeDirDriver drv(m_dir + "/does/not/exist");
    drv.LoadDir(".");
    EXPECT_EQ(drv.m_path, m_dir);
}

// Permissions do not bind the super-user, so these run as an ordinary user.
TEST_F(NativeDirDriverTest, SearchOnlyDirectoryIsNotEntered) {
    // Mode 0777 lets the ordinary user create entries in a directory that another user made.
    std::string dir = RealPath(MakeScratchDir("open", 0777));
    int r = testenv::RunUnprivileged([&] {
        // Mode 0 includes no search permission, which changing into a directory requires. 10
        // reports a failed set-up, 1 a directory that was entered after all.
        if (mkdir((dir + "/locked").c_str(), 0) != 0) return 10;
        NativeDirDriver drv(dir);
        drv.LoadDir("locked");
        if (drv.m_path != dir) return 1;
        return 0;
    });
    EXPECT_EQ(r, 0);
}

TEST_F(NativeDirDriverTest, DirectoryThatCannotBeReadListsNothing) {
    std::string dir = RealPath(MakeScratchDir("open", 0777));
    int r = testenv::RunUnprivileged([&] {
        std::string blind = dir + "/blind";
        if (mkdir(blind.c_str(), 0700) != 0) return 10;
        // Written before the chmod, which takes away the right to create files here. A listing
        // that was read in spite of the mode would show it.
        WriteFile(blind + "/hidden", "");
        // 0100 leaves the owner search permission alone: the directory can be entered but its
        // names cannot be read. The move therefore succeeds and the listing is empty, even without
        // the dot entries.
        chmod(blind.c_str(), 0100);
        NativeDirDriver drv(dir);
        drv.LoadDir("blind");
        if (drv.m_path != blind) return 1;
        if (!drv.m_listing.empty()) return 2;
        drv.LoadDir("..");
        if (drv.m_path != dir) return 3;
        // Gives the permissions back so that the directory can be emptied and removed later.
        chmod(blind.c_str(), 0700);
        return 0;
    });
    EXPECT_EQ(r, 0) << "1: not entered, 2: something listed, 3: could not go back";
}

// The dangling link has no target to take values from and is dropped. The other links take the
// type of their target, so "dirlink" sorts among the directories and "filelink" among the files.
TEST_F(NativeDirDriverTest, EntriesThatCannotBeStattedAreLeftOut) {
    WriteFile("target", "t");
    MakeDir("tdir");
    MakeLink("nowhere", "dangling");
    MakeLink("target", "filelink");
    MakeLink("tdir", "dirlink");
    NativeDirDriver drv(m_dir);
    drv.LoadDir(".");
    EXPECT_EQ(Find(drv, "dangling"), nullptr);
    // Links count as what they point to.
    ASSERT_NE(Find(drv, "filelink"), nullptr);
    EXPECT_FALSE(IsDirMode(Find(drv, "filelink")->mode));
    ASSERT_NE(Find(drv, "dirlink"), nullptr);
    EXPECT_TRUE(IsDirMode(Find(drv, "dirlink")->mode));
    EXPECT_EQ(Names(drv), (std::vector<std::string>{".", "..", "dirlink", "tdir", "filelink", "target"}));
}

// A socket's type is 0xC000, and 0xC000 & 0x4000 is not zero. Testing that bit alone would put
// "sock" among the directories, so the type bits have to be compared as a whole.
TEST_F(NativeDirDriverTest, SocketIsListedAsNoDirectory) {
    MakeDir("adir");
    MakeSocket("sock");
    NativeDirDriver drv(m_dir);
    drv.LoadDir(".");
    const SourceEntry* s = Find(drv, "sock");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->mode & MODE_DIR, 0);  // the bit is there ...
    EXPECT_FALSE(IsDirMode(s->mode));  // ... but it is no directory
    EXPECT_EQ(Names(drv), (std::vector<std::string>{".", "..", "adir", "sock"}));
}

TEST_F(NativeDirDriverTest, PathTooLongForItsPlaceIsNotEntered) {
    // Nest directories until the full path passes 258 characters.
    std::string rel;
    std::string full = m_dir;
    std::string component(40, 'd');
    // Each turn adds 41 characters, a slash and 40 letters. From a scratch path of 30 characters,
    // five turns give 235 and the sixth gives 276, which ends the loop. The levels are made one by
    // one because mkdir does not create missing parents.
    while (full.size() <= 258) {
        rel += (rel.empty() ? "" : "/") + component;
        full += "/" + component;
        MakeDir(rel);
    }
    NativeDirDriver drv(m_dir);
    // The target exists and could be entered, so its length is the one reason for the refusal.
    drv.LoadDir(rel);
    EXPECT_EQ(drv.m_path, m_dir);
    EXPECT_EQ(testenv::CurrentDir(), m_dir);
    EXPECT_LE(drv.m_curDir.size(), 258u);
}

}  // namespace
