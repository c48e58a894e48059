// The drivers' error box: caption "Problem!", an exclamation icon, no parent.
#pragma once

#include <string>

// Modal; the message is host bytes (decoded for the screen).
void ShowProblem(const std::string& message);
// The box of an error number: "Error: " and the number, the path it
// concerns and the system's text for it, on three lines.
void ShowError(int error, const std::string& path);
// The same box for a tool's exit status, whose third line says that the tool
// ended with it: no system text belongs to such a number.
void ShowExitStatus(int status, const std::string& path, const std::string& tool);
