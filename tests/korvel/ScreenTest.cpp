// What needs the screen to itself: a user's real double click and
// right-button press, and the window captured into a picture. These tests
// run alone (their program is marked to run serially), since windows of
// other tests on the same display would take the pointer or the picture.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceEntry.h"

using namespace kt;

namespace {

class ScreenTest : public KorvelTest {};

// Notes which of some windows have been painted since it was made: a
// window counts when it or a window inside it was.
class PaintWatch : public wxEventFilter {
public:
    explicit PaintWatch(const std::vector<wxWindow*>& windows) : m_windows(windows), m_painted(windows.size()) {
        wxEvtHandler::AddFilter(this);
    }
    ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT)
            for (wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject()); w; w = w->GetParent())
                for (size_t i = 0; i < m_windows.size(); ++i)
                    if (w == m_windows[i]) m_painted[i] = true;
        return Event_Skip;
    }
    bool AllPainted() const {
        for (bool painted : m_painted)
            if (!painted) return false;
        return true;
    }

private:
    std::vector<wxWindow*> m_windows;
    std::vector<bool> m_painted;
};

// Has the windows drawn afresh and waits until each has been painted: then
// they stand on the screen as they now are.
bool ShownOnScreen(const std::vector<wxWindow*>& windows) {
    PaintWatch watch(windows);
    for (wxWindow* w : windows) w->Refresh();
    return PumpUntil([&] { return watch.AllPainted(); });
}

// Watches for pop-up menus: records each one's items and closes it again
// with the Escape key, as a user would.
class PopupWatch : public wxEventFilter {
public:
    PopupWatch() { wxEvtHandler::AddFilter(this); }
    ~PopupWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MENU_OPEN) {
            wxMenuEvent& me = static_cast<wxMenuEvent&>(event);
            if (me.IsPopup() && me.GetMenu()) {
                ++opened;
                items.clear();
                for (wxMenuItem* item : me.GetMenu()->GetMenuItems())
                    if (item->GetId() >= PaneList::ID_DELETE && item->GetId() <= PaneList::ID_VERSION)
                        items.push_back(std::string(item->GetItemLabelText().utf8_str()) +
                                        (item->IsEnabled() ? "+" : "-"));
                wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
            }
        }
        return Event_Skip;
    }
    int opened = 0;
    Strings items;
};

// A user's own double click reaches the pane through the list's window.
TEST_F(ScreenTest, RealDoubleClickEntersADirectory) {
    MakeDir(m_host + "/sub");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    PaneList* pane = Left();
    frame->Raise();
    ASSERT_TRUE(ShownOnScreen({pane}));
    wxRect rect;
    ASSERT_TRUE(pane->GetItemRect(Row(pane, "sub"), rect));
    wxPoint at = pane->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; })) << "the pointer did not move";
    sim.MouseDblClick();
    EXPECT_TRUE(PumpUntil([&] { return testenv::CurrentDir() == m_host + "/sub"; }));
    EXPECT_EQ(testenv::CurrentDir(), m_host + "/sub");
}

TEST_F(ScreenTest, HostAndEmptyPanesShowNoPopup) {
    testenv::WriteFile(m_host + "/file", "f");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    PopupWatch watch;
    for (PaneList* pane : {Left(), Right()}) {
        wxMouseEvent press(wxEVT_RIGHT_DOWN);
        press.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(press);
    }
    PumpEvents();
    EXPECT_EQ(watch.opened, 0);
}

TEST_F(ScreenTest, ToolPaneShowsThePopupAtAPress) {
    MakeImage();
    FloppyFile("notes_txt", "n");
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    PopupWatch watch;
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.SetEventObject(Right());
    Right()->GetEventHandler()->ProcessEvent(press);
    PumpEvents();
    EXPECT_EQ(watch.opened, 1);
    EXPECT_EQ(watch.items,
              (Strings{"Delete-", "Format ...+", "Info+", "Mkdir ...+", "Version ...+", "View-"}));
}


// korvel with a host pane and a floppy pane, captured from the screen into
// a PNG kept under the build directory for a person to look at.
TEST_F(ScreenTest, Screenshot) {
    MakeDir(m_host + "/projects");
    testenv::WriteFile(m_host + "/letter.txt", std::string(1234, 'x'));
    testenv::WriteFile(m_host + "/run.sh", "#!");
    chmod((m_host + "/run.sh").c_str(), 0755);
    MakeImage();
    FloppyDir("games");
    FloppyFile("boot", "10 PRINT\n");
    FloppyFile("notes_txt", "notes\n");
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    frame->Move(0, 0);
    frame->Raise();
    Select(Left(), {"letter.txt"});
    ASSERT_TRUE(ShownOnScreen({Left()->GetParent(), Left(), Right()}));
    wxRect area(frame->GetScreenPosition(), frame->GetSize());
    wxBitmap shot(area.width, area.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        ASSERT_TRUE(memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y));
    }
    std::string dir = KORVEL_ARTEFACT_DIR;
    mkdir(dir.c_str(), 0755);
    std::string file = dir + "/korvel-window.png";
    ASSERT_TRUE(shot.SaveFile(file, wxBITMAP_TYPE_PNG));

    wxImage image;
    ASSERT_TRUE(image.LoadFile(file, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetSize(), frame->GetSize());
    // The grey panel between the panes, above the buttons; the white list
    // area of the right pane below its rows.
    wxPoint gap = Left()->GetParent()->ClientToScreen(
        wxPoint(frame->m_copyButtons[0]->GetRect().GetX() + frame->m_copyButtons[0]->GetRect().GetWidth() / 2, 3));
    gap -= area.GetPosition();
    EXPECT_EQ(wxColour(image.GetRed(gap.x, gap.y), image.GetGreen(gap.x, gap.y), image.GetBlue(gap.x, gap.y)),
              wxColour(192, 192, 192));
    wxPoint list = Right()->ClientToScreen(wxPoint(Right()->GetClientSize().x / 2, Right()->GetClientSize().y - 20));
    list -= area.GetPosition();
    EXPECT_EQ(wxColour(image.GetRed(list.x, list.y), image.GetGreen(list.x, list.y), image.GetBlue(list.x, list.y)),
              wxColour(255, 255, 255));
}

}  // namespace
