/*
 * Builds quoted childsim command lines, drains a ChildPipe as lines or raw bytes, and runs
 * mounting test code in a forked child. MountScratch belongs inside an InOwnMountSpace body, where
 * its mount stays private. The body's result returns solely as an exit status.
 */
#include "RunnerTestUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CommandText.h"
#include "TestEnv.h"

std::string Sim(const std::vector<std::string>& words) {
    std::string command = "childsim";
    for (const std::string& w : words) command += " " + QuoteArg(w);
    return command;
}

std::vector<std::string> ReadLines(ChildPipe* pipe, int size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    while (PipeGets(buffer.data(), size, pipe)) lines.push_back(buffer.data());
    return lines;
}

// Appending by count keeps zero bytes, at which ReadLines would cut a line.
std::string ReadBytes(ChildPipe* pipe) {
    std::string all;
    char buffer[512];
    int n;
    while ((n = PipeReadFully(buffer, 1, 512, pipe)) > 0) all.append(buffer, n);
    return all;
}

std::vector<int> ZombieChildren() {
    std::vector<int> zombies;
    for (const testenv::ChildSeen& c : testenv::ChildrenSeen())
        if (c.state == 'Z') zombies.push_back(c.pid);
    return zombies;
}

long long NowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // 2 s and 345678901 ns give 2345.
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

int InOwnMountSpace(const std::function<int()>& body) {
    // Output still buffered at the fork would exist in both processes and could be written twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Private: nothing mounted here shows anywhere else.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(kNoMountSpace);
        // Eight bits survive: -1 arrives as 255, and a body returning 77 reads as kNoMountSpace.
        _exit(body() & 0xff);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MountScratch(const std::string& dir) { return mount("scratch", dir.c_str(), "tmpfs", 0, "size=1m") == 0; }
