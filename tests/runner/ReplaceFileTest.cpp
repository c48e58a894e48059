// The slot another process writes a replacement into: what it replaces,
// when, and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ReplaceFile.h"
#include "TestEnv.h"

namespace {

std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

using testenv::SortedNames;

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(WriteSlot, FilesOfOneDirectoryShareOneSlotThatGoesWithIt) {
    std::string a = testenv::MakeScratchDir("slot-a");
    std::string b = testenv::MakeScratchDir("slot-b");
    testenv::WriteFile(a + "/old", "old bytes");
    chmod((a + "/old").c_str(), 0640);
    {
        WriteSlot slot;
        ASSERT_EQ(slot.Make(a + "/old", ".k-"), 0);
        std::string first = DirOf(slot.Path());
        EXPECT_EQ(DirOf(first), a);
        testenv::WriteFile(slot.Path(), "new bytes");
        EXPECT_EQ(slot.ReplaceTarget(a + "/old", 0666), 0);
        EXPECT_EQ(testenv::ReadFile(a + "/old"), "new bytes");
        EXPECT_EQ(ModeOf(a + "/old"), 0640u);  // the replaced file's mode

        // The next file of that directory: the same slot.
        ASSERT_EQ(slot.Make(a + "/second", ".k-"), 0);
        EXPECT_EQ(DirOf(slot.Path()), first);
        testenv::WriteFile(slot.Path(), "2");
        EXPECT_EQ(slot.ReplaceTarget(a + "/second", 0600), 0);
        EXPECT_EQ(testenv::ReadFile(a + "/second"), "2");

        // A file of another directory: its own slot there, the first gone.
        ASSERT_EQ(slot.Make(b + "/third", ".k-"), 0);
        EXPECT_EQ(DirOf(DirOf(slot.Path())), b);
        EXPECT_FALSE(testenv::Exists(first));
    }
    // The slot goes with the object: only the files remain.
    EXPECT_EQ(SortedNames(a), (std::vector<std::string>{"old", "second"}));
    EXPECT_TRUE(SortedNames(b).empty());
}

TEST(WriteSlot, NothingArrivedLeavesTheTargetAndABrokenOffFileGoes) {
    std::string dir = testenv::MakeScratchDir("slot-none");
    std::string target = dir + "/keep";
    testenv::WriteFile(target, "precious");
    WriteSlot slot;
    ASSERT_EQ(slot.Make(target, ".k-"), 0);
    EXPECT_EQ(slot.ReplaceTarget(target, 0666), ENOENT);
    EXPECT_EQ(testenv::ReadFile(target), "precious");

    // A writer that ended half way: the next file of the directory finds
    // the slot empty, not the fragment.
    ASSERT_EQ(slot.Make(target, ".k-"), 0);
    testenv::WriteFile(slot.Path(), "frag");
    ASSERT_EQ(slot.Make(dir + "/other", ".k-"), 0);
    EXPECT_FALSE(testenv::Exists(slot.Path()));
    EXPECT_EQ(slot.ReplaceTarget(dir + "/other", 0666), ENOENT);
    EXPECT_FALSE(testenv::Exists(dir + "/other"));
    EXPECT_EQ(testenv::ReadFile(target), "precious");
}

TEST(MayReplace, WhatOpeningForWritingWouldTell) {
    std::string dir = testenv::MakeScratchDir("may");
    testenv::WriteFile(dir + "/file", "x");
    mkdir((dir + "/sub").c_str(), 0700);
    EXPECT_EQ(MayReplace(dir + "/file"), 0);
    EXPECT_EQ(MayReplace(dir + "/none"), 0);
    EXPECT_EQ(MayReplace(dir + "/sub"), EISDIR);
    // The permission bits bind an ordinary user only.
    std::string open = testenv::MakeScratchDir("may-user", 0777);
    std::string locked = open + "/locked";
    testenv::WriteFile(locked, "x");
    chmod(locked.c_str(), 0444);
    EXPECT_EQ(testenv::RunUnprivileged([&] { return MayReplace(locked); }), EACCES);
}

}  // namespace
