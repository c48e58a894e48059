/*
 * Drives a real ProgressDialog and checks its layout, item text, abort flag and busy cursor, first
 * by itself and then through a driver. The usual path is to construct, Show, StartBusy,
 * SetItemText, Close and then PumpEvents, because the window is deleted only once pending events
 * run. Input that must arrive in the middle of an operation is queued with CallAfter and handled
 * while SetItemText yields. The flag passed to the constructor is the one channel back to the
 * caller: it becomes negative on abort.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "CoreTestUtil.h"
#include "ModalRecorder.h"
#include "ProgressDialog.h"

namespace {

// The pointer is compared with the list entries and not dereferenced, so this also works for a
// dialog that has already been deleted.
bool IsTopLevel(wxWindow* w) { return wxTopLevelWindows.Find(w) != nullptr; }

// The label text: the static text other than the item text.
wxStaticText* LabelOf(ProgressDialog* dlg) {
    // Goes down two levels, since the texts are children of a panel and not of the dialog. Gives
    // null when no second text exists, so callers assert on it first.
    for (wxWindow* panel : dlg->GetChildren())
        for (wxWindow* child : panel->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                if (text != dlg->m_item) return text;
    return nullptr;
}

// An ASSERT in here ends this helper but not the test that called it.
void ExpectLayout(ProgressDialog* dlg) {
    wxWindow* panel = dlg->m_item->GetParent();
    wxSize client = dlg->GetClientSize();
    EXPECT_EQ(panel->GetRect(), wxRect(wxPoint(0, 0), client));
    wxWindow* abort = dlg->FindWindow(ProgressDialog::ID_ABORT);
    ASSERT_NE(abort, nullptr);
    wxRect a = abort->GetRect();
    // One pixel of tolerance, because an odd remainder cannot be split evenly between left and
    // right.
    EXPECT_NEAR(a.x + a.width / 2.0, client.x / 2.0, 1.0);
    // GetBottom is the last row inside the rectangle, so 1 is added to get its edge: y 55 with
    // height 30 gives 84, then 85, which fits a client height of 90.
    EXPECT_EQ(a.GetBottom() + 1, client.y - 5);
    wxStaticText* label = LabelOf(dlg);
    ASSERT_NE(label, nullptr);
    wxRect l = label->GetRect();
    EXPECT_EQ(l.x, 10);
    EXPECT_EQ(l.y, 10);
    EXPECT_EQ(l.GetRight() + 1, client.x - 10);
    wxRect i = dlg->m_item->GetRect();
    EXPECT_EQ(i.x, 10);
    EXPECT_EQ(i.GetRight() + 1, client.x - 10);
    EXPECT_EQ(i.y, l.GetBottom() + 1 + 10);
    // An upper bound and not an equality: the item text may end higher, but must keep 10 pixels
    // above the button.
    EXPECT_LE(i.GetBottom() + 1, a.y - 10);
}

class ProgressDialogTest : public GuiTest {
protected:
    void TearDown() override {
        // Busy cursors nest, so one call may not be enough. Draining them here keeps one test's
        // leftover from failing the next.
        while (wxIsBusy()) {
            ADD_FAILURE() << "busy cursor left on";
            wxEndBusyCursor();
        }
        GuiTest::TearDown();
    }
};

TEST_F(ProgressDialogTest, BuildsTitledWindowWithAbortButton) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetTitle(), "Working..");
    EXPECT_EQ(dlg->GetSize(), wxSize(200, 120));
    EXPECT_TRUE(dlg->GetAutoLayout());
    EXPECT_TRUE(dlg->HasFlag(wxRESIZE_BORDER));
    // The dialog holds the caller's pointer and no copy, so the flag must live as long as the
    // dialog does.
    EXPECT_EQ(dlg->m_abortFlag, &flag);
    auto* abort = dynamic_cast<wxButton*>(dlg->FindWindow(5001));
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->GetLabel(), "Abort");
    EXPECT_EQ(dlg->m_item->GetLabel(), "...........");
    ASSERT_NE(LabelOf(dlg), nullptr);
    EXPECT_EQ(LabelOf(dlg)->GetLabel(), "Copying:");
    ExpectLayout(dlg);
    dlg->Destroy();
}

TEST_F(ProgressDialogTest, ResizeKeepsMargins) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Deleting", &flag);
    dlg->Show(true);
    dlg->SetSize(420, 260);
    dlg->SendSizeEvent();
    PumpEvents();
    // Shows that the new size took effect. Without it the layout check could pass at the initial
    // width of 200.
    EXPECT_GT(dlg->GetClientSize().x, 300);
    ExpectLayout(dlg);
    dlg->Destroy();
}

TEST_F(ProgressDialogTest, ItemTextChangesAndAbortSetsFlag) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    dlg->Show(true);
    dlg->StartBusy();
    dlg->SetItemText("first_file");
    EXPECT_EQ(dlg->m_item->GetLabel(), "first_file");
    EXPECT_EQ(flag, 0);
    // Clicks arrive while the operation yields.
    dlg->CallAfter([dlg] { ClickButton(dlg, ProgressDialog::ID_ABORT); });
    // The queued click is handled inside this call, so the flag is already set when it returns.
    dlg->SetItemText("second");
    EXPECT_NE(flag, 0);
    EXPECT_LT(flag, 0);  // stops without an error box
    // Further clicks neither clear the flag nor close the window. The dialog stays until the
    // operation closes it.
    ClickButton(dlg, ProgressDialog::ID_ABORT);
    ClickButton(dlg, ProgressDialog::ID_ABORT);
    EXPECT_NE(flag, 0);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(IsTopLevel(dlg));
    dlg->Close(false);
    PumpEvents();
    EXPECT_FALSE(IsTopLevel(dlg));
    EXPECT_FALSE(wxIsBusy());
}

// Item texts are names as they stand: '&' is no mnemonic mark.
TEST_F(ProgressDialogTest, ItemTextShowsEveryCharacter) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    dlg->Show(true);
    for (const char* name : {"R&D_notes", "&", "&&", "a&", "&x&y", "_x_", "plain"}) {
        dlg->SetItemText(name);
        // GetLabelText strips mnemonic marks, so the dialog has to double each '&' on the way in.
        // Set unescaped, "R&D_notes" would come back as "RD_notes".
        EXPECT_EQ(dlg->m_item->GetLabelText().ToStdString(), name);
    }
    dlg->Destroy();
}

// A name wider than the dialog stays inside its margins, also after the
// window has been made wider or narrower.
TEST_F(ProgressDialogTest, LongItemTextKeepsTheMargins) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    dlg->Show(true);
    dlg->StartBusy();
    std::string name = "a_very_long_directory_name_sub_another_level_and_a_file_name_txt";
    dlg->SetItemText(name);
    PumpEvents();
    ExpectLayout(dlg);
    EXPECT_EQ(dlg->m_item->GetLabelText().ToStdString(), name);
    for (int width : {420, 260}) {
        dlg->SetSize(width, 160);
        dlg->SendSizeEvent();
        PumpEvents();
        // The width is appended so that each round sets a text different from the one already
        // shown.
        dlg->SetItemText(name + std::to_string(width));
        PumpEvents();
        ExpectLayout(dlg);
    }
    dlg->Close(false);
    PumpEvents();
}

TEST_F(ProgressDialogTest, BusyCursorBegunOnceEndedOnce) {
    wxBeginBusyCursor();  // someone else's, must survive
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    dlg->Show(true);
    dlg->StartBusy();
    EXPECT_TRUE(wxIsBusy());
    dlg->Close(false);
    // The count goes from 1 to 2 with StartBusy and back to 1 with Close. This is checked before
    // PumpEvents, so the dialog must end its cursor in Close and not when it is deleted.
    EXPECT_TRUE(wxIsBusy());
    wxEndBusyCursor();
    EXPECT_FALSE(wxIsBusy());
    PumpEvents();
    EXPECT_FALSE(IsTopLevel(dlg));
}

TEST_F(ProgressDialogTest, FrameCloseDuringOperationActsAsAbort) {
    int flag = 0;
    auto* dlg = new ProgressDialog(nullptr, "Working..", "Copying:", &flag);
    dlg->Show(true);
    dlg->StartBusy();
    // Stands for the user closing the window while the operation runs. Handled during SetItemText,
    // it must set the flag and keep the window, as the operation still uses the pointer.
    dlg->CallAfter([dlg] { dlg->Close(false); });
    dlg->SetItemText("item");
    EXPECT_LT(flag, 0);
    EXPECT_TRUE(IsTopLevel(dlg));
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(wxIsBusy());
    dlg->SetItemText("still valid");
    EXPECT_EQ(dlg->m_item->GetLabel(), "still valid");
    dlg->Close(false);  // the operation's own close
    EXPECT_FALSE(wxIsBusy());
    PumpEvents();
    EXPECT_FALSE(IsTopLevel(dlg));
}

TEST_F(ProgressDialogTest, DriverOperationWithNoItems) {
    wxFrame* top = new wxFrame(nullptr, -1, "main");
    wxTheApp->SetTopWindow(top);
    RecordingDriver drv;
    drv.StartProgress("Copying:");
    ProgressDialog* dlg = drv.m_progress;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(wxIsBusy());
    EXPECT_EQ(dlg->GetTitle(), "Working..");
    // The driver's own error field serves as the abort flag, which makes an abort look like any
    // other error to the code that follows.
    EXPECT_EQ(dlg->m_abortFlag, &drv.m_error);
    EXPECT_EQ(dlg->GetParent(), top);
    EXPECT_EQ(dlg->m_item->GetLabel(), "...........");
    ASSERT_NE(LabelOf(dlg), nullptr);
    EXPECT_EQ(LabelOf(dlg)->GetLabel(), "Copying:");
    drv.EndProgress();
    EXPECT_EQ(drv.m_progress, nullptr);
    EXPECT_FALSE(wxIsBusy());
    PumpEvents();
    // EndProgress has cleared m_progress, so the pointer saved earlier is used for the lookup.
    EXPECT_FALSE(IsTopLevel(dlg));
    top->Destroy();
    // The application must not keep a pointer to the destroyed frame for later tests.
    wxTheApp->SetTopWindow(nullptr);
}

TEST_F(ProgressDialogTest, AbortReachesTheDriverError) {
    RecordingDriver drv;
    drv.StartProgress("Deleting:");
    ProgressDialog* dlg = drv.m_progress;
    dlg->CallAfter([dlg] { ClickButton(dlg, ProgressDialog::ID_ABORT); });
    dlg->SetItemText("a");
    EXPECT_NE(drv.m_error, 0);
    drv.EndProgress();
    // A negative value is not shown (an unscripted box would fail the test).
    drv.ReportError();
    EXPECT_TRUE(modal.Seen().empty());
}

}  // namespace
