// How the doubles and the tests write arbitrary bytes into the fields of
// line-based files, and read them back: as lower-case hexadecimal (data), or
// with blanks, '%', '/' and control bytes escaped as %XX (names). An empty
// field is written "-" or "%", so that it never vanishes from its line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string HexBytes(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string HexField(const std::string& s) { return s.empty() ? "-" : HexBytes(s); }

inline std::string UnhexField(const std::string& s) {
    std::string out;
    if (s == "-") return out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out += (char)strtol(s.substr(i, 2).c_str(), nullptr, 16);
    return out;
}

inline std::string EncodeField(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c == '%' || c == '/' || c >= 0x7f) {
            char buf[4];
            snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out.empty() ? "%" : out;
}

inline std::string DecodeField(const std::string& s) {
    if (s == "%") return "";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += (char)strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
