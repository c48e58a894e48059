// The real tamsel program, started as a user starts it under the display:
// a failed tool check shows its boxes and ends with status 0 before any
// window of its own; a normal start shows the main window and ends cleanly
// when it is closed.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CommandText.h"
#include "TestEnv.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

struct TopWindow {
    Window id;
    std::string title;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) GTEST_SKIP() << "no display";
        m_dir = testenv::MakeScratchDir("prog");
    }
    void TearDown() override {
        if (m_pid > 0) {
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
        }
        if (m_display) XCloseDisplay(m_display);
    }

    // Starts tamsel with these arguments and extra environment entries.
    void Launch(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<std::string> words = {TAMSEL_PROGRAM};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        std::vector<std::string> envs = env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& x : env)
                if (x.substr(0, x.find('=')) == name) replaced = true;
            if (!replaced) envs.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : envs) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        testenv::ScopedCwd cwd(m_dir);
        ASSERT_EQ(posix_spawn(&m_pid, TAMSEL_PROGRAM, nullptr, nullptr, argv.data(), envp.data()), 0);
    }

    std::string PropertyText(Window w, const char* name) {
        Atom atom = XInternAtom(m_display, name, False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(m_display, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (format == 8) text.assign((const char*)data, count);
            XFree(data);
        }
        return text;
    }

    long PropertyCardinal(Window w, const char* name) {
        Atom atom = XInternAtom(m_display, name, False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(m_display, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (format == 32 && count == 1) value = *(long*)data;
            XFree(data);
        }
        return value;
    }

    // The program's visible top-level windows that have a title.
    std::vector<TopWindow> Windows() {
        std::vector<TopWindow> out;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XSync(m_display, False);
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &kids, &n)) return out;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes attr;
            if (!XGetWindowAttributes(m_display, kids[i], &attr) || attr.map_state != IsViewable) continue;
            if (PropertyCardinal(kids[i], "_NET_WM_PID") != (long)m_pid) continue;
            std::string title = PropertyText(kids[i], "_NET_WM_NAME");
            if (title.empty()) title = PropertyText(kids[i], "WM_NAME");
            if (!title.empty()) out.push_back({kids[i], title});
        }
        if (kids) XFree(kids);
        return out;
    }

    // Waits for a window of the program with this title; records every
    // other title seen meanwhile.
    bool WaitFor(const std::string& title, Window* found, std::vector<std::string>* others = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            for (const TopWindow& w : Windows()) {
                if (w.title == title) {
                    *found = w.id;
                    return true;
                }
                if (others) others->push_back(w.title);
            }
            if (Ended()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // As the window manager's close box does.
    void CloseWindow(Window w) {
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = (long)XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &ev);
        XFlush(m_display);
    }

    bool Ended() {
        if (m_ended) return true;
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            m_status = status;
        }
        return m_ended;
    }

    // The exit status, waiting at most 30 s; -1 when it did not exit.
    int ExitStatus() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_ended) return -1;
        m_pid = -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1000 - WTERMSIG(m_status);
    }

    Display* m_display = nullptr;
    std::string m_dir;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

TEST_F(ProgramTest, NoToolShowsBothBoxesAndEndsWithZeroBeforeAnyWindow) {
    std::string empty = testenv::MakeScratchDir("nopath");
    Launch({}, {"PATH=" + empty});
    Window box;
    std::vector<std::string> others;
    ASSERT_TRUE(WaitFor("spawn error", &box, &others));
    CloseWindow(box);
    ASSERT_TRUE(WaitFor("flopkit error", &box, &others));
    CloseWindow(box);
    EXPECT_EQ(ExitStatus(), 0);
    for (const std::string& t : others) EXPECT_EQ(t.find("tamsel"), std::string::npos) << t;
}

TEST_F(ProgramTest, ToolWithoutVersionLineShowsTheVersionBoxAndEndsWithZero) {
    Launch({}, {"FLOPKIT_NO_VERSION=1"});
    Window box;
    std::vector<std::string> others;
    ASSERT_TRUE(WaitFor("flopkit error", &box, &others));
    CloseWindow(box);
    EXPECT_EQ(ExitStatus(), 0);
    for (const std::string& t : others) EXPECT_NE(t, "spawn error");
    for (const std::string& t : others) EXPECT_EQ(t.find("tamsel"), std::string::npos) << t;
}

TEST_F(ProgramTest, NormalStartShowsTheWindowAndClosesCleanly) {
    std::string image = m_dir + "/disk image.img";
    std::string make = "flopkit " + QuoteArg(image) + " -fdd PROG";
    ASSERT_EQ(system(make.c_str()), 0);
    Launch({image, "ignored second"}, {"TAMS_DEVICE=/nowhere"});
    Window main;
    ASSERT_TRUE(WaitFor("tamsel " + image, &main));
    CloseWindow(main);
    EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(ProgramTest, DeviceFromTheEnvironmentWhenNoArgument) {
    std::string image = m_dir + "/env.img";
    ASSERT_EQ(system(("flopkit " + QuoteArg(image) + " -fdd ENV").c_str()), 0);
    Launch({}, {"TAMS_DEVICE=" + image});
    Window main;
    ASSERT_TRUE(WaitFor("tamsel " + image, &main));
    CloseWindow(main);
    EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
