#include "ToolDate.h"

#include <climits>
#include <sstream>

time_t ToolDateToTime(const std::string& text) {
    if (text.empty()) return -1;
    struct tm t = {};
    std::istringstream in(text);
    // A field is stored only when read whole: a failed or overflowing read
    // leaves it 0, and every field after the first failure stays 0 too.
    auto field = [&in](int& out) {
        int v = 0;
        if (!(in >> v)) return false;
        out = v;
        return true;
    };
    auto skip = [&in] {
        char c;
        return static_cast<bool>(in >> c);
    };
    field(t.tm_mday) && skip() && field(t.tm_mon) && skip() && field(t.tm_year) &&
        field(t.tm_hour) && skip() && field(t.tm_min) && skip() && field(t.tm_sec);
    // Two-digit years: 00 to 59 are 2000 to 2059. mktime normalises
    // out-of-range fields; the smallest month borrows a year instead of
    // overflowing.
    if (t.tm_year <= 59) t.tm_year += 100;
    if (t.tm_mon == INT_MIN) {
        t.tm_mon += 11;
        t.tm_year -= 1;
    } else {
        t.tm_mon -= 1;
    }
    t.tm_isdst = 0;
    return mktime(&t);
}
