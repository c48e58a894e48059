// The command output window: runs one command to its end and shows what it
// printed above an "OK" button. A modeless frame; several may be open.
#pragma once

#include <string>

#include <wx/frame.h>
#include <wx/textctrl.h>

class flkDialog : public wxFrame {
public:
    // Runs the command and fills the text; *noDisk becomes true when the
    // command could not start or printed nothing. Does not show the window.
    flkDialog(wxWindow* parent, const std::string& command, const wxString& title, bool* noDisk);
    ~flkDialog() override;

    void OnSize(wxSizeEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_text;

private:
    wxDECLARE_EVENT_TABLE();
};
