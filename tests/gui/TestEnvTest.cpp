// The test environment's unprivileged steps.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestEnv.h"

extern char** environ;

namespace {

// What the step could not do, one bit each.
enum { kNoDouble = 1, kNoTmp = 2, kNoHome = 4, kNoConfig = 8, kNotOwnPlace = 16 };

int RunsDouble() {
    const char* argv[] = {"childsim", "exit", "7", nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "childsim", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 7;
}

bool Writes(const char* variable) {
    const char* dir = getenv(variable);
    if (!dir) return false;
    std::string file = std::string(dir) + "/probe";
    testenv::WriteFile(file, "x");
    return testenv::ReadFile(file) == "x";
}

// The doubles on PATH lie in a directory that only its owner may enter, as
// the build tree of a clone in a mkdtemp directory does; the suite runs as
// the super-user (as CI does), the step as another user.
TEST(RunUnprivileged, StepReachesTheDoublesAndPlacesOfItsOwn) {
    std::string closed = testenv::MakeScratchDir("closed", 0700);
    std::string doubles = closed + "/doubles";
    ASSERT_EQ(mkdir(doubles.c_str(), 0755), 0);
    std::string copy = doubles + "/childsim";
    testenv::WriteFile(copy, testenv::ReadFile(testenv::DoublesDir() + "/childsim"));
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    testenv::ScopedEnv path("PATH", doubles + ":/usr/bin:/bin");
    std::string parentTmp = getenv("TMPDIR");

    int r = testenv::RunUnprivileged([&] {
        int missing = 0;
        if (!RunsDouble()) missing |= kNoDouble;
        if (!Writes("TMPDIR")) missing |= kNoTmp;
        if (!Writes("HOME")) missing |= kNoHome;
        if (!Writes("XDG_CONFIG_HOME")) missing |= kNoConfig;
        if (parentTmp == getenv("TMPDIR")) missing |= kNotOwnPlace;
        return missing;
    });
    EXPECT_EQ(r, 0) << "missing (bits): 1 double, 2 temporary, 4 home, 8 settings, 16 own place";
}

}  // namespace

namespace {

const testenv::ChildSeen* Find(const std::vector<testenv::ChildSeen>& seen, pid_t pid) {
    for (const testenv::ChildSeen& c : seen)
        if (c.pid == pid) return &c;
    return nullptr;
}

// The look at our children that the process tests rely on ("no zombie
// left", "the tool still runs") sees a running child by its name and an
// ended one that nobody collected yet.
TEST(ChildrenSeen, RunningByNameEndedAsZombie) {
    const char* argv[] = {"childsim", "sleep", "30000", nullptr};
    pid_t running;
    ASSERT_EQ(posix_spawnp(&running, "childsim", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);

    const testenv::ChildSeen* zombie = nullptr;
    std::vector<testenv::ChildSeen> seen;
    for (int i = 0; i < 10000 && !zombie; ++i) {
        seen = testenv::ChildrenSeen();
        const testenv::ChildSeen* c = Find(seen, ended);
        if (c && c->state == 'Z') zombie = c;
        else usleep(1000);
    }
    EXPECT_NE(zombie, nullptr);
    const testenv::ChildSeen* sim = Find(seen, running);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->name, "childsim");
    EXPECT_NE(sim->state, 'Z');
    EXPECT_EQ(Find(seen, getpid()), nullptr);  // ourselves, no child of ours

    kill(running, SIGKILL);
    for (pid_t pid : {running, ended}) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace
