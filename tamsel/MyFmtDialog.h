// The "Format" question: double or high density, when neither the label
// nor the medium's size tells. Built, run and read in its constructor.
#pragma once

#include <wx/dialog.h>

class MyFmtDialog : public wxDialog {
public:
    // density: 'd', 'h', or 0 when the dialog did not end with "OK".
    MyFmtDialog(wxWindow* parent, char& density);
    ~MyFmtDialog() override;
};
