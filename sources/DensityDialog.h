// Asks the density of a floppy to format when it cannot be told otherwise.
#pragma once

#include <wx/dialog.h>
#include <wx/radiobox.h>

class DensityDialog : public wxDialog {
public:
    DensityDialog(wxWindow* parent, const wxString& title);

    void OnOK(wxCommandEvent& event);
    int GetDensity() const { return m_selection; }

    wxRadioBox* m_sizeBox;
    short m_selection;

private:
    wxDECLARE_EVENT_TABLE();
};
