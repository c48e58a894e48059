// On a display of its own: the command output window, the Configure and
// Format dialogs, the places of every window's controls, the percentages a
// copy's dialog shows while the tool writes, and a picture of it taken while
// a slow tool copies.
#include <atomic>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/image.h>
#include <wx/radiobox.h>

#include "CommandText.h"
#include "MyFmtDialog.h"
#include "MyOptions.h"
#include "TamselIds.h"
#include "TamselTestUtil.h"
#include "flkCopier.h"
#include "flkCopyDialog.h"
#include "flkDialog.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace tams {
namespace {

std::string Childsim(const Strings& words) {
    std::string command = "childsim";
    for (const std::string& w : words) command += " " + QuoteArg(w);
    return command;
}

// No two children of a window overlap and none leaves its client area; the
// same below every child that holds controls of its own.
void ExpectTidy(wxWindow* parent) {
    SCOPED_TRACE(parent->GetClassInfo()->GetClassName());
    wxSize client = parent->GetClientSize();
    std::vector<wxWindow*> kids;
    wxFrame* frame = dynamic_cast<wxFrame*>(parent);
    for (wxWindow* w : parent->GetChildren()) {
        // A frame's status bar lies outside its client area.
        if (frame && w == frame->GetStatusBar()) continue;
        if (!w->IsTopLevel() && w->IsShown()) kids.push_back(w);
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        wxRect r = kids[i]->GetRect();
        EXPECT_GE(r.x, 0) << kids[i]->GetClassInfo()->GetClassName();
        EXPECT_GE(r.y, 0) << kids[i]->GetClassInfo()->GetClassName();
        EXPECT_LE(r.GetRight(), client.x - 1) << kids[i]->GetClassInfo()->GetClassName() << " in " << client.x;
        EXPECT_LE(r.GetBottom(), client.y - 1) << kids[i]->GetClassInfo()->GetClassName() << " in " << client.y;
        for (size_t j = i + 1; j < kids.size(); ++j)
            EXPECT_FALSE(r.Intersects(kids[j]->GetRect()))
                << kids[i]->GetClassInfo()->GetClassName() << " and " << kids[j]->GetClassInfo()->GetClassName();
        if (dynamic_cast<wxPanel*>(kids[i])) ExpectTidy(kids[i]);
    }
}

// What the display shows in an area of the screen, read from the display
// itself through a connection of its own (so also from a thread of its own
// while the GUI thread waits for a tool).
wxImage ScreenArea(const wxRect& r) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), r.x, r.y, (unsigned)r.width, (unsigned)r.height,
                             AllPlanes, ZPixmap);
    wxImage image;
    if (shot) {
        image.Create(r.width, r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                unsigned long p = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (p & shot->red_mask) >> 16, (p & shot->green_mask) >> 8, p & shot->blue_mask);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

// How much of a gauge a picture shows filled, in per cent of its width: the
// row with the most pixels of the fill's colour (blue well above red; the
// trough is grey).
int FilledPercent(const wxImage& p, const wxRect& gauge) {
    int most = 0;
    for (int y = std::max(gauge.y, 0); y <= gauge.GetBottom() && y < p.GetHeight(); ++y) {
        int n = 0;
        for (int x = std::max(gauge.x, 0); x <= gauge.GetRight() && x < p.GetWidth(); ++x)
            if (p.GetBlue(x, y) > p.GetRed(x, y) + 60) ++n;
        most = std::max(most, n);
    }
    return most * 100 / gauge.width;
}

// Runs xdotool with these arguments to its end: real input, as a user's,
// sent through the display.
int XdoTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = "xdotool";
    argv.push_back(&name[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The middle of a list's row on the screen.
wxPoint RowOnScreen(wxListCtrl* list, int row) {
    wxRect r;
    list->GetItemRect(row, r);
    return list->ClientToScreen(wxPoint(r.x + std::min(r.width / 2, 40), r.y + r.height / 2));
}

std::vector<std::string> ClickAt(const wxPoint& p, int button) {
    return {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", std::to_string(button)};
}

// Lets a window be mapped and drawn, a moment each round.
void LetDraw(wxWindow* w, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        w->Update();
        wxYield();
        wxMilliSleep(20);
    }
}

// Takes the screen area of a window into a PNG under the build directory,
// read from the display itself (the toolkit's screen context keeps an old
// picture of the screen after its first use).
// settle: lets the window be mapped and drawn first; not from inside a
// repaint of the window itself.
bool Shot(wxWindow* w, const std::string& name, bool settle = true) {
    mkdir(TAMSEL_SHOT_DIR, 0755);
    if (settle) {
        // A known place: without a window manager the toolkit's idea of
        // where a centred dialog went may differ from the screen's.
        w->Move(0, 0);
        w->Raise();
        LetDraw(w, 25);
    }
    wxImage image = ScreenArea(w->GetScreenRect());
    if (!image.IsOk()) return false;
    wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(std::string(TAMSEL_SHOT_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
}

class OutputWindowTest : public TamselTest {
protected:
    flkDialog* Run(const Strings& words, bool* flag) {
        *flag = false;
        flkDialog* d = new flkDialog(nullptr, Childsim(words), "Title", flag);
        m_windows.push_back(d);
        return d;
    }
    void TearDown() override {
        for (flkDialog* d : m_windows) d->Destroy();
        TamselTest::TearDown();
    }
    std::vector<flkDialog*> m_windows;
};

TEST_F(OutputWindowTest, ShowsWhatTheCommandPrinted) {
    bool flag;
    const std::string long300(300, 'L');
    const std::string around255 = std::string(254, 'a') + "\xc3\xa9" + "z";  // a character across the split
    struct Case {
        Strings script;
        wxString text;
        bool noDisk;
    } cases[] = {
        {{"line", "one", "line", "two", "line", "three"}, "one\ntwo\nthree\n", false},
        {{"line", long300}, wxString(long300) + "\n", false},
        {{"line", around255}, wxString::FromUTF8(around255.c_str()) + "\n", false},
        {{"line", "first", "out", "last without newline"}, "first\nlast without newline", false},
        {{"out", "caf\\xe9\\n"}, wxString::FromUTF8("caf\xc3\xa9\n"), false},
        {{"out", "a\\0b\\n"}, wxString("a") + wxUniChar(0xFFFD) + "b\n", false},
        {{}, "Error getting info\n", true},
        {{"exit", "3"}, "Error getting info\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.script));
        flkDialog* d = Run(c.script, &flag);
        EXPECT_EQ(d->m_text->GetValue(), c.text);
        EXPECT_EQ(flag, c.noDisk);
        EXPECT_FALSE(d->IsShown());
        EXPECT_EQ(d->GetTitle(), "Title");
    }
    // A command that cannot start.
    flkDialog* d = new flkDialog(nullptr, "no-such-tool-here", "T", &flag);
    m_windows.push_back(d);
    EXPECT_EQ(d->m_text->GetValue(), "Error getting info\n");
    EXPECT_TRUE(flag);
}

TEST_F(OutputWindowTest, BinaryOutputNeverShowsAnEmptyWindow) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        char esc[8];
        snprintf(esc, sizeof esc, "\\x%02x", i);
        all += esc;
    }
    bool flag;
    flkDialog* d = Run({"out", all + all + all}, &flag);
    EXPECT_FALSE(flag);
    EXPECT_GE(d->m_text->GetValue().length(), 700u);
}

TEST_F(OutputWindowTest, LayoutFollowsTheSizeAndOkCloses) {
    bool flag;
    flkDialog* d = Run({"line", "x"}, &flag);
    d->Show(true);
    for (wxSize size : {wxSize(400, 250), wxSize(700, 500)}) {
        d->SetClientSize(size);
        d->Layout();
        PumpEvents();
        wxWindow* panel = d->m_text->GetParent();
        wxWindow* ok = panel->FindWindow(ID_INFO_OK);
        ASSERT_NE(ok, nullptr);
        wxRect t = d->m_text->GetRect(), b = ok->GetRect();
        wxSize client = panel->GetClientSize();
        EXPECT_EQ(panel->GetSize(), d->GetClientSize());
        EXPECT_EQ(t.x, 10);
        EXPECT_EQ(t.y, 10);
        EXPECT_EQ(client.x - t.GetRight() - 1, 10);
        EXPECT_EQ(b.y - t.GetBottom() - 1, 10);
        EXPECT_EQ(client.y - b.GetBottom() - 1, 10);
        EXPECT_LE(std::abs((b.x + b.width / 2) - client.x / 2), 1);
        ExpectTidy(d);
    }
    d->SetClientSize(400, 250);
    PumpEvents();
    EXPECT_TRUE(Shot(d, "tamsel-output.png"));
    ClickButton(d, ID_INFO_OK);
    EXPECT_FALSE(d->IsShown());
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(d));
    m_windows.clear();
    PumpEvents();
    EXPECT_TRUE(OutputWindows().empty());
}

class SmallDialogsTest : public TamselTest {};

TEST_F(SmallDialogsTest, FormatDialogAnswers) {
    struct Case {
        int how;  // 0 OK, 1 OK after choosing HD, 2 Cancel, 3 close box
        char density;
    } cases[] = {{0, 'd'}, {1, 'h'}, {2, 0}, {3, 0}};
    for (const Case& c : cases) {
        int how = c.how;
        modal.Run([how](wxDialog* d) {
            ExpectTidy(d);
            if (how == 0) {
                PumpEvents();
                EXPECT_TRUE(Shot(d, "tamsel-format.png"));
            }
            EXPECT_GE(d->GetClientSize().x, 240);
            wxRadioBox* box = nullptr;
            for (wxWindow* w : d->GetChildren())
                if (auto* r = dynamic_cast<wxRadioBox*>(w)) box = r;
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetString(0), "DD (720Kb)");
            EXPECT_EQ(box->GetString(1), "HD (1440Kb)");
            if (how == 1) box->SetSelection(1);
            if (how == 3)
                d->Close();
            else
                ClickButton(d, how == 2 ? wxID_CANCEL : wxID_OK);
        });
        char density = 'x';
        MyFmtDialog dialog(nullptr, density);
        EXPECT_EQ(density, c.density) << how;
    }
}

TEST_F(SmallDialogsTest, ConfigureDialogIsTidyAndCloseBoxChangesNothing) {
    wxString device = "a:";
    bool translate = true;
    modal.Run([](wxDialog* d) {
        ExpectTidy(d);
        MyOptions* o = static_cast<MyOptions*>(d);
        // The check box in the top left, the text 10 below it, the buttons in the corners.
        EXPECT_EQ(o->m_translateBox->GetPosition(), wxPoint(10, 10));
        EXPECT_EQ(o->m_deviceText->GetPosition().y, o->m_translateBox->GetRect().GetBottom() + 1 + 10);
        wxWindow* cancel = o->FindWindow(wxID_CANCEL);
        EXPECT_EQ(o->GetClientSize().x - cancel->GetRect().GetRight() - 1, 10);
        EXPECT_EQ(o->GetClientSize().y - cancel->GetRect().GetBottom() - 1, 10);
        PumpEvents();
        EXPECT_TRUE(Shot(o, "tamsel-configure.png"));
        o->m_deviceText->SetValue("changed");
        o->Close();
    });
    MyOptions options(nullptr, device, translate);
    EXPECT_EQ(device, "a:");
    EXPECT_TRUE(translate);
}

class GeometryTest : public TamselTest {};

TEST_F(GeometryTest, MainWindowAtItsSizeAndSmaller) {
    FormatImage();
    Start();
    for (wxSize size : {wxSize(550, 500), wxSize(400, 300), wxSize(900, 700)}) {
        SCOPED_TRACE(size.x);
        m_frame->SetSize(size);
        m_frame->SendSizeEvent();
        PumpEvents();
        m_frame->Layout();
        Panel()->Layout();
        wxSize panel = Panel()->GetClientSize();
        EXPECT_EQ(Panel()->GetSize(), m_frame->GetClientSize());
        wxRect up = m_frame->m_toQlButton->GetRect(), down = m_frame->m_fromQlButton->GetRect();
        wxRect ql = Ql()->GetRect(), host = Host()->GetRect();
        EXPECT_EQ(up.y, panel.y * 30 / 100);
        EXPECT_LE(std::abs(up.x + up.width / 2 - panel.x / 2), 1);
        EXPECT_EQ(down.y, up.GetBottom() + 1 + 20);
        EXPECT_EQ(down.x + down.width / 2, up.x + up.width / 2);
        EXPECT_EQ(ql.x, 5);
        EXPECT_EQ(ql.y, 5);
        EXPECT_EQ(down.x - ql.GetRight() - 1, 5);
        EXPECT_EQ(panel.y - ql.GetBottom() - 1, 10);
        EXPECT_EQ(host.x - down.GetRight() - 1, 5);
        EXPECT_EQ(panel.x - host.GetRight() - 1, 5);
        EXPECT_EQ(host.y, 5);
        EXPECT_EQ(panel.y - host.GetBottom() - 1, 10);
        ExpectTidy(m_frame);
    }
    m_frame->SetSize(550, 500);
    PumpEvents();
    EXPECT_TRUE(Shot(m_frame, "tamsel-main.png"));
}

class ScreenCopyTest : public TamselTest {
protected:
    void SetUp() override {
        TamselTest::SetUp();
        FormatImage("-fhd", "COPY");
    }
};

TEST_F(ScreenCopyTest, PercentagesFromTheProgressLines) {
    Put("four", std::string(400, 'f'));
    struct Case {
        const char* style;   // FLOPKIT_PROGRESS
        const char* lines;   // FLOPKIT_PROGRESS_FILE contents, or nullptr
    } cases[] = {
        {nullptr, "100\n200\n300\n400\n"},
        {"hex", nullptr},
        {"oct", nullptr},
        // A line past 63 characters writes nothing beyond the line buffer:
        // the size read afterwards is still right.
        {nullptr, "100 zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n"
                  "200\n300\n400\n"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style ? c.style : c.lines);
        std::string file = m_dir + "/progress.txt";
        if (c.lines) testenv::WriteFile(file, c.lines);
        testenv::ScopedEnv style("FLOPKIT_PROGRESS", c.style ? c.style : "");
        testenv::ScopedEnv step("FLOPKIT_PROGRESS_STEP", "100");
        testenv::ScopedEnv lines("FLOPKIT_PROGRESS_FILE", c.lines ? file : "");
        // Each line a moment apart, so that each percentage is painted.
        testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "100");
        m_copies.clear();
        ExpectCopies(1);
        SelectNames(Host(), {"four"});
        Click(ID_COPY_TO_QL);
        ASSERT_EQ(m_copies.size(), 1u);
        // "0%" is painted only when the first line is slow to come.
        std::vector<wxString> labels = m_copies[0]->labels;
        if (!labels.empty() && labels[0] == "0%") labels.erase(labels.begin());
        EXPECT_EQ(labels, (std::vector<wxString>{" 25%", " 50%", " 75%", "100%"}));
        EXPECT_EQ(m_copies[0]->lastGauge, 100);
        EXPECT_TRUE(m_copies[0]->wasModal);
        EXPECT_EQ(MediumFile("four"), std::string(400, 'f'));
    }
}

TEST_F(ScreenCopyTest, EmptyFileShowsAHundredPercent) {
    Put("empty", "");
    Start();
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "60");
    ExpectCopies(1);
    SelectNames(Host(), {"empty"});
    Click(ID_COPY_TO_QL);
    ASSERT_EQ(m_copies.size(), 1u);
    EXPECT_EQ(m_copies[0]->labels.back(), "100%");
    EXPECT_EQ(Written(), (Strings{m_host + "/empty"}));
}

TEST_F(ScreenCopyTest, StopAndCloseWaitWhileTheToolWrites) {
    Put("slow", std::string(2048, 's'));
    Start();
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "80");
    modal.Run([](wxDialog*) {});
    bool tried = false;
    ModalObserver watch([&tried](wxDialog* d) {
        flkCopyDialog* c = static_cast<flkCopyDialog*>(d);
        c->m_contentPanel->Bind(wxEVT_PAINT, [c, &tried](wxPaintEvent& e) {
            e.Skip();
            if (tried || c->m_percent->GetLabel() != " 25%") return;
            tried = true;
            ClickButton(c, wxID_CANCEL);
            c->Close();
            EXPECT_TRUE(c->IsModal());
        });
    });
    SelectNames(Host(), {"slow"});
    Click(ID_COPY_TO_QL);
    EXPECT_TRUE(tried);
    // The copy ran to its end.
    EXPECT_EQ(MediumFile("slow"), std::string(2048, 's'));
}

TEST_F(ScreenCopyTest, ToolThatCannotStartWaitsAtZeroForStop) {
    Put("one", "1");
    Put("two", "22");
    Start();
    testenv::ScopedEnv path("PATH", testenv::MakeScratchDir("nopath"));
    std::vector<wxString> labels;
    for (int i = 0; i < 2; ++i)
        modal.Run([&labels](wxDialog* d) {
            flkCopyDialog* c = static_cast<flkCopyDialog*>(d);
            labels.push_back(c->m_percent->GetLabel());
            EXPECT_TRUE(c->IsModal());
            ClickButton(c, wxID_CANCEL);
        });
    SelectNames(Host(), {"one", "two"});
    Click(ID_COPY_TO_QL);
    // One dialog per file, each at "0%" until "Stop"; then the next.
    EXPECT_EQ(labels, (std::vector<wxString>{"0%", "0%"}));
    EXPECT_EQ(modal.Seen().size(), 2u);
}

class ProgressPictureTest : public TamselTest {};

TEST_F(ProgressPictureTest, TheDialogChangesVisiblyWhileASlowToolCopies) {
    FormatImage();
    testenv::WriteFile(m_host + "/big.bin", std::string(20480, 'b'));
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "50");
    Start();
    struct Seen {
        std::vector<wxString> labels;
        bool shot = false;
        wxImage picture;
        wxRect gauge;  // in the picture
        bool tidy = false;
    };
    auto seen = std::make_shared<Seen>();
    modal.Run([](wxDialog*) {});
    ModalObserver watch([seen](wxDialog* d) {
        flkCopyDialog* c = static_cast<flkCopyDialog*>(d);
        c->m_contentPanel->Bind(wxEVT_PAINT, [c, seen](wxPaintEvent& e) {
            e.Skip();
            wxString label = c->m_percent->GetLabel();
            if (seen->labels.empty() || seen->labels.back() != label) seen->labels.push_back(label);
            long percent = 0;
            label.Trim(false).BeforeFirst('%').ToLong(&percent);
            // Taken a few steps into the copy: what the screen shows then
            // is a painted frame of the running copy.
            if (!seen->shot && percent >= 50) {
                seen->shot = true;
                seen->tidy = true;
                ExpectTidy(c);
                wxRect r = c->GetScreenRect();
                wxRect g = c->m_gauge->GetScreenRect();
                seen->gauge = wxRect(g.x - r.x, g.y - r.y, g.width, g.height);
                EXPECT_TRUE(Shot(c, "tamsel-copy-mid.png", false));
                seen->picture.LoadFile(std::string(TAMSEL_SHOT_DIR) + "/tamsel-copy-mid.png", wxBITMAP_TYPE_PNG);
            }
        });
    });
    SelectNames(Host(), {"big.bin"});
    wxCommandEvent ev(wxEVT_BUTTON, ID_COPY_TO_QL);
    Panel()->GetEventHandler()->ProcessEvent(ev);
    ASSERT_TRUE(seen->shot);
    // Several distinct percentages were painted while the tool ran.
    EXPECT_GE(seen->labels.size(), 6u);
    EXPECT_EQ(seen->labels.back(), "100%");
    ASSERT_TRUE(seen->picture.IsOk());
    // The gauge in the picture is filled on its left and empty on its right:
    // the two ends of its area differ somewhere.
    const wxImage& p = seen->picture;
    auto column = [&](int x) {
        std::vector<int> c;
        for (int y = seen->gauge.y; y <= seen->gauge.GetBottom() && y < p.GetHeight(); ++y)
            c.push_back(p.GetRed(x, y) << 16 | p.GetGreen(x, y) << 8 | p.GetBlue(x, y));
        return c;
    };
    EXPECT_NE(column(seen->gauge.x + 8), column(seen->gauge.GetRight() - 8));
}

TEST_F(ProgressPictureTest, TheGaugeShowsTheLabelsPercentageAtEveryChange) {
    FormatImage();
    Put("four", std::string(400, 'f'));
    testenv::ScopedEnv step("FLOPKIT_PROGRESS_STEP", "100");
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "150");
    Start();
    struct Seen {
        wxString label;  // the label of the frames drawn so far
        std::vector<std::pair<wxString, int>> frames;  // a label on screen, and the fill beside it
    };
    auto seen = std::make_shared<Seen>();
    // What the screen shows of the dialog, with the label its frame drew.
    auto look = [seen](flkCopyDialog* c) {
        wxImage p = ScreenArea(c->GetScreenRect());
        wxRect r = c->GetScreenRect(), g = c->m_gauge->GetScreenRect();
        seen->frames.push_back({seen->label, FilledPercent(p, wxRect(g.x - r.x, g.y - r.y, g.width, g.height))});
    };
    modal.Run([](wxDialog*) {});
    ModalObserver watch([seen, look](wxDialog* d) {
        flkCopyDialog* c = static_cast<flkCopyDialog*>(d);
        c->m_contentPanel->Bind(wxEVT_PAINT, [c, seen, look](wxPaintEvent& e) {
            e.Skip();
            wxString label = c->m_percent->GetLabel();
            if (label == seen->label) return;
            // The first drawing of a new label: until it ends the screen
            // shows the last frame, that of the label before.
            if (!seen->label.empty()) look(c);
            seen->label = label;
        });
        c->Bind(wxEVT_SHOW, [c, look](wxShowEvent& e) {
            e.Skip();
            // Hidden by the end of the copy, not yet gone from the screen:
            // its last frame.
            if (!e.IsShown()) look(c);
        });
    });
    SelectNames(Host(), {"four"});
    Click(ID_COPY_TO_QL);
    const std::vector<std::pair<wxString, int>> expected = {
        {"0%", 0}, {" 25%", 25}, {" 50%", 50}, {" 75%", 75}, {"100%", 100}};
    ASSERT_EQ(seen->frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen->frames[i].first, expected[i].first) << i;
        EXPECT_NEAR(seen->frames[i].second, expected[i].second, 5) << seen->frames[i].first;
    }
}

TEST_F(ProgressPictureTest, TheMainWindowIsDrawnAgainBeforeTheMediumIsRead) {
    FormatImage();
    Put("one", std::string(2048, '1'));
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "20");
    Start();
    m_frame->Move(0, 0);
    PumpEvents();
    const std::string gate = m_dir + "/gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    auto dialog = std::make_shared<wxRect>();
    modal.Run([](wxDialog*) {});
    ModalObserver watch([dialog](wxDialog* d) {
        d->Bind(wxEVT_SHOW, [d, dialog](wxShowEvent& e) {
            e.Skip();
            if (!e.IsShown()) *dialog = d->GetScreenRect();
        });
    });
    const wxRect frame = m_frame->GetScreenRect();
    std::atomic<bool> copied(false);
    wxImage during;
    // The listing after the copy waits to read the gate to its end: the
    // gate opens for writing once the listing has begun.
    std::thread lister([&] {
        int fd = open(gate.c_str(), O_WRONLY);
        if (!copied) during = ScreenArea(frame);
        if (fd >= 0) close(fd);
    });
    {
        testenv::ScopedEnv listing("FLOPKIT_DIR_GATE", gate);
        SelectNames(Host(), {"one"});
        Click(ID_COPY_TO_QL);
    }
    copied = true;
    // A reader of our own ends the thread's wait when no listing came.
    int rescue = open(gate.c_str(), O_RDONLY | O_NONBLOCK);
    lister.join();
    close(rescue);
    ASSERT_EQ(RunsOf("-d").size(), 2u);
    ASSERT_TRUE(during.IsOk());
    ASSERT_FALSE(dialog->IsEmpty());
    mkdir(TAMSEL_SHOT_DIR, 0755);
    wxImage::AddHandler(new wxPNGHandler);
    during.SaveFile(std::string(TAMSEL_SHOT_DIR) + "/tamsel-reread.png", wxBITMAP_TYPE_PNG);
    LetDraw(m_frame, 10);
    const wxImage after = ScreenArea(frame);
    // Where the dialog was, the picture during the reading is the main
    // window as it is drawn afterwards; only the QL list, read meanwhile,
    // differs.
    const wxRect ql = Ql()->GetScreenRect();
    const wxRect where = dialog->Intersect(frame);
    int pixels = 0, differing = 0;
    for (int y = where.y; y <= where.GetBottom(); ++y)
        for (int x = where.x; x <= where.GetRight(); ++x) {
            if (ql.Contains(x, y)) continue;
            ++pixels;
            int fx = x - frame.x, fy = y - frame.y;
            if (during.GetRed(fx, fy) != after.GetRed(fx, fy) || during.GetGreen(fx, fy) != after.GetGreen(fx, fy) ||
                during.GetBlue(fx, fy) != after.GetBlue(fx, fy))
                ++differing;
        }
    ASSERT_GT(pixels, 1000);
    EXPECT_LE(differing, pixels / 100) << "of " << pixels;
}

TEST_F(ProgressPictureTest, InputDuringAWriteIsDroppedAndInputAfterItTakesEffect) {
    FormatImage();
    Put("one", std::string(1024, '1'));
    Put("two", "2");
    AddFile("onql", "Q");
    testenv::ScopedEnv step("FLOPKIT_PROGRESS_STEP", "256");
    testenv::ScopedEnv pause("FLOPKIT_PAUSE_MS", "100");
    Start();
    m_frame->Move(0, 0);
    PumpEvents();
    // A right click on the QL list would open its pop-up menu, which waits
    // for the user: it is counted instead.
    int rightClicks = 0;
    Ql()->Bind(wxEVT_RIGHT_DOWN, [&rightClicks](wxMouseEvent&) { ++rightClicks; });
    const wxPoint hostRow = RowOnScreen(Host(), RowOf(Host(), "two"));
    const wxPoint qlRow = RowOnScreen(Ql(), RowOf(Ql(), "onql"));
    const wxRect button = m_frame->m_toQlButton->GetScreenRect();
    const wxPoint copyButton(button.x + button.width / 2, button.y + button.height / 2);
    bool sent = false;
    modal.Run([](wxDialog*) {});
    ModalObserver watch([&](wxDialog* d) {
        // Beside the main window, so that the clicks land on it.
        d->Move(700, 100);
        flkCopyDialog* c = static_cast<flkCopyDialog*>(d);
        c->m_contentPanel->Bind(wxEVT_PAINT, [&, c](wxPaintEvent& e) {
            e.Skip();
            if (sent || c->m_percent->GetLabel() != " 25%") return;
            sent = true;
            // A host row, the copy button onto the medium and a QL row
            // with the other button, while the tool writes.
            std::vector<std::string> args = ClickAt(hostRow, 1);
            for (const std::vector<std::string>& more : {ClickAt(copyButton, 1), ClickAt(qlRow, 3)})
                args.insert(args.end(), more.begin(), more.end());
            EXPECT_EQ(XdoTool(args), 0);
        });
    });
    SelectNames(Host(), {"one"});
    ClearRuns();
    Click(ID_COPY_TO_QL);
    ASSERT_TRUE(sent);
    // Input set aside during the write would come now.
    PumpEvents();
    PumpEvents();
    EXPECT_EQ(Written(), (Strings{m_host + "/one"}));
    EXPECT_EQ(rightClicks, 0);
    EXPECT_EQ(Host()->m_entries[RowOf(Host(), "two")].selected, 0);
    // Afterwards a click selects the row as always.
    ASSERT_EQ(XdoTool(ClickAt(hostRow, 1)), 0);
    for (int i = 0; i < 1000 && !Host()->m_entries[RowOf(Host(), "two")].selected; ++i) LetDraw(m_frame, 1);
    EXPECT_EQ(Host()->m_entries[RowOf(Host(), "two")].selected, 1);
}

}  // namespace
}  // namespace tams
