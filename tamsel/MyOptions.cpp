/*
 * Runs the settings dialog from start to finish within the constructor: it creates the controls,
 * fills them from the caller's two references, lays them out, sizes the window and waits for the
 * answer. The references are written only after "OK", so any other way out leaves the settings
 * alone.
 */
#include "MyOptions.h"

#include <wx/button.h>
#include <wx/layout.h>
#include <wx/stattext.h>

#include "Constrain.h"
#include "FitLayout.h"

MyOptions::MyOptions(wxWindow* parent, wxString& defaultDevice, bool& translate)
    : wxDialog(parent, -1, "Configure", wxDefaultPosition, wxSize(240, 140), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_deviceText(nullptr),
      m_translateBox(nullptr) {
    SetAutoLayout(true);
    wxStaticText* label = new wxStaticText(this, -1, "Default: ");
    wxButton* ok = new wxButton(this, wxID_OK, "OK");
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    m_translateBox = new wxCheckBox(this, -1, "Translate _ -> .");
    m_deviceText = new wxTextCtrl(this, -1, "", wxDefaultPosition, wxSize(100, -1));
    m_translateBox->SetValue(translate);
    m_deviceText->SetValue(defaultDevice);

    Constrain(label, [&](wxLayoutConstraints& c) {
        c.left.SameAs(this, wxLeft, 10);
        // Label and text field hang from the same box with the same gap, so their tops line up.
        c.top.Below(m_translateBox, 10);
    });

    Constrain(ok, [&](wxLayoutConstraints& c) {
        c.left.SameAs(this, wxLeft, 10);
        c.bottom.SameAs(this, wxBottom, 10);
    });

    Constrain(cancel, [&](wxLayoutConstraints& c) {
        c.right.SameAs(this, wxRight, 10);
        c.bottom.SameAs(this, wxBottom, 10);
    });

    Constrain(m_translateBox, [&](wxLayoutConstraints& c) {
        c.left.SameAs(this, wxLeft, 10);
        c.top.SameAs(this, wxTop, 10);
    });

    Constrain(m_deviceText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(label, 10);
        c.top.Below(m_translateBox, 10);
    });

    // 240 x 140 as the least: the client area grows until the top rows and
    // the buttons below them fit with their margins.
    int rowsHeight = 10 + m_translateBox->GetBestSize().y + 10 +
                     wxMax(label->GetBestSize().y, m_deviceText->GetBestSize().y) + 10 +
                     wxMax(ok->GetBestSize().y, cancel->GetBestSize().y) + 10;
    // The text field counts with the width of 100 it was given, not with its best size: beside a
    // label 50 wide the row needs 10 + 50 + 10 + 100 + 10 = 180.
    int rowsWidth = wxMax(10 + m_translateBox->GetBestSize().x + 10,
                          10 + label->GetBestSize().x + 10 + m_deviceText->GetSize().x + 10);
    rowsWidth = wxMax(rowsWidth, 10 + ok->GetBestSize().x + 10 + cancel->GetBestSize().x + 10);
    // Rows 30, 40 and 40 high add up to 150 with their four margins, so the height becomes 150; a
    // sum of 130 would still give 140.
    wxSize client(wxMax(240, rowsWidth), wxMax(140, rowsHeight));
    SetClientSize(client);
    SetMinClientSize(client);
    Layout();

    if (ShowModal() == wxID_OK) {
        defaultDevice = m_deviceText->GetValue();
        translate = m_translateBox->GetValue();
    }
}

MyOptions::~MyOptions() {}
