/*
 * Builds a modal question with two radio choices and keeps the chosen index when OK ends it. The
 * constructor states how the controls lie relative to each other, and its final Layout call turns
 * that into positions. Until OK is pressed the selection stays -1, so ShowModal's result tells
 * whether GetDensity holds an answer.
 */
#include "DensityDialog.h"
#include "Constrain.h"
#include "FormatDialogLayout.h"

#include <wx/layout.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(DensityDialog, wxDialog)
    EVT_BUTTON(wxID_OK, DensityDialog::OnOK)
wxEND_EVENT_TABLE()

DensityDialog::DensityDialog(wxWindow* parent, const wxString& title) : m_sizeBox(nullptr), m_selection(-1) {
    wxDialog::Create(parent, -1, title, wxDefaultPosition, wxSize(260, 260), wxCAPTION | wxSYSTEM_MENU);
    SetAutoLayout(true);

    wxPanel* panel = MakeFormatPanel(this);

    wxStaticBox* box = new wxStaticBox(panel, -1, "Problem");
    wxStaticText* text = new wxStaticText(panel, -1,
                                          "Can't determine the device/image\n"
                                          "size from the device or image or\n"
                                          "the supplied disk label\n"
                                          "Please select a value");
    // Negative margins push the frame outwards from the text: 5 pixels at each side, 15 above and
    // 12 below.
    Constrain(box, [&](wxLayoutConstraints& c) {
        c.left.SameAs(text, wxLeft, -5);
        c.right.SameAs(text, wxRight, -5);
        c.top.SameAs(text, wxTop, -15);
        c.bottom.SameAs(text, wxBottom, -12);
    });

    Constrain(text, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 12);
        c.right.SameAs(panel, wxRight, 12);
        c.top.SameAs(panel, wxTop, 20);
    });

    // The order matters: FlopkitDriver::Format takes index 0 as 'd' and anything else as 'h'.
    const wxString choices[] = {"DD (720Kb)", "HD (1440Kb)"};
    m_sizeBox = new wxRadioBox(panel, -1, "Size", wxDefaultPosition, wxDefaultSize, 2, choices, 0,
                               wxRA_SPECIFY_ROWS);
    // One constraint along each axis only places the radio box, so it keeps its own size.
    Constrain(m_sizeBox, [&](wxLayoutConstraints& c) {
        c.centreX.SameAs(panel, wxCentreX);
        c.top.Below(box, 12);
    });

    AddOkCancelAndLine(panel, m_sizeBox);

    Layout();
}

void DensityDialog::OnOK(wxCommandEvent&) {
    m_selection = static_cast<short>(m_sizeBox->GetSelection());
    EndModal(wxID_OK);
}
