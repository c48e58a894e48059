// A program executable started as a user or a desktop starts it, and
// watched through its top-level windows on the X display: the tests and
// benchmarks that run the real programs share it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <wx/gdicmn.h>

// Xlib's display and window types, without Xlib's macros (None, Bool,
// Status) in every file that includes this one.
struct _XDisplay;
using XWindowId = unsigned long;

struct ProgramWindow {
    XWindowId id;
    std::string title;  // "" when it has none
};

struct ProgramLaunch {
    std::string path;               // the executable
    std::vector<std::string> args;  // its arguments, the first its own name
    std::vector<std::string> env;   // "NAME=value", in place of our own NAME
    std::string dir;                // its working directory; "" for ours
    std::string output;             // a file for its output and errors; "" for ours
    bool ignoreChildSignal = false;  // SIGCHLD ignored, as some desktops start programs
};

// Looks every pollMs until done() holds; false when the seconds have passed
// first. For what a started program does in its own time.
bool WaitUntil(const std::function<bool()>& done, double seconds, int pollMs = 20);

class StartedProgram {
public:
    StartedProgram();  // opens the display
    // A program still running is killed.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool HasDisplay() const { return m_display != nullptr; }

    // False without a display, or when the executable could not be run.
    bool Start(const ProgramLaunch& launch);
    pid_t Pid() const { return m_pid; }

    // The program's mapped top-level windows.
    std::vector<ProgramWindow> Windows();
    // Waits until a window of the program with this title (any window for
    // "") is mapped, looking every pollMs; 0 when none is within the time or
    // the program has ended. The titles of its other windows seen meanwhile
    // go to others.
    XWindowId WaitForWindow(const std::string& title, double seconds, std::vector<std::string>* others = nullptr,
                            int pollMs = 20);
    // A window's top-left corner on the screen, and its size.
    wxRect Area(XWindowId window);
    // What a window manager sends for the close box.
    void RequestClose(XWindowId window);
    // Where the pointer is on the screen, as the display has it now.
    wxPoint Pointer();

    bool Ended();
    // The exit status (128 + the signal for one that ended it) once the
    // program has ended within the time; -1 else.
    int WaitForExit(double seconds);

private:
    std::string PropertyText(XWindowId window, const char* name);
    long PropertyCardinal(XWindowId window, const char* name);

    _XDisplay* m_display = nullptr;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};
