/*
 * Asks for the disk density and hands the answer back through a reference, all inside the
 * constructor. The controls are created, then moved to fit their real sizes, and only then is the
 * dialog run, so the caller has the result as soon as construction ends.
 */
#include "MyFmtDialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "FitLayout.h"

MyFmtDialog::MyFmtDialog(wxWindow* parent, char& density)
    : wxDialog(parent, -1, "Format", wxDefaultPosition, wxSize(240, 200), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    wxStaticText* text = new wxStaticText(this, -1,
                                          "Can't determine the device/image\nsize from the device or image or\nthe "
                                          "supplied disk label\nPlease select a value",
                                          wxPoint(20, 10), wxSize(200, 60));
    const wxString choices[] = {"DD (720Kb)", "HD (1440Kb)"};
    wxRadioBox* size = new wxRadioBox(this, -1, "Size", wxPoint(10, 80), wxSize(200, 60), 2, choices, 1,
                                      wxRA_SPECIFY_COLS);
    size->SetSelection(0);
    wxButton* ok = new wxButton(this, wxID_OK, "OK", wxPoint(10, 150), wxSize(80, 20));
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "Cancel", wxPoint(150, 150), wxSize(80, 20));

    // The drawn places as minimums, each row below the one above.
    wxRect row = PlaceRow(text, wxRect(20, 10, 200, 60), 0);
    // At the drawn size the text ends at 10 + 60 = 70, and 10 px more is 80, the drawn y; a taller
    // text pushes this row down.
    row = PlaceRow(size, wxRect(10, 80, 200, 60), row.GetBottom() + 1);
    row = PlaceRow(ok, wxRect(10, 150, 80, 20), row.GetBottom() + 1);
    // "Cancel" on the row of "OK", 10 px right of it at least.
    wxSize cancelSize = AtLeast(wxSize(80, 20), cancel);
    // "OK" at x 10 and 80 wide gives 89 + 1 + 10 = 100, so 150 holds until "OK" is wider than 130.
    cancel->SetSize(wxMax(150, row.GetRight() + 1 + 10), row.y, cancelSize.x, cancelSize.y);
    FitClientAround(this, wxSize(240, 200), 10);

    if (ShowModal() == wxID_OK)
        density = size->GetSelection() != 0 ? 'h' : 'd';
    else
        density = 0;
}

MyFmtDialog::~MyFmtDialog() {}
