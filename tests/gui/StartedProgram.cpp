/*
 * Starts an executable with fork and exec, then follows it from outside: the process through
 * waitpid, its windows through a separate X connection. Start sets m_pid, by which Windows picks
 * the program's windows and Ended polls the process. A child's status can be collected only once,
 * so whoever collects it sets m_ended, and WaitForExit and the destructor go through Ended instead
 * of waiting again. Without a display Start returns false and the window queries give empty
 * results.
 */
#include "StartedProgram.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The cast turns fractional seconds into the clock's whole ticks: 0.25 is 250,000,000 on a clock
// that counts nanoseconds.
Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

// done() is asked before the clock is read, so even a limit of 0 seconds gets one look.
bool WaitUntil(const std::function<bool()>& done, double seconds, int pollMs) {
    Clock::time_point end = After(seconds);
    while (!done()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

StartedProgram::StartedProgram() : m_display(XOpenDisplay(nullptr)) {}

StartedProgram::~StartedProgram() {
    // Once Ended has collected the child, its process number may belong to another process, so the
    // signal goes only to one still running. The wait after it leaves no zombie.
    if (m_pid > 0 && !Ended()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_display) XCloseDisplay(m_display);
}

bool StartedProgram::Start(const ProgramLaunch& launch) {
    if (!m_display || launch.args.empty()) return false;
    // Everything the child needs is made here: between fork and exec only
    // calls that are safe there.
    std::vector<std::string> words = launch.args;
    // These pointers lead into words, as envp's do into envs, so neither vector may change before
    // the exec. Both lists end in a null pointer, as execve requires.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    std::vector<std::string> envs = launch.env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        // Our own entry is dropped when launch.env has the same name: "LANG=C" there keeps out an
        // inherited "LANG=de_DE", so the child never gets two values for one name.
        for (const std::string& x : launch.env)
            if (NameOf(x) == NameOf(entry)) replaced = true;
        if (!replaced) envs.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envs) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    // A failed exec reports its errno through this pipe; a successful one
    // closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    // Text buffered so far goes out ahead of anything the child prints to the same output.
    fflush(nullptr);
    m_pid = fork();
    if (m_pid < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (m_pid == 0) {
        close(report[0]);
        if (!launch.output.empty()) {
            int out = open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
        }
        // An ignored signal stays ignored across exec, which is how the program inherits this.
        if (launch.ignoreChildSignal) signal(SIGCHLD, SIG_IGN);
        // The directory changes first, so a relative launch.path counts from launch.dir. execve
        // does not search PATH.
        if (launch.dir.empty() || chdir(launch.dir.c_str()) == 0)
            execve(launch.path.c_str(), argv.data(), envp.data());
        // Reached when either chdir or execve failed; errno is kept before write can change it.
        int error = errno;
        ssize_t written = write(report[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    // While the parent held this end open, the read below would never see the end of the pipe
    // after a successful exec.
    close(report[1]);
    int error = 0;
    ssize_t n;
    do
        n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    // Bytes arrive only from a failed child; 0 means the exec closed the pipe. The failed child is
    // collected here, and WaitForExit then gives its 127.
    if (n > 0) {
        waitpid(m_pid, &m_status, 0);
        m_ended = true;
        return false;
    }
    return true;
}

std::string StartedProgram::PropertyText(XWindowId window, const char* name) {
    Atom atom = XInternAtom(m_display, name, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so at most 4096 bytes of text are read. A missing property
    // leaves the text empty.
    if (XGetWindowProperty(m_display, window, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

long StartedProgram::PropertyCardinal(XWindowId window, const char* name) {
    Atom atom = XInternAtom(m_display, name, False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(m_display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands out 32-bit items as an array of long, even where long has 64 bits. The -1 for
        // a missing value matches no process, as Windows needs m_pid above 0.
        if (format == 32 && count == 1) value = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return value;
}

std::vector<ProgramWindow> StartedProgram::Windows() {
    std::vector<ProgramWindow> out;
    if (!m_display || m_pid <= 0) return out;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XSync(m_display, False);
    // Only the root's direct children are looked at, which is where top-level windows sit as long
    // as no window manager puts them into frames.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &kids, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes attr;
        if (!XGetWindowAttributes(m_display, kids[i], &attr) || attr.map_state != IsViewable) continue;
        if (PropertyCardinal(kids[i], "_NET_WM_PID") != static_cast<long>(m_pid)) continue;
        std::string title = PropertyText(kids[i], "_NET_WM_NAME");
        if (title.empty()) title = PropertyText(kids[i], "WM_NAME");
        out.push_back({kids[i], title});
    }
    if (kids) XFree(kids);
    return out;
}

XWindowId StartedProgram::WaitForWindow(const std::string& title, double seconds, std::vector<std::string>* others,
                                        int pollMs) {
    Clock::time_point end = After(seconds);
    do {
        // The X server lists windows from the bottom of the stack up, so an empty title gives the
        // lowest one.
        for (const ProgramWindow& w : Windows()) {
            if (title.empty() || w.title == title) return w.id;
            // Added at every look, so one window's title can appear many times.
            if (others && !w.title.empty()) others->push_back(w.title);
        }
        if (Ended()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    } while (Clock::now() < end);
    return 0;
}

wxRect StartedProgram::Area(XWindowId window) {
    XWindowAttributes attrs;
    if (!m_display || !XGetWindowAttributes(m_display, window, &attrs)) return wxRect();
    int x = 0, y = 0;
    // The attributes' own position is relative to the parent window; translating the corner 0, 0
    // gives the place on the screen.
    Window child;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return wxRect(x, y, attrs.width, attrs.height);
}

void StartedProgram::RequestClose(XWindowId window) {
    if (!m_display) return;
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. This is only
    // a request: the program may ask its user first or stay open.
    XSendEvent(m_display, window, False, NoEventMask, &ev);
    XFlush(m_display);
}

wxPoint StartedProgram::Pointer() {
    if (!m_display) return wxDefaultPosition;
    Window root, child;
    int x = 0, y = 0, inX = 0, inY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &x, &y, &inX, &inY, &mask))
        return wxDefaultPosition;
    return wxPoint(x, y);
}

bool StartedProgram::Ended() {
    if (m_ended || m_pid <= 0) return true;
    // WNOHANG makes this return 0 at once while the program still runs.
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
    return m_ended;
}

int StartedProgram::WaitForExit(double seconds) {
    if (!WaitUntil([this] { return Ended(); }, seconds)) return -1;
    // Ended is also true for a program never started, which has no status to give.
    if (m_pid <= 0) return -1;
    // A program ended by SIGKILL, signal 9, gives 137.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}
