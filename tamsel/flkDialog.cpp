/*
 * Runs a command to the end of its output inside the constructor, gathers the decoded text in one
 * string and shows it; the OK button closes the frame through OnClose, as the close box does.
 */
#include "flkDialog.h"

#include <wx/button.h>
#include <wx/panel.h>

#include "ChildPipe.h"
#include "HostText.h"
#include "TextButtonLayout.h"
#include "ToolCommand.h"
#include "TamselIds.h"

wxBEGIN_EVENT_TABLE(flkDialog, wxFrame)
    EVT_SIZE(flkDialog::OnSize)
    EVT_BUTTON(ID_INFO_OK, flkDialog::OnOkButton)
    EVT_CLOSE(flkDialog::OnClose)
wxEND_EVENT_TABLE()


flkDialog::flkDialog(wxWindow* parent, const std::string& command, const wxString& title, bool* noDisk)
    : wxFrame(parent, -1, title, wxDefaultPosition, wxSize(400, 250), wxDEFAULT_FRAME_STYLE), m_text(nullptr) {
    SetAutoLayout(true);
    wxPanel* panel = new wxPanel(this, -1, wxDefaultPosition, wxSize(400, 250), wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetAutoLayout(true);
    wxButton* ok = new wxButton(panel, ID_INFO_OK, "OK");
    m_text = new wxTextCtrl(panel, -1, "", wxDefaultPosition, wxSize(400, 200), wxTE_MULTILINE | wxTE_READONLY);

    LayOutTextOverButton(this, panel, m_text, ok);

    ChildPipe* pipe = PipeOpen(command.c_str(), "r", nullptr);
    int pieces = 0;
    wxString all;
    if (pipe) {
        // Decoded line by line: a character split between two pieces of
        // the reader stays whole.
        std::string line;
        char buffer[256];
        int n;
        // A line longer than the buffer comes in several pieces, so line grows until a piece ends
        // in a newline. The test n > 0 also keeps line.back() from meeting an empty string.
        while ((n = PipeReadLine(pipe, buffer, sizeof buffer)) > 0) {
            ++pieces;
            line.append(buffer, (size_t)n);
            if (line.back() == '\n') {
                all += ViewText(line);
                line.clear();
            }
        }
        // Output that ends without a newline leaves its last line here.
        if (!line.empty()) all += ViewText(line);
        PipeClose(pipe);
        *noDisk = false;
    }
    // A command that started but printed nothing has set *noDisk to false above; this turns it to
    // true.
    if (!pipe || pieces == 0) {
        all += "Error getting info\n";
        *noDisk = true;
    }
    m_text->AppendText(all);
    Layout();
}

flkDialog::~flkDialog() {}

void flkDialog::OnSize(wxSizeEvent&) { Layout(); }

void flkDialog::OnOkButton(wxCommandEvent&) { Close(); }

void flkDialog::OnClose(wxCloseEvent& event) {
    // Hidden at once; the default handling then destroys the window.
    Show(false);
    event.Skip();
}
