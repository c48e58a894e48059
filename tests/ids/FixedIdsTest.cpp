// The numbers of both programs' menu commands, buttons, pop-up commands,
// dialog controls and lists, in one table: each name the code gives an id
// beside the number that id must keep, so a renumbered id shows here.
#include <string>

#include <gtest/gtest.h>

#include "MainFrame.h"
#include "OptionsDialog.h"
#include "PaneList.h"
#include "TamselIds.h"

namespace {

struct FixedId {
    const char* what;
    int id;     // as the code has it
    int fixed;  // as it must be
};

const FixedId kIds[] = {
    {"korvel File > Exit", MainFrame::ID_MENU_EXIT, 100},
    {"korvel Help > About", MainFrame::ID_MENU_ABOUT, 101},
    {"korvel File > Options", MainFrame::ID_MENU_OPTIONS, 102},
    {"korvel File > New QXL File", MainFrame::ID_MENU_NEW_QXL, 105},
    {"korvel Help > Help", MainFrame::ID_MENU_HELP, 106},
    {"korvel copy into the left pane", MainFrame::ID_COPY_LEFT, 146},
    {"korvel copy into the right pane", MainFrame::ID_COPY_RIGHT, 147},
    {"korvel pop-up Delete", PaneList::ID_DELETE, 140},
    {"korvel pop-up Format", PaneList::ID_FORMAT, 141},
    {"korvel pop-up Info", PaneList::ID_INFO, 142},
    {"korvel pop-up Mkdir", PaneList::ID_MKDIR, 143},
    {"korvel pop-up View", PaneList::ID_VIEW, 144},
    {"korvel pop-up Version", PaneList::ID_VERSION, 145},
    {"korvel options Browse (host directory)", OptionsDialog::ID_BROWSE_NATIVE, 110},
    {"korvel options Browse (QXL.WIN file)", OptionsDialog::ID_BROWSE_QXL, 111},
    {"korvel options Fixed Font", OptionsDialog::ID_FONT, 112},
    {"korvel options source boxes, the first of 113 to 118", OptionsDialog::ID_SOURCE_BOX, 113},
    {"tamsel File > Exit", ID_EXIT, 100},
    {"tamsel Help > About", ID_ABOUT, 101},
    {"tamsel File > Options", ID_OPTIONS, 102},
    {"tamsel File > Device", ID_DEVICE, 103},
    {"tamsel Help > flopkit version", ID_TOOL_VERSION, 104},
    {"tamsel copy onto the QL medium", ID_COPY_TO_QL, 150},
    {"tamsel copy from the QL medium", ID_COPY_FROM_QL, 151},
    {"tamsel pop-up Format", ID_POPUP_FORMAT, 200},
    {"tamsel pop-up Delete", ID_POPUP_DELETE, 201},
    {"tamsel pop-up Info", ID_POPUP_INFO, 202},
    {"tamsel pop-up Mkdir", ID_POPUP_MKDIR, 203},
    {"tamsel pop-up View", ID_POPUP_VIEW, 206},
    {"tamsel QL list", ID_QL_LIST, 300},
    {"tamsel host list", ID_FILE_LIST, 301},
    {"tamsel output window OK", ID_INFO_OK, 5001},
};

TEST(FixedIds, EveryCommandAndWindowHasItsNumber) {
    for (const FixedId& c : kIds) EXPECT_EQ(c.id, c.fixed) << c.what;
}

}  // namespace
