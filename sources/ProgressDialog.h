// The modeless window of a running copy or delete, with its "Abort" button.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>

class ProgressDialog : public wxDialog {
public:
    enum { ID_ABORT = 5001 };

    ProgressDialog(wxWindow* parent, const wxString& title, const wxString& label, int* abortFlag);

    void StartBusy();
    void SetItemText(const wxString& text);

    void OnAbort(wxCommandEvent& event);
    void OnProgressClose(wxCloseEvent& event);

    wxStaticText* m_item;
    int* m_abortFlag;

private:
    wxDECLARE_EVENT_TABLE();
};
