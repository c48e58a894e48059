// The korvel executable itself, started as a user or a desktop would start
// it: its window appears, a close request ends it cleanly with its settings
// written, and a floppy copy works even when it was started with SIGCHLD
// ignored.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceEntry.h"

using namespace kt;

namespace {

// A started korvel: its process and, once shown, its top-level X window.
class Program {
public:
    explicit Program(const std::string& output) : m_output(output) {}
    ~Program() {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_display) XCloseDisplay(m_display);
    }

    bool Start(bool ignoreChildSignal) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return false;
        fflush(nullptr);
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            // Only calls that are safe between fork and exec.
            int out = open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            if (ignoreChildSignal) signal(SIGCHLD, SIG_IGN);
            execl(KORVEL_EXECUTABLE, "korvel", static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Waits until a window of the program with this title is mapped;
    // false when none is within the time. The first one found is its main
    // window.
    bool WaitForWindow(int seconds, const std::string& title = "korvel") {
        Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        for (int i = 0; i < seconds * 50; ++i) {
            if (Ended()) return false;
            Window root = DefaultRootWindow(m_display), parent, *children = nullptr, found = 0;
            unsigned n = 0;
            if (XQueryTree(m_display, root, &root, &parent, &children, &n)) {
                for (unsigned k = 0; k < n && !found; ++k) {
                    if (PidOf(children[k], pidAtom) != m_pid || TitleOf(children[k]) != title) continue;
                    XWindowAttributes attrs;
                    if (XGetWindowAttributes(m_display, children[k], &attrs) && attrs.map_state == IsViewable)
                        found = children[k];
                }
                if (children) XFree(children);
            }
            if (found) {
                if (!m_window) m_window = found;
                m_last = found;
                return true;
            }
            wxMilliSleep(20);
        }
        return false;
    }

    // The window's top-left corner on the screen, and its size.
    wxRect Area() {
        XWindowAttributes attrs;
        XGetWindowAttributes(m_display, m_window, &attrs);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return wxRect(x, y, attrs.width, attrs.height);
    }

    // What a window manager sends for the close box: of the main window, or
    // of the window found last.
    void RequestClose(bool last = false) {
        Window w = last ? m_last : m_window;
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &ev);
        XFlush(m_display);
    }

    // The exit status once the program has ended within the time; -1 else.
    int WaitForExit(int seconds) {
        for (int i = 0; i < seconds * 50; ++i) {
            if (Ended()) return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
            wxMilliSleep(20);
        }
        return -1;
    }

    // The signals the program ignores, from the system's view of it.
    unsigned long long IgnoredSignals() {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 7, "SigIgn:") == 0) return std::stoull(line.substr(7), nullptr, 16);
        return ~0ull;
    }

    std::string Output() const { return testenv::ReadFile(m_output); }

private:
    bool Ended() {
        if (m_ended) return true;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
        return m_ended;
    }

    std::string TitleOf(Window w) const {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, w, &name) && name) title = name;
        if (name) XFree(name);
        return title;
    }

    long PidOf(Window w, Atom pidAtom) const {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    std::string m_output;
    Display* m_display = nullptr;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
    Window m_window = 0;
    Window m_last = 0;
};

class ProgramTest : public KorvelTest {};

TEST_F(ProgramTest, ShowsItsWindowAndEndsOnACloseRequest) {
    testenv::WriteFile(m_host + "/note.txt", "n");
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Program korvel(m_dir + "/korvel.out");
    ASSERT_TRUE(korvel.Start(false));
    ASSERT_TRUE(korvel.WaitForWindow(30)) << korvel.Output();
    EXPECT_EQ(korvel.Area().GetSize(), wxSize(550, 500));
    korvel.RequestClose();
    EXPECT_EQ(korvel.WaitForExit(30), 0) << korvel.Output();
    // Its settings were written at the end.
    EXPECT_EQ(StoreValue("Width"), "550");
    EXPECT_EQ(StoreValue("right"), "1");
    EXPECT_EQ(StoreValue("QLfloppy"), m_image);
}

// Started with SIGCHLD ignored (which survives exec), korvel still reads its
// tools' exit statuses: a file copied onto the floppy by a user's clicks
// arrives, and one the tool refuses gives its error box (with the status
// lost, the failure would go unseen).
TEST_F(ProgramTest, FloppyCopyWorksWhenStartedWithChildSignalIgnored) {
    testenv::WriteFile(m_host + "/note.txt", "copied by clicks\n");
    testenv::WriteFile(m_host + "/refused", "r");
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));

    // Where the rows and the button lie in the window: the same window
    // built here, with the same settings, toolkit and fonts.
    Start();
    wxPoint origin = frame->GetScreenPosition();
    auto rowAt = [&](const std::string& name) {
        wxRect row;
        EXPECT_TRUE(Left()->GetItemRect(Row(Left(), name), row)) << name;
        return Left()->ClientToScreen(wxPoint(row.x + 40, row.y + row.height / 2)) - origin;
    };
    wxPoint noteAt = rowAt("note.txt"), refusedAt = rowAt("refused");
    wxRect button = frame->m_copyButtons[1]->GetScreenRect();
    wxPoint buttonAt = button.GetPosition() + wxPoint(button.width / 2, button.height / 2) - origin;
    Stop();

    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "refused");
    Program korvel(m_dir + "/korvel.out");
    ASSERT_TRUE(korvel.Start(true));
    ASSERT_TRUE(korvel.WaitForWindow(30)) << korvel.Output();
    EXPECT_EQ(korvel.IgnoredSignals() & (1ull << (SIGCHLD - 1)), 0u);
    wxPoint at = korvel.Area().GetPosition();

    // The simulator takes the screen's scale from the top window: one that
    // is shown off the screen is enough.
    wxFrame* anchor = new wxFrame(nullptr, -1, "anchor", wxPoint(-2000, -2000), wxSize(50, 50));
    anchor->Show();
    wxTheApp->SetTopWindow(anchor);
    wxUIActionSimulator sim;
    auto click = [&](wxPoint p) {
        sim.MouseMove(at + p);
        wxMilliSleep(100);
        sim.MouseClick();
        wxMilliSleep(300);
    };
    click(noteAt);
    click(buttonAt);
    std::string copied;
    for (int i = 0; i < 150 && copied.empty(); ++i) {
        wxMilliSleep(100);
        copied = FloppyData("note_txt");
    }
    EXPECT_EQ(copied, "copied by clicks\n") << korvel.Output();

    click(refusedAt);
    click(buttonAt);
    EXPECT_TRUE(korvel.WaitForWindow(15, "Problem!")) << korvel.Output();
    korvel.RequestClose(true);
    anchor->Destroy();
    korvel.RequestClose();
    EXPECT_EQ(korvel.WaitForExit(30), 0) << korvel.Output();
    EXPECT_EQ(FloppyNames(), (Strings{"note_txt"}));
}

}  // namespace
