/*
 * Drives two format dialogs as real windows: each test builds a dialog, inspects or answers it,
 * and destroys it. Answers are handed to modal before the call that opens the modal run, because
 * that call comes back only after the dialog has ended. DensityDialog gives its result through
 * GetDensity, while QxlFormatDialog writes into three variables of the caller, which the fixture
 * holds. The geometry checks work mostly from the measured rectangles of neighbouring controls, as
 * font and theme decide the real sizes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "DensityDialog.h"
#include "ModalRecorder.h"
#include "QxlFormatDialog.h"
#include "TestEnv.h"

namespace {

// Looks exactly two levels down, at the children of the dialog's direct children, because the
// controls sit on a panel. A control placed straight on the dialog is not found, nor is one nested
// deeper.
template <class T>
std::vector<T*> ChildrenOf(wxWindow* dlg) {
    std::vector<T*> found;
    for (wxWindow* panel : dlg->GetChildren())
        for (wxWindow* child : panel->GetChildren())
            if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    return found;
}

// Takes the first text whose whole label matches, line breaks included. The result is null when
// there is none, so callers assert before they use it.
wxStaticText* TextLabelled(wxWindow* dlg, const wxString& label) {
    for (wxStaticText* t : ChildrenOf<wxStaticText>(dlg))
        if (t->GetLabel() == label) return t;
    return nullptr;
}

// Integer halving drops half a pixel: y 5 with height 25 gives 17, the true centre being 17.5. The
// row checks therefore allow a difference of 1.
int CentreY(const wxRect& r) { return r.y + r.height / 2; }

// ---- DensityDialog ----------------------------------------------------

using DensityDialogTest = GuiTest;

TEST_F(DensityDialogTest, BuildsFramedQuestionAndChoice) {
    auto* dlg = new DensityDialog(nullptr, "Disk Format");
    EXPECT_EQ(dlg->GetTitle(), "Disk Format");
    EXPECT_EQ(dlg->GetSize(), wxSize(260, 260));
    EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));
    // No answer has been given yet, so the density is -1 although the first row is already
    // selected.
    EXPECT_EQ(dlg->GetDensity(), -1);
    ASSERT_NE(dlg->m_sizeBox, nullptr);
    EXPECT_EQ(dlg->m_sizeBox->GetLabel(), "Size");
    ASSERT_EQ(dlg->m_sizeBox->GetCount(), 2u);
    EXPECT_EQ(dlg->m_sizeBox->GetString(0), "DD (720Kb)");
    EXPECT_EQ(dlg->m_sizeBox->GetString(1), "HD (1440Kb)");
    EXPECT_EQ(dlg->m_sizeBox->GetSelection(), 0);
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_OK))->GetLabel(), "OK");
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_CANCEL))->GetLabel(), "Cancel");

    wxStaticText* text = TextLabelled(dlg,
                                      "Can't determine the device/image\nsize from the device or image or\n"
                                      "the supplied disk label\nPlease select a value");
    ASSERT_NE(text, nullptr);
    std::vector<wxStaticBox*> boxes = ChildrenOf<wxStaticBox>(dlg);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetLabel(), "Problem");

    // GetRight and GetBottom name the last pixel inside a wxRect, so + 1 gives the outer edge that
    // is compared with client sizes and gaps.
    wxSize client = dlg->GetClientSize();
    wxRect t = text->GetRect(), b = boxes[0]->GetRect(), r = dlg->m_sizeBox->GetRect();
    EXPECT_EQ(t.x, 12);
    EXPECT_EQ(t.y, 20);
    EXPECT_EQ(t.GetRight() + 1, client.x - 12);
    // The frame lies 5 pixels outside the text on both sides: it starts at 12 - 5 = 7 and ends 7
    // pixels before the client's right edge. It begins 15 above the text, at y = 5, and reaches 12
    // below it.
    EXPECT_EQ(b.x, t.x - 5);
    EXPECT_EQ(b.GetRight(), t.GetRight() + 5);
    EXPECT_EQ(b.y, t.y - 15);
    EXPECT_EQ(b.GetBottom(), t.GetBottom() + 12);
    // Centred to within a pixel, since an odd remainder cannot be split evenly.
    EXPECT_NEAR(r.x + r.width / 2.0, client.x / 2.0, 1.0);
    EXPECT_EQ(r.y, b.GetBottom() + 1 + 12);
    wxRect ok = dlg->FindWindow(wxID_OK)->GetRect();
    wxRect cancel = dlg->FindWindow(wxID_CANCEL)->GetRect();
    EXPECT_EQ(ok.x, 20);
    EXPECT_EQ(ok.GetBottom() + 1, client.y - 5);
    EXPECT_EQ(cancel.GetRight() + 1, client.x - 20);
    EXPECT_EQ(cancel.GetBottom() + 1, client.y - 5);
    std::vector<wxStaticLine*> lines = ChildrenOf<wxStaticLine>(dlg);
    ASSERT_EQ(lines.size(), 1u);
    wxRect l = lines[0]->GetRect();
    EXPECT_EQ(l.x, 10);
    EXPECT_EQ(l.GetRight() + 1, client.x - 10);
    EXPECT_EQ(l.y, r.GetBottom() + 1 + 5);
    dlg->Destroy();
}

// The first two numbers are what the user does, the last two what must come of it. wxID_OK and
// wxID_CANCEL are not zero, which leaves 0 free for the close box.
struct DensityCase {
    const char* what;
    int choose;  // selection set before the answer, -1 none
    int button;  // wxID_OK, wxID_CANCEL, or 0 for the close box
    int result;
    int density;
};

// Lets the test library name the case in its messages instead of printing its raw bytes.
void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.what; }

class DensityRunTest : public GuiTest, public testing::WithParamInterface<DensityCase> {};

TEST_P(DensityRunTest, ResultAndDensity) {
    const DensityCase& c = GetParam();
    auto* dlg = new DensityDialog(nullptr, "Disk Format");
    // Stored now and run once ShowModal below has opened the dialog; c may be captured by
    // reference because the parameter outlives that run.
    modal.Run([&c](wxDialog* d) {
        auto* box = static_cast<DensityDialog*>(d)->m_sizeBox;
        if (c.choose >= 0) box->SetSelection(c.choose);
        if (c.button)
            ClickButton(d, c.button);
        else
            d->Close(false);
    });
    EXPECT_EQ(dlg->ShowModal(), c.result) << c.what;
    EXPECT_EQ(dlg->GetDensity(), c.density) << c.what;
    dlg->Destroy();
}

// The density is the row selected when OK is pressed: untouched gives 0 because the first row is
// preselected, HD gives 1. Cancel and the close box leave -1 even with HD selected, and both end
// as wxID_CANCEL.
INSTANTIATE_TEST_SUITE_P(Cases, DensityRunTest,
                         testing::Values(DensityCase{"ok untouched", -1, wxID_OK, wxID_OK, 0},
                                         DensityCase{"ok HD", 1, wxID_OK, wxID_OK, 1},
                                         DensityCase{"ok DD again", 0, wxID_OK, wxID_OK, 0},
                                         DensityCase{"cancel", 1, wxID_CANCEL, wxID_CANCEL, -1},
                                         DensityCase{"close box", 1, 0, wxID_CANCEL, -1}));

// ---- QxlFormatDialog --------------------------------------------------

class QxlFormatDialogTest : public GuiTest {
protected:
    // The dialog is given pointers to these members, so they must outlive its run; afterwards they
    // show what was stored.
    wxString file = "/tmp/qxl.win";
    wxString label = "QXL";
    int size = 8;
};

TEST_F(QxlFormatDialogTest, FieldsStartWithCallersValuesAndLineUp) {
    auto* dlg = new QxlFormatDialog(nullptr, "Disk Format", &file, &label, &size);
    EXPECT_EQ(dlg->GetTitle(), "Disk Format");
    EXPECT_EQ(dlg->GetSize(), wxSize(380, 160));
    EXPECT_FALSE(dlg->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dlg->m_fileText->GetValue(), "/tmp/qxl.win");
    EXPECT_EQ(dlg->m_labelText->GetValue(), "QXL");
    EXPECT_EQ(dlg->m_sizeText->GetValue(), "8");
    auto* validator = dynamic_cast<wxTextValidator*>(dlg->m_sizeText->GetValidator());
    ASSERT_NE(validator, nullptr);
    EXPECT_TRUE(validator->HasFlag(wxFILTER_NUMERIC));
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(120))->GetLabel(), "Browse ...");
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_OK))->GetLabel(), "OK");
    EXPECT_EQ(dynamic_cast<wxButton*>(dlg->FindWindow(wxID_CANCEL))->GetLabel(), "Cancel");

    wxStaticText* fileCap = TextLabelled(dlg, "File");
    wxStaticText* labelCap = TextLabelled(dlg, "Label");
    wxStaticText* sizeCap = TextLabelled(dlg, "Size");
    wxStaticText* mbCap = TextLabelled(dlg, "(Mb)");
    ASSERT_TRUE(fileCap && labelCap && sizeCap && mbCap);
    wxRect f = dlg->m_fileText->GetRect(), l = dlg->m_labelText->GetRect(), s = dlg->m_sizeText->GetRect();
    // The fields share one left edge, 15 pixels past the "Label" caption. If that caption's last
    // pixel is 39, they start at 39 + 1 + 15 = 55.
    int fieldLeft = labelCap->GetRect().GetRight() + 1 + 15;
    EXPECT_EQ(f.x, fieldLeft);
    EXPECT_EQ(l.x, fieldLeft);
    EXPECT_EQ(s.x, fieldLeft);
    EXPECT_EQ(f.width, 200);
    EXPECT_EQ(l.width, 200);
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(f.y, 5);
    EXPECT_EQ(l.y, f.GetBottom() + 1 + 5);
    EXPECT_EQ(s.y, l.GetBottom() + 1 + 5);
    for (wxStaticText* cap : {fileCap, labelCap, sizeCap}) EXPECT_EQ(cap->GetRect().x, 5);
    // Captions and fields may differ in height, so a row is checked by its centres and not by its
    // top edges.
    EXPECT_NEAR(CentreY(fileCap->GetRect()), CentreY(f), 1);
    EXPECT_NEAR(CentreY(labelCap->GetRect()), CentreY(l), 1);
    EXPECT_NEAR(CentreY(sizeCap->GetRect()), CentreY(s), 1);
    EXPECT_NEAR(CentreY(mbCap->GetRect()), CentreY(s), 1);
    EXPECT_EQ(mbCap->GetRect().x, s.GetRight() + 1 + 5);
    wxSize client = dlg->GetClientSize();
    wxRect browse = dlg->FindWindow(120)->GetRect();
    EXPECT_EQ(browse.GetRight() + 1, client.x - 5);
    EXPECT_EQ(browse.y, 5);
    EXPECT_EQ(dlg->FindWindow(wxID_OK)->GetRect().x, 20);
    EXPECT_EQ(dlg->FindWindow(wxID_CANCEL)->GetRect().GetRight() + 1, client.x - 20);
    EXPECT_EQ(dlg->FindWindow(wxID_OK)->GetRect().GetBottom() + 1, client.y - 5);
    dlg->Destroy();
}

struct SizeTextCase {
    const char* text;
    int stored;
};

void PrintTo(const SizeTextCase& c, std::ostream* os) { *os << "text \"" << c.text << "\""; }

class QxlSizeTextTest : public QxlFormatDialogTest, public testing::WithParamInterface<SizeTextCase> {};

TEST_P(QxlSizeTextTest, OkStoresAllThreeValues) {
    auto* dlg = new QxlFormatDialog(nullptr, "Disk Format", &file, &label, &size);
    std::string sizeText = GetParam().text;
    modal.Run([sizeText](wxDialog* d) {
        auto* q = static_cast<QxlFormatDialog*>(d);
        // ChangeValue sets the text without sending a text event, so the stored values must come
        // from the fields as they stand when OK is pressed.
        q->m_fileText->ChangeValue("/data/new.win");
        q->m_labelText->ChangeValue("");
        q->m_sizeText->ChangeValue(sizeText);
        ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_EQ(file, "/data/new.win");
    // An emptied label is stored as empty; the caller's "QXL" does not survive as a default.
    EXPECT_EQ(label, "");
    EXPECT_EQ(size, GetParam().stored);
    dlg->Destroy();
}

// The leading whole number counts: "12.5" stores 12 and " 32" stores 32. Text without a number
// stores 0 and does not keep the earlier 8. A minus sign is taken as it stands, so "-4" stores -4.
INSTANTIATE_TEST_SUITE_P(Cases, QxlSizeTextTest,
                         testing::Values(SizeTextCase{"16", 16}, SizeTextCase{"12.5", 12}, SizeTextCase{"", 0},
                                         SizeTextCase{"abc", 0}, SizeTextCase{"007", 7},
                                         SizeTextCase{" 32", 32}, SizeTextCase{"-4", -4}));

// All three fields are changed before Cancel, so a write to any of the caller's variables would
// show.
TEST_F(QxlFormatDialogTest, CancelLeavesCallersValues) {
    auto* dlg = new QxlFormatDialog(nullptr, "Disk Format", &file, &label, &size);
    modal.Run([](wxDialog* d) {
        auto* q = static_cast<QxlFormatDialog*>(d);
        q->m_fileText->ChangeValue("/other");
        q->m_labelText->ChangeValue("OTHER");
        q->m_sizeText->ChangeValue("99");
        ClickButton(d, wxID_CANCEL);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(file, "/tmp/qxl.win");
    EXPECT_EQ(label, "QXL");
    EXPECT_EQ(size, 8);
    dlg->Destroy();
}

TEST_F(QxlFormatDialogTest, BrowseCancelledKeepsField) {
    auto* dlg = new QxlFormatDialog(nullptr, "Disk Format", &file, &label, &size);
    // Meant for the file dialog that the click opens; the format dialog itself is not run modally
    // here.
    modal.Answer(wxID_CANCEL);
    ClickButton(dlg, 120);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].className, "wxFileDialog");
    EXPECT_EQ(dlg->m_fileText->GetValue(), "/tmp/qxl.win");
    dlg->Destroy();
}

TEST_F(QxlFormatDialogTest, BrowseConfirmedReplacesWholeField) {
    std::string chosen = testenv::MakeScratchDir("browse") + "/picked.win";
    // The file has to exist, as the file dialog below is to select it in its folder.
    testenv::WriteFile(chosen, "");
    auto* dlg = new QxlFormatDialog(nullptr, "Disk Format", &file, &label, &size);
    // Text that must vanish completely: the chosen path replaces it and is not joined to it.
    dlg->m_fileText->ChangeValue("/partly/typed");
    modal.Run([chosen](wxDialog* d) {
        auto* fd = dynamic_cast<wxFileDialog*>(d);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->GetMessage(), "Choose a file");
        EXPECT_EQ(fd->GetWildcard(), wxFileSelectorDefaultWildcardStr);
        fd->SetPath(wxString::FromUTF8(chosen));
        // The toolkit selects the file once it has read the folder, which on
        // a loaded machine can take a while; the loop ends as soon as it has.
        for (int i = 0; i < 3000 && fd->GetPath().empty(); ++i) {
            // Yield lets the toolkit work through its pending events, without which the selection
            // could not arrive. 3000 rounds of 10 ms bound the wait at about 30 seconds plus the
            // time spent on events.
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        d->EndModal(wxID_OK);
    });
    ClickButton(dlg, 120);
    EXPECT_EQ(dlg->m_fileText->GetValue(), wxString::FromUTF8(chosen));
    dlg->Destroy();
}

}  // namespace
