/*
 * Lays out a dialog by wx constraints: the panel comes first, since the buttons and the line are
 * its children and take their edges from it.
 */
#include "FormatDialogLayout.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/layout.h>
#include <wx/panel.h>
#include <wx/statline.h>

#include "Constrain.h"

wxPanel* MakeFormatPanel(wxDialog* dialog) {
    wxPanel* panel = new wxPanel(dialog, -1);
    Constrain(panel, [&](wxLayoutConstraints& c) {
        c.left.SameAs(dialog, wxLeft, 0);
        c.top.SameAs(dialog, wxTop, 0);
        c.right.SameAs(dialog, wxRight, 0);
        // The dialog's bottom edge serves as a height because the panel starts at 0: a client area
        // ending at 200 gives 200.
        c.height.SameAs(dialog, wxBottom, 0);
    });
    return panel;
}

void AddOkCancelAndLine(wxPanel* panel, wxWindow* lineBelow) {
    wxButton* ok = new wxButton(panel, wxID_OK, "OK");
    Constrain(ok, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 20);
        c.bottom.SameAs(panel, wxBottom, 5);
    });

    wxButton* cancel = new wxButton(panel, wxID_CANCEL, "Cancel");
    Constrain(cancel, [&](wxLayoutConstraints& c) {
        c.right.SameAs(panel, wxRight, 20);
        c.bottom.SameAs(panel, wxBottom, 5);
    });

    wxStaticLine* line = new wxStaticLine(panel, -1, wxDefaultPosition, wxSize(3, 3), wxLI_HORIZONTAL);
    Constrain(line, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 10);
        c.right.SameAs(panel, wxRight, 10);
        // lineBelow is the control above the line; it must sit in the same panel for Below to
        // compare their edges.
        c.top.Below(lineBelow, 5);
    });
}
