#include "ProblemBox.h"

#include <wx/msgdlg.h>

#include "HostText.h"

void ShowProblem(const std::string& message) {
    wxMessageBox(HostText(message), "Problem!", wxOK | wxICON_EXCLAMATION, nullptr);
}
