// Helpers of the runner tests: command texts for the scriptable child and
// readers of its output.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ChildPipe.h"

// "childsim" followed by every word, each put in with QuoteArg.
std::string Sim(const std::vector<std::string>& words);

// Every line until PipeGets gives NULL, read with the given buffer size.
std::vector<std::string> ReadLines(ChildPipe* pipe, int size = 256);

// Every byte until PipeReadFully gives 0, in calls of 512.
std::string ReadBytes(ChildPipe* pipe);

// The pids of this process's children that are zombies.
std::vector<int> ZombieChildren();

// Milliseconds of the monotonic clock.
long long NowMs();

// Runs body in a child process with a mount namespace of its own, so that
// what it mounts ends with it. Gives body's result, kNoMountSpace when the
// system grants no such namespace (an ordinary user), -1 when the child
// could not run. The child ends with _exit: this process's exit handlers
// are not its own.
const int kNoMountSpace = 77;
int InOwnMountSpace(const std::function<int()>& body);
// Mounts a small empty file system of its own on dir; true when it did.
bool MountScratch(const std::string& dir);
