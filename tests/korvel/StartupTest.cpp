// korvel's start: the window from the settings store, the panes' sources,
// and tools that fail to start or are too old.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include "FloppyImage.h"
#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceDriver.h"
#include "VolkitTestUtil.h"

using namespace kt;

namespace {

// Brings up korvel's main window inside the test process and inspects its frame, panes, copy
// buttons and message boxes directly. A test that wants particular settings writes the store and
// prepares media, environment and dialog answers first, because Start() reads the settings and may
// already raise a box. Tests that go through several cases call Stop() after each one; it also
// writes the settings back, so stored values are checked after it. Side 0 is the left pane and
// side 1 the right, and the same number picks the status field and the copy button into that pane.
class StartupTest : public KorvelTest {};

// Notes, for each modal dialog, whether the main window was shown then.
class WindowAtBox : public wxModalDialogHook {
public:
    // Registration ties the hook to the object's lifetime, so it must exist before the Start()
    // that raises the box; a box shown earlier would go uncounted.
    WindowAtBox() { Register(); }
    ~WindowAtBox() override { Unregister(); }
    int Enter(wxDialog*) override {
        ++calls;
        // A box can come up before the application has a frame at all; that counts as not shown.
        // With several boxes the last one decides, which is why the test also checks calls.
        shown = GetApp()->m_frame && GetApp()->m_frame->IsShown();
        // wxID_NONE lets the dialog go on as usual: wx then asks the hooks registered earlier, and
        // shows the box if none of them answers. Another value would end the dialog here with that
        // value as its result.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    int calls = 0;
    // Begins as true so that a test expecting false fails when no dialog came up.
    bool shown = true;
};

std::string Status(MainFrame* f, int side) { return std::string(f->m_statusBar->GetStatusText(side).utf8_str()); }

// No WriteStore here: this is the first start of a user without settings. It differs from a stored
// -1, which leaves a pane empty.
TEST_F(StartupTest, EmptyStoreOpensTheRootBesideAnEmptyPane) {
    Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(GetApp()->GetTopWindow(), frame);
    EXPECT_EQ(frame->GetTitle(), "korvel");
    EXPECT_EQ(frame->GetSize(), wxSize(550, 500));
    EXPECT_TRUE(frame->GetIcon().IsOk());
    ASSERT_EQ(frame->m_statusBar->GetFieldsCount(), 2);

    ASSERT_NE(Left()->m_driver, nullptr);
    EXPECT_TRUE(Left()->m_driver->m_native);
    EXPECT_EQ(Left()->m_kind, SOURCE_NATIVE);
    EXPECT_EQ(Left()->m_driver->m_path, "/");
    // Opening a host pane also moves the process's working directory, so relative paths mean
    // something else after Start().
    EXPECT_EQ(testenv::CurrentDir(), "/");
    EXPECT_EQ(Status(frame, 0), "/");
    // The list is virtual: it holds no rows of its own, and its item count has to match the
    // driver's listing.
    EXPECT_EQ(Left()->GetItemCount(), static_cast<int>(Left()->m_driver->m_listing.size()));
    EXPECT_NE(Row(Left(), "."), -1);

    EXPECT_EQ(Right()->m_driver, nullptr);
    EXPECT_EQ(Right()->GetItemCount(), 0);
    EXPECT_EQ(Status(frame, 1), "");
    // The host pane answered writable: the button into it is on.
    EXPECT_TRUE(frame->m_copyButtons[0]->IsEnabled());
    // A button depends on the pane it copies into, not on the one it copies from. The empty right
    // pane turns off its own button, while the button into the left stays on although there is
    // nothing yet to copy.
    EXPECT_FALSE(frame->m_copyButtons[1]->IsEnabled());
}

TEST_F(StartupTest, MenusColumnsAndControls) {
    Start();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Help");
    struct Item {
        int menu;
        size_t pos;
        int id;
        const char* label;
    };
    const Item items[] = {
        {0, 0, MainFrame::ID_MENU_OPTIONS, "&Options ...\tCtrl-O"},
        {0, 1, MainFrame::ID_MENU_NEW_QXL, "&New QXL File ...\tCtrl-N"},
        {0, 2, MainFrame::ID_MENU_EXIT, "&Exit\tCtrl-Q"},
        {1, 0, MainFrame::ID_MENU_ABOUT, "&About\tCtrl-A"},
        {1, 1, MainFrame::ID_MENU_HELP, "&Help\tCtrl-H"},
    };
    // The counts close the gap the table leaves: the loop finds the five named items, but would
    // not notice an extra one after them.
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 3u);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 2u);
    for (const Item& it : items) {
        wxMenuItem* item = bar->GetMenu(it.menu)->FindItemByPosition(it.pos);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetId(), it.id);
        EXPECT_EQ(item->GetItemLabel(), it.label);
        EXPECT_EQ(item->GetHelp(), "");
    }

    for (int side = 0; side < 2; ++side) {
        PaneList* pane = Pane(side);
        EXPECT_EQ(pane->m_side, side);
        EXPECT_TRUE(pane->HasFlag(wxLC_REPORT));
        EXPECT_TRUE(pane->HasFlag(wxLC_VIRTUAL));
        EXPECT_FALSE(pane->HasFlag(wxLC_SINGLE_SEL));
        ASSERT_EQ(pane->GetColumnCount(), 3);
        const char* titles[] = {"Name", "Size", "Date"};
        const int widths[] = {200, 80, 120};
        for (int c = 0; c < 3; ++c) {
            wxListItem col;
            // The mask tells GetColumn which fields to fill in; the three checks below read text,
            // width and alignment, so all three must be named.
            col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
            ASSERT_TRUE(pane->GetColumn(c, col));
            EXPECT_EQ(col.GetText(), titles[c]);
            EXPECT_EQ(col.GetWidth(), widths[c]);
            EXPECT_EQ(col.GetAlign(), wxLIST_FORMAT_LEFT);
        }
        ASSERT_NE(pane->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
        EXPECT_EQ(pane->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 4);
        EXPECT_EQ(pane->GetImageList(wxIMAGE_LIST_NORMAL), nullptr);
    }
    EXPECT_EQ(Left()->GetImageList(wxIMAGE_LIST_SMALL), Right()->GetImageList(wxIMAGE_LIST_SMALL));
    // Button 0 copies into the left pane and button 1 into the right, so a button's index is the
    // side of its target.
    EXPECT_EQ(frame->m_copyButtons[0]->GetId(), MainFrame::ID_COPY_LEFT);
    EXPECT_EQ(frame->m_copyButtons[1]->GetId(), MainFrame::ID_COPY_RIGHT);
    EXPECT_EQ(frame->m_copyButtons[0]->GetBitmapLabel().GetSize(), wxSize(32, 24));
}

// The constraints: buttons on the panel's centre line, the first at 30 % of
// its height, the second 20 pixels below; the panes 5 pixels beside them and
// inside the panel, 10 above its bottom; nothing overlaps.
TEST_F(StartupTest, LayoutFollowsTheConstraints) {
    Start();
    // The first size is the one the window opens with, the second a larger one, so positions that
    // merely fit the opening size fail in the second round.
    for (wxSize size : {wxSize(550, 500), wxSize(900, 700)}) {
        // As a user's resize: the size events lay the window out.
        frame->SetSize(size);
        PumpEvents();
        wxWindow* panel = Left()->GetParent();
        wxSize client = frame->GetClientSize();
        EXPECT_EQ(panel->GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(panel->GetSize(), client);
        wxRect b0 = frame->m_copyButtons[0]->GetRect(), b1 = frame->m_copyButtons[1]->GetRect();
        wxRect l = Left()->GetRect(), r = Right()->GetRect();
        EXPECT_NEAR(b0.x + b0.width / 2, client.x / 2, 1);
        EXPECT_NEAR(b1.x + b1.width / 2, b0.x + b0.width / 2, 1);
        // Multiplied before dividing, since 30 / 100 alone is 0 in integers. A client height of
        // 455 gives 13650 / 100 = 136; the tolerance of 1 takes up such rounding.
        EXPECT_NEAR(b0.y, client.y * 30 / 100, 1);
        // wxRect::GetBottom() is the last row inside the rectangle, hence the + 1 to reach its
        // edge. A button at y 130 with height 30 has its bottom at 159, so the next one starts at
        // 159 + 1 + 20 = 180. GetRight() below works the same way.
        EXPECT_EQ(b1.y, b0.GetBottom() + 1 + 20);
        EXPECT_EQ(l.x, 5);
        EXPECT_EQ(l.y, 5);
        EXPECT_EQ(l.GetRight() + 1, b1.x - 5);
        EXPECT_EQ(l.GetBottom() + 1, client.y - 10);
        EXPECT_EQ(r.x, b1.GetRight() + 1 + 5);
        EXPECT_EQ(r.GetRight() + 1, client.x - 5);
        EXPECT_EQ(r.y, 5);
        EXPECT_EQ(r.GetBottom() + 1, client.y - 10);
        EXPECT_FALSE(l.Intersects(b0) || l.Intersects(b1) || r.Intersects(b0) || r.Intersects(b1));
        EXPECT_FALSE(b0.Intersects(b1));
    }
}

TEST_F(StartupTest, NoSourcesLeaveBothButtonsOff) {
    WriteStore({{"left", "-1"}, {"right", "-1"}});
    Start();
    EXPECT_EQ(Left()->m_driver, nullptr);
    EXPECT_EQ(Right()->m_driver, nullptr);
    EXPECT_EQ(Left()->GetItemCount(), 0);
    EXPECT_FALSE(frame->m_copyButtons[0]->IsEnabled());
    EXPECT_FALSE(frame->m_copyButtons[1]->IsEnabled());
    // Nothing to copy between: the buttons' handlers do nothing.
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_TRUE(modal.Seen().empty());
}

// Every kind in either pane, and the I/O mode deciding a QXL.WIN pane's
// button.
TEST_F(StartupTest, StoreNamingEveryKind) {
    struct Case {
        int left, right, mode;
        bool leftButton, rightButton;
    };
    // Mode 0 turns off the button into the QXL pane and no other: with QXL on the left, button 0
    // is off and button 1 on; with QXL on the right it is the reverse. A floppy pane's button
    // stays on in both modes.
    const Case cases[] = {
        {SOURCE_NATIVE, SOURCE_FLOPPY, 1, true, true}, {SOURCE_FLOPPY, SOURCE_NATIVE, 1, true, true},
        {SOURCE_NATIVE, SOURCE_QXL, 1, true, true},    {SOURCE_QXL, SOURCE_NATIVE, 0, false, true},
        {SOURCE_FLOPPY, SOURCE_QXL, 0, true, false},   {SOURCE_QXL, SOURCE_FLOPPY, 1, true, true},
    };
    MakeImage();
    FloppyFile("on_floppy", "f");
    Box().File("in_box", "b").Write(m_box);
    testenv::WriteFile(m_host + "/on_host", "h");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right));
        WriteStore({{"left", std::to_string(c.left)}, {"right", std::to_string(c.right)}, {"Device", m_host},
                    {"QLfloppy", m_image}, {"QXLDev", m_box}, {"QXLMode", std::to_string(c.mode)}});
        Start();
        // Indexed by kind, so the order must follow the SOURCE_ values. Each source holds a file
        // of its own name; a pane opened on the wrong source lacks the expected row, and Row gives
        // -1.
        const char* shown[] = {"on_host", "on_floppy", "in_box"};
        const int kinds[] = {c.left, c.right};
        for (int side = 0; side < 2; ++side) {
            PaneList* pane = Pane(side);
            ASSERT_NE(pane->m_driver, nullptr);
            EXPECT_EQ(pane->m_kind, kinds[side]);
            EXPECT_EQ(pane->m_driver->m_native, kinds[side] == SOURCE_NATIVE);
            EXPECT_NE(Row(pane, shown[kinds[side]]), -1) << side;
            EXPECT_EQ(Status(frame, side), pane->m_driver->m_path);
        }
        EXPECT_EQ(frame->m_copyButtons[0]->IsEnabled(), c.leftButton);
        EXPECT_EQ(frame->m_copyButtons[1]->IsEnabled(), c.rightButton);
        Stop();
        // The kinds are written back as configured.
        EXPECT_EQ(StoreValue("left"), std::to_string(c.left));
        EXPECT_EQ(StoreValue("right"), std::to_string(c.right));
    }
}

// Hand-edited stores: the same kind in both panes, a kind that does not exist.
TEST_F(StartupTest, HandEditedKinds) {
    testenv::WriteFile(m_host + "/x", "x");
    WriteStore({{"left", "0"}, {"right", "0"}, {"Device", m_host}});
    Start();
    ASSERT_NE(Left()->m_driver, nullptr);
    ASSERT_NE(Right()->m_driver, nullptr);
    EXPECT_NE(Row(Left(), "x"), -1);
    EXPECT_NE(Row(Right(), "x"), -1);
    Stop();

    WriteStore({{"left", "3"}, {"right", "-7"}, {"Device", m_host}});
    Start();
    EXPECT_EQ(Left()->m_driver, nullptr);
    EXPECT_EQ(Right()->m_driver, nullptr);
    EXPECT_EQ(Left()->GetItemCount(), 0);
    Stop();
    // Unknown kinds open as empty panes but are kept as they were read, not replaced by -1.
    EXPECT_EQ(StoreValue("left"), "3");
    EXPECT_EQ(StoreValue("right"), "-7");
}

// A tool that cannot be used says so before the window shows; its pane
// stays empty and the host pane beside it works.
TEST_F(StartupTest, UnusableToolLeavesItsPaneEmpty) {
    struct Case {
        const char* name;
        int kind;
        const char* envName;
        const char* envValue;
        std::string messageStart;
    };
    // An empty directory as the whole PATH, so no tool can be found. The cases keep a pointer into
    // this string, so it must outlive them and stay unchanged.
    std::string noTools = testenv::MakeScratchDir("empty-path");
    // The old versions lie one step below the minimum, 2.12 against 2.13 and 1.12 against 1.13.
    // The last case needs no change of environment and sets a variable just to fill the field; its
    // fault is the path put into the store below.
    const Case cases[] = {
        {"floppy tool missing", SOURCE_FLOPPY, "PATH", noTools.c_str(), "Error running flopkit\n"},
        {"floppy tool too old", SOURCE_FLOPPY, "FLOPKIT_VERSION", "flopkit (version 2.12)",
         "flopkit version mismatch\nMinimum required version is 2.13"},
        {"QXL tool missing", SOURCE_QXL, "PATH", noTools.c_str(), "Error running volkit\n" + m_box + "\n"},
        {"QXL tool too old", SOURCE_QXL, "VOLKIT_VERSION", "volkit 1.12",
         "volkit version mismatch\nMinimum required version is 1.13"},
        {"QXL file missing", SOURCE_QXL, "KORVEL_UNUSED", "", "Error running volkit\n" + m_dir + "/none.win\n"},
    };
    MakeImage();
    MakeBox();
    testenv::WriteFile(m_host + "/here", "h");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store store = HostAnd(c.kind);
        if (std::string(c.name) == "QXL file missing")
            for (auto& kv : store)
                if (kv.first == "QXLDev") kv.second = m_dir + "/none.win";
        WriteStore(store);
        testenv::ScopedEnv env(c.envName, c.envValue);
        // Queued before Start(), because the box opens during it and must find its answer waiting.
        modal.Answer(wxID_OK);
        WindowAtBox watch;
        // The recorder keeps the boxes of earlier cases, so one new box is measured against this
        // count. The ASSERT after Start() also guards back() against an empty list.
        size_t seen = modal.Seen().size();
        Start();
        ASSERT_EQ(modal.Seen().size(), seen + 1);
        const ModalSeen& box = modal.Seen().back();
        EXPECT_EQ(box.title, "Problem!");
        EXPECT_EQ(std::string(box.message.utf8_str()).substr(0, c.messageStart.size()), c.messageStart);
        EXPECT_EQ(watch.calls, 1);
        EXPECT_FALSE(watch.shown);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(Right()->m_driver, nullptr);
        EXPECT_EQ(Right()->GetItemCount(), 0);
        EXPECT_FALSE(frame->m_copyButtons[1]->IsEnabled());
        ASSERT_NE(Left()->m_driver, nullptr);
        EXPECT_NE(Row(Left(), "here"), -1);
        Stop();
    }
}

// A relative floppy image in the settings names the image of the directory
// korvel started in: every later operation acts on that image, also once the
// host pane has entered a directory that holds another image of that name.
TEST_F(StartupTest, RelativeFloppyImageStaysTheOneOfTheStart) {
    // Taken before Start() moves the working directory. Two images share the name m.img but hold
    // different files, in_ours and in_other, so an operation that resolved the name too late would
    // show up in the wrong one.
    const std::string here = testenv::CurrentDir();
    const std::string ours = here + "/m.img", other = m_host + "/m.img";
    struct Case {
        const char* name;
        std::function<void()> act;
        Strings ourNames;  // on our image afterwards
    };
    // The actions run later, after Start(), and look up the panes at that moment; panes fetched
    // here would not belong to the window of the case.
    const Case cases[] = {
        {"Mkdir",
         [&] {
             AnswerText(modal, "made");
             Command(Right(), PaneList::ID_MKDIR);
         },
         {"in_ours", "made"}},
        {"Delete",
         [&] {
             Select(Right(), {"in_ours"});
             Command(Right(), PaneList::ID_DELETE);
         },
         {}},
        {"Format",
         [&] {
             AnswerText(modal, "FRESH");
             Command(Right(), PaneList::ID_FORMAT);
         },
         {}},
        {"copy onto the floppy",
         [&] {
             Select(Left(), {"new.txt"});
             EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
         },
         {"in_ours", "new_txt"}},
        {"copy off the floppy",
         [&] {
             Select(Right(), {"in_ours"});
             EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_LEFT));
             // Names change on the way across: in_ours arrives on the host as in.ours, and new.txt
             // above becomes new_txt on the floppy. The copy lands in the directory the host pane
             // has entered.
             EXPECT_EQ(testenv::ReadFile(m_host + "/in.ours"), "ours");
         },
         {"in_ours"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each start from the same directory, wherever the last one's host
        // pane went.
        testenv::ScopedCwd start(here);
        // Removes the copy an earlier run of the loop may have left, so the file read back is one
        // this case made. The images are made anew too, since the actions alter them.
        unlink((m_host + "/in.ours").c_str());
        testenv::WriteFile(m_host + "/new.txt", "new");
        MakeMedia(here, "ours");
        MakeMedia(m_host, "other");
        WriteStore({{"left", "0"}, {"right", "1"}, {"Device", here}, {"QLfloppy", "m.img"}});
        Start();
        EXPECT_EQ(Names(Right()), (Strings{".", "..", "in_ours"}));
        EnterDir(Left(), "host");
        // Without this move both readings of m.img would name the same image and the case would
        // prove nothing.
        ASSERT_EQ(testenv::CurrentDir(), m_host);
        c.act();
        EXPECT_EQ(floppy::MediumNames(ours), c.ourNames);
        // The other image must keep both its listing and its content, whatever was done to ours.
        EXPECT_EQ(floppy::MediumNames(other), (Strings{"in_other"}));
        EXPECT_EQ(floppy::Output({other, "in_other"}), "other");
        ExpectNoProblemBox();
        Stop();
        // Written back as the path it stood for.
        EXPECT_EQ(StoreValue("QLfloppy"), ours);
    }
}

}  // namespace
