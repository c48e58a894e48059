// The copy buttons: every direction the panes allow, trees included, checked
// on the doubles' media and byte for byte on disk; and what the window does
// with events that arrive while a copy runs.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>

#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "ProgressDialog.h"
#include "SourceDriver.h"
#include "VolkitTestUtil.h"

using namespace kt;

namespace {

// Bytes a text conversion would spoil.
const std::string kBinary = std::string("\0\x01\xff\r\n\x7f end", 10);

class CopyTest : public KorvelTest {
protected:
    // A host tree: a.txt, tree/b.dat, tree/deeper/c.
    void MakeHostTree(const std::string& dir) {
        testenv::WriteFile(dir + "/a.txt", "alpha\n");
        MakeDir(dir + "/tree");
        testenv::WriteFile(dir + "/tree/b.dat", kBinary);
        MakeDir(dir + "/tree/deeper");
        testenv::WriteFile(dir + "/tree/deeper/c", "sea");
    }
    void ExpectHostTree(const std::string& dir) {
        EXPECT_EQ(Tree(dir), (Strings{"a.txt", "tree/", "tree/b.dat", "tree/deeper/", "tree/deeper/c"}));
        EXPECT_EQ(testenv::ReadFile(dir + "/a.txt"), "alpha\n");
        EXPECT_EQ(testenv::ReadFile(dir + "/tree/b.dat"), kBinary);
        EXPECT_EQ(testenv::ReadFile(dir + "/tree/deeper/c"), "sea");
    }
    // The same tree as the tools keep it.
    void ExpectFloppyTree() {
        EXPECT_EQ(FloppyNames(), (Strings{"a_txt", "tree", "tree_b_dat", "tree_deeper", "tree_deeper_c"}));
        EXPECT_EQ(FloppyData("a_txt"), "alpha\n");
        EXPECT_EQ(FloppyData("tree_b_dat"), kBinary);
        EXPECT_EQ(FloppyData("tree_deeper_c"), "sea");
    }
    void MakeFloppyTree() {
        MakeImage();
        FloppyFile("a_txt", "alpha\n");
        FloppyDir("tree");
        FloppyFile("tree_b_dat", kBinary);
        FloppyDir("tree_deeper");
        FloppyFile("tree_deeper_c", "sea");
    }
    std::map<std::string, std::string> BoxFiles() {
        std::map<std::string, std::string> out;
        for (const auto& e : ReadBox(m_box).entries) out[e.first] = e.second.dir ? "<dir>" : e.second.data;
        return out;
    }
    void ExpectBoxTree() {
        // The container keeps each name within its directory.
        std::map<std::string, std::string> want = {{"a_txt", "alpha\n"},
                                                   {"tree", "<dir>"},
                                                   {"tree/b_dat", kBinary},
                                                   {"tree/deeper", "<dir>"},
                                                   {"tree/deeper/c", "sea"}};
        EXPECT_EQ(BoxFiles(), want);
    }
    void MakeBoxTree() {
        Box().File("a_txt", "alpha\n")
            .Dir("tree")
            .File("tree/b_dat", kBinary)
            .Dir("tree/deeper")
            .File("tree/deeper/c", "sea")
            .Write(m_box);
    }
};

class HostToolCopyTest : public CopyTest, public testing::WithParamInterface<int> {};

TEST_P(HostToolCopyTest, HostTreeIntoTheToolAndBack) {
    int kind = GetParam();
    MakeHostTree(m_host);
    MakeDir(m_host + "/back");
    if (kind == SOURCE_FLOPPY)
        MakeImage();
    else
        MakeBox();
    WriteStore(HostAnd(kind));
    Start();
    ASSERT_TRUE(frame->m_copyButtons[1]->IsEnabled());

    Select(Left(), {"a.txt", "tree"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_TRUE(modal.Seen().empty());
    if (kind == SOURCE_FLOPPY)
        ExpectFloppyTree();
    else
        ExpectBoxTree();
    // The destination re-read, the source deselected and not re-read.
    EXPECT_NE(Row(Right(), "a_txt"), -1);
    EXPECT_NE(Row(Right(), "tree"), -1);
    EXPECT_TRUE(Selected(Left()).empty());

    // Back, into an empty host directory.
    EnterDir(Left(), "back");
    ASSERT_EQ(testenv::CurrentDir(), m_host + "/back");
    Select(Right(), {"a_txt", "tree"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_LEFT));
    EXPECT_TRUE(modal.Seen().empty());
    ExpectHostTree(m_host + "/back");
    EXPECT_NE(Row(Left(), "a.txt"), -1);
    EXPECT_NE(Row(Left(), "tree"), -1);
    EXPECT_TRUE(Selected(Right()).empty());
}

TEST_P(HostToolCopyTest, ToolTreeOntoTheHost) {
    int kind = GetParam();
    if (kind == SOURCE_FLOPPY)
        MakeFloppyTree();
    else
        MakeBoxTree();
    // The tool pane on the left this time: button 146 copies into it.
    WriteStore({{"left", std::to_string(kind)}, {"right", "0"}, {"Device", m_host}, {"QLfloppy", m_image},
                {"QXLDev", m_box}, {"QXLMode", "1"}});
    Start();
    Select(Left(), {"a_txt", "tree"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_TRUE(modal.Seen().empty());
    ExpectHostTree(m_host);
    EXPECT_NE(Row(Right(), "a.txt"), -1);
    EXPECT_TRUE(Selected(Left()).empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, HostToolCopyTest, testing::Values(SOURCE_FLOPPY, SOURCE_QXL),
                         [](const testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SOURCE_FLOPPY ? "Floppy" : "Qxl");
                         });

// Between the two tools, through a temporary host directory that is gone
// afterwards; the working directory is the same again.
TEST_F(CopyTest, FloppyToQxlAndBack) {
    MakeFloppyTree();
    MakeBox();
    WriteStore({{"left", "1"}, {"right", "2"}, {"Device", m_host}, {"QLfloppy", m_image}, {"QXLDev", m_box},
                {"QXLMode", "1"}});
    Start();
    std::string cwd = testenv::CurrentDir();
    Select(Left(), {"a_txt", "tree"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_TRUE(modal.Seen().empty());
    ExpectBoxTree();
    EXPECT_NE(Row(Right(), "tree"), -1);
    EXPECT_TRUE(Selected(Left()).empty());
    EXPECT_EQ(testenv::CurrentDir(), cwd);
    EXPECT_TRUE(TempEntries().empty());

    // Back onto a fresh floppy.
    MakeImage();
    Select(Right(), {"a_txt"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_LEFT));
    EXPECT_EQ(FloppyNames(), (Strings{"a_txt"}));
    EXPECT_EQ(FloppyData("a_txt"), "alpha\n");
    EXPECT_EQ(Names(Left()), (Strings{".", "..", "a_txt"}));
    Select(Right(), {"tree"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_LEFT));
    EXPECT_TRUE(modal.Seen().empty());
    ExpectFloppyTree();
    EXPECT_EQ(testenv::CurrentDir(), cwd);
    EXPECT_TRUE(TempEntries().empty());
}

// Nothing selected: nothing copied, nothing re-read, no dialog.
TEST_F(CopyTest, NothingSelectedDoesNothing) {
    MakeHostTree(m_host);
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    FloppyFile("appeared", "x");
    for (int id : {MainFrame::ID_COPY_RIGHT, MainFrame::ID_COPY_LEFT}) {
        EXPECT_TRUE(Click(frame, id));
        EXPECT_EQ(FloppyNames(), (Strings{"appeared"}));
        EXPECT_EQ(Names(Right()), (Strings{".", ".."}));
        EXPECT_EQ(Tree(m_host), (Strings{"a.txt", "tree/", "tree/b.dat", "tree/deeper/", "tree/deeper/c"}));
    }
    EXPECT_TRUE(modal.Seen().empty());
}

// Two host panes (a hand-edited store): nothing is copied, the destination
// is re-read and the source rows lose their selection.
TEST_F(CopyTest, TwoHostPanesCopyNothing) {
    testenv::WriteFile(m_host + "/one", "1");
    WriteStore({{"left", "0"}, {"right", "0"}, {"Device", m_host}});
    Start();
    testenv::WriteFile(m_host + "/two", "2");
    Select(Left(), {"one"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_EQ(Tree(m_host), (Strings{"one", "two"}));
    EXPECT_NE(Row(Right(), "two"), -1);
    EXPECT_EQ(Row(Left(), "two"), -1);
    EXPECT_TRUE(Selected(Left()).empty());
}

// The menu commands held off while a copy or delete runs: all but Exit.
const int kHeldMenuCommands[] = {MainFrame::ID_MENU_ABOUT, MainFrame::ID_MENU_HELP, MainFrame::ID_MENU_NEW_QXL,
                                 MainFrame::ID_MENU_OPTIONS};

// Whether the menu commands are on: true when every one of them is, false
// when none is.
bool MenuCommandsOn(MainFrame* f) {
    int on = 0;
    for (int id : kHeldMenuCommands) on += f->GetMenuBar()->IsEnabled(id) ? 1 : 0;
    EXPECT_TRUE(on == 0 || on == 4) << on;
    return on == 4;
}

// While a copy runs its dialog lets events through: a copy click, a double
// click, pop-up commands and menus do nothing; Exit stays on.
TEST_F(CopyTest, EventsDuringACopyAreHeldOff) {
    MakeDir(m_host + "/tree");
    testenv::WriteFile(m_host + "/tree/in", "in");
    testenv::WriteFile(m_host + "/z.txt", "zed");
    MakeImage();
    FloppyFile("old", "keep me");
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    Select(Right(), {"old"});
    // A directory first: a double click that got through would enter it
    // and the next file would not be found.
    Select(Left(), {"tree", "z.txt"});

    struct During {
        bool ran = false;
        bool buttons = true, menus = true, exitMenu = false;
        int progressShown = 0;
        std::string cwd;
    } during;
    MainFrame* f = frame;
    PaneList* left = Left();
    PaneList* right = Right();
    wxTheApp->CallAfter([&] {
        during.ran = true;
        during.buttons = f->m_copyButtons[0]->IsEnabled() || f->m_copyButtons[1]->IsEnabled();
        during.menus = MenuCommandsOn(f);
        during.exitMenu = f->GetMenuBar()->IsEnabledTop(0) && f->GetMenuBar()->IsEnabled(MainFrame::ID_MENU_EXIT);
        ClickButton(f, MainFrame::ID_COPY_RIGHT);
        ClickButton(f, MainFrame::ID_COPY_LEFT);
        DoubleClick(left);
        for (int id : {PaneList::ID_DELETE, PaneList::ID_MKDIR, PaneList::ID_FORMAT, PaneList::ID_VERSION,
                       PaneList::ID_INFO, PaneList::ID_VIEW})
            Command(right, id);
        wxMouseEvent press(wxEVT_RIGHT_DOWN);
        right->GetEventHandler()->ProcessEvent(press);
        for (int id : kHeldMenuCommands) {
            wxCommandEvent menu(wxEVT_MENU, id);
            f->GetEventHandler()->ProcessEvent(menu);
        }
        during.cwd = testenv::CurrentDir();
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<ProgressDialog*>(w) && w->IsShown()) ++during.progressShown;
    });
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));

    EXPECT_TRUE(during.ran);
    EXPECT_FALSE(during.buttons);
    EXPECT_FALSE(during.menus);
    EXPECT_TRUE(during.exitMenu);
    EXPECT_EQ(during.progressShown, 1);
    EXPECT_EQ(during.cwd, m_host);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(FloppyNames(), (Strings{"old", "tree", "tree_in", "z_txt"}));
    EXPECT_EQ(FloppyData("z_txt"), "zed");
    EXPECT_EQ(FloppyData("old"), "keep me");
    EXPECT_TRUE(MenuCommandsOn(frame));
}

// Runs a function in the first yield of a running operation whose progress
// dialog shows this item: the operation's own yields send the idle event
// that it waits for.
class AtItem {
public:
    AtItem(const wxString& item, std::function<void()> act) : m_item(item), m_act(std::move(act)) {
        wxTheApp->Bind(wxEVT_IDLE, &AtItem::OnIdle, this);
    }
    ~AtItem() { wxTheApp->Unbind(wxEVT_IDLE, &AtItem::OnIdle, this); }
    bool Done() const { return m_done; }

private:
    void OnIdle(wxIdleEvent& event) {
        event.Skip();
        if (m_done) return;
        for (wxWindow* w : wxTopLevelWindows) {
            ProgressDialog* progress = dynamic_cast<ProgressDialog*>(w);
            if (progress && !progress->IsBeingDeleted() && progress->m_item->GetLabel() == m_item) {
                m_done = true;
                m_act();
                return;
            }
        }
    }
    wxString m_item;
    std::function<void()> m_act;
    bool m_done = false;
};

// A close request or Exit in the middle of a long copy (each file a second
// of the tool's) stops it as "Abort" does: the item under way finishes, no
// further one starts, the window closes once the copy has ended and the
// settings are written.
TEST_F(CopyTest, CloseDuringACopyStopsItAfterTheItemUnderWay) {
    struct Case {
        const char* name;
        std::function<void(MainFrame*)> close;
    };
    const Case cases[] = {
        {"close box", [](MainFrame* f) { f->Close(false); }},
        {"Exit", [](MainFrame* f) {
             wxCommandEvent exit(wxEVT_MENU, MainFrame::ID_MENU_EXIT);
             f->GetEventHandler()->ProcessEvent(exit);
         }},
    };
    Strings all;
    for (const char* n : {"f1", "f2", "f3", "f4", "f5", "f6"}) {
        testenv::WriteFile(m_host + "/" + n, n);
        all.push_back(n);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeImage();
        WriteStore(HostAnd(SOURCE_FLOPPY));
        Start();
        Select(Left(), all);
        testenv::ScopedEnv slow("FLOPKIT_HANG", "1");
        MainFrame* f = frame;
        bool aliveAfterClose = false;
        AtItem third("f3", [&] {
            c.close(f);
            aliveAfterClose = GetApp()->m_frame == f;
        });
        EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
        EXPECT_TRUE(third.Done());
        // The copy ran on to its end under the window.
        EXPECT_TRUE(aliveAfterClose);
        EXPECT_TRUE(modal.Seen().empty());
        EXPECT_EQ(FloppyNames(), (Strings{"f1", "f2"}));
        PumpEvents();
        EXPECT_EQ(GetApp()->m_frame, nullptr);
        frame = nullptr;
        GetApp()->OnExit();
        EXPECT_EQ(StoreValue("Width"), "550");
        EXPECT_EQ(StoreValue("QLfloppy"), m_image);
    }
}

// After a copy, also one that ends in its error box, the buttons and menus
// are as before; during the box they are still held off.
TEST_F(CopyTest, ControlsComeBackAfterTheErrorBox) {
    testenv::WriteFile(m_host + "/bad", "b");
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "bad");
    bool heldDuringBox = false;
    ModalObserver observe([&](wxDialog*) { heldDuringBox = !frame->m_copyButtons[0]->IsEnabled() && frame->OperationRunning(); });
    modal.Answer(wxID_OK);
    Select(Left(), {"bad"});
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Problem!");
    EXPECT_EQ(modal.Seen()[0].message.substr(0, 13), "Error: 9\nbad\n");
    EXPECT_TRUE(heldDuringBox);
    EXPECT_FALSE(frame->OperationRunning());
    EXPECT_TRUE(frame->m_copyButtons[0]->IsEnabled());
    EXPECT_TRUE(frame->m_copyButtons[1]->IsEnabled());
    EXPECT_TRUE(MenuCommandsOn(frame));
}

// A close that cannot be refused stops the copy like "Abort" and closes the
// window when the copy has ended.
TEST_F(CopyTest, ForcedCloseAbortsTheCopyFirst) {
    for (const char* n : {"f1", "f2", "f3"}) testenv::WriteFile(m_host + "/" + n, n);
    MakeImage();
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    Select(Left(), {"f1", "f2", "f3"});
    MainFrame* f = frame;
    bool alive = false;
    wxTheApp->CallAfter([&] {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, f->GetId());
        close.SetEventObject(f);
        close.SetCanVeto(false);
        f->GetEventHandler()->ProcessEvent(close);
        alive = GetApp()->m_frame == f;
    });
    EXPECT_TRUE(Click(frame, MainFrame::ID_COPY_RIGHT));
    EXPECT_TRUE(alive);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(FloppyNames(), Strings{});
    PumpEvents();
    EXPECT_EQ(GetApp()->m_frame, nullptr);
    frame = nullptr;
}

// A delete is held off the same way.
TEST_F(CopyTest, EventsDuringADeleteAreHeldOff) {
    testenv::WriteFile(m_host + "/h", "h");
    MakeImage();
    FloppyFile("gone1", "1");
    FloppyFile("gone2", "2");
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    Select(Left(), {"h"});
    Select(Right(), {"gone1", "gone2"});
    MainFrame* f = frame;
    bool held = false;
    wxTheApp->CallAfter([&] {
        held = f->OperationRunning() && !f->m_copyButtons[1]->IsEnabled();
        ClickButton(f, MainFrame::ID_COPY_RIGHT);
        EXPECT_FALSE(f->Close(false));
    });
    Command(Right(), PaneList::ID_DELETE);
    EXPECT_TRUE(held);
    EXPECT_EQ(FloppyNames(), Strings{});
    PumpEvents();
    EXPECT_EQ(GetApp()->m_frame, nullptr);
    frame = nullptr;
}

}  // namespace
