// Helpers of the runner tests: command texts for the scriptable child and
// readers of its output.
#pragma once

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
