// The "Configure" dialog: the default device and the "Translate _ -> ."
// setting, built, run and read in its constructor.
#pragma once

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

class MyOptions : public wxDialog {
public:
    // On "OK" writes the text into defaultDevice and the box into translate.
    MyOptions(wxWindow* parent, wxString& defaultDevice, bool& translate);
    ~MyOptions() override;

    wxTextCtrl* m_deviceText;
    wxCheckBox* m_translateBox;
};
