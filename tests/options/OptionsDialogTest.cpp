// korvel's options dialog, run modally under the display with korvel's own
// application object, whose fields it reads and writes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/statline.h>

#include "MainApp.h"
#include "ModalRecorder.h"
#include "OptionsDialog.h"
#include "SourceEntry.h"
#include "TestEnv.h"

namespace {

// Drives the options dialog through its controls and checks what it leaves in the application
// object: the two pane kinds, three paths, the QXL mode and the fixed font. Most tests set those
// fields, open a dialog and click or type in it; those that need a result end it through
// RunOptions and compare the change mask, the others inspect the dialog and destroy it. Nested
// file and font dialogs are answered by a function handed to modal.Run before the click that opens
// them. The last part measures the layout for several font sizes.
const wxString kNative = "/home/user";
const wxString kFloppy = "a:";
const wxString kQxl = "/tmp/qxl.win";

// Each test starts from the same application fields and leaves them as it
// found them: the application object lives for the whole test program.
class OptionsTest : public GuiTest {
protected:
    void SetUp() override {
        MainApp* app = GetApp();
        // The values have to come in the order of Saved's members. Kinds and mode are all short
        // and the three paths all strings, so a swapped pair would still compile.
        m_saved = {app->GetLeftKind(), app->GetRightKind(), app->GetQxlMode(), app->GetNativeDir(),
                   app->GetFloppyDev(), app->GetQxlFile(), app->GetFixedFont()};
        // The common starting point: host on the left, QXL on the right, read only, and a 10 point
        // font without a chosen face. Later tests rely on these values without setting them again.
        SetFields(SOURCE_NATIVE, SOURCE_QXL);
        app->SetQxlMode(0);
        app->SetFixedFont(wxFont(wxFontInfo(10)));
    }
    void TearDown() override {
        MainApp* app = GetApp();
        app->SetLeftKind(m_saved.left);
        app->SetRightKind(m_saved.right);
        app->SetQxlMode(m_saved.mode);
        app->SetNativeDir(m_saved.native);
        app->SetFloppyDev(m_saved.floppy);
        app->SetQxlFile(m_saved.qxl);
        app->SetFixedFont(m_saved.font);
        GuiTest::TearDown();
    }

    // The paths have defaults, so a test that is about kinds alone need not name them, and each
    // call still resets all five fields.
    static void SetFields(short left, short right, const wxString& native = kNative,
                          const wxString& floppy = kFloppy, const wxString& qxl = kQxl) {
        MainApp* app = GetApp();
        app->SetLeftKind(left);
        app->SetRightKind(right);
        app->SetNativeDir(native);
        app->SetFloppyDev(floppy);
        app->SetQxlFile(qxl);
    }

    // Runs the dialog as the main window does: ShowModal, GetChanges,
    // Destroy. act runs inside the modal loop and must end it.
    int RunOptions(std::function<void(OptionsDialog*)> act, int* result = nullptr) {
        // Created with new because a toolkit window is ended with Destroy, not by leaving a scope.
        auto* dlg = new OptionsDialog(nullptr, "Options");
        // Handed over before ShowModal, which returns only after the dialog has ended. The cast
        // holds because the options dialog is the next one to open.
        modal.Run([act](wxDialog* d) { act(static_cast<OptionsDialog*>(d)); });
        int r = dlg->ShowModal();
        if (result) *result = r;
        // The mask has to be fetched while the dialog exists; after Destroy the pointer must not
        // be used.
        int mask = dlg->GetChanges();
        dlg->Destroy();
        return mask;
    }

private:
    struct Saved {
        short left, right, mode;
        wxString native, floppy, qxl;
        wxFont font;
    } m_saved;
};

// The six boxes as "LLL RRR", 1 for a checked box.
std::string Boxes(OptionsDialog* dlg) {
    std::string s;
    // A left box has its kind as index, a right box its kind plus 3. Native on the left and QXL on
    // the right are boxes 0 and 5, which gives "100 001".
    for (int i = 0; i < 6; ++i) {
        if (i == 3) s += ' ';
        s += dlg->m_sourceBoxes[i]->GetValue() ? '1' : '0';
    }
    return s;
}

// ---- the window ---------------------------------------------------------

TEST_F(OptionsTest, ControlsIdsAndTexts) {
    auto* dlg = new OptionsDialog(nullptr, "Options");
    EXPECT_EQ(dlg->GetTitle(), "Options");
    EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dlg->HasFlag(wxCAPTION));
    EXPECT_TRUE(dlg->HasFlag(wxSYSTEM_MENU));
    const std::vector<std::pair<int, wxString>> buttons = {
        {110, "Browse ..."}, {111, "Browse ..."}, {112, "Fixed Font ..."}, {wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}};
    for (auto& b : buttons) {
        // The cast gives null both for a missing id and for a control of another class, so the
        // assertion covers the two.
        auto* button = dynamic_cast<wxButton*>(dlg->FindWindow(b.first));
        ASSERT_NE(button, nullptr) << b.first;
        EXPECT_EQ(button->GetLabel(), b.second) << b.first;
    }
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(dlg->m_sourceBoxes[i], nullptr);
        // The ids 113 to 118 follow the index of the boxes: left pane first, then right.
        EXPECT_EQ(dlg->m_sourceBoxes[i]->GetId(), 113 + i);
        EXPECT_EQ(dlg->m_sourceBoxes[i]->GetLabel(), "");
    }
    EXPECT_EQ(dlg->m_modeBox->GetLabel(), "QXL I/O mode");
    ASSERT_EQ(dlg->m_modeBox->GetCount(), 2u);
    EXPECT_EQ(dlg->m_modeBox->GetString(0), "Read Only");
    EXPECT_EQ(dlg->m_modeBox->GetString(1), "Read/Write");
    EXPECT_EQ(dlg->m_nativeText->GetValue(), kNative);
    EXPECT_EQ(dlg->m_floppyText->GetValue(), kFloppy);
    EXPECT_EQ(dlg->m_qxlText->GetValue(), kQxl);
    EXPECT_EQ(Boxes(dlg), "100 001");
    EXPECT_EQ(dlg->m_leftKindAtOpen, SOURCE_NATIVE);
    EXPECT_EQ(dlg->m_rightKindAtOpen, SOURCE_QXL);
    // The dialog remembers the path that belongs to each pane's kind when it opens. The change
    // mask is later measured against these values.
    EXPECT_EQ(dlg->m_leftPathAtOpen, kNative);
    EXPECT_EQ(dlg->m_rightPathAtOpen, kQxl);
    dlg->Destroy();
}

TEST_F(OptionsTest, StartsFromTheStoredModeAndEmptyPathsForPanesWithoutSource) {
    SetFields(SOURCE_NONE, SOURCE_FLOPPY);
    GetApp()->SetQxlMode(1);
    auto* dlg = new OptionsDialog(nullptr, "Options");
    EXPECT_EQ(Boxes(dlg), "000 010");
    EXPECT_EQ(dlg->m_modeBox->GetSelection(), 1);
    // A pane without a source has no path to remember, although the native, floppy and QXL paths
    // are all set.
    EXPECT_EQ(dlg->m_leftPathAtOpen, "");
    EXPECT_EQ(dlg->m_rightPathAtOpen, kFloppy);
    dlg->Destroy();
}

// Kinds a hand-edited store may hold: none of them checks a box, in either
// pane (kind + 3 of a negative kind would name a box of the left pane).
class OddKindTest : public OptionsTest, public testing::WithParamInterface<std::pair<short, short>> {};

TEST_P(OddKindTest, ChecksNoBoxAndOkClearsTheKind) {
    // Each pair is tried on both ways out of the dialog: first Cancel, which must leave the kinds
    // for the second run, then OK.
    short left = GetParam().first, right = GetParam().second;
    SetFields(left, right);
    auto* dlg = new OptionsDialog(nullptr, "Options");
    EXPECT_EQ(Boxes(dlg), "000 000");
    EXPECT_EQ(dlg->m_leftKindAtOpen, left);
    EXPECT_EQ(dlg->m_rightKindAtOpen, right);
    dlg->Destroy();

    // Cancel keeps the odd kinds as they were; OK confirms what was shown.
    EXPECT_EQ(RunOptions([](OptionsDialog* d) { ClickButton(d, wxID_CANCEL); }), 0);
    EXPECT_EQ(GetApp()->GetLeftKind(), left);
    EXPECT_EQ(GetApp()->GetRightKind(), right);
    int mask = RunOptions([](OptionsDialog* d) { ClickButton(d, wxID_OK); });
    EXPECT_EQ(GetApp()->GetLeftKind(), SOURCE_NONE);
    EXPECT_EQ(GetApp()->GetRightKind(), SOURCE_NONE);
    // Bit 1 stands for the left kind and 4 for the right. For the pair -1, -2 the left pane had no
    // source before, so only the right one changes and the mask is 4. No path bit appears, since a
    // pane without a source reports no new path.
    EXPECT_EQ(mask, (left != SOURCE_NONE ? 1 : 0) | (right != SOURCE_NONE ? 4 : 0));
}

// Taken as an index without a range check, 3 on the left would name the first right box, and -2 on
// the right would name box 1 of the left pane. -5 on the right gives -2 and 7 gives 10, both
// outside the six boxes. The last pair holds the limits of a short.
INSTANTIATE_TEST_SUITE_P(Kinds, OddKindTest,
                         testing::Values(std::make_pair<short, short>(3, -1), std::make_pair<short, short>(-1, -2),
                                         std::make_pair<short, short>(-3, 7), std::make_pair<short, short>(-4, -5),
                                         std::make_pair<short, short>(32767, -32768)));

// ---- the boxes ----------------------------------------------------------

struct CheckCase {
    const char* what;
    short left, right;
    // Indexes of the boxes, 0 to 5, clicked in this order; the same index may come twice.
    std::vector<int> clicks;
    const char* boxes;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class CheckRuleTest : public OptionsTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckRuleTest, OneBoxPerPaneOneKindPerBox) {
    const CheckCase& c = GetParam();
    SetFields(c.left, c.right);
    auto* dlg = new OptionsDialog(nullptr, "Options");
    // Clicks are needed here: setting a check box's value from code sends no event, and it is the
    // click that makes the other boxes give way.
    for (int index : c.clicks) ClickCheckBox(dlg->m_sourceBoxes[index]);
    EXPECT_EQ(Boxes(dlg), c.boxes);
    dlg->Destroy();
}

// A newly checked box clears the others of its pane and the box of the same kind in the other
// pane. In "every right box in turn" the start is "100 000"; box 3 takes the host from the left
// and gives "000 100", box 4 gives "000 010" and box 5 "000 001". The left pane does not get its
// box back once the host is free again.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckRuleTest,
    testing::Values(CheckCase{"second left box clears the first", 0, -1, {1}, "010 000"},
                    CheckCase{"left floppy takes the floppy from the right", 0, 1, {1}, "010 000"},
                    CheckCase{"left qxl clears left native and right qxl", 0, 2, {2}, "001 000"},
                    CheckCase{"right native takes the host from the left", 0, 2, {3}, "000 100"},
                    CheckCase{"clearing a box leaves the pane without source", 0, 2, {0}, "000 001"},
                    CheckCase{"clearing the right box touches nothing else", 1, 2, {5}, "010 000"},
                    CheckCase{"empty panes", -1, -1, {4}, "000 010"},
                    CheckCase{"check then clear again", -1, -1, {4, 4}, "000 000"},
                    CheckCase{"every right box in turn", 0, -1, {3, 4, 5}, "000 001"},
                    CheckCase{"both panes cleared", 0, 2, {0, 5}, "000 000"}));

// ---- OK, Cancel and the change mask ------------------------------------

struct MaskCase {
    const char* what;
    short left, right;
    wxString native, floppy, qxl;  // the application's paths at open
    // May be empty, for a case that only closes the dialog.
    std::function<void(OptionsDialog*)> edit;
    int button;  // wxID_OK, wxID_CANCEL, or 0 for the close box
    // A sum of bits: 1 for the left kind, 2 for the left path, 4 for the right kind, 8 for the
    // right path.
    int mask;
    short leftAfter, rightAfter;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.what; }

class MaskTest : public OptionsTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, ChangesAndKinds) {
    const MaskCase& c = GetParam();
    SetFields(c.left, c.right, c.native, c.floppy, c.qxl);
    int result = 0;
    int mask = RunOptions(
        [&c](OptionsDialog* d) {
            // Calling an empty std::function throws, so cases without an edit skip it.
            if (c.edit) c.edit(d);
            // Without a button the dialog is closed as by its close box. That has to end like
            // Cancel, with wxID_CANCEL as the result and the edits dropped.
            if (c.button)
                ClickButton(d, c.button);
            else
                d->Close(false);
        },
        &result);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(result, c.button == wxID_OK ? wxID_OK : wxID_CANCEL);
    EXPECT_EQ(GetApp()->GetLeftKind(), c.leftAfter);
    EXPECT_EQ(GetApp()->GetRightKind(), c.rightAfter);
}

// A pointer to member lets a case name its text field before any dialog exists. Only the pointer
// to the text is kept, so it has to be a string literal or live as long as the cases.
auto Type(wxTextCtrl* OptionsDialog::*field, const char* text) {
    return [field, text](OptionsDialog* d) { (d->*field)->ChangeValue(text); };
}
// The indexes are copied into the returned function, which runs long after this call has ended.
auto Click(std::vector<int> boxes) {
    return [boxes](OptionsDialog* d) {
        for (int i : boxes) ClickCheckBox(d->m_sourceBoxes[i]);
    };
}

// A path bit is set when the pane ends with a source whose path differs from the one at open.
// Moving the floppy from left to right gives 1 + 4 + 8 = 13: the left pane ends without a source
// and so adds no 2. Swapping the kinds changes both kinds and both paths, 15. If native and QXL
// share the path "/same", a change between them gives just 1. A pane coming from no source
// compares against an empty path, so an empty QXL path gives 4 and a filled one 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTest,
    testing::Values(
        MaskCase{"cancel untouched", 0, 2, kNative, kFloppy, kQxl, {}, wxID_CANCEL, 0, 0, 2},
        MaskCase{"ok untouched", 0, 2, kNative, kFloppy, kQxl, {}, wxID_OK, 0, 0, 2},
        MaskCase{"close box", 0, 2, kNative, kFloppy, kQxl, Click({1}), 0, 0, 0, 2},
        MaskCase{"qxl path of the right pane", 0, 2, kNative, kFloppy, kQxl,
                 Type(&OptionsDialog::m_qxlText, "/data/other.win"), wxID_OK, 8, 0, 2},
        MaskCase{"native path of the left pane", 0, 2, kNative, kFloppy, kQxl,
                 Type(&OptionsDialog::m_nativeText, "/usr"), wxID_OK, 2, 0, 2},
        MaskCase{"floppy moves from left to right", 1, -1, kNative, kFloppy, kQxl, Click({4}), wxID_OK, 13, -1, 1},
        MaskCase{"floppy path while no pane shows it", 0, 2, kNative, kFloppy, kQxl,
                 Type(&OptionsDialog::m_floppyText, "/img/disk.img"), wxID_OK, 0, 0, 2},
        MaskCase{"left kind changes, paths differ", 0, -1, kNative, kFloppy, kQxl, Click({2}), wxID_OK, 3, 2, -1},
        MaskCase{"left kind changes, paths equal", 0, -1, "/same", kFloppy, "/same", Click({2}), wxID_OK, 1, 2, -1},
        MaskCase{"every box cleared", 0, 2, kNative, kFloppy, kQxl, Click({0, 5}), wxID_OK, 5, -1, -1},
        MaskCase{"right pane from none, empty path", 0, -1, kNative, kFloppy, "", Click({5}), wxID_OK, 4, 0, 2},
        MaskCase{"right pane from none, a path", 0, -1, kNative, kFloppy, kQxl, Click({5}), wxID_OK, 12, 0, 2},
        MaskCase{"path differs only in case", 0, 2, kNative, kFloppy, kQxl,
                 Type(&OptionsDialog::m_qxlText, "/TMP/QXL.WIN"), wxID_OK, 8, 0, 2},
        MaskCase{"path edited back to itself", 0, 2, kNative, kFloppy, kQxl,
                 Type(&OptionsDialog::m_nativeText, "/home/user"), wxID_OK, 0, 0, 2},
        MaskCase{"kinds swapped", 0, 2, kNative, kFloppy, kQxl, Click({2, 3}), wxID_OK, 15, 2, 0},
        MaskCase{"edits then cancel", 0, 2, kNative, kFloppy, kQxl,
                 [](OptionsDialog* d) {
                     ClickCheckBox(d->m_sourceBoxes[1]);
                     ClickCheckBox(d->m_sourceBoxes[3]);
                     d->m_nativeText->ChangeValue("/x");
                     d->m_qxlText->ChangeValue("/y");
                     d->m_modeBox->SetSelection(1);
                 },
                 wxID_CANCEL, 0, 0, 2}));

TEST_F(OptionsTest, OkWritesEveryField) {
    // The right pane starts without a source, so clicking boxes 1 and 5 changes both kinds.
    SetFields(SOURCE_NATIVE, SOURCE_NONE);
    RunOptions([](OptionsDialog* d) {
        ClickCheckBox(d->m_sourceBoxes[1]);
        ClickCheckBox(d->m_sourceBoxes[5]);
        d->m_nativeText->ChangeValue("/srv/files");
        d->m_floppyText->ChangeValue("/img/a b.img");
        // An empty path is taken over as it is, even though the right pane now shows QXL.
        d->m_qxlText->ChangeValue("");
        d->m_modeBox->SetSelection(1);
        ClickButton(d, wxID_OK);
    });
    MainApp* app = GetApp();
    EXPECT_EQ(app->GetLeftKind(), SOURCE_FLOPPY);
    EXPECT_EQ(app->GetRightKind(), SOURCE_QXL);
    EXPECT_EQ(app->GetNativeDir(), "/srv/files");
    EXPECT_EQ(app->GetFloppyDev(), "/img/a b.img");
    EXPECT_EQ(app->GetQxlFile(), "");
    EXPECT_EQ(app->GetQxlMode(), 1);

    // And back to read only.
    RunOptions([](OptionsDialog* d) {
        // The second dialog has to open with the mode the first one stored.
        EXPECT_EQ(d->m_modeBox->GetSelection(), 1);
        d->m_modeBox->SetSelection(0);
        ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(app->GetQxlMode(), 0);
}

TEST_F(OptionsTest, CancelLeavesEveryField) {
    MainApp* app = GetApp();
    RunOptions([](OptionsDialog* d) {
        // With the left pane on the host, this moves the right pane from QXL to the floppy, so
        // both a kind and all three paths have pending edits when Cancel comes.
        ClickCheckBox(d->m_sourceBoxes[4]);
        d->m_nativeText->ChangeValue("/srv/files");
        d->m_floppyText->ChangeValue("/img/disk.img");
        d->m_qxlText->ChangeValue("/other.win");
        d->m_modeBox->SetSelection(1);
        ClickButton(d, wxID_CANCEL);
    });
    EXPECT_EQ(app->GetLeftKind(), SOURCE_NATIVE);
    EXPECT_EQ(app->GetRightKind(), SOURCE_QXL);
    EXPECT_EQ(app->GetNativeDir(), kNative);
    EXPECT_EQ(app->GetFloppyDev(), kFloppy);
    EXPECT_EQ(app->GetQxlFile(), kQxl);
    EXPECT_EQ(app->GetQxlMode(), 0);
}

// ---- Browse ... ---------------------------------------------------------

struct BrowseCase {
    const char* what;
    // 110 is the button beside the native directory, 111 the one beside the QXL file.
    int button;
    std::string field;     // "@" stands for a scratch directory
    std::string startDir;  // the file dialog's directory
};

void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.what; }

class BrowseTest : public OptionsTest, public testing::WithParamInterface<BrowseCase> {};

std::string WithScratch(std::string text, const std::string& scratch) {
    // Replaces the first mark only, and returns text without a mark unchanged, as for the paths at
    // the root and the empty field.
    size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, scratch);
    return text;
}

TEST_P(BrowseTest, StartsInTheFieldsDirectory) {
    const BrowseCase& c = GetParam();
    std::string scratch = testenv::MakeScratchDir("browse");
    wxString field = wxString::FromUTF8(WithScratch(c.field, scratch));
    wxString start = wxString::FromUTF8(WithScratch(c.startDir, scratch));
    auto* dlg = new OptionsDialog(nullptr, "Options");
    wxTextCtrl* text = c.button == 110 ? dlg->m_nativeText : dlg->m_qxlText;
    wxTextCtrl* other = c.button == 110 ? dlg->m_qxlText : dlg->m_nativeText;
    wxString otherBefore = other->GetValue();
    text->ChangeValue(field);
    modal.Run([start](wxDialog* d) {
        auto* fd = dynamic_cast<wxFileDialog*>(d);
        // An assertion that returned here would skip EndModal below and leave the file dialog's
        // loop running, so the pointer is checked softly and then tested again.
        EXPECT_NE(fd, nullptr);
        if (fd) {
            EXPECT_EQ(fd->GetMessage(), "Choose a file/device");
            EXPECT_EQ(fd->GetDirectory(), start);
            // The name it was given; the toolkit's own selection may differ.
            EXPECT_EQ(fd->wxFileDialogBase::GetFilename(), "");
            EXPECT_EQ(fd->GetWildcard(), wxFileSelectorDefaultWildcardStr);
            // Without these flags it is a dialog for opening one single file.
            EXPECT_FALSE(fd->HasFlag(wxFD_SAVE));
            EXPECT_FALSE(fd->HasFlag(wxFD_MULTIPLE));
        }
        d->EndModal(wxID_CANCEL);
    });
    ClickButton(dlg, c.button);
    EXPECT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(text->GetValue(), field) << "a cancelled choice keeps the field";
    EXPECT_EQ(other->GetValue(), otherBefore);
    dlg->Destroy();
}

// The start directory is the field's text up to its last slash: "@/a/b/c.win" starts in "@/a/b",
// and "@/" in "@". A file at the root has its only slash in front, which leaves an empty text. A
// field without a slash is passed on whole, so "qxl.win" is itself given as the directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseTest,
    testing::Values(BrowseCase{"qxl file in a directory", 111, "@/qxl.win", "@"},
                    BrowseCase{"native directory", 110, "@/sub", "@"},
                    BrowseCase{"last slash counts", 111, "@/a/b/c.win", "@/a/b"},
                    BrowseCase{"trailing slash", 110, "@/", "@"},
                    BrowseCase{"file at the root", 111, "/qxl.win", ""},
                    BrowseCase{"no slash at all", 111, "qxl.win", "qxl.win"},
                    BrowseCase{"empty field", 110, "", ""}));

TEST_F(OptionsTest, BrowseChoiceReplacesItsOwnField) {
    std::string dir = testenv::MakeScratchDir("browse");
    std::string chosen = dir + "/picked.win";
    // The file has to exist, because the dialog can select only what it finds in the folder.
    testenv::WriteFile(chosen, "");
    for (int button : {111, 110}) {
        auto* dlg = new OptionsDialog(nullptr, "Options");
        // The two fields get different texts, so a choice written to the wrong one shows.
        dlg->m_nativeText->ChangeValue(wxString::FromUTF8(dir + "/x"));
        dlg->m_qxlText->ChangeValue(wxString::FromUTF8(dir + "/y"));
        modal.Run([chosen](wxDialog* d) {
            auto* fd = dynamic_cast<wxFileDialog*>(d);
            ASSERT_NE(fd, nullptr);
            fd->SetPath(wxString::FromUTF8(chosen));
            // The toolkit selects the file once it has read the folder.
            for (int i = 0; i < 3000 && fd->GetPath().empty(); ++i) {
                // Selection happens through events, so they are run while waiting. 3000 rounds
                // with 10 ms of sleep allow about 30 seconds before the dialog is ended anyway.
                // The argument true keeps a Yield inside another one from being reported as an
                // error.
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            d->EndModal(wxID_OK);
        });
        ClickButton(dlg, button);
        wxTextCtrl* chosenField = button == 110 ? dlg->m_nativeText : dlg->m_qxlText;
        wxTextCtrl* otherField = button == 110 ? dlg->m_qxlText : dlg->m_nativeText;
        EXPECT_EQ(chosenField->GetValue(), wxString::FromUTF8(chosen)) << button;
        EXPECT_EQ(otherField->GetValue(), wxString::FromUTF8(dir + (button == 110 ? "/y" : "/x"))) << button;
        dlg->Destroy();
        // Destroy on a dialog is carried out later, from the event loop, so the events are run
        // before the next round opens another one.
        PumpEvents();
    }
}

// ---- the fixed font -----------------------------------------------------

TEST(FontLabelTextTest, FaceDashPointSize) {
    // An empty face name is shown as "Default"; the point size follows the dash in either case.
    EXPECT_EQ(FontLabelText("", 10), "Default-10");
    EXPECT_EQ(FontLabelText("", 7), "Default-7");
    EXPECT_EQ(FontLabelText("DejaVu Sans Mono", 12), "DejaVu Sans Mono-12");
    EXPECT_EQ(FontLabelText("Noto Mono", 144), "Noto Mono-144");
}

wxFont FaceFont(const char* face, int points) {
    // The toolkit quietly puts another face in place of a missing one, and later comparisons of
    // names would then fail for no visible reason. This names the cause.
    EXPECT_TRUE(wxFontEnumerator::IsValidFacename(face)) << face << " is not installed";
    return wxFont(wxFontInfo(points).FaceName(face));
}

TEST_F(OptionsTest, FontLabelNamesTheFixedFontInThatFont) {
    GetApp()->SetFixedFont(FaceFont("DejaVu Sans Mono", 12));
    auto* dlg = new OptionsDialog(nullptr, "Options");
    EXPECT_EQ(dlg->m_fontLabel->GetLabel(), "DejaVu Sans Mono-12");
    // The label is drawn in the font it names, so the label's own font is checked besides its
    // text.
    EXPECT_EQ(dlg->m_fontLabel->GetFont().GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(dlg->m_fontLabel->GetFont().GetPointSize(), 12);
    dlg->Destroy();

    // The font of a fresh store: no face chosen, 10 points. The toolkit
    // reports the face it stands for, so the label is that face's name.
    GetApp()->SetFixedFont(wxFont(wxFontInfo(10)));
    dlg = new OptionsDialog(nullptr, "Options");
    // Only the ending is compared, since the face behind the default font depends on the machine.
    EXPECT_TRUE(dlg->m_fontLabel->GetLabel().EndsWith("-10")) << dlg->m_fontLabel->GetLabel();
    dlg->Destroy();
}

TEST_F(OptionsTest, FontChosenSurvivesCancel) {
    wxFont chosen = FaceFont("DejaVu Serif", 14);
    int result = 0;
    int mask = RunOptions(
        [this, chosen](OptionsDialog* d) {
            // Set up from inside the options dialog's own loop: the font dialog opens on top of
            // it, and its answer has to be waiting before button 112 is clicked.
            modal.Run([chosen](wxDialog* f) {
                auto* fd = dynamic_cast<wxFontDialog*>(f);
                ASSERT_NE(fd, nullptr);
                // 10 points is the size SetUp gave the fixed font, so the dialog starts from the
                // application's font.
                EXPECT_EQ(fd->GetFontData().GetInitialFont().GetPointSize(), 10);
                // Stands in for the user's choice; the options dialog reads the chosen font from
                // this data after OK.
                fd->GetFontData().SetChosenFont(chosen);
                f->EndModal(wxID_OK);
            });
            ClickButton(d, 112);
            // Taken over at once, before the options end.
            EXPECT_EQ(GetApp()->GetFixedFont().GetFaceName(), "DejaVu Serif");
            EXPECT_EQ(GetApp()->GetFixedFont().GetPointSize(), 14);
            EXPECT_EQ(d->m_fontLabel->GetLabel(), "DejaVu Serif-14");
            EXPECT_EQ(d->m_fontLabel->GetFont().GetFaceName(), "DejaVu Serif");
            ClickButton(d, wxID_CANCEL);
        },
        &result);
    EXPECT_EQ(result, wxID_CANCEL);
    // A changed font has no bit in the mask. Whoever needs to know of it has to look at the
    // application's font instead.
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(GetApp()->GetFixedFont().GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(GetApp()->GetFixedFont().GetPointSize(), 14);
    // The options dialog is recorded first and the font dialog second, in the order in which they
    // opened.
    ASSERT_EQ(modal.Seen().size(), 2u);
    EXPECT_EQ(modal.Seen()[1].className, "wxFontDialog");
}

TEST_F(OptionsTest, FontDialogCancelledKeepsTheFont) {
    GetApp()->SetFixedFont(FaceFont("DejaVu Sans Mono", 11));
    auto* dlg = new OptionsDialog(nullptr, "Options");
    modal.Run([](wxDialog* f) {
        // The initial font is the fixed font, whatever the user then picks.
        auto* fd = dynamic_cast<wxFontDialog*>(f);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->GetFontData().GetInitialFont().GetFaceName(), "DejaVu Sans Mono");
        EXPECT_EQ(fd->GetFontData().GetInitialFont().GetPointSize(), 11);
        // A font is put into the data although the dialog is then cancelled. This shows that the
        // result decides, and not whether a chosen font is present.
        fd->GetFontData().SetChosenFont(wxFont(wxFontInfo(30)));
        f->EndModal(wxID_CANCEL);
    });
    ClickButton(dlg, 112);
    EXPECT_EQ(GetApp()->GetFixedFont().GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(GetApp()->GetFixedFont().GetPointSize(), 11);
    EXPECT_EQ(dlg->m_fontLabel->GetLabel(), "DejaVu Sans Mono-11");
    dlg->Destroy();
}

// ---- geometry -----------------------------------------------------------

// Every control of the panel inside the client area and clear of every other;
// the relations of the layout where the controls' sizes leave them room.
void ExpectSoundLayout(OptionsDialog* dlg) {
    wxSize client = dlg->GetClientSize();
    wxSize outer = dlg->GetSize();
    // The dialog may grow beyond 480 by 250 when its contents need it, but not shrink below.
    EXPECT_GE(outer.x, 480);
    EXPECT_GE(outer.y, 250);
    ASSERT_EQ(dlg->GetChildren().size(), 1u);
    wxWindow* panel = dlg->GetChildren().front();
    EXPECT_EQ(panel->GetRect(), wxRect(wxPoint(0, 0), client));

    // Children are listed in the order of their creation. The checks by position below, the
    // captions at 0 to 2 and the line at the end, depend on it.
    std::vector<wxWindow*> controls(panel->GetChildren().begin(), panel->GetChildren().end());
    // Three captions, three text fields, two Browse buttons, six boxes, the mode box, the font
    // button, the font label, the line, OK and Cancel.
    EXPECT_EQ(controls.size(), 20u);
    wxRect area(wxPoint(0, 0), panel->GetClientSize());
    auto name = [](wxWindow* w) {
        return wxString(w->GetClassInfo()->GetClassName()) + " \"" + w->GetLabel() + "\" id " +
               wxString::Format("%d", w->GetId());
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        wxRect r = controls[i]->GetRect();
        EXPECT_FALSE(r.IsEmpty()) << name(controls[i]);
        EXPECT_TRUE(area.Contains(r)) << name(controls[i]) << " at " << r.x << "," << r.y << " " << r.width
                                      << "x" << r.height << " outside " << area.width << "x" << area.height;
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.Intersects(controls[j]->GetRect()))
                << name(controls[i]) << " overlaps " << name(controls[j]);
    }

    auto centreY = [](wxWindow* w) { return w->GetRect().y + w->GetRect().height / 2; };
    // The first column past the control, as GetRight still lies inside it: a field at 5 with width
    // 200 has GetRight 204, and this gives 205. Distances can then be added directly.
    auto right = [](wxWindow* w) { return w->GetRect().GetRight() + 1; };
    auto bottom = [](wxWindow* w) { return w->GetRect().GetBottom() + 1; };
    wxWindow* fields[3] = {dlg->m_nativeText, dlg->m_floppyText, dlg->m_qxlText};
    // The captions come first, in the order of the rows.
    for (int row = 0; row < 3; ++row) {
        wxWindow* caption = controls[row];
        EXPECT_EQ(caption->GetRect().x, 5);
        EXPECT_NEAR(centreY(caption), centreY(fields[row]), 1);
        // With the same left edge and the same right edge, the captions form a column of one
        // width, so the fields beside them line up.
        EXPECT_EQ(right(caption), right(controls[0]));
        EXPECT_EQ(fields[row]->GetRect().x, right(controls[0]) + 5);
        EXPECT_EQ(fields[row]->GetSize().x, 200);
        EXPECT_EQ(fields[row]->GetRect().y, row == 0 ? 5 : bottom(fields[row - 1]) + 5);
        // The column is placed from the native row's Browse button in all three rows, because the
        // floppy row has no such button.
        EXPECT_EQ(dlg->m_sourceBoxes[row]->GetRect().x, right(dlg->FindWindow(110)) + 5);
        EXPECT_EQ(dlg->m_sourceBoxes[row + 3]->GetRect().x, right(dlg->m_sourceBoxes[0]) + 5);
        EXPECT_NEAR(centreY(dlg->m_sourceBoxes[row]), centreY(fields[row]), 1);
        EXPECT_NEAR(centreY(dlg->m_sourceBoxes[row + 3]), centreY(fields[row]), 1);
    }
    EXPECT_EQ(controls[0]->GetLabel(), "Native Directory ");
    EXPECT_EQ(controls[1]->GetLabel(), "QL Floppy ");
    EXPECT_EQ(controls[2]->GetLabel(), "QXL Disk File ");
    // The floppy row is left out, having no Browse button.
    for (int id : {110, 111}) {
        wxWindow* field = id == 110 ? dlg->m_nativeText : dlg->m_qxlText;
        EXPECT_EQ(dlg->FindWindow(id)->GetRect().x, right(field) + 5);
        EXPECT_NEAR(centreY(dlg->FindWindow(id)), centreY(field), 1);
    }
    wxWindow* font = dlg->FindWindow(112);
    EXPECT_EQ(dlg->m_modeBox->GetRect().x, 20);
    EXPECT_EQ(dlg->m_modeBox->GetRect().y, bottom(dlg->m_qxlText) + 10);
    EXPECT_EQ(right(font), client.x - 10);
    EXPECT_EQ(font->GetRect().y, dlg->m_modeBox->GetRect().y);
    // The label fills the room between the mode box and the right margin, so its width follows
    // from the dialog's and not the other way round.
    EXPECT_EQ(dlg->m_fontLabel->GetRect().x, right(dlg->m_modeBox) + 10);
    EXPECT_EQ(right(dlg->m_fontLabel), client.x - 10);
    EXPECT_EQ(dlg->m_fontLabel->GetRect().y, bottom(font) + 2);
    wxWindow* ok = dlg->FindWindow(wxID_OK);
    wxWindow* cancel = dlg->FindWindow(wxID_CANCEL);
    EXPECT_EQ(ok->GetRect().x, 20);
    EXPECT_EQ(bottom(ok), client.y - 5);
    EXPECT_EQ(right(cancel), client.x - 20);
    EXPECT_EQ(bottom(cancel), client.y - 5);
    wxStaticLine* line = dynamic_cast<wxStaticLine*>(controls.back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetRect().x, 10);
    EXPECT_EQ(right(line), client.x - 10);
    // The line keeps below whichever ends lower. With a small font that can be the mode box, with
    // a large one the label, which then pushes the line down.
    EXPECT_EQ(line->GetRect().y, std::max(bottom(dlg->m_modeBox), bottom(dlg->m_fontLabel)) + 5);
    // The label shows its whole text in its font.
    wxFont labelFont = dlg->m_fontLabel->GetFont();
    int w = 0, h = 0;
    // The font is passed explicitly so that the text is measured in the label's font, whatever
    // font the window would use by itself.
    dlg->m_fontLabel->GetTextExtent(dlg->m_fontLabel->GetLabel(), &w, &h, nullptr, nullptr, &labelFont);
    EXPECT_GE(dlg->m_fontLabel->GetSize().x, w);
    EXPECT_GE(dlg->m_fontLabel->GetSize().y, h);
}

class GeometryTest : public OptionsTest, public testing::WithParamInterface<int> {};

TEST_P(GeometryTest, NothingOverlapsNothingLeavesTheWindow) {
    int points = GetParam();
    GetApp()->SetFixedFont(FaceFont("DejaVu Serif", points));
    auto* dlg = new OptionsDialog(nullptr, "Options");
    // Shown without a modal loop, so the test itself can run the events that size the window and
    // then measure it.
    dlg->Show();
    PumpEvents();
    {
        SCOPED_TRACE("as opened");
        ExpectSoundLayout(dlg);
    }

    // A font chosen while the dialog is open re-fits it.
    wxFont large = FaceFont("DejaVu Serif", points * 3);
    modal.Run([large](wxDialog* f) {
        static_cast<wxFontDialog*>(f)->GetFontData().SetChosenFont(large);
        f->EndModal(wxID_OK);
    });
    ClickButton(dlg, 112);
    // Lets the size events of the new fit arrive before anything is measured.
    PumpEvents();
    {
        SCOPED_TRACE("after a larger font");
        EXPECT_EQ(dlg->m_fontLabel->GetFont().GetPointSize(), points * 3);
        ExpectSoundLayout(dlg);
    }
    dlg->Destroy();
}

// Each size is tripled during the test, so the layout is measured at 10 and 30 points, and at 20
// and 60.
INSTANTIATE_TEST_SUITE_P(FontSizes, GeometryTest, testing::Values(10, 20));

}  // namespace
