// Test main for the tests that watch what the screen shows (repaints of a
// running copy, pictures of the windows): they run on a virtual display of
// their own, so that no window of another test program running at the same
// time covers theirs. Otherwise as the shared GUI test main.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "TestEnv.h"

extern char** environ;
wxApp* CreateTestApp();

namespace {

pid_t g_server = -1;

// Starts Xvfb on a free display that it picks itself; false when it cannot.
bool StartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&g_server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        g_server = -1;
        return false;
    }
    std::string number;
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void StopDisplay() {
    if (g_server <= 0) return;
    kill(g_server, SIGTERM);
    int status;
    while (waitpid(g_server, &status, 0) < 0 && errno == EINTR) {
    }
    g_server = -1;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!StartDisplay()) {
        fprintf(stderr, "cannot start a virtual display of our own (Xvfb)\n");
        StopDisplay();
        return 1;
    }
    testenv::Setup();
    wxApp* app = CreateTestApp();
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI\n");
        StopDisplay();
        return 1;
    }
    if (!app->CallOnInit()) {
        wxEntryCleanup();
        StopDisplay();
        return 1;
    }
    int rc = RUN_ALL_TESTS();
    app->OnExit();
    wxEntryCleanup();
    StopDisplay();
    return rc;
}
