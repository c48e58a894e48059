// The drivers' error box: caption "Problem!", an exclamation icon, no parent.
#pragma once

#include <string>

// Modal; the message is host bytes (decoded for the screen).
void ShowProblem(const std::string& message);
// The box of an error number: "Error: " and the number, the path it
// concerns and the system's text for it, on three lines.
void ShowError(int error, const std::string& path);
