/*
 * Stateless string helpers that cut fields and numbers out of tool lines and fit names to QL
 * directories, host directories and command lines.
 */
#include "ToolText.h"

#include <cctype>
#include <climits>

std::string LineField(const std::string& line, size_t first, size_t width) {
    // substr throws when the start lies beyond the end.
    if (first >= line.size()) return std::string();
    return line.substr(first, width);
}

long long LeadingNumber(const std::string& text, size_t& pos) {
    size_t i = pos;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign without a digit is no number, and pos has not moved yet.
    if (i >= text.size() || !isdigit((unsigned char)text[i])) return 0;
    long long value = 0;
    while (i < text.size() && isdigit((unsigned char)text[i])) {
        // Once the value reaches LLONG_MAX / 100, further digits are passed over but not added.
        if (value < LLONG_MAX / 100) value = value * 10 + (text[i] - '0');
        ++i;
    }
    pos = i;
    return negative ? -value : value;
}

std::string QlNameForHostFile(const std::string& qlDir, const std::string& relPath) {
    // "a_b" and "src/main.c" give "a_b_src_main_c".
    std::string name = qlDir.empty() ? relPath : qlDir + "_" + relPath;
    for (char& c : name)
        if (c == '/' || c == '.') c = '_';
    return name;
}

bool LeavesHostDir(const std::string& part) {
    return part.empty() || part == "." || part == ".." || part.find_first_of("/\\:") != std::string::npos;
}

bool ReadsAsOption(const std::string& value) { return !value.empty() && value[0] == '-'; }

std::string NotAnOption(const std::string& path) { return ReadsAsOption(path) ? "./" + path : path; }
