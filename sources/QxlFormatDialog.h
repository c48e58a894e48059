// Asks file, label and size (Mb) of a QXL.WIN file to make or format.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

class QxlFormatDialog : public wxDialog {
public:
    enum { ID_BROWSE_FILE = 120 };

    QxlFormatDialog(wxWindow* parent, const wxString& title, wxString* file, wxString* label, int* sizeMb);

    void OnOK(wxCommandEvent& event);
    void OnBrowseFile(wxCommandEvent& event);

    wxTextCtrl* m_fileText;
    wxTextCtrl* m_labelText;
    wxTextCtrl* m_sizeText;
    wxString* m_fileResult;
    wxString* m_labelResult;
    int* m_sizeResult;

private:
    wxDECLARE_EVENT_TABLE();
};
