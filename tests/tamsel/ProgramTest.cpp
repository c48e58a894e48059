// The real tamsel program, started as a user starts it under the display:
// a failed tool check shows its boxes and ends with status 0 before any
// window of its own; a normal start shows the main window and ends cleanly
// when it is closed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FloppyImage.h"
#include "StartedProgram.h"
#include "TestEnv.h"

namespace {

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        if (!m_program.HasDisplay()) GTEST_SKIP() << "no display";
        m_dir = testenv::MakeScratchDir("prog");
    }

    // Starts tamsel with these arguments and extra environment entries.
    void Launch(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        ProgramLaunch launch;
        launch.path = TAMSEL_PROGRAM;
        launch.args = {TAMSEL_PROGRAM};
        launch.args.insert(launch.args.end(), args.begin(), args.end());
        launch.env = env;
        launch.dir = m_dir;
        ASSERT_TRUE(m_program.Start(launch));
    }

    // Waits for a window of the program with this title; records every
    // other title seen meanwhile.
    bool WaitFor(const std::string& title, XWindowId* found, std::vector<std::string>* others = nullptr) {
        *found = m_program.WaitForWindow(title, 30, others, 50);
        return *found != 0;
    }

    // As the window manager's close box does.
    void CloseWindow(XWindowId w) { m_program.RequestClose(w); }

    // The exit status, waiting at most 30 s; -1 when it did not exit.
    int ExitStatus() { return m_program.WaitForExit(30); }

    StartedProgram m_program;
    std::string m_dir;
};

TEST_F(ProgramTest, NoToolShowsBothBoxesAndEndsWithZeroBeforeAnyWindow) {
    std::string empty = testenv::MakeScratchDir("nopath");
    Launch({}, {"PATH=" + empty});
    XWindowId box;
    std::vector<std::string> others;
    ASSERT_TRUE(WaitFor("spawn error", &box, &others));
    CloseWindow(box);
    ASSERT_TRUE(WaitFor("flopkit error", &box, &others));
    CloseWindow(box);
    EXPECT_EQ(ExitStatus(), 0);
    for (const std::string& t : others) EXPECT_EQ(t.find("tamsel"), std::string::npos) << t;
}

TEST_F(ProgramTest, ToolWithoutVersionLineShowsTheVersionBoxAndEndsWithZero) {
    Launch({}, {"FLOPKIT_NO_VERSION=1"});
    XWindowId box;
    std::vector<std::string> others;
    ASSERT_TRUE(WaitFor("flopkit error", &box, &others));
    CloseWindow(box);
    EXPECT_EQ(ExitStatus(), 0);
    for (const std::string& t : others) EXPECT_NE(t, "spawn error");
    for (const std::string& t : others) EXPECT_EQ(t.find("tamsel"), std::string::npos) << t;
}

TEST_F(ProgramTest, NormalStartShowsTheWindowAndClosesCleanly) {
    std::string image = m_dir + "/disk image.img";
    ASSERT_EQ(floppy::Tool({image, "-fdd", "PROG"}), 0);
    Launch({image, "ignored second"}, {"TAMS_DEVICE=/nowhere"});
    XWindowId main;
    ASSERT_TRUE(WaitFor("tamsel " + image, &main));
    CloseWindow(main);
    EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(ProgramTest, DeviceFromTheEnvironmentWhenNoArgument) {
    std::string image = m_dir + "/env.img";
    ASSERT_EQ(floppy::Tool({image, "-fdd", "ENV"}), 0);
    Launch({}, {"TAMS_DEVICE=" + image});
    XWindowId main;
    ASSERT_TRUE(WaitFor("tamsel " + image, &main));
    CloseWindow(main);
    EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
