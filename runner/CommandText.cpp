/*
 * Quoting and splitting share one rule: backslashes count as escapes only when a double quote
 * follows their run. The quoting side lengthens such runs and the splitting side halves them, so a
 * change to one needs the matching change in the other. Both also rely on the same test for
 * blanks.
 */
#include "CommandText.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string QuoteArgAlways(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < value.size()) {
        size_t run = 0;
        while (i < value.size() && value[i] == '\\') {
            ++run;
            ++i;
        }
        if (i == value.size()) {
            // Before the closing quote every backslash is doubled, so that
            // the splitter does not take the quote as a literal one.
            out.append(2 * run, '\\');
        } else if (value[i] == '"') {
            // For one backslash before a quote, run is 1 and three backslashes go out; the
            // splitter halves 3 to 1 and takes the odd one as making the quote literal.
            out.append(2 * run + 1, '\\');
            out += '"';
            ++i;
        } else {
            out.append(run, '\\');
            out += value[i];
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string QuoteArg(const std::string& value) {
    // An empty value has to be quoted, or it would leave no word at all. Backslashes alone need no
    // quotes, since no quote follows them.
    bool plain = !value.empty();
    for (char c : value) {
        if (IsBlank(c) || c == '"') {
            plain = false;
            break;
        }
    }
    return plain ? value : QuoteArgAlways(value);
}

std::vector<std::string> SplitCommand(const char* command) {
    std::vector<std::string> words;
    if (!command) return words;
    std::string word;
    bool inWord = false;   // a word has begun (a quote alone makes one)
    bool quoted = false;
    const char* p = command;
    while (*p) {
        char c = *p;
        if (!quoted && IsBlank(c)) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            ++p;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            size_t run = 0;
            while (*p == '\\') {
                ++run;
                ++p;
            }
            if (*p == '"') {
                word.append(run / 2, '\\');
                if (run % 2) word += '"';
                else quoted = !quoted;
                ++p;
            } else {
                word.append(run, '\\');
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++p;
        } else {
            word += c;
            ++p;
        }
    }
    // An unclosed quote is no error: the word ends with the text.
    if (inWord) words.push_back(word);
    return words;
}
