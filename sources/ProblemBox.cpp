/*
 * Joins each message as host bytes and decodes it once, as a whole, just before the modal box
 * opens.
 */
#include "ProblemBox.h"

#include <cstring>

#include <wx/msgdlg.h>

#include "HostText.h"

void ShowProblem(const std::string& message) {
    wxMessageBox(HostText(message), "Problem!", wxOK | wxICON_EXCLAMATION, nullptr);
}

namespace {

void ShowNumbered(int number, const std::string& path, const std::string& meaning) {
    // A path that is not UTF-8 makes HostText read all three lines as Latin-1.
    ShowProblem("Error: " + std::to_string(number) + "\n" + path + "\n" + meaning);
}

}  // namespace

void ShowError(int error, const std::string& path) { ShowNumbered(error, path, strerror(error)); }

void ShowExitStatus(int status, const std::string& path, const std::string& tool) {
    ShowNumbered(status, path, tool + " ended with exit status " + std::to_string(status));
}
