// Host directory trees: their removal on either reach, and the walk with
// both ways of passing over what links lead back to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HostTree.h"
#include "RunnerTestUtil.h"
#include "TestEnv.h"

namespace {

using testenv::Exists;
using testenv::ReaddirOrder;
using testenv::WriteFile;
using Strings = std::vector<std::string>;

// One step of a fixture: 'd' a directory, 'f' a file, 'p' a FIFO, 'l' a
// symbolic link at path to target.
struct Make {
    char kind;
    std::string path;
    std::string target;
};

void Build(const std::string& root, const std::vector<Make>& steps) {
    for (const Make& m : steps) {
        std::string p = root + "/" + m.path;
        bool made = true;
        if (m.kind == 'd') made = mkdir(p.c_str(), 0700) == 0;
        if (m.kind == 'f') WriteFile(p, m.path);
        if (m.kind == 'p') made = mkfifo(p.c_str(), 0600) == 0;
        if (m.kind == 'l') made = symlink(m.target.c_str(), p.c_str()) == 0;
        ASSERT_TRUE(made) << m.path;
    }
}

const char* ReachName(TreeReach reach) { return reach == TREE_CROSSES_MOUNTS ? "crosses mounts" : "one file system"; }

// ---- RemoveHostTree ---------------------------------------------------

// On either reach: everything below goes, links themselves and never what
// they lead to.
TEST(RemoveHostTree, RemovesTheTreeAndKeepsWhatItsLinksLeadTo) {
    for (TreeReach reach : {TREE_CROSSES_MOUNTS, TREE_ONE_FILE_SYSTEM}) {
        SCOPED_TRACE(ReachName(reach));
        std::string root = testenv::MakeScratchDir("rm");
        Build(root, {{'d', "outside", ""},
                     {'f', "outside/precious", ""},
                     {'f', "file", ""},
                     {'d', "t", ""},
                     {'d', "t/d", ""},
                     {'d', "t/d/e", ""},
                     {'f', "t/d/e/g", ""},
                     {'p', "t/d/fifo", ""},
                     {'f', "t/f", ""},
                     {'l', "t/d/dirlink", root + "/outside"},
                     {'l', "t/filelink", "../file"},
                     {'l', "t/self", "."},
                     {'l', "t/dangling", "nowhere"}});
        EXPECT_EQ(RemoveHostTree((root + "/t").c_str(), reach), 0);
        EXPECT_FALSE(Exists(root + "/t"));
        EXPECT_TRUE(Exists(root + "/outside/precious"));
        EXPECT_TRUE(Exists(root + "/file"));
    }
}

// What cannot be opened as a directory counts as removed and is left.
TEST(RemoveHostTree, WhatIsNoDirectoryIsLeftWithZero) {
    const struct {
        const char* what;
        std::vector<Make> steps;
        std::string path;
        Strings kept;
    } cases[] = {
        {"missing path", {{'f', "keep", ""}}, "none", {"keep"}},
        {"plain file", {{'f', "plain", ""}}, "plain", {"plain"}},
        {"link to a directory", {{'d', "target", ""}, {'f', "target/precious", ""}, {'l', "link", "target"}}, "link",
         {"link", "target/precious"}},
    };
    for (TreeReach reach : {TREE_CROSSES_MOUNTS, TREE_ONE_FILE_SYSTEM}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ReachName(reach)) + ": " + c.what);
            std::string root = testenv::MakeScratchDir("rm");
            Build(root, c.steps);
            EXPECT_EQ(RemoveHostTree((root + "/" + c.path).c_str(), reach), 0);
            for (const std::string& k : c.kept) EXPECT_TRUE(Exists(root + "/" + k)) << k;
        }
    }
}

// A file system mounted inside the tree: one reach leaves it and all on it,
// the other empties it (the mount point itself cannot go).
TEST(RemoveHostTree, OneFileSystemLeavesWhatIsMountedInside) {
    const struct {
        TreeReach reach;
        bool keepsMounted;
    } cases[] = {{TREE_ONE_FILE_SYSTEM, true}, {TREE_CROSSES_MOUNTS, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ReachName(c.reach));
        std::string t = testenv::MakeScratchDir("rm") + "/t";
        int r = InOwnMountSpace([&] {
            mkdir(t.c_str(), 0700);
            mkdir((t + "/m").c_str(), 0700);
            WriteFile(t + "/f", "f");
            if (!MountScratch(t + "/m")) return 9;
            mkdir((t + "/m/sub").c_str(), 0700);
            WriteFile(t + "/m/sub/x", "x");
            WriteFile(t + "/m/keep", "k");
            int result = RemoveHostTree(t.c_str(), c.reach);
            bool kept = Exists(t + "/m/keep") && Exists(t + "/m/sub/x");
            bool emptied = !Exists(t + "/m/keep") && !Exists(t + "/m/sub");
            bool rest = Exists(t + "/f");
            umount2((t + "/m").c_str(), MNT_DETACH);
            if (result != -1) return 1;
            if (rest) return 2;
            if (c.keepsMounted && !kept) return 3;
            if (!c.keepsMounted && !emptied) return 4;
            return 0;
        });
        if (r == kNoMountSpace || r == 9) GTEST_SKIP() << "no mount namespace or mount for this user";
        EXPECT_EQ(r, 0) << "1: top removed or -1 missing, 2: left a file of the tree, 3: removed what is mounted, "
                           "4: left what is mounted";
    }
}

// ---- WalkHostTree ------------------------------------------------------

// Writes down what the walk hands it: "enter D", "entry P <type>", "passed P
// <error>"; it can stop after some entries or refuse one directory.
class Recorder : public HostTreeVisitor {
public:
    Strings log;
    int stopAfter = -1;
    std::string refuse;

    bool Stopped() override { return stopAfter >= 0 && m_entries >= stopAfter; }
    void PassedOver(const std::string& path, int error) override {
        log.push_back("passed " + path + " " + strerror(error));
    }
    bool Entered(const std::string& dir) override {
        log.push_back("enter " + dir);
        return dir != refuse;
    }
    void Entry(const std::string& path, const struct stat& st) override {
        ++m_entries;
        const char* type = S_ISREG(st.st_mode) ? "file" : S_ISFIFO(st.st_mode) ? "fifo" : "other";
        log.push_back("entry " + path + " " + type);
    }

private:
    int m_entries = 0;
};

TEST(WalkHostTree, DirectoriesBeforeTheirEntriesInReaddirOrderDepthFirst) {
    std::string root = testenv::MakeScratchDir("walk");
    Build(root, {{'d', "a", ""},
                 {'f', "a/x", ""},
                 {'d', "a/b", ""},
                 {'f', "a/b/y", ""},
                 {'d', "a/b/c", ""},
                 {'p', "a/b/c/fifo", ""},
                 {'f', "a/z", ""},
                 {'l', "a/tofile", "z"}});
    testenv::ScopedCwd cwd(root);
    // Each level in the order readdir gives it, a subdirectory where met.
    Strings expected = {"enter a"};
    for (const std::string& n : ReaddirOrder("a")) {
        if (n != "b") {
            expected.push_back("entry a/" + n + " file");
            continue;
        }
        expected.push_back("enter a/b");
        for (const std::string& m : ReaddirOrder("a/b")) {
            if (m == "y") {
                expected.push_back("entry a/b/y file");
            } else {
                expected.push_back("enter a/b/c");
                expected.push_back("entry a/b/c/fifo fifo");
            }
        }
    }
    for (TreeRevisit revisit : {TREE_LOOPS, TREE_ANY_WALKED}) {
        Recorder r;
        WalkHostTree("a", revisit, r);
        EXPECT_EQ(r.log, expected) << revisit;
    }
}

// A directory met again below itself ends there on both rules; one met
// again elsewhere is walked again on one rule, passed over on the other.
TEST(WalkHostTree, WhatLinksLeadBackToIsPassedOverByTheRule) {
    auto passed = [](const std::string& path) { return "passed " + path + " " + strerror(ELOOP); };
    const struct {
        const char* what;
        std::vector<Make> steps;
        std::string top;
        Strings loops;      // TREE_LOOPS, sorted
        Strings anyWalked;  // TREE_ANY_WALKED, sorted
    } cases[] = {
        {"link to itself",
         {{'d', "a", ""}, {'l', "a/self", "."}},
         "a",
         {"enter a", passed("a/self")},
         {"enter a", passed("a/self")}},
        {"link to an ancestor",
         {{'d', "a", ""}, {'d', "a/sub", ""}, {'f', "a/sub/f", ""}, {'l', "a/sub/up", ".."}},
         "a",
         {"enter a", "enter a/sub", "entry a/sub/f file", passed("a/sub/up")},
         {"enter a", "enter a/sub", "entry a/sub/f file", passed("a/sub/up")}},
        // The parent is walked once through the link, meeting the tree again.
        {"link to the parent",
         {{'d', "p", ""}, {'f', "p/pf", ""}, {'d', "p/a", ""}, {'l', "p/a/up", ".."}},
         "p/a",
         {"enter p/a", "enter p/a/up", "entry p/a/up/pf file", passed("p/a/up/a")},
         {"enter p/a", "enter p/a/up", "entry p/a/up/pf file", passed("p/a/up/a")}},
        {"two links to one directory",
         {{'d', "shared", ""}, {'f', "shared/f", ""}, {'d', "a", ""}, {'l', "a/l1", "../shared"},
          {'l', "a/l2", "../shared"}},
         "a",
         {"enter a", "enter a/l1", "enter a/l2", "entry a/l1/f file", "entry a/l2/f file"},
         {}},  // below: which link comes first is readdir's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string root = testenv::MakeScratchDir("walk");
        Build(root, c.steps);
        testenv::ScopedCwd cwd(root);
        Recorder loops, any;
        WalkHostTree(c.top, TREE_LOOPS, loops);
        WalkHostTree(c.top, TREE_ANY_WALKED, any);
        std::sort(loops.log.begin(), loops.log.end());
        std::sort(any.log.begin(), any.log.end());
        EXPECT_EQ(loops.log, c.loops);
        Strings anyWalked = c.anyWalked;
        if (anyWalked.empty()) {
            Strings order = ReaddirOrder("a");
            std::string first = "a/" + order[0], second = "a/" + order[1];
            anyWalked = {"enter " + first, "entry " + first + "/f file", "enter a", passed(second)};
            std::sort(anyWalked.begin(), anyWalked.end());
        }
        EXPECT_EQ(any.log, anyWalked);
    }
}

// What the visitor says goes: a stop ends every level, a refused directory
// keeps its entries, and what cannot be read is handed to it with the
// error.
TEST(WalkHostTree, TheVisitorStopsRefusesAndHearsWhatCannotBeRead) {
    std::string root = testenv::MakeScratchDir("walk");
    Build(root, {{'d', "a", ""}, {'d', "a/b", ""}, {'f', "a/b/1", ""}, {'f', "a/b/2", ""}, {'f', "a/b/3", ""}});
    testenv::ScopedCwd cwd(root);

    Recorder stopped;
    stopped.stopAfter = 1;
    WalkHostTree("a", TREE_LOOPS, stopped);
    ASSERT_EQ(stopped.log.size(), 3u);
    EXPECT_EQ(stopped.log[0], "enter a");
    EXPECT_EQ(stopped.log[1], "enter a/b");
    EXPECT_EQ(stopped.log[2].substr(0, 10), "entry a/b/");

    Build(root, {{'f', "a/after", ""}});
    Recorder refusing;
    refusing.refuse = "a/b";
    WalkHostTree("a", TREE_ANY_WALKED, refusing);
    std::sort(refusing.log.begin(), refusing.log.end());
    EXPECT_EQ(refusing.log, (Strings{"enter a", "enter a/b", "entry a/after file"}));

    Build(root, {{'d', "c", ""}, {'l', "c/dangling", "nowhere"}, {'f', "c/ok", ""}});
    for (TreeRevisit revisit : {TREE_LOOPS, TREE_ANY_WALKED}) {
        Recorder unreadable;
        WalkHostTree("c", revisit, unreadable);
        std::sort(unreadable.log.begin(), unreadable.log.end());
        EXPECT_EQ(unreadable.log, (Strings{"enter c", "entry c/ok file", "passed c/dangling " +
                                                                           std::string(strerror(ENOENT))}));
        Recorder missing;
        WalkHostTree("none", revisit, missing);
        EXPECT_EQ(missing.log, (Strings{"passed none " + std::string(strerror(ENOENT))}));
    }
}

}  // namespace
