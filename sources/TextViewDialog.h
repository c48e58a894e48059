// Shows a host text file read-only in the fixed font; may delete it on close.
#pragma once

#include <wx/dialog.h>
#include <string>

class TextViewDialog : public wxDialog {
public:
    enum { ID_TEXT_OK = 5001 };

    TextViewDialog(wxWindow* parent, const wxString& title, const std::string& fileName, bool deleteOnClose);

    // Runs modally; a dialog closed during the run is destroyed only after
    // the run has ended, never under it.
    int ShowModal() override;

    void OnTextOK(wxCommandEvent& event);
    void OnTextClose(wxCloseEvent& event);
    void OnTextSize(wxSizeEvent& event);

    std::string m_fileName;
    bool m_deleteOnClose;

private:
    bool m_inShowModal = false;
    bool m_destroyAfterModal = false;

    wxDECLARE_EVENT_TABLE();
};
