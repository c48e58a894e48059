#include "QxlFormatDialog.h"
#include "Constrain.h"
#include "FormatDialogLayout.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/layout.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

wxBEGIN_EVENT_TABLE(QxlFormatDialog, wxDialog)
    EVT_BUTTON(wxID_OK, QxlFormatDialog::OnOK)
    EVT_BUTTON(QxlFormatDialog::ID_BROWSE_FILE, QxlFormatDialog::OnBrowseFile)
wxEND_EVENT_TABLE()

QxlFormatDialog::QxlFormatDialog(wxWindow* parent, const wxString& title, wxString* file, wxString* label,
                                 int* sizeMb)
    : m_fileText(nullptr), m_labelText(nullptr), m_sizeText(nullptr), m_fileResult(file), m_labelResult(label),
      m_sizeResult(sizeMb) {
    wxDialog::Create(parent, -1, title, wxDefaultPosition, wxSize(380, 160), wxCAPTION | wxSYSTEM_MENU);
    SetAutoLayout(true);

    wxPanel* panel = MakeFormatPanel(this);

    wxStaticText* fileCaption = new wxStaticText(panel, -1, "File");
    wxStaticText* labelCaption = new wxStaticText(panel, -1, "Label");
    wxStaticText* sizeCaption = new wxStaticText(panel, -1, "Size");
    wxStaticText* mbCaption = new wxStaticText(panel, -1, "(Mb)");

    m_fileText = new wxTextCtrl(panel, -1, *m_fileResult, wxPoint(-1, -1), wxSize(200, -1), 0);
    m_labelText = new wxTextCtrl(panel, -1, *m_labelResult, wxPoint(-1, -1), wxSize(200, -1), 0);
    m_sizeText = new wxTextCtrl(panel, -1, wxString::Format("%d", *m_sizeResult), wxPoint(-1, -1),
                                wxSize(100, -1), 0, wxTextValidator(wxFILTER_NUMERIC));

    Constrain(fileCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_fileText, wxCentreY);
    });

    Constrain(labelCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_labelText, wxCentreY);
    });

    Constrain(sizeCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_sizeText, wxCentreY);
    });

    Constrain(mbCaption, [&](wxLayoutConstraints& c) {
        c.left.RightOf(m_sizeText, 5);
        c.centreY.SameAs(m_sizeText, wxCentreY);
    });

    Constrain(m_fileText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(labelCaption, 15);
        c.top.SameAs(panel, wxTop, 5);
    });

    Constrain(m_labelText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(labelCaption, 15);
        c.top.Below(m_fileText, 5);
    });

    Constrain(m_sizeText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(labelCaption, 15);
        c.top.Below(m_labelText, 5);
    });

    wxButton* browse = new wxButton(panel, ID_BROWSE_FILE, "Browse ...");
    Constrain(browse, [&](wxLayoutConstraints& c) {
        c.right.SameAs(panel, wxRight, 5);
        c.top.SameAs(panel, wxTop, 5);
    });

    AddOkCancelAndLine(panel, m_sizeText);

    Layout();
}

// Replaces wxDialog's own "OK" handling, so the copying and the closing are both done here. atoi
// stops at the first character that is no digit: "12.5" gives 12, an empty field 0.
void QxlFormatDialog::OnOK(wxCommandEvent&) {
    *m_fileResult = m_fileText->GetValue();
    *m_labelResult = m_labelText->GetValue();
    *m_sizeResult = atoi(m_sizeText->GetValue().utf8_str());
    // Ends the ShowModal loop, so the dialog must have been shown that way; the results are
    // already stored when the caller resumes.
    EndModal(wxID_OK);
}

void QxlFormatDialog::OnBrowseFile(wxCommandEvent&) {
    wxFileDialog* dlg = new wxFileDialog(this, "Choose a file", wxEmptyString, wxEmptyString,
                                         wxFileSelectorDefaultWildcardStr, 0, wxDefaultPosition);
    // Leaving the file dialog without a choice keeps what was typed before.
    if (dlg->ShowModal() == wxID_OK) m_fileText->SetValue(dlg->GetPath());
    dlg->Destroy();
}
