// Bytes as lower-case hexadecimal and back: how the doubles and the tests
// write arbitrary bytes into line-based files. An empty text is "-" in the
// container files, so that a field never vanishes from its line.
#pragma once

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
