/*
 * Converts with explicit lengths in both directions, so a NUL byte inside the text does not cut it
 * short.
 */
#include "HostText.h"

wxString HostText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes.c_str(), bytes.size());
    // FromUTF8 returns an empty string for an invalid sequence; a lone byte 0xE9 then becomes
    // U+00E9.
    if (text.empty() && !bytes.empty()) text = wxString(bytes.c_str(), wxConvISO8859_1, bytes.size());
    return text;
}

wxString ViewText(const std::string& bytes) {
    wxString text = HostText(bytes);
    text.Replace(wxString(wxUniChar(0)), wxString(wxUniChar(0xFFFD)));
    return text;
}

std::string HostBytes(const wxString& text) {
    wxScopedCharBuffer b = text.utf8_str();
    return b.data() ? std::string(b.data(), b.length()) : std::string();
}
