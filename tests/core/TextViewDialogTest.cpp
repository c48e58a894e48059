/*
 * Opens TextViewDialog on small files written for each test and checks the text it shows, its
 * size, its layout and what becomes of the file when it closes. Expected sizes are computed from
 * the toolkit's own measures of the font, the button and the scroll bar, so they follow the theme
 * in use. Tests that show a window call PumpEvents before they measure or look for its end,
 * because layout and deletion happen in the event loop. Closing and destroying are kept apart, as
 * the file's deletion hangs on the first.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "MainApp.h"
#include "ModalRecorder.h"
#include "TestEnv.h"
#include "TextViewDialog.h"

using testenv::Exists;
using testenv::MakeScratchDir;
using testenv::WriteFile;

namespace {

// The controls sit on a panel inside the dialog, so the search goes two levels down and gives the
// first text control, or null when there is none.
wxTextCtrl* TextOf(wxWindow* dlg) {
    for (wxWindow* panel : dlg->GetChildren())
        for (wxWindow* child : panel->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) return text;
    return nullptr;
}

// Multiplying before dividing keeps the integers exact enough: 1024 * 8 / 10 is 819, whereas 8 /
// 10 alone would be 0.
wxSize Caps() {
    int w = 0, h = 0;
    wxDisplaySize(&w, &h);
    return wxSize(w * 8 / 10, h * 8 / 10);
}

// The text control's height when it shows this many lines of its font.
int LinesHigh(wxTextCtrl* text, int lines) {
    // Adds the control's own border to the height of the bare text. The width passed in does not
    // matter, as just y is used.
    return text->GetSizeFromTextSize(text->GetCharWidth(), text->GetCharHeight() * lines).y;
}

// The height the toolkit needs to draw a vertical scroll bar.
int ScrollBarHigh(wxWindow* parent) {
    // A real scroll bar is created for the measurement and destroyed before returning, so the
    // parent keeps no extra child.
    wxScrollBar* bar = new wxScrollBar(parent, -1, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    int high = bar->GetBestSize().y;
    bar->Destroy();
    return high;
}

// The smallest view that keeps the layout's 10-pixel margins around the
// whole "OK" button and a text control that shows this many lines (or, when
// the text is longer, its scroll bar).
wxSize LeastView(wxDialog* dlg, int lines = 1) {
    wxTextCtrl* text = TextOf(dlg);
    wxSize ok = dlg->FindWindow(5001)->GetBestSize();
    // The wider of the button and a one-character text control decides, with a margin on either
    // side.
    int width = 10 + std::max(ok.x, text->GetSizeFromTextSize(text->GetCharWidth(), -1).x) + 10;
    int textHigh = std::max(LinesHigh(text, lines), ScrollBarHigh(text->GetParent()));
    // From top to bottom: margin, text, gap, button, margin. A text 40 high and a button 34 high
    // need 10 + 40 + 10 + 34 + 10 = 104 inside the window; the frame is added in the last step.
    int height = 10 + textHigh + 10 + ok.y + 10;
    return dlg->ClientToWindowSize(wxSize(width, height));
}

// What the toolkit writes on the terminal meanwhile (its warnings and
// criticals go to standard error).
class ToolkitOutput {
public:
    ToolkitOutput() : m_file(MakeScratchDir("stderr") + "/out") {
        // Flushed before the switch, so that text already buffered goes to the old target and not
        // into the file.
        fflush(stderr);
        // The redirection works on descriptor 2 itself, which also catches writers that do not use
        // this stream. The duplicate keeps the terminal reachable for Restore.
        m_saved = dup(2);
        int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    // Puts standard error back when a test leaves early, before Text was called.
    ~ToolkitOutput() { Restore(); }
    // Reading ends the capture: standard error is restored first, which also flushes the last
    // output into the file.
    std::string Text() {
        Restore();
        return testenv::ReadFile(m_file);
    }

private:
    void Restore() {
        // -1 marks the capture as ended, so the destructor can follow Text without closing the
        // descriptor twice.
        if (m_saved < 0) return;
        fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::string m_file;
    int m_saved = -1;
};

struct SizeCase {
    const char* what;
    std::string content;
    // Counts line ends, so the empty line behind the last one is not included.
    int lines;          // lines shown
    int longest;        // characters of the longest shown line
    // May differ from the content: it stops before a line that is too long, has "\n" for "\r\n",
    // and ends in a line break even when the file does not.
    std::string shown;  // the control's text
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

std::vector<SizeCase> SizeCases() {
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += (i == 3 ? std::string(20, 'x') : "line " + std::to_string(i)) + "\n";
    // Two lengths on either side of the limit: a line of 255 is shown, one of 256 ends the view,
    // and nothing after it is shown even if it is short.
    std::string l255(255, 'a');
    std::string l256(256, 'b');
    std::string l300(300, 'c');
    return {
        {"empty", "", 0, 0, ""},
        {"ten lines", ten, 10, 20, ten},
        {"long fifth line ends the view", "1\n22\n333\n4444\n" + l300 + "\nafter\n", 4, 4, "1\n22\n333\n4444\n"},
        {"255 is shown whole", l255 + "\nz\n", 2, 255, l255 + "\nz\n"},
        {"256 is not", "ok\n" + l256 + "\n", 1, 2, "ok\n"},
        {"crlf reads as one line end", "ab\r\ncdef\r\n", 2, 4, "ab\ncdef\n"},
        {"last line without line end", "one\ntwo", 2, 3, "one\ntwo\n"},
        {"blank lines count", "\n\n\n", 3, 0, "\n\n\n"},
    };
}

class TextViewSizeTest : public GuiTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(TextViewSizeTest, SizedToTheShownText) {
    const SizeCase& c = GetParam();
    std::string file = MakeScratchDir("view") + "/f.txt";
    WriteFile(file, c.content);
    auto* dlg = new TextViewDialog(nullptr, "Filesystem Info", file, false);
    wxTextCtrl* text = TextOf(dlg);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), wxString::FromUTF8(c.shown)) << c.what;
    int w = std::min(text->GetCharWidth() * c.longest + 64, Caps().x);
    int h = std::min(text->GetCharHeight() * c.lines + 72, Caps().y);
    // Never below what the button and one line need, and high enough to
    // show the whole text (the empty line after its last line break too)
    // where that fits under the cap.
    wxSize least = LeastView(dlg);
    // One line more than c.lines, for the empty line behind the final break. Without room for it
    // the control would need to scroll.
    int whole = std::min(LeastView(dlg, c.lines + 1).y, Caps().y);
    // The least size is applied after the cap, so it wins on a display too small for both.
    EXPECT_EQ(dlg->GetSize(), wxSize(std::max(w, least.x), std::max({h, whole, least.y}))) << c.what;
    dlg->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextViewSizeTest, testing::ValuesIn(SizeCases()));

using TextViewDialogTest = GuiTest;

TEST_F(TextViewDialogTest, LongFileIsCappedAtEightyPercentOfTheDisplay) {
    std::string file = MakeScratchDir("view") + "/big.txt";
    std::string content;
    // Lines of 250 characters stay under the length limit, so the whole file counts and both
    // directions run into the cap.
    for (int i = 0; i < 400; ++i) content += std::string(250, 'w') + "\n";
    WriteFile(file, content);
    auto* dlg = new TextViewDialog(nullptr, "big", file, false);
    // Xvfb here is 1280x1024: 1024 by 819.
    EXPECT_EQ(dlg->GetSize(), Caps());
    dlg->Destroy();
}

TEST_F(TextViewDialogTest, MissingFileGivesEmptySmallView) {
    // Deletion on close is asked for although there is no file, so the Close below also covers
    // that case.
    auto* dlg = new TextViewDialog(nullptr, "none", MakeScratchDir("view") + "/absent", true);
    ASSERT_NE(TextOf(dlg), nullptr);
    EXPECT_EQ(TextOf(dlg)->GetValue(), "");
    // 64 x 72 would not hold the button: the view is as small as it can be.
    EXPECT_EQ(dlg->GetSize(), LeastView(dlg));
    EXPECT_GT(dlg->GetSize().x, 64);
    EXPECT_GT(dlg->GetSize().y, 72);
    dlg->Close(false);
}

TEST_F(TextViewDialogTest, BuildsReadOnlyViewInTheFixedFont) {
    std::string file = MakeScratchDir("view") + "/f";
    WriteFile(file, "hello\n");
    auto* dlg = new TextViewDialog(nullptr, "QL_FILE_txt", file, false);
    // The constructor leaves showing to the caller, who chooses between ShowModal and Show.
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(dlg->GetTitle(), "QL_FILE_txt");
    EXPECT_TRUE(dlg->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dlg->m_fileName, file);
    wxTextCtrl* text = TextOf(dlg);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsEditable());
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_EQ(text->GetFont().GetPointSize(), GetApp()->GetFixedFont().GetPointSize());
    EXPECT_EQ(text->GetFont().GetFaceName(), GetApp()->GetFixedFont().GetFaceName());
    auto* ok = dynamic_cast<wxButton*>(dlg->FindWindow(5001));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
    // The button has id 5001 in place of the stock wxID_OK, and the tests find and click it by
    // that number.
    EXPECT_EQ(dlg->FindWindow(wxID_OK), nullptr);
    dlg->Destroy();
}

TEST_F(TextViewDialogTest, BytesThatAreNotUtf8StillShow) {
    std::string file = MakeScratchDir("view") + "/latin";
    // E9, E8, FF and FE are not valid UTF-8 as they stand here, and a strict conversion would lose
    // the whole text. The accented letters must appear as Latin-1, and the three line breaks must
    // survive.
    WriteFile(file, "caf\xE9 cr\xE8me\nplain\n\xFF\xFE\n");
    auto* dlg = new TextViewDialog(nullptr, "v", file, false);
    wxString value = TextOf(dlg)->GetValue();
    EXPECT_NE(value.Find(wxString::FromUTF8("caf\xC3\xA9 cr\xC3\xA8me")), wxNOT_FOUND) << value;
    EXPECT_NE(value.Find("plain"), wxNOT_FOUND);
    EXPECT_EQ(value.Freq('\n'), 3);
    dlg->Destroy();
}

TEST_F(TextViewDialogTest, ControlBytesStillShow) {
    std::string file = MakeScratchDir("view") + "/binary";
    // The explicit length 9 covers "head", the zero byte and "tail"; without it the string would
    // end at the zero. The text after that byte must be shown too.
    WriteFile(file, std::string("head\0tail", 9) + "\x01\x02\nnext\n");
    auto* dlg = new TextViewDialog(nullptr, "v", file, false);
    wxString value = TextOf(dlg)->GetValue();
    EXPECT_NE(value.Find("head"), wxNOT_FOUND) << value;
    EXPECT_NE(value.Find("tail"), wxNOT_FOUND) << value;
    EXPECT_NE(value.Find("next"), wxNOT_FOUND) << value;
    EXPECT_EQ(value.Freq('\n'), 2);
    dlg->Destroy();
}

void ExpectLayout(TextViewDialog* dlg) {
    wxWindow* text = TextOf(dlg);
    wxWindow* panel = text->GetParent();
    wxWindow* ok = dlg->FindWindow(5001);
    wxSize client = dlg->GetClientSize();
    EXPECT_EQ(panel->GetRect(), wxRect(wxPoint(0, 0), client));
    wxRect o = ok->GetRect();
    // A pixel of play, since an odd difference in width cannot be split evenly.
    EXPECT_NEAR(o.x + o.width / 2.0, client.x / 2.0, 1.0);
    // GetBottom is the last row inside the rectangle, hence the + 1. In a client area 300 high the
    // button's last row is 289, and 290 is 300 - 10.
    EXPECT_EQ(o.GetBottom() + 1, client.y - 10);
    wxRect t = text->GetRect();
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.y, 10);
    EXPECT_EQ(t.GetRight() + 1, client.x - 10);
    // The text ends ten pixels above the button, so it is the part that takes up the height gained
    // in a resize.
    EXPECT_EQ(t.GetBottom() + 1, o.y - 10);
}

TEST_F(TextViewDialogTest, LayoutFollowsResize) {
    std::string file = MakeScratchDir("view") + "/f";
    WriteFile(file, "some\ntext\n");
    auto* dlg = new TextViewDialog(nullptr, "v", file, false);
    dlg->Show(true);
    PumpEvents();
    ExpectLayout(dlg);
    dlg->SetSize(500, 400);
    dlg->SendSizeEvent();
    PumpEvents();
    // Shows that the new size has arrived; otherwise the second layout check could pass on the old
    // one.
    EXPECT_GT(dlg->GetClientSize().x, 400);
    ExpectLayout(dlg);
    dlg->Close(false);
}

// The button whole inside the window and the text a line high: nothing the
// toolkit would have to squeeze (it says so on the terminal when it must).
void ExpectRoomForButtonAndLine(TextViewDialog* dlg) {
    wxTextCtrl* text = TextOf(dlg);
    wxWindow* ok = dlg->FindWindow(5001);
    wxRect client(wxPoint(0, 0), dlg->GetClientSize());
    // A button smaller than its best size has been squeezed, even if it still lies inside the
    // window.
    EXPECT_EQ(ok->GetSize(), ok->GetBestSize());
    EXPECT_TRUE(client.Contains(ok->GetRect())) << ok->GetRect().x << "," << ok->GetRect().y;
    EXPECT_GE(text->GetSize().y, LinesHigh(text, 1));
    EXPECT_GE(text->GetSize().y, text->GetCharHeight());
    EXPECT_GT(text->GetSize().x, 0);
}

// An empty view: a file whose read failed, or an empty one (what Info
// shows of a tool that has ended).
struct EmptyCase {
    const char* what;
    const char* content;  // null: the file is missing
    int pointSize;        // of the fixed font; 0 for the application's own
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.what; }

class EmptyTextViewTest : public GuiTest, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyTextViewTest, HoldsItsButtonAndOneLine) {
    const EmptyCase& c = GetParam();
    // The fixed font belongs to the application and outlasts this test, so it is kept here and put
    // back at the end.
    wxFont saved = GetApp()->GetFixedFont();
    if (c.pointSize) {
        wxFont font = saved;
        font.SetPointSize(c.pointSize);
        GetApp()->SetFixedFont(font);
    }
    std::string file = MakeScratchDir("view") + "/small";
    if (c.content) WriteFile(file, c.content);
    // Starts before the dialog is built, so that messages from its construction and first layout
    // are caught as well.
    ToolkitOutput terminal;
    auto* dlg = new TextViewDialog(nullptr, "small", file, false);
    dlg->Show(true);
    PumpEvents();
    ExpectRoomForButtonAndLine(dlg);
    ExpectLayout(dlg);
    // A user's shrink stops where the button and the line still fit.
    dlg->SetSize(40, 40);
    dlg->SendSizeEvent();
    PumpEvents();
    ExpectRoomForButtonAndLine(dlg);
    ExpectLayout(dlg);
    dlg->Close(false);
    // Lets the closed dialog go before the capture ends, so messages from its removal are
    // included.
    PumpEvents();
    std::string said = terminal.Text();
    // GLib writes the domain and the level joined together, as in "Gtk-WARNING", so the hyphen
    // keeps ordinary words from matching.
    EXPECT_EQ(said.find("-WARNING"), std::string::npos) << said;
    EXPECT_EQ(said.find("-CRITICAL"), std::string::npos) << said;
    GetApp()->SetFixedFont(saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyTextViewTest,
                         testing::Values(EmptyCase{"missing file", nullptr, 0}, EmptyCase{"empty file", "", 0},
                                         EmptyCase{"missing file in a large font", nullptr, 36},
                                         EmptyCase{"one short line", "x\n", 0},
                                         EmptyCase{"two short lines", "abc\ndef\n", 0},
                                         EmptyCase{"one line in a small font", "x\n", 6}));

// How a view ends: modal or not, by its "OK" or by the window frame.
enum CloseWay { MODAL_OK, MODAL_FRAME, MODELESS_OK, MODELESS_FRAME };

struct CloseCase {
    CloseWay way;
    bool deleteOnClose;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    const char* names[] = {"modal OK", "modal frame close", "modeless OK", "modeless frame close"};
    *os << names[c.way] << (c.deleteOnClose ? ", delete" : ", keep");
}

class TextViewCloseTest : public GuiTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(TextViewCloseTest, FileGoesExactlyWhenAsked) {
    const CloseCase& c = GetParam();
    std::string file = MakeScratchDir("view") + "/tmpfile";
    WriteFile(file, "x\n");
    auto* dlg = new TextViewDialog(nullptr, "v", file, c.deleteOnClose);
    bool destroyed = false;
    // Destroy events of child windows travel up to the dialog, so the sender is compared before
    // the flag is set. Skip lets the toolkit's own handling go on.
    dlg->Bind(wxEVT_DESTROY, [&destroyed, dlg](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == dlg) destroyed = true;
        e.Skip();
    });
    if (c.way == MODAL_OK || c.way == MODAL_FRAME) {
        bool frame = c.way == MODAL_FRAME;
        // Set up before ShowModal, which does not return until this action has closed the dialog.
        modal.Run([frame](wxDialog* d) {
            if (frame)
                d->Close(false);
            else
                ClickButton(d, 5001);
        });
        int rc = dlg->ShowModal();
        // The modal run ended before the dialog went.
        EXPECT_FALSE(destroyed);
        // The frame's close button counts as a cancel, but the file's fate depends on
        // deleteOnClose alone, as the last check shows.
        EXPECT_EQ(rc, frame ? wxID_CANCEL : wxID_OK);
    } else {
        dlg->Show(true);
        PumpEvents();
        if (c.way == MODELESS_OK)
            ClickButton(dlg, 5001);
        else
            dlg->Close(false);
    }
    // The dialog removes itself after closing, through the event loop, so nobody here calls
    // Destroy.
    PumpEvents();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Exists(file), !c.deleteOnClose);
}

INSTANTIATE_TEST_SUITE_P(Ways, TextViewCloseTest,
                         testing::Values(CloseCase{MODAL_OK, true}, CloseCase{MODAL_FRAME, true},
                                         CloseCase{MODELESS_OK, true}, CloseCase{MODELESS_FRAME, true},
                                         CloseCase{MODAL_OK, false}, CloseCase{MODELESS_FRAME, false}));

TEST_F(TextViewDialogTest, DestructorAloneKeepsTheFile) {
    std::string file = MakeScratchDir("view") + "/kept";
    WriteFile(file, "x\n");
    auto* dlg = new TextViewDialog(nullptr, "v", file, true);
    // Destroy goes round the close handling. The file was to be deleted on close, and as no close
    // took place it must still be there.
    dlg->Destroy();
    PumpEvents();
    EXPECT_TRUE(Exists(file));
}

}  // namespace
