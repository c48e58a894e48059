// What the benchmarks share: the clock, the median of a run's rounds, a
// scratch directory, the test doubles first on PATH, and a direct run of the
// flopkit double (the bare operation a copy is measured against).
#pragma once

#include <string>
#include <vector>

// Seconds on the monotonic clock.
double Now();

double Median(std::vector<double> values);

// A fresh directory of this name under /tmp; "" when none can be made.
std::string ScratchDir(const std::string& name);
// Removes a directory and all under it; false when something stays.
bool RemoveTree(const std::string& dir);

// Puts the test doubles first on PATH.
void DoublesFirstOnPath();

// Runs the flopkit double with these arguments, its output straight into
// outFile; its exit code, -1 when it could not run or did not exit.
int RunFlopkit(const std::vector<std::string>& args, const std::string& outFile = "/dev/null");

// The same run with its output through a pipe (of the size the programs
// ask for) that a bare read/write loop copies into outFile: the least any
// reader of the tool's output pays, to show which part of a difference is
// the pipe's and which is ours.
int RunFlopkitThroughPipe(const std::vector<std::string>& args, const std::string& outFile = "/dev/null");

// Writes count bytes of a fixed pseudo-random series (seed chooses it);
// false when the file cannot be written.
bool WriteBytes(const std::string& path, size_t count, unsigned seed);
