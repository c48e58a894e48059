// The progress dialog of one file written onto the medium: a gauge, the
// percentage and a "Stop" button.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

class flkCopyDialog : public wxDialog {
public:
    flkCopyDialog(wxWindow* parent, const wxString& path);
    ~flkCopyDialog() override;

    // While the tool runs, "Stop" and close requests are set aside: the
    // reading of its output would go on after the modal run had ended.
    void SetToolRunning(bool running) { m_toolRunning = running; }

    wxGauge* m_gauge;
    wxStaticText* m_percent;
    wxButton* m_stopButton;
    wxPanel* m_contentPanel;

private:
    void OnStop(wxCommandEvent& event);
    void OnCloseRequest(wxCloseEvent& event);

    bool m_toolRunning;
};
