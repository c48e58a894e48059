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
    wxSize textSize = AtLeast(wxSize(200, 60), text);
    text->SetSize(20, 10, textSize.x, textSize.y);
    wxSize boxSize = AtLeast(wxSize(200, 60), size);
    int boxY = wxMax(80, 10 + textSize.y + 10);
    size->SetSize(10, boxY, boxSize.x, boxSize.y);
    wxSize okSize = AtLeast(wxSize(80, 20), ok);
    wxSize cancelSize = AtLeast(wxSize(80, 20), cancel);
    int buttonsY = wxMax(150, boxY + boxSize.y + 10);
    ok->SetSize(10, buttonsY, okSize.x, okSize.y);
    int cancelX = wxMax(150, 10 + okSize.x + 10);
    cancel->SetSize(cancelX, buttonsY, cancelSize.x, cancelSize.y);
    FitClientAround(this, wxSize(240, 200), 10);

    if (ShowModal() == wxID_OK)
        density = size->GetSelection() != 0 ? 'h' : 'd';
    else
        density = 0;
}

MyFmtDialog::~MyFmtDialog() {}
