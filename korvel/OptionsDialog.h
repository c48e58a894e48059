// korvel's options: the source kind of each pane, the path of each kind of
// source, the QXL I/O mode and the fixed font. "OK" writes the choices into
// the application object; GetChanges then tells which panes must change.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

class wxPanel;

// The text that names a font: its face name (or "Default" without one), a
// dash and the point size, as in "Default-10".
wxString FontLabelText(const wxString& faceName, int pointSize);

class OptionsDialog : public wxDialog {
public:
    enum {
        ID_BROWSE_NATIVE = 110,
        ID_BROWSE_QXL = 111,
        ID_FONT = 112,
        ID_SOURCE_BOX = 113  // to 118: index 0..2 left pane, 3..5 right pane, by kind
    };
    // The bits of GetChanges: what changed for each pane.
    enum {
        CHANGED_LEFT_KIND = 1,
        CHANGED_LEFT_PATH = 2,
        CHANGED_RIGHT_KIND = 4,
        CHANGED_RIGHT_PATH = 8,
        // Either bit of a pane: its source is made anew.
        CHANGED_LEFT = CHANGED_LEFT_KIND | CHANGED_LEFT_PATH,
        CHANGED_RIGHT = CHANGED_RIGHT_KIND | CHANGED_RIGHT_PATH
    };

    OptionsDialog(wxWindow* parent, const wxString& title);

    void OnCheck(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void ShowFont();
    // The CHANGED_ bits. Call once after ShowModal(), whatever it returned.
    int GetChanges();

    wxCheckBox* m_sourceBoxes[6];
    wxTextCtrl* m_nativeText;
    wxTextCtrl* m_floppyText;
    wxTextCtrl* m_qxlText;
    wxRadioBox* m_modeBox;
    wxStaticText* m_fontLabel;
    int m_leftKindAtOpen;
    int m_rightKindAtOpen;
    wxString m_leftPathAtOpen;
    wxString m_rightPathAtOpen;

private:
    void GrowToFit();

    wxWindow* m_line;  // under the mode choice, or under the font label when that is lower

    wxDECLARE_EVENT_TABLE();
};
