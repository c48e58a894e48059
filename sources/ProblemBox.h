// The drivers' error box: caption "Problem!", an exclamation icon, no parent.
#pragma once

#include <string>

// Modal; the message is host bytes (decoded for the screen).
void ShowProblem(const std::string& message);
