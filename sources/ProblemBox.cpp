/*
 * Builds the message as bytes and decodes it whole, so one non-UTF-8 byte in the path turns all of
 * it to Latin-1.
 */
#include "ProblemBox.h"

#include <cstring>

#include <wx/msgdlg.h>

#include "HostText.h"

void ShowProblem(const std::string& message) {
    wxMessageBox(HostText(message), "Problem!", wxOK | wxICON_EXCLAMATION, nullptr);
}

void ShowError(int error, const std::string& path) {
    ShowProblem("Error: " + std::to_string(error) + "\n" + path + "\n" + strerror(error));
}
