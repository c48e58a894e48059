// What the benchmarks share: the clock, the median of a run's rounds, a
// scratch directory, the test doubles first on PATH, a direct run of the
// flopkit double and a bare session with an interactive tool (the bare
// operations a copy is measured against).
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Seconds on the monotonic clock.
double Now();

double Median(std::vector<double> values);

// A fresh directory of this name under /tmp; "" when none can be made.
std::string ScratchDir(const std::string& name);
// Removes a directory and all under it; false when something stays.
bool RemoveTree(const std::string& dir);

// Puts the test doubles first on PATH.
void DoublesFirstOnPath();
// Puts this directory first on PATH.
void FirstOnPath(const std::string& dir);

// Runs the flopkit double with these arguments, its output straight into
// outFile; its exit code, -1 when it could not run or did not exit.
int RunFlopkit(const std::vector<std::string>& args, const std::string& outFile = "/dev/null");

// The same run with its output through a pipe (of the size the programs
// ask for) that a bare read/write loop copies into outFile: the least any
// reader of the tool's output pays, to show which part of a difference is
// the pipe's and which is ours.
int RunFlopkitThroughPipe(const std::vector<std::string>& args, const std::string& outFile = "/dev/null");

// An interactive tool on two pipes, driven the barest way: each command
// line goes out in one write, each reply is read with blocking reads up to
// its end-of-reply line ("EOM" and three backspaces). The bare operation a
// driver that talks to the same tool is measured against.
class ToolSession {
public:
    ToolSession() = default;
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Starts the program (found on PATH) with these arguments; false when it
    // could not be started.
    bool Start(const std::vector<std::string>& argv);
    // Sends one command (a line feed is added) and reads its reply to the
    // end-of-reply line; the number of lines before it, -1 when the tool's
    // output ended first.
    int Command(const std::string& line);
    // Sends "quit" and waits for the tool to end.
    void Quit();

private:
    pid_t m_pid = 0;
    int m_in = -1;
    int m_out = -1;
    std::string m_ahead;  // bytes read past the end of the last reply
};

// Writes count bytes of a fixed pseudo-random series (seed chooses it);
// false when the file cannot be written.
bool WriteBytes(const std::string& path, size_t count, unsigned seed);
