/*
 * Drains wxWidgets events between measurements and times a program's launch until its window
 * appears.
 */
#include "BenchProgram.h"

#include <wx/app.h>

#include "BenchKit.h"

void Settle() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

double SecondsToWindow(const ProgramLaunch& launch) {
    StartedProgram program;
    double start = Now();
    if (!program.Start(launch)) return -1;
    XWindowId window = program.WaitForWindow("", 60, nullptr, 1);
    // Taken before the close request and the exit wait, so shutdown is not counted.
    double shown = window ? Now() - start : -1;
    if (window) program.RequestClose(window);
    program.WaitForExit(30);
    return shown;
}
