// The options as the main window uses them: which panes it rebuilds for each
// change mask, the I/O mode handed to both drivers after every use, and the
// settings surviving a restart.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "FloppyImage.h"
#include "KorvelTestUtil.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "OptionsDialog.h"
#include "PaneList.h"
#include "SourceDriver.h"
#include "VolkitTestUtil.h"

using namespace kt;

namespace {

class OptionsUseTest : public KorvelTest {
protected:
    // Opens the options from the menu; act runs inside the dialog and must
    // end it.
    void Options(std::function<void(OptionsDialog*)> act) {
        modal.Run([act](wxDialog* d) {
            OptionsDialog* options = dynamic_cast<OptionsDialog*>(d);
            ASSERT_NE(options, nullptr);
            act(options);
        });
        wxCommandEvent ev(wxEVT_MENU, MainFrame::ID_MENU_OPTIONS);
        frame->GetEventHandler()->ProcessEvent(ev);
        PumpEvents();
    }
    static int Count(const Strings& cmds, const std::string& cmd) {
        return static_cast<int>(std::count(cmds.begin(), cmds.end(), cmd));
    }
    // The right pane onto this kind of source (or off it, when it shows it).
    void ToggleRight(int kind) {
        Options([kind](OptionsDialog* d) {
            ClickCheckBox(d->m_sourceBoxes[kind + 3]);
            ClickButton(d, wxID_OK);
        });
    }
};

struct ToolKind {
    int kind;
    const char* file;  // of MakeMedia
};

void PrintTo(const ToolKind& k, std::ostream* os) { *os << k.file; }

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

class RelativePathTest : public OptionsUseTest, public testing::WithParamInterface<ToolKind> {};

// A relative path in the settings at the start names the medium of the
// directory korvel started in, also when its pane is made only after the
// host pane has entered a directory with another medium of that name.
TEST_P(RelativePathTest, PaneMadeLaterUsesTheStartsMedium) {
    const ToolKind& k = GetParam();
    const std::string here = testenv::CurrentDir();
    MakeMedia(here, "start");
    MakeMedia(m_host, "other");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", here}, {"QLfloppy", "m.img"}, {"QXLDev", "box.win"},
                {"QXLMode", "1"}});
    Start();
    EnterDir(Left(), "host");
    ASSERT_EQ(testenv::CurrentDir(), m_host);
    ToggleRight(k.kind);
    ASSERT_NE(Right()->m_driver, nullptr);
    EXPECT_EQ(Names(Right()), (Strings{".", "..", "in_start"}));
    EXPECT_EQ(Utf8(GetApp()->GetSourcePath(k.kind)), here + "/" + k.file);
    ExpectNoProblemBox();
}

// A relative path confirmed in the options names the medium of the host
// pane's directory then; a later use finds that medium after the pane has
// moved on, and the settings keep it.
TEST_P(RelativePathTest, PathConfirmedInOptionsStaysTheOneNamed) {
    const ToolKind& k = GetParam();
    MakeMedia(m_host + "/one", "one");
    MakeMedia(m_host + "/two", "two");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}, {"QXLMode", "1"}});
    Start();
    EnterDir(Left(), "one");
    Options([&](OptionsDialog* d) {
        ClickCheckBox(d->m_sourceBoxes[k.kind + 3]);
        (k.kind == SOURCE_FLOPPY ? d->m_floppyText : d->m_qxlText)->SetValue(k.file);
        ClickButton(d, wxID_OK);
    });
    const std::string named = m_host + "/one/" + k.file;
    EXPECT_EQ(Utf8(GetApp()->GetSourcePath(k.kind)), named);
    EXPECT_EQ(Names(Right()), (Strings{".", "..", "in_one"}));

    EnterDir(Left(), "..");
    EnterDir(Left(), "two");
    ASSERT_EQ(testenv::CurrentDir(), m_host + "/two");
    // The pane made again from the setting, and a command on its medium.
    ToggleRight(k.kind);
    EXPECT_EQ(Right()->m_driver, nullptr);
    ToggleRight(k.kind);
    EXPECT_EQ(Names(Right()), (Strings{".", "..", "in_one"}));
    AnswerText(modal, "made");
    Command(Right(), PaneList::ID_MKDIR);
    EXPECT_EQ(Names(Right()), (Strings{".", "..", "made", "in_one"}));
    if (k.kind == SOURCE_FLOPPY) {
        EXPECT_EQ(floppy::MediumNames(named), (Strings{"in_one", "made"}));
        EXPECT_EQ(floppy::MediumNames(m_host + "/two/m.img"), (Strings{"in_two"}));
    } else {
        EXPECT_EQ(ReadBox(named).entries.count("made"), 1u);
        EXPECT_EQ(ReadBox(m_host + "/two/box.win").entries.size(), 1u);
    }
    ExpectNoProblemBox();
    Stop();
    EXPECT_EQ(StoreValue(k.kind == SOURCE_FLOPPY ? "QLfloppy" : "QXLDev"), named);
}

INSTANTIATE_TEST_SUITE_P(Tools, RelativePathTest,
                         testing::Values(ToolKind{SOURCE_FLOPPY, "m.img"}, ToolKind{SOURCE_QXL, "box.win"}),
                         [](const testing::TestParamInfo<ToolKind>& p) {
                             return std::string(p.param.kind == SOURCE_FLOPPY ? "Floppy" : "Qxl");
                         });

// A host directory confirmed as a relative path is kept as the directory it
// named; a device name and the name of nothing stay as typed.
TEST_F(OptionsUseTest, RelativeHostDirectoryIsKeptAsTheOneNamed) {
    MakeDir(m_host + "/one");
    MakeDir(m_host + "/one/inner");
    testenv::WriteFile(m_host + "/one/inner/here", "h");
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    EnterDir(Left(), "one");
    Options([](OptionsDialog* d) {
        d->m_nativeText->SetValue("inner");
        d->m_floppyText->SetValue("a:");
        d->m_qxlText->SetValue("not-yet.win");
        ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(Utf8(GetApp()->GetNativeDir()), m_host + "/one/inner");
    EXPECT_EQ(Utf8(GetApp()->GetFloppyDev()), "a:");
    EXPECT_EQ(Utf8(GetApp()->GetQxlFile()), "not-yet.win");
    EXPECT_NE(Row(Left(), "here"), -1);
    Stop();
    EXPECT_EQ(StoreValue("Device"), m_host + "/one/inner");
}

// Confirmed or cancelled without a change: no pane is made anew, and both
// drivers are handed the I/O mode again.
TEST_F(OptionsUseTest, NoChangeKeepsThePanesAndHandsTheModeAgain) {
    MakeBox();
    std::string log = m_dir + "/volkit.log";
    testenv::ScopedEnv logEnv("VOLKIT_LOG", log);
    WriteStore(HostAnd(SOURCE_QXL));
    Start();
    SourceDriver* left = Left()->m_driver;
    SourceDriver* right = Right()->m_driver;
    ASSERT_NE(right, nullptr);
    // Start has already used the tool, so its "RW" runs are the baseline and the loop looks at the
    // increase alone.
    int modes = Count(ReadToolLog(log).cmds, "RW");
    for (int button : {wxID_OK, wxID_CANCEL}) {
        // Both buttons are switched off by hand, so finding them enabled afterwards proves that an
        // answer to the mode arrived from each driver. The tool's log cannot show this for the
        // host pane.
        frame->m_copyButtons[0]->Disable();
        frame->m_copyButtons[1]->Disable();
        Options([button](OptionsDialog* d) { ClickButton(d, button); });
        // The same pointer means that the driver object was kept and the pane was not made anew.
        EXPECT_EQ(Left()->m_driver, left);
        EXPECT_EQ(Right()->m_driver, right);
        // Raises the expected count by exactly one for each use: from a baseline of 1 the loop
        // expects 2 after OK and 3 after Cancel.
        EXPECT_EQ(Count(ReadToolLog(log).cmds, "RW"), ++modes);
        // The answers turn the buttons on again.
        EXPECT_TRUE(frame->m_copyButtons[0]->IsEnabled());
        EXPECT_TRUE(frame->m_copyButtons[1]->IsEnabled());
    }
}

// A changed I/O mode alone changes no pane's source, yet reaches the QXL.WIN
// driver, whose button follows its answer.
TEST_F(OptionsUseTest, ModeChangeAloneReachesTheDriver) {
    MakeBox();
    WriteStore(HostAnd(SOURCE_QXL));
    Start();
    SourceDriver* right = Right()->m_driver;
    // Establishes that the button starts enabled, so the disabled state below is the effect of the
    // change.
    ASSERT_TRUE(frame->m_copyButtons[1]->IsEnabled());
    Options([](OptionsDialog* d) {
        // The first choice is mode 0, which the checks below show to be read only.
        d->m_modeBox->SetSelection(0);
        ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(GetApp()->GetQxlMode(), 0);
    EXPECT_EQ(Right()->m_driver, right);
    EXPECT_FALSE(right->m_writable);
    EXPECT_FALSE(frame->m_copyButtons[1]->IsEnabled());
    // The mode concerns the QXL.WIN side alone, so the button of the host pane keeps its state.
    EXPECT_TRUE(frame->m_copyButtons[0]->IsEnabled());
}

// What the main window rebuilds for the masks.
TEST_F(OptionsUseTest, PanesRebuiltByTheMask) {
    MakeImage();
    FloppyFile("on_floppy", "f");
    Box().File("in_box", "b").Write(m_box);
    std::string other = m_dir + "/other.win";
    // Each source holds one file with a name of its own, so that name in a pane tells which source
    // it is reading.
    Box().File("in_other", "o").Write(other);
    testenv::WriteFile(m_host + "/on_host", "h");
    struct Case {
        const char* name;
        int left, right;
        std::function<void(OptionsDialog*)> change;
        int leftAfter, rightAfter;
        bool leftNew, rightNew;
        const char* leftShows;
        const char* rightShows;
    };
    // Box 0 is the host directory and box 2 the QXL.WIN file on the left; boxes 4 and 5 are the
    // floppy and the QXL.WIN file on the right. Picking the floppy on the right takes it away from
    // the left, which ends with no source. Clicking a box that is already set clears it.
    const Case cases[] = {
        {"only the QXL path (8)", SOURCE_NATIVE, SOURCE_QXL,
         [&](OptionsDialog* d) { d->m_qxlText->SetValue(wxString::FromUTF8(other)); }, SOURCE_NATIVE, SOURCE_QXL,
         false, true, "on_host", "in_other"},
        {"the floppy moves right (13)", SOURCE_FLOPPY, SOURCE_NONE,
         [](OptionsDialog* d) { ClickCheckBox(d->m_sourceBoxes[4]); }, SOURCE_NONE, SOURCE_FLOPPY, true, true, nullptr,
         "on_floppy"},
        {"left kind changes (1, 2)", SOURCE_NATIVE, SOURCE_FLOPPY,
         [](OptionsDialog* d) { ClickCheckBox(d->m_sourceBoxes[2]); }, SOURCE_QXL, SOURCE_FLOPPY, true, false,
         "in_other", "on_floppy"},
        {"floppy path while no pane shows it (0)", SOURCE_NATIVE, SOURCE_QXL,
         [&](OptionsDialog* d) { d->m_floppyText->SetValue("elsewhere.img"); }, SOURCE_NATIVE, SOURCE_QXL, false,
         false, "on_host", "in_box"},
        {"every box cleared (1, 4)", SOURCE_NATIVE, SOURCE_QXL,
         [](OptionsDialog* d) {
             ClickCheckBox(d->m_sourceBoxes[0]);
             ClickCheckBox(d->m_sourceBoxes[5]);
         },
         SOURCE_NONE, SOURCE_NONE, true, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the left pane is to become QXL.WIN, the store names the other container from the
        // start, so "in_other" appears although that case changes no path. The rest start from
        // m_box, and the first case then types in the new path.
        WriteStore({{"left", std::to_string(c.left)}, {"right", std::to_string(c.right)}, {"Device", m_host},
                    {"QLfloppy", m_image}, {"QXLDev", c.leftAfter == SOURCE_QXL ? other : m_box}, {"QXLMode", "1"}});
        Start();
        // Taken before the dialog opens. These pointers serve for comparison only, since a rebuilt
        // pane no longer has its old driver.
        SourceDriver* before[2] = {Left()->m_driver, Right()->m_driver};
        Options([&](OptionsDialog* d) {
            c.change(d);
            ClickButton(d, wxID_OK);
        });
        // Matches by the start of the name, so just the fourth case enters. Its new path has to be
        // stored even though no pane is rebuilt for it.
        if (std::string(c.name).find("floppy path") == 0) {
            EXPECT_EQ(GetApp()->GetFloppyDev(), "elsewhere.img");
        }
        EXPECT_EQ(GetApp()->GetLeftKind(), c.leftAfter);
        EXPECT_EQ(GetApp()->GetRightKind(), c.rightAfter);
        const bool remade[2] = {c.leftNew, c.rightNew};
        const char* shows[2] = {c.leftShows, c.rightShows};
        for (int side = 0; side < 2; ++side) {
            PaneList* pane = Pane(side);
            // Only the kept panes are compared by pointer. For a remade one a different address is
            // not demanded, as a new driver may get the freed address of the old one; the file it
            // lists is the evidence instead.
            if (!remade[side]) {
                EXPECT_EQ(pane->m_driver, before[side]) << side;
            }
            // No file to look for means that the side has lost its source: no driver, and a list
            // that was emptied rather than left with its old rows.
            if (!shows[side]) {
                EXPECT_EQ(pane->m_driver, nullptr) << side;
                EXPECT_EQ(pane->GetItemCount(), 0) << side;
                continue;
            }
            ASSERT_NE(pane->m_driver, nullptr) << side;
            EXPECT_NE(Row(pane, shows[side]), -1) << side;
        }
        // Closes the window so that the next case starts from the store it writes itself.
        Stop();
    }
}

// Only the left pane's path edited, its kind kept (mask 2 alone): the left
// pane's source is made anew on the new path; the right pane keeps its own.
TEST_F(OptionsUseTest, LeftPathAloneRebuildsTheLeftPane) {
    MakeImage();
    FloppyFile("on_floppy", "f");
    Box().File("in_box", "b").Write(m_box);
    std::string otherBox = m_dir + "/other.win";
    Box().File("in_other", "o").Write(otherBox);
    testenv::WriteFile(m_host + "/on_host", "h");
    std::string otherHost = m_dir + "/other host";
    MakeDir(otherHost);
    testenv::WriteFile(otherHost + "/in_other_host", "t");
    struct Case {
        const char* name;
        int leftKind;
        std::function<void(OptionsDialog*)> edit;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"host directory", SOURCE_NATIVE,
         [&](OptionsDialog* d) { d->m_nativeText->SetValue(wxString::FromUTF8(otherHost)); }, "on_host",
         "in_other_host"},
        {"QXL.WIN file", SOURCE_QXL, [&](OptionsDialog* d) { d->m_qxlText->SetValue(wxString::FromUTF8(otherBox)); },
         "in_box", "in_other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStore({{"left", std::to_string(c.leftKind)}, {"right", std::to_string(SOURCE_FLOPPY)},
                    {"Device", m_host}, {"QLfloppy", m_image}, {"QXLDev", m_box}, {"QXLMode", "1"}});
        Start();
        ASSERT_NE(Left()->m_driver, nullptr);
        ASSERT_NE(Row(Left(), c.before), -1);
        SourceDriver* right = Right()->m_driver;
        ASSERT_NE(right, nullptr);
        Options([&](OptionsDialog* d) {
            c.edit(d);
            ClickButton(d, wxID_OK);
        });
        EXPECT_EQ(GetApp()->GetLeftKind(), c.leftKind);
        ASSERT_NE(Left()->m_driver, nullptr);
        EXPECT_EQ(Left()->m_kind, c.leftKind);
        EXPECT_NE(Row(Left(), c.after), -1);
        EXPECT_EQ(Row(Left(), c.before), -1);
        EXPECT_EQ(Right()->m_driver, right);
        EXPECT_NE(Row(Right(), "on_floppy"), -1);
        Stop();
    }
}

// Size, kinds, paths, mode and font chosen in one run are those of the next.
TEST_F(OptionsUseTest, SettingsSurviveARestart) {
    MakeImage();
    FloppyFile("on_floppy", "f");
    MakeBox();
    std::string hostTwo = m_dir + "/second host";
    MakeDir(hostTwo);
    // Only the second directory holds this file, so seeing it after the restart proves that the
    // new path was really read.
    testenv::WriteFile(hostTwo + "/there", "t");
    WriteStore(HostAnd(SOURCE_FLOPPY));
    Start();
    wxFont chosen(wxFontInfo(12).FaceName("DejaVu Sans Mono"));
    Options([&](OptionsDialog* d) {
        // The font dialog opens on top of the options dialog, so its answer is queued from inside
        // the outer callback, just before the click that opens it.
        modal.Run([chosen](wxDialog* f) {
            wxFontDialog* fd = dynamic_cast<wxFontDialog*>(f);
            ASSERT_NE(fd, nullptr);
            // GetFontData gives a reference to the dialog's own data, so this stands in for the
            // user's pick. The OK that follows makes the caller take it.
            fd->GetFontData().SetChosenFont(chosen);
            f->EndModal(wxID_OK);
        });
        ClickButton(d, OptionsDialog::ID_FONT);
        ClickCheckBox(d->m_sourceBoxes[5]);  // the right pane onto the QXL.WIN file
        d->m_nativeText->SetValue(wxString::FromUTF8(hostTwo));
        d->m_modeBox->SetSelection(0);
        ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(Right()->m_kind, SOURCE_QXL);
    // Resized after the options are closed, so the stored size is the one the window has when it
    // is stopped.
    frame->SetSize(620, 470);
    PumpEvents();
    Stop();

    // No store is written in between, so what this start finds is what Stop left behind.
    Start();
    EXPECT_EQ(frame->GetSize(), wxSize(620, 470));
    EXPECT_EQ(GetApp()->GetLeftKind(), SOURCE_NATIVE);
    EXPECT_EQ(GetApp()->GetRightKind(), SOURCE_QXL);
    EXPECT_EQ(GetApp()->GetNativeDir(), wxString::FromUTF8(hostTwo));
    EXPECT_EQ(GetApp()->GetQxlMode(), 0);
    EXPECT_EQ(GetApp()->GetFixedFont().GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(GetApp()->GetFixedFont().GetPointSize(), 12);
    ASSERT_NE(Left()->m_driver, nullptr);
    EXPECT_NE(Row(Left(), "there"), -1);
    ASSERT_NE(Right()->m_driver, nullptr);
    // The stored mode 0 must reach the newly made driver at startup, without the options being
    // opened, and the copy button must follow it.
    EXPECT_FALSE(Right()->m_driver->m_writable);
    EXPECT_FALSE(frame->m_copyButtons[1]->IsEnabled());
}

}  // namespace
