/*
 * Stacks a gauge, a percentage and a "Stop" button on one panel, and turns away "Stop" and close
 * requests while m_toolRunning is set, except for a close that cannot be vetoed.
 */
#include "flkCopyDialog.h"

#include "FitLayout.h"

flkCopyDialog::flkCopyDialog(wxWindow* parent, const wxString& path)
    : wxDialog(parent, -1, "", wxDefaultPosition, wxSize(400, 120), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_gauge(nullptr),
      m_percent(nullptr),
      m_stopButton(nullptr),
      m_contentPanel(nullptr),
      m_toolRunning(false) {
    SetTitle("Copying ... " + path);
    m_contentPanel = new wxPanel(this, -1, wxDefaultPosition, wxSize(400, 120), wxTAB_TRAVERSAL | wxNO_BORDER);
    m_gauge = new wxGauge(m_contentPanel, -1, 100, wxPoint(10, 10), wxSize(380, 20), wxGA_HORIZONTAL);
    m_gauge->SetValue(0);
    m_percent = new wxStaticText(m_contentPanel, -1, "0%", wxPoint(190, 40), wxSize(80, 20),
                                 wxST_NO_AUTORESIZE);
    m_stopButton = new wxButton(m_contentPanel, wxID_CANCEL, "Stop", wxPoint(160, 70), wxSize(80, 20));

    // The drawn places as minimums, each row below the one above.
    wxRect row = PlaceRow(m_gauge, wxRect(10, 10, 380, 20), 0);
    // GetBottom is the last pixel inside a rectangle, so + 1 is the first one below: a first row
    // kept at its drawn size ends at 10 + 20 - 1 = 29 and gives 30.
    row = PlaceRow(m_percent, wxRect(190, 40, 80, 20), row.GetBottom() + 1);
    PlaceRow(m_stopButton, wxRect(160, 70, 80, 20), row.GetBottom() + 1);
    FitClientAround(m_contentPanel, wxSize(400, 120), 10);
    SetClientSize(m_contentPanel->GetSize());
    SetMinClientSize(m_contentPanel->GetSize());

    m_stopButton->Bind(wxEVT_BUTTON, &flkCopyDialog::OnStop, this);
    Bind(wxEVT_CLOSE_WINDOW, &flkCopyDialog::OnCloseRequest, this);
}

flkCopyDialog::~flkCopyDialog() {
    // The controls go before the panel, because its destructor deletes the children it still has
    // and the later deletes would then hit freed windows.
    delete m_stopButton;
    delete m_percent;
    delete m_gauge;
    delete m_contentPanel;
}

void flkCopyDialog::OnStop(wxCommandEvent& event) {
    // Returning without Skip ends the event here, so the dialog's own cancel handling does not
    // run.
    if (m_toolRunning) return;
    event.Skip();  // the standard cancel handling ends the modal run
}

void flkCopyDialog::OnCloseRequest(wxCloseEvent& event) {
    if (m_toolRunning && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}
