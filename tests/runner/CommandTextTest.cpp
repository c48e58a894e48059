/*
 * Holds quoting and splitting to being inverses of each other. Two tables first pin the exact text
 * that quoting writes and the exact words that splitting yields. Then awkward values from a fixed
 * list, and after them random ones, are quoted, split again and compared with the originals. Both
 * the quote-when-needed and the quote-always form go through this round trip, and no process is
 * started for it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CommandText.h"

namespace {

typedef std::vector<std::string> Words;

// Values that must each arrive as one unchanged argument.
const Words kNasty = {
    "",
    "plain",
    "two words",
    "\ttab",
    "trailing blank ",
    " ",
    "\"",
    "\"\"",
    "say \"hi\"",
    "\\",
    "\\\\",
    "a\\",
    "a\\\\",
    "back\\slash",
    "C:\\Program Files\\",
    "\\\"",
    "\\\\\"",
    "x\\\\\"y\" z",
    "end quote\"",
    "\"start",
    ">out",
    "a|b",
    "a&&b",
    "%PATH%",
    "$HOME",
    "*.txt",
    "-rf",
    "--",
    "'single'",
    "new\nline",
    "cr\r",
    "\xff\x80 high",
    "win1_exe",
};

// The quoting form is a parameter so that both can share this. Blanks go only between values, so
// an empty value survives only because its quoted form is a pair of quotes.
std::string Join(const Words& values, std::string (*quote)(const std::string&)) {
    std::string command;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) command += ' ';
        command += quote(values[i]);
    }
    return command;
}

TEST(QuoteArg, WritesTheAgreedForms) {
    struct Case {
        std::string value, quoted;
    } cases[] = {
        {"plain", "plain"},
        {"back\\slash", "back\\slash"},
        {"a\\", "a\\"},  // no quote follows: backslashes stay as they are
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"a\tb", "\"a\tb\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},    // 1 backslash before a quote -> 3
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},  // 2 -> 5
        {"dir\\ ", "\"dir\\ \""},
        {"C:\\x y\\", "\"C:\\x y\\\\\""},  // a run at the end is doubled
        {"C:\\x y\\\\", "\"C:\\x y\\\\\\\\\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArg(c.value), c.quoted) << c.value;
}

TEST(QuoteArg, AlwaysFormQuotesEveryValue) {
    EXPECT_EQ(QuoteArgAlways("label"), "\"label\"");
    EXPECT_EQ(QuoteArgAlways("a\\"), "\"a\\\\\"");
    EXPECT_EQ(QuoteArgAlways(""), "\"\"");
}

TEST(SplitCommand, SplitsLikeTheRule) {
    struct Case {
        const char* command;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"prog", {"prog"}},
        {"  prog\t a  b ", {"prog", "a", "b"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"\" \"\"", {"prog", "", ""}},
        {"a\"b c\"d", {"ab cd"}},
        {"a\"\"b", {"ab"}},
        {"\"unclosed word", {"unclosed word"}},
        {"a\\\\\"b c\"", {"a\\b c"}},    // 2n backslashes + quote: n, quote toggles
        {"a\\\\\\\"b c", {"a\\\"b", "c"}},  // 2n+1: n and a literal quote
        {"a\\b\\\\c", {"a\\b\\\\c"}},
        {"tail\\", {"tail\\"}},
        {"x >y |z &w %v%", {"x", ">y", "|z", "&w", "%v%"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommand(c.command), c.words) << c.command;
    // A null command counts as an empty one and gives no words.
    EXPECT_TRUE(SplitCommand(nullptr).empty());
}

TEST(SplitCommand, InvertsQuoteArgOnNastyValues) {
    for (const std::string& v : kNasty) {
        // Comparing with a one-element list also catches a value that was split in two or, if
        // empty, vanished.
        EXPECT_EQ(SplitCommand(QuoteArg(v).c_str()), Words{v}) << QuoteArg(v);
        EXPECT_EQ(SplitCommand(QuoteArgAlways(v).c_str()), Words{v}) << QuoteArgAlways(v);
    }
    // Joined values show what single ones cannot: a badly closed quote that swallows the next
    // word.
    EXPECT_EQ(SplitCommand(Join(kNasty, QuoteArg).c_str()), kNasty);
    EXPECT_EQ(SplitCommand(Join(kNasty, QuoteArgAlways).c_str()), kNasty);
}

TEST(SplitCommand, InvertsQuoteArgOnRandomValues) {
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    std::mt19937 rng(20251221);
    // A plain array without a terminating NUL, so sizeof is 5 and picks only these characters.
    const char special[] = {' ', '\t', '"', '\\', 'a'};
    for (int round = 0; round < 20000; ++round) {
        Words values(1 + rng() % 4);
        for (std::string& v : values) {
            // Lengths run from 0 to 13, so empty words turn up too. A NUL would end the C string
            // handed to SplitCommand early.
            size_t len = rng() % 14;
            for (size_t i = 0; i < len; ++i) {
                // Mostly the characters that matter to the rule, else any
                // byte but NUL.
                v += rng() % 2 ? special[rng() % sizeof special] : (char)(1 + rng() % 255);
            }
        }
        std::string command = Join(values, QuoteArg);
        ASSERT_EQ(SplitCommand(command.c_str()), values) << command;
        std::string always = Join(values, QuoteArgAlways);
        ASSERT_EQ(SplitCommand(always.c_str()), values) << always;
    }
}

}  // namespace
