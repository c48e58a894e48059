// What the benchmarks of the programs' windows share: letting the toolkit
// settle between rounds, and the time a program takes from its start to its
// mapped window.
#pragma once

#include "StartedProgram.h"

// Handles what is pending, a few rounds.
void Settle();

// Starts the program as launch says and returns the seconds until its window
// is mapped (-1 when it never is), then asks it to close.
double SecondsToWindow(const ProgramLaunch& launch);
