// The QL list: its reading of the listing, the no-disk flag and the copy
// buttons, the pop-up's items, and the commands Mkdir, Delete, Format and
// Info.
#include <cstring>

#include <wx/radiobox.h>
#include <wx/textdlg.h>

#include "MyFmtDialog.h"
#include "TamselIds.h"
#include "TamselTestUtil.h"
#include "flkDialog.h"

namespace tams {
namespace {

using testenv::ColumnLine;

// Feeds the QL list either with a listing text, which Listing() hands to the tool through
// FLOPKIT_DIR_FILE, or with the contents of a real image, and checks what it makes of them.
// Start() and ReadDisk() run the tool, turn its lines into rows and set m_noDisk, which the copy
// buttons and the pop-up follow; a listing must therefore be in place before them. Popup() sends a
// command as the menu would. Answers to its dialogs are queued in modal beforehand, since the
// dialogs open and close inside that call.
class QlListTest : public TamselTest {
protected:
    // A listing the double prints as it is.
    void Listing(const Strings& lines, bool lastNewline = true) {
        std::string text;
        // No lines give an empty file, so the tool prints nothing at all, which is the no-disk
        // case.
        for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || lastNewline ? "\n" : "");
        m_listFile = m_dir + "/listing.txt";
        testenv::WriteFile(m_listFile, text);
        // The old setting goes first, so that it restores what was there before.
        m_listEnv.reset();
        // A single reset(new ...) would construct the second setting before destroying the first,
        // whose destructor would then undo it.
        m_listEnv.reset(new testenv::ScopedEnv("FLOPKIT_DIR_FILE", m_listFile));
    }
    int Icon(int row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        Ql()->GetItem(item);
        return item.GetImage();
    }
    // Not the opposite of ButtonsDisabled(): with only one button enabled both are false, so
    // either check catches buttons that disagree.
    bool ButtonsEnabled() { return m_frame->m_toQlButton->IsEnabled() && m_frame->m_fromQlButton->IsEnabled(); }
    bool ButtonsDisabled() { return !m_frame->m_toQlButton->IsEnabled() && !m_frame->m_fromQlButton->IsEnabled(); }
    // Builds a new menu for each command, so that it reflects the marks of this moment, and sends
    // the event straight to it without showing it.
    void Popup(int id) {
        std::unique_ptr<wxMenu> menu(Ql()->MakePopupMenu());
        wxCommandEvent ev(wxEVT_MENU, id);
        ev.SetEventObject(menu.get());
        menu->ProcessEvent(ev);
    }
    // The enabled states of Delete, View and Mkdir; Format and Info always.
    std::string Enabled() {
        std::unique_ptr<wxMenu> menu(Ql()->MakePopupMenu());
        EXPECT_TRUE(menu->IsEnabled(ID_POPUP_FORMAT));
        EXPECT_TRUE(menu->IsEnabled(ID_POPUP_INFO));
        std::string s;
        s += menu->IsEnabled(ID_POPUP_DELETE) ? "D" : "-";
        s += menu->IsEnabled(ID_POPUP_VIEW) ? "V" : "-";
        s += menu->IsEnabled(ID_POPUP_MKDIR) ? "M" : "-";
        return s;
    }
    // Answers the next text question with this text and OK.
    void AnswerText(const wxString& text, const wxString& expectTitle) {
        // The function runs later, when the dialog opens and AnswerText() has long returned, so it
        // holds copies of both texts.
        modal.Run([text, expectTitle](wxDialog* d) {
            wxTextEntryDialog* t = dynamic_cast<wxTextEntryDialog*>(d);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetTitle(), expectTitle);
            t->SetValue(text);
            t->EndModal(wxID_OK);
        });
    }
    std::string m_listFile;
    std::unique_ptr<testenv::ScopedEnv> m_listEnv;
};

TEST_F(QlListTest, ReadsTheColumnsOfEachLine) {
    FormatImage();
    // The first two lines make the header and the third is passed over. In the others the name
    // starts at column 0, the type is at 36, the size starts at 37 and the date at 46. "E" marks a
    // program and "(" a directory; a small "e" counts as a plain file. A line of 30 characters
    // ends before the type and is all name, and the "forty" line breaks off within the size, which
    // still reads as 123.
    Listing({"LABEL", "1200/2880 sectors", "",
             ColumnLine({{0, "prog"}, {36, "E"}, {37, "   12345"}, {46, "01/02/03 04:05:06"}}),
             ColumnLine({{0, "docs"}, {36, "("}, {37, "     128"}}),
             ColumnLine({{0, "lower"}, {36, "e"}, {37, "       9"}, {46, "02/03/04 05:06:07"}}),
             "short_30_characters_line______", ColumnLine({{0, "forty"}, {36, " "}, {37, "123"}}),
             ColumnLine({{0, "caf\xe9_txt"}, {36, " "}, {37, "       4"}})});
    Start();
    // The rows keep the order of the listing: docs stays behind prog, although the host list would
    // put a directory first.
    EXPECT_EQ(RowNames(Ql()), (Strings{".", "prog", "docs", "lower", "short_30_characters_line______", "forty",
                                       "caf\xe9_txt"}));
    EXPECT_EQ(Ql()->m_header, "LABEL 1200/2880 sectors");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "LABEL 1200/2880 sectors");
    std::vector<wxString> sizes = ColumnTexts(Ql(), 1), dates = ColumnTexts(Ql(), 2);
    EXPECT_EQ(sizes, (std::vector<wxString>{"", "   12345", "", "       9", "", "123", "       4"}));
    EXPECT_EQ(dates, (std::vector<wxString>{"", "01/02/03 04:05:06", "", "02/03/04 05:06:07", "", "", ""}));
    // The usual Unix mode bits: 0x4000 is a directory, 0x8000 a regular file, and 0x40 the owner's
    // execute bit, set only for prog.
    const int modes[] = {0x4000, 0x8040, 0x4000, 0x8000, 0x8000, 0x8000, 0x8000};
    const uint64_t bytes[] = {0, 12345, 0, 9, 0, 123, 4};
    const int icons[] = {1, 3, 1, 2, 2, 2, 2};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Ql()->m_entries[i].mode, modes[i]) << i;
        EXPECT_EQ(Ql()->m_entries[i].size, bytes[i]) << i;
        // The date is shown as the text the tool printed and is not turned into a time.
        EXPECT_EQ(Ql()->m_entries[i].date, 0) << i;
        EXPECT_EQ(Icon(i), icons[i]) << i;
    }
    EXPECT_EQ(Ql()->GetItemText(6, 0), wxString::FromUTF8("caf\xc3\xa9_txt"));
    EXPECT_FALSE(GetTheApp()->m_noDisk);
    EXPECT_TRUE(ButtonsEnabled());
}

TEST_F(QlListTest, TheDoublesOwnListingInTheToolsOrder) {
    FormatImage("-fdd", "DISK");
    AddDir("a");
    AddFile("a_f", "12");
    AddFile("b", "345");
    Start();
    EXPECT_EQ(RowNames(Ql()), (Strings{".", "a", "a_f", "b"}));
    EXPECT_EQ(Ql()->m_entries[3].size, 3u);
    EXPECT_EQ(Ql()->GetItemText(3, 2), "01/02/03 04:05:06");
}

TEST_F(QlListTest, ShortOutputsAndNoDisk) {
    FormatImage();
    // Any output at all counts as a disk, and the row "." comes only with the third line. The
    // empty case goes first, so the next one also shows that a good reading takes the flag back.
    struct Case {
        Strings lines;
        bool noDisk;
        size_t rows;
    } cases[] = {
        {{}, true, 0},
        {{"ONLY"}, false, 0},
        {{"ONE", "TWO"}, false, 0},
        {{"ONE", "TWO", ""}, false, 1},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        Listing(c.lines);
        Ql()->ReadDisk();
        EXPECT_EQ(GetTheApp()->m_noDisk, c.noDisk);
        EXPECT_EQ((size_t)Ql()->m_count, c.rows);
        EXPECT_EQ((size_t)Ql()->GetItemCount(), c.rows);
        if (c.noDisk) {
            EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Can't read the disk");
            EXPECT_TRUE(ButtonsDisabled());
            EXPECT_EQ(Enabled(), "---");
        } else {
            EXPECT_TRUE(ButtonsEnabled());
            EXPECT_EQ(Enabled(), "--M");
        }
    }
    // Three lines: the single row ".", folder icon, empty texts.
    EXPECT_EQ(Ql()->GetItemText(0, 0), ".");
    EXPECT_EQ(Icon(0), 1);
    EXPECT_EQ(Ql()->GetItemText(0, 1), "");
}

TEST_F(QlListTest, ToolThatCannotStartKeepsTheTitle) {
    FormatImage();
    Start();
    wxString title = m_frame->GetTitle();
    testenv::ScopedEnv path("PATH", testenv::MakeScratchDir("nopath"));
    // Differs from the device in the title, so a title renewed in spite of the failure would be
    // noticed.
    GetTheApp()->m_device = m_dir + "/elsewhere";
    Ql()->ReadDisk();
    EXPECT_TRUE(GetTheApp()->m_noDisk);
    EXPECT_EQ(m_frame->GetTitle(), title);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Can't read the disk");
    EXPECT_TRUE(ButtonsDisabled());
    EXPECT_EQ(Ql()->GetItemCount(), 0);
}

TEST_F(QlListTest, PopupItemsFollowTheMarkedRows) {
    FormatImage();
    AddFile("plain", "p");
    AddDir("dir");
    Listing({"H", "H2", "", ColumnLine({{0, "plain"}, {36, " "}, {37, "       1"}}),
             ColumnLine({{0, "dir"}, {36, "("}}), ColumnLine({{0, "run"}, {36, "E"}, {37, "       1"}})});
    Start();
    // Delete needs a marked row that is not a directory, View one that is not a program, and Mkdir
    // only a readable disk. One suitable row is enough: with dir and run marked, run allows Delete
    // and dir allows View, which gives "DVM".
    struct Case {
        Strings rows;
        const char* enabled;
    } cases[] = {
        {{}, "--M"},
        {{"dir"}, "-VM"},
        {{"."}, "-VM"},
        {{"run"}, "D-M"},
        {{"plain"}, "DVM"},
        {{"dir", "run"}, "DVM"},
    };
    for (const Case& c : cases) {
        // Reading again drops the marks of the case before.
        Ql()->ReadDisk();
        SelectNames(Ql(), c.rows);
        EXPECT_EQ(Enabled(), c.enabled) << ::testing::PrintToString(c.rows);
    }
}

TEST_F(QlListTest, DoubleClickOnDotReadsAgainOtherRowsAreOnlyDeselected) {
    FormatImage();
    AddDir("dir");
    Start();
    auto dclick = [&] {
        wxMouseEvent ev(wxEVT_LEFT_DCLICK);
        ev.SetEventObject(Ql());
        Ql()->GetEventHandler()->ProcessEvent(ev);
    };
    ClearRuns();
    SelectNames(Ql(), {"dir"});
    dclick();
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(Ql()->m_lastSelected, -1);
    EXPECT_EQ(Ql()->m_entries[1].selected, 0);
    SelectNames(Ql(), {"."});
    dclick();
    // Runs were not cleared since the click on dir, so this single listing belongs to ".".
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "-d"}}));
    EXPECT_EQ(Ql()->m_lastSelected, -1);
}

TEST_F(QlListTest, MkdirTakesOneToThirtyFiveCharacters) {
    FormatImage();
    Start();
    // One name on each side of the length limit.
    const std::string name35(35, 'm'), name36(36, 'n');
    struct Case {
        std::string typed;
        bool runs;
    } cases[] = {
        {name35, true}, {name36, false}, {"", false}, {"-fdd", false}, {"a >b", true}, {"x\"y z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearRuns();
        AnswerText(c.typed, "mkdir Dialog");
        Popup(ID_POPUP_MKDIR);
        if (c.runs) {
            // Blanks, a quote or > stay inside one argument. A refused name runs nothing, not even
            // the listing.
            EXPECT_EQ(RunsOf("-M"), (std::vector<Strings>{{m_image, "-M", c.typed}}));
            EXPECT_EQ(RunsOf("-d").size(), 1u);
            EXPECT_GE(RowOf(Ql(), c.typed), 0);
        } else {
            EXPECT_TRUE(Runs().empty());
        }
    }
    // Cancelled: nothing runs.
    ClearRuns();
    modal.Answer(wxID_CANCEL);
    Popup(ID_POPUP_MKDIR);
    EXPECT_TRUE(Runs().empty());
    // A '>' made no host file.
    EXPECT_FALSE(testenv::Exists(m_host + "/b"));
}

TEST_F(QlListTest, DeleteSendsEveryMarkedRowAndReadsOnce) {
    FormatImage();
    AddDir("dir");
    AddFile("f1", "1");
    AddFile("caf\xe9", "2");
    AddFile("-fdd", "3");
    AddFile("keep", "4");
    Start();
    SelectNames(Ql(), {"dir", "f1", "caf\xe9", "-fdd"});
    ClearRuns();
    Popup(ID_POPUP_DELETE);
    // The marked directory is deleted along with the files, by one run for each row.
    EXPECT_EQ(RunsOf("-r"), (std::vector<Strings>{{m_image, "-r", "dir"}, {m_image, "-r", "f1"},
                                                  {m_image, "-r", "caf\xe9"}}));
    EXPECT_EQ(RunsOf("-d").size(), 1u);
    // "-fdd" was never sent, so the medium was not formatted.
    EXPECT_EQ(MediumNames(m_image), (Strings{"-fdd", "keep"}));
    EXPECT_EQ(RowNames(Ql()), (Strings{".", "-fdd", "keep"}));
    // Nothing marked: only the listing.
    ClearRuns();
    // Called directly, because the pop-up does not offer Delete when nothing is marked.
    Ql()->DeleteSelected();
    EXPECT_EQ(Runs(), (std::vector<Strings>{{m_image, "-d"}}));
}

// One way through Format: what is typed, what the medium was before, whether the density is asked
// for, and the run that must follow.
struct FormatCase {
    const char* label;
    const char* fresh;   // how the image is made first: "-fdd", "-fhd" or "" (an odd size)
    int dialog;          // 0 not asked, 1 answered DD, 2 answered HD, 3 cancelled
    const char* option;  // "" when nothing is formatted
    const char* sent;    // the label the tool receives
};

class FormatTest : public QlListTest {};

TEST_F(FormatTest, EveryWayTheDensityIsDecided) {
    // The label is cut to ten characters. When the eleventh is "*", the letter behind it sets the
    // density: "ABCDEFGHIJ*H" formats a DD medium as HD. With another letter or none after the
    // star, the dialog asks. Without a star the medium keeps the density it has, so
    // "ABCDEFGHIJKLMNOP" on HD stays HD; an image of an odd size has none to keep, so the dialog
    // asks there too. A label that reads as an option is refused before anything runs.
    const FormatCase cases[] = {
        {"tamsel", "-fdd", 0, "-fdd", "tamsel"},
        {"disk", "-fhd", 0, "-fhd", "disk"},
        {"ABCDEFGHIJ*H", "-fdd", 0, "-fhd", "ABCDEFGHIJ"},
        {"ABCDEFGHIJ*d", "-fhd", 0, "-fdd", "ABCDEFGHIJ"},
        {"ABCDEFGHIJ*x", "-fdd", 1, "-fdd", "ABCDEFGHIJ"},
        {"ABCDEFGHIJ*", "-fhd", 2, "-fhd", "ABCDEFGHIJ"},
        {"ABCDEFGHIJKLMNOP", "-fhd", 0, "-fhd", "ABCDEFGHIJ"},
        // Ten characters, not ten bytes: no character is cut in two.
        {"abcdefghi\xc3\xa9xyz", "-fdd", 0, "-fdd", "abcdefghi\xc3\xa9"},
        {"odd", "", 2, "-fhd", "odd"},
        {"odd", "", 3, "", ""},
        {"label >x", "-fdd", 0, "-fdd", "label >x"},
        {"-fhd", "-fdd", 0, "", ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The window of the case before goes first, so that Start() opens a new one on the new
        // image.
        CloseFrame();
        if (*c.fresh)
            FormatImage(c.fresh, "OLD");
        else
            testenv::WriteFile(m_image, std::string(1000, 'x'));
        Start();
        ClearRuns();
        AnswerText(wxString::FromUTF8(c.label), "Format Dialog");
        if (c.dialog) {
            int dialog = c.dialog;
            // Queued behind the label's answer, because the density question comes second.
            modal.Run([dialog](wxDialog* d) {
                EXPECT_NE(dynamic_cast<MyFmtDialog*>(d), nullptr);
                EXPECT_EQ(d->GetTitle(), "Format");
                wxRadioBox* box = nullptr;
                for (wxWindow* w : d->GetChildren())
                    if (auto* r = dynamic_cast<wxRadioBox*>(w)) box = r;
                ASSERT_NE(box, nullptr);
                // DD is preselected: answer 1 just presses OK, while answer 2 moves to the second
                // entry, HD.
                EXPECT_EQ(box->GetSelection(), 0);
                if (dialog == 2) box->SetSelection(1);
                ClickButton(d, dialog == 3 ? wxID_CANCEL : wxID_OK);
            });
        }
        Popup(ID_POPUP_FORMAT);
        if (*c.option) {
            EXPECT_EQ(RunsOf(c.option), (std::vector<Strings>{{m_image, c.option, c.sent}}));
            EXPECT_EQ(RunsOf("-d").size(), 1u);
            // Compared in bytes: the label with the accent has ten characters but eleven bytes in
            // UTF-8.
            EXPECT_EQ(Ql()->m_header.substr(0, strlen(c.sent)), c.sent);
        } else {
            EXPECT_TRUE(Runs().empty());
        }
    }
    // The label question cancelled: nothing.
    ClearRuns();
    modal.Answer(wxID_CANCEL);
    Popup(ID_POPUP_FORMAT);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(QlListTest, InfoOpensAnOutputWindowAndSetsTheFlag) {
    FormatImage("-fhd", "INFO");
    Start();
    Popup(ID_POPUP_INFO);
    auto windows = OutputWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->GetTitle(), "Disk Info");
    EXPECT_TRUE(windows[0]->IsShown());
    EXPECT_TRUE(windows[0]->m_text->GetValue().StartsWith("Medium name : INFO\n"));
    EXPECT_FALSE(GetTheApp()->m_noDisk);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(RunsOf("-i"), (std::vector<Strings>{{m_image, "-i"}}));

    // Info that prints nothing: the error line, the flag set, the buttons off.
    {
        // Makes the tool fail for "-i" alone; the block ends before the listing is read again
        // below.
        testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "-i");
        Popup(ID_POPUP_INFO);
    }
    windows = OutputWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1]->m_text->GetValue(), "Error getting info\n");
    EXPECT_TRUE(GetTheApp()->m_noDisk);
    EXPECT_TRUE(ButtonsDisabled());
    // Closing one leaves the other; "OK" closes like the close box.
    ClickButton(windows[1], ID_INFO_OK);
    // A closed wxWidgets window is destroyed only when events are handled, so without this it
    // could still be counted. The list is then fetched anew, as the old one holds a pointer to the
    // destroyed window.
    PumpEvents();
    windows = OutputWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->GetTitle(), "Disk Info");
    // A later listing enables the buttons again.
    Ql()->ReadDisk();
    // The flag follows the latest run: the image was readable all along, so a good listing clears
    // what the failed Info had set.
    EXPECT_TRUE(ButtonsEnabled());
}

}  // namespace
}  // namespace tams
