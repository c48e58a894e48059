// tamsel's main window: menus, the two-field status bar, and the panel with
// the QL list, the two copy buttons and the host list, placed by layout
// constraints.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/frame.h>

class MyPanel;

class MyFrame : public wxFrame {
public:
    MyFrame(wxWindow* parent, const wxString& title, int x, int y, int width, int height);
    ~MyFrame() override;

    // The copy buttons and both lists on m_panel, with their constraints.
    void BuildPanel();
    // Enables both copy buttons unless the medium counts as unreadable.
    void EnableCopyButtons(bool enable);

    void OnDevice(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnToolVersion(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);

    MyPanel* m_panel;
    wxBitmapButton* m_toQlButton;
    wxBitmapButton* m_fromQlButton;

private:
    wxDECLARE_EVENT_TABLE();
};

// The About box's text: what tamsel is, its version and the rights line.
wxString AboutText();
