#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <gtest/gtest-spi.h>

#include "ModalRecorder.h"

using ModalRecorderTest = GuiTest;

TEST_F(ModalRecorderTest, AnswersMessageBoxAndRecordsItsText) {
    modal.Answer(wxID_NO);
    int r = wxMessageBox("Delete it?\nReally", "Question", wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(r, wxNO);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].title, "Question");
    EXPECT_EQ(modal.Seen()[0].message, "Delete it?\nReally");
}

TEST_F(ModalRecorderTest, RunsActionInsideShownDialog) {
    wxDialog* dlg = new wxDialog(nullptr, -1, "Shown");
    bool wasModal = false;
    modal.Run([&](wxDialog* d) {
        wasModal = d->IsModal();
        d->EndModal(wxID_APPLY);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_APPLY);
    EXPECT_TRUE(wasModal);
    dlg->Destroy();
}

TEST_F(ModalRecorderTest, UnexpectedDialogFailsInsteadOfBlocking) {
    EXPECT_NONFATAL_FAILURE(wxMessageBox("Surprise", "Nobody asked"), "unexpected modal dialog");
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, "Surprise");
}

// A dialog that ends its modal run before the scripted action gets its turn
// (as a progress copy does) is left alone: the action must not reach a
// dialog on its way out.
TEST_F(ModalRecorderTest, ActionSkipsADialogThatEndedItself) {
    wxDialog* dlg = new wxDialog(nullptr, -1, "Ends itself");
    bool acted = false;
    modal.Run([&](wxDialog*) { acted = true; });
    // Queued before the recorder's action, so it runs first.
    dlg->CallAfter([dlg] { dlg->EndModal(wxID_OK); });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    PumpEvents();
    EXPECT_FALSE(acted);
    dlg->Destroy();
    PumpEvents();
}
