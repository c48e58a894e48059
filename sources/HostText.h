// Host bytes (file names, texts from a medium or a tool) on the screen, and
// typed text back as host bytes. Needs only wx's base library, so both
// programs share it.
#pragma once

#include <string>

#include <wx/string.h>

// As UTF-8 when the bytes are, else byte for byte (Latin-1): never empty
// for bytes that are not.
wxString HostText(const std::string& bytes);
// A line of a file or a tool's output in a text view: HostText, with a NUL
// byte shown as U+FFFD (the text control would end the text there).
wxString ViewText(const std::string& bytes);
// Typed text as the host's bytes (UTF-8).
std::string HostBytes(const wxString& text);
