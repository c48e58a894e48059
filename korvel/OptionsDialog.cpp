#include "OptionsDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/layout.h>
#include <wx/panel.h>
#include <wx/statline.h>

#include "Constrain.h"
#include "FormatDialogLayout.h"
#include "MainApp.h"
#include "SettingPath.h"
#include "SourceEntry.h"

namespace {

// Room kept between a control and the edge of the window where the layout
// gives it none of its own (the right column of boxes, the foot buttons).
const int kGap = 5;

bool IsSourceKind(int kind) { return kind >= SOURCE_NATIVE && kind <= SOURCE_QXL; }

// A "Browse ..." button right of its row's path field, centred on it.
wxButton* AddBrowseButton(wxWindow* panel, int id, wxWindow* field) {
    wxButton* browse = new wxButton(panel, id, "Browse ...");
    Constrain(browse, [&](wxLayoutConstraints& c) {
        c.left.RightOf(field, 5);
        c.centreY.SameAs(field, wxCentreY);
    });
    return browse;
}

}  // namespace

wxString FontLabelText(const wxString& faceName, int pointSize) {
    return (faceName.empty() ? wxString("Default") : faceName) + wxString::Format("-%d", pointSize);
}

wxBEGIN_EVENT_TABLE(OptionsDialog, wxDialog)
    EVT_BUTTON(OptionsDialog::ID_BROWSE_NATIVE, OptionsDialog::OnBrowse)
    EVT_BUTTON(OptionsDialog::ID_BROWSE_QXL, OptionsDialog::OnBrowse)
    EVT_BUTTON(OptionsDialog::ID_FONT, OptionsDialog::OnFont)
    EVT_BUTTON(wxID_OK, OptionsDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, OptionsDialog::OnCancel)
    EVT_COMMAND_RANGE(OptionsDialog::ID_SOURCE_BOX, OptionsDialog::ID_SOURCE_BOX + 5, wxEVT_CHECKBOX,
                      OptionsDialog::OnCheck)
wxEND_EVENT_TABLE()

OptionsDialog::OptionsDialog(wxWindow* parent, const wxString& title)
    : m_nativeText(nullptr),
      m_floppyText(nullptr),
      m_qxlText(nullptr),
      m_modeBox(nullptr),
      m_fontLabel(nullptr),
      m_leftKindAtOpen(-1),
      m_rightKindAtOpen(-1),
      m_line(nullptr) {
    std::fill(std::begin(m_sourceBoxes), std::end(m_sourceBoxes), nullptr);
    MainApp* app = GetApp();
    m_leftKindAtOpen = app->GetLeftKind();
    m_rightKindAtOpen = app->GetRightKind();

    wxDialog::Create(parent, -1, title, wxDefaultPosition, wxSize(480, 250), wxCAPTION | wxSYSTEM_MENU);
    SetAutoLayout(true);

    wxPanel* panel = MakeFormatPanel(this);

    wxStaticText* nativeCaption = new wxStaticText(panel, -1, "Native Directory ");
    wxStaticText* floppyCaption = new wxStaticText(panel, -1, "QL Floppy ");
    wxStaticText* qxlCaption = new wxStaticText(panel, -1, "QXL Disk File ");

    m_nativeText = new wxTextCtrl(panel, -1, app->GetNativeDir(), wxPoint(-1, -1), wxSize(200, -1), 0);
    m_floppyText = new wxTextCtrl(panel, -1, app->GetFloppyDev(), wxPoint(-1, -1), wxSize(200, -1), 0);
    m_qxlText = new wxTextCtrl(panel, -1, app->GetQxlFile(), wxPoint(-1, -1), wxSize(200, -1), 0);

    Constrain(nativeCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_nativeText, wxCentreY);
    });

    // The shorter captions end where the native one ends, so that the three
    // path fields start at one edge.
    Constrain(floppyCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_floppyText, wxCentreY);
        c.right.SameAs(nativeCaption, wxRight, 0);
    });

    Constrain(qxlCaption, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.centreY.SameAs(m_qxlText, wxCentreY);
        c.right.SameAs(nativeCaption, wxRight, 0);
    });

    Constrain(m_nativeText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(nativeCaption, 5);
        c.top.SameAs(panel, wxTop, 5);
    });

    Constrain(m_floppyText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(floppyCaption, 5);
        c.top.Below(m_nativeText, 5);
    });

    Constrain(m_qxlText, [&](wxLayoutConstraints& c) {
        c.left.RightOf(qxlCaption, 5);
        c.top.Below(m_floppyText, 5);
    });

    // A floppy is named, not chosen: its row has no "Browse ...".
    wxButton* browseNative = AddBrowseButton(panel, ID_BROWSE_NATIVE, m_nativeText);
    AddBrowseButton(panel, ID_BROWSE_QXL, m_qxlText);

    wxTextCtrl* rowFields[3] = {m_nativeText, m_floppyText, m_qxlText};
    for (int i = 0; i < 3; ++i) {
        m_sourceBoxes[i] = new wxCheckBox(panel, ID_SOURCE_BOX + i, wxEmptyString);
        Constrain(m_sourceBoxes[i], [&](wxLayoutConstraints& c) {
            c.left.RightOf(browseNative, 5);
            c.centreY.SameAs(rowFields[i], wxCentreY);
        });
    }
    for (int i = 3; i < 6; ++i) {
        m_sourceBoxes[i] = new wxCheckBox(panel, ID_SOURCE_BOX + i, wxEmptyString);
        Constrain(m_sourceBoxes[i], [&](wxLayoutConstraints& c) {
            if (i == 3)
                c.left.RightOf(m_sourceBoxes[0], 5);
            else
                c.left.SameAs(m_sourceBoxes[3], wxLeft, 0);
            c.centreY.SameAs(rowFields[i - 3], wxCentreY);
        });
    }

    const wxString modes[] = {"Read Only", "Read/Write"};
    m_modeBox = new wxRadioBox(panel, -1, "QXL I/O mode", wxDefaultPosition, wxDefaultSize, 2, modes, 0,
                               wxRA_SPECIFY_ROWS);
    Constrain(m_modeBox, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 20);
        c.top.Below(m_qxlText, 10);
    });

    m_fontLabel = new wxStaticText(panel, -1, wxEmptyString);
    wxButton* fontButton = new wxButton(panel, ID_FONT, "Fixed Font ...");
    Constrain(m_fontLabel, [&](wxLayoutConstraints& c) {
        c.left.RightOf(m_modeBox, 10);
        c.right.SameAs(panel, wxRight, 10);
        c.top.Below(fontButton, 2);
    });

    Constrain(fontButton, [&](wxLayoutConstraints& c) {
        c.right.SameAs(panel, wxRight, 10);
        c.top.SameAs(m_modeBox, wxTop, 0);
    });

    AddOkCancelAndLine(panel, m_modeBox);
    for (wxWindow* child : panel->GetChildren())
        if (dynamic_cast<wxStaticLine*>(child)) m_line = child;

    // A kind outside the three (a store edited by hand) checks no box: its
    // index would name a box of the other pane or none at all.
    if (m_leftKindAtOpen != SOURCE_NONE) {
        m_leftPathAtOpen = app->GetSourcePath(m_leftKindAtOpen);
        if (IsSourceKind(m_leftKindAtOpen)) m_sourceBoxes[m_leftKindAtOpen]->SetValue(true);
    }
    if (m_rightKindAtOpen != SOURCE_NONE) {
        m_rightPathAtOpen = app->GetSourcePath(m_rightKindAtOpen);
        if (IsSourceKind(m_rightKindAtOpen)) m_sourceBoxes[m_rightKindAtOpen + 3]->SetValue(true);
    }
    // A mode outside the two choices (edited by hand) leaves the default one.
    if (app->GetQxlMode() >= 0 && app->GetQxlMode() < static_cast<int>(m_modeBox->GetCount()))
        m_modeBox->SetSelection(app->GetQxlMode());
    ShowFont();

    Layout();
    GrowToFit();
}

// Buttons and radio boxes here are taller and wider than the sizes this
// layout was drawn for, and the font label is as tall as the chosen font: the
// line goes under the lower of the mode choice and the label, and the window
// grows until every control has its room, never shrinking below its size.
void OptionsDialog::GrowToFit() {
    wxWindow* fontButton = FindWindow(ID_FONT);
    wxWindow* ok = FindWindow(wxID_OK);
    wxWindow* cancel = FindWindow(wxID_CANCEL);

    // The toolkit applies a new font to the control only later, so its best
    // size still measures the old one: measure the text in the font itself.
    wxFont font = m_fontLabel->GetFont();
    int textWidth = 0, textHeight = 0;
    m_fontLabel->GetTextExtent(m_fontLabel->GetLabel(), &textWidth, &textHeight, nullptr, nullptr, &font);
    wxSize labelSize = m_fontLabel->GetBestSize();
    labelSize.IncTo(wxSize(textWidth, textHeight));
    wxRect label = m_fontLabel->GetRect();
    m_fontLabel->SetSize(label.x, label.y, label.width, labelSize.y);
    Layout();

    wxWindow* lineAbove = m_modeBox;
    if (m_fontLabel->GetRect().GetBottom() > m_modeBox->GetRect().GetBottom()) lineAbove = m_fontLabel;
    m_line->GetConstraints()->top.Below(lineAbove, 5);
    Layout();

    wxSize client = GetClientSize();
    int width = client.x;
    int height = client.y;
    for (int i = 3; i < 6; ++i) width = std::max(width, m_sourceBoxes[i]->GetRect().GetRight() + 1 + kGap);
    // Right of the mode choice: the font button with the font label under it.
    int fontColumn = std::max(fontButton->GetSize().x, labelSize.x);
    width = std::max(width, m_modeBox->GetRect().GetRight() + 1 + 10 + fontColumn + 10);
    width = std::max(width, 20 + ok->GetSize().x + kGap + cancel->GetSize().x + 20);

    // Everything placed from the top ends above "OK" and "Cancel".
    int used = 0;
    for (wxWindow* child : m_line->GetParent()->GetChildren())
        if (child != ok && child != cancel) used = std::max(used, child->GetRect().GetBottom() + 1);
    int foot = std::max(ok->GetSize().y, cancel->GetSize().y);
    height = std::max(height, used + kGap + foot + 5);

    if (width == client.x && height == client.y) return;
    SetClientSize(width, height);
    Layout();
}

void OptionsDialog::OnCheck(wxCommandEvent& event) {
    int index = event.GetId() - ID_SOURCE_BOX;
    if (index < 0 || index > 5) return;
    int other = (index + 3) % 6;
    if (!m_sourceBoxes[index]->GetValue()) return;  // a pane may be left without a source
    int first = 3 * (index / 3);
    for (int i = first; i < first + 3; ++i) m_sourceBoxes[i]->SetValue(i == index);
    if (m_sourceBoxes[other]->GetValue()) m_sourceBoxes[other]->SetValue(false);
}

void OptionsDialog::OnOK(wxCommandEvent&) {
    MainApp* app = GetApp();
    short left = SOURCE_NONE;
    short right = SOURCE_NONE;
    for (int i = 0; i < 3; ++i) {
        if (m_sourceBoxes[i]->GetValue()) {
            left = static_cast<short>(i);
            break;
        }
    }
    for (int i = 3; i < 6; ++i) {
        if (m_sourceBoxes[i]->GetValue()) {
            right = static_cast<short>(i - 3);
            break;
        }
    }
    app->SetLeftKind(left);
    app->SetRightKind(right);
    app->SetQxlMode(static_cast<short>(m_modeBox->GetSelection()));
    // Against the working directory of now, the host pane's: the paths are
    // used again after the pane has moved on.
    app->SetNativeDir(AbsoluteSettingPath(m_nativeText->GetValue()));
    app->SetFloppyDev(AbsoluteSettingPath(m_floppyText->GetValue()));
    app->SetQxlFile(AbsoluteSettingPath(m_qxlText->GetValue()));
    EndModal(wxID_OK);
}

void OptionsDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void OptionsDialog::OnBrowse(wxCommandEvent& event) {
    wxTextCtrl* field = event.GetId() == ID_BROWSE_NATIVE ? m_nativeText : m_qxlText;
    wxString text = field->GetValue();
    int slash = text.Find('/', true);
    wxString startDir = slash == wxNOT_FOUND ? text : text.Left(slash);
    wxFileDialog* dlg = new wxFileDialog(this, "Choose a file/device", startDir, wxEmptyString,
                                         wxFileSelectorDefaultWildcardStr, 0, wxDefaultPosition);
    if (dlg->ShowModal() == wxID_OK) field->SetValue(dlg->GetPath());
    dlg->Destroy();
}

void OptionsDialog::OnFont(wxCommandEvent&) {
    wxFontData data;
    data.SetInitialFont(GetApp()->GetFixedFont());
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return;
    // Taken over at once: it holds for every later text view, also when this
    // dialog ends with "Cancel".
    GetApp()->SetFixedFont(dialog.GetFontData().GetChosenFont());
    ShowFont();
    GrowToFit();
}

void OptionsDialog::ShowFont() {
    if (!m_fontLabel) return;
    wxFont font = GetApp()->GetFixedFont();
    m_fontLabel->SetFont(font);
    m_fontLabel->SetLabel(FontLabelText(font.GetFaceName(), font.GetPointSize()));
}

int OptionsDialog::GetChanges() {
    MainApp* app = GetApp();
    int mask = 0;
    if (m_leftKindAtOpen != app->GetLeftKind()) mask |= CHANGED_LEFT_KIND;
    m_leftKindAtOpen = app->GetLeftKind();
    if (app->GetLeftKind() != SOURCE_NONE && m_leftPathAtOpen != app->GetSourcePath(app->GetLeftKind()))
        mask |= CHANGED_LEFT_PATH;
    if (m_rightKindAtOpen != app->GetRightKind()) mask |= CHANGED_RIGHT_KIND;
    m_rightKindAtOpen = app->GetRightKind();
    if (app->GetRightKind() != SOURCE_NONE && m_rightPathAtOpen != app->GetSourcePath(app->GetRightKind()))
        mask |= CHANGED_RIGHT_PATH;
    return mask;
}
