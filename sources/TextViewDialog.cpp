#include "TextViewDialog.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "DriverHost.h"
#include "HostText.h"
#include "TextButtonLayout.h"

namespace {

// Lines longer than this end the view, as the reader's buffer holds no more.
const size_t kLongestLine = 255;

}  // namespace

wxBEGIN_EVENT_TABLE(TextViewDialog, wxDialog)
    EVT_BUTTON(TextViewDialog::ID_TEXT_OK, TextViewDialog::OnTextOK)
    EVT_CLOSE(TextViewDialog::OnTextClose)
    EVT_SIZE(TextViewDialog::OnTextSize)
wxEND_EVENT_TABLE()

TextViewDialog::TextViewDialog(wxWindow* parent, const wxString& title, const std::string& fileName,
                               bool deleteOnClose) {
    wxDialog::Create(parent, -1, title, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    m_fileName = fileName;
    m_deleteOnClose = deleteOnClose;
    SetAutoLayout(true);

    wxPanel* panel = new wxPanel(this, -1);
    wxButton* ok = new wxButton(panel, ID_TEXT_OK, "OK");
    wxTextCtrl* text = new wxTextCtrl(panel, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxTE_READONLY | wxTE_MULTILINE);
    text->SetFont(GetDriverHost()->GetFixedFont());

    // Fill: line by line, a CR LF pair ending a line like a lone LF.
    int lines = 0;
    size_t longest = 0;
    wxString all;
    std::ifstream in(m_fileName, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLongestLine) break;
        wxString shown = ViewText(line);
        ++lines;
        longest = std::max(longest, shown.length());
        all += shown;
        all += "\n";
    }
    text->ChangeValue(all);

    // Size to the text, at most 80 % of the display.
    int width = text->GetCharWidth() * static_cast<int>(longest) + 64;
    int height = text->GetCharHeight() * lines + 72;
    int displayW = 800, displayH = 600;
    wxDisplaySize(&displayW, &displayH);
    width = std::min(width, displayW * 8 / 10);
    height = std::min(height, displayH * 8 / 10);
    // Never smaller than the button and one line: a short or empty text
    // would squeeze the button out of the window, also by a user's resize.
    wxSize least = ClientToWindowSize(LeastTextOverButtonClientSize(text, ok));
    SetMinSize(least);
    // A short text is shown whole when the view opens, the empty line after
    // its last line break too, so that it needs no scroll bar.
    wxSize whole = ClientToWindowSize(LeastTextOverButtonClientSize(text, ok, lines + 1));
    width = std::max(width, least.x);
    height = std::max(height, std::min(whole.y, displayH * 8 / 10));
    height = std::max(height, least.y);
    SetSize(-1, -1, width, height, wxSIZE_USE_EXISTING);

    LayOutTextOverButton(this, panel, text, ok);

    Centre(wxBOTH);
    Layout();
}

int TextViewDialog::ShowModal() {
    m_inShowModal = true;
    int rc = wxDialog::ShowModal();
    m_inShowModal = false;
    if (m_destroyAfterModal) Destroy();
    return rc;
}

void TextViewDialog::OnTextOK(wxCommandEvent&) {
    if (IsModal()) EndModal(wxID_OK);
    Close(false);
}

void TextViewDialog::OnTextClose(wxCloseEvent& event) {
    if (m_deleteOnClose) {
        unlink(m_fileName.c_str());
        // Once only: a later close must not take a new file of that name.
        m_deleteOnClose = false;
    }
    // Closed from the window frame while modal: the modal run ends here.
    if (IsModal()) EndModal(wxID_CANCEL);
    if (!event.CanVeto()) return;
    // Pending deletions run in the modal loop's idle time, so a modal
    // dialog is destroyed by ShowModal once its loop is over.
    if (m_inShowModal)
        m_destroyAfterModal = true;
    else
        Destroy();
}

void TextViewDialog::OnTextSize(wxSizeEvent&) { Layout(); }
