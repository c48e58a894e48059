// The QXL.WIN tool's lines read without a process: "ls" columns, dates,
// the version test, reply lines and the checks on values sent to the tool.
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestEnv.h"

#include "ToolDate.h"
#include "VolkitLines.h"

namespace {

std::string At(const std::vector<std::pair<size_t, std::string>>& parts) { return testenv::ColumnLine(parts); }

// Dates are read in UTC so that the expected values are plain numbers.
class UtcTest : public testing::Test {
    testenv::ScopedUtc m_utc;
};

struct DateCase {
    const char* text;
    time_t expected;
};

using VolkitToolDateTest = UtcTest;

TEST_F(VolkitToolDateTest, DayFirstTwoDigitYearsAnySeparators) {
    const DateCase cases[] = {
        {"31/12/99 23:59:59", 946684799},  // 1999-12-31 23:59:59
        {"01-01-00 00:00:00", 946684800},  // 2000-01-01
        {"01/01/59 00:00:00", 2808604800},  // 59 is 2059
        {"01/01/60 00:00:00", -315619200},  // 60 is 1960
        {"15.06.21 12.30.45", 1623760245},  // any separator character
        {"  15/06/21   12:30:45", 1623760245},  // blanks skipped before numbers
        {"                 ", 943920000},  // all fields 0: 1999-11-30 00:00:00
        {"15/06/21", 1623715200},  // time missing: midnight
        {"15/06", 961027200},  // year and time missing: 2000-06-15 00:00:00
        {"32/01/00 00:00:00", 949363200},  // out of range days roll over: 2000-02-01
        {"xx/01/00 00:00:00", 943920000},  // nothing after a failed field is read
    };
    for (const DateCase& c : cases) EXPECT_EQ(ToolDateToTime(c.text), c.expected) << '"' << c.text << '"';
}

// In a zone with summer time a date is still read as standard time: the
// summer offset is never applied.
TEST(VolkitToolDateZoneTest, TakenAsStandardTimeInSummer) {
    testenv::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    const DateCase cases[] = {
        {"15/06/21 12:30:45", 1623756645},  // 11:30:45 UTC, not 10:30:45
        {"15/01/21 12:30:45", 1610710245},  // winter: the same offset
    };
    for (const DateCase& c : cases) EXPECT_EQ(ToolDateToTime(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(VolkitToolDateTest, EmptyTextHasNoDate) { EXPECT_EQ(ToolDateToTime(""), -1); }

TEST_F(VolkitToolDateTest, ExtremeNumbersDoNotOverflow) {
    // Read as written; whatever mktime makes of them, nothing traps.
    const char* texts[] = {"01/-2147483648/00 00:00:00", "01/01/-2147483648 00:00:00",
                           "2147483647/2147483647/2147483647 2147483647:2147483647:2147483647",
                           "99999999999999999999/01/00"};
    for (const char* t : texts) ToolDateToTime(t);
    // A month far out of range is still taken as months.
    EXPECT_EQ(ToolDateToTime("01/13/99 00:00:00"), 946684800);  // month 13 of 1999 is January 2000
}

struct LsCase {
    std::string line;
    std::string name;
    int32_t size;
    int mode;
    time_t date;
};

using VolkitLsLineTest = UtcTest;

TEST_F(VolkitLsLineTest, ColumnsGiveNameSizeModeAndDate) {
    const std::string date = "31/12/99 23:59:59";
    const LsCase cases[] = {
        {At({{0, "read_me_txt"}, {37, "     1234"}, {47, date}}), "read_me_txt", 1234, 0x8000, 946684799},
        {At({{0, "prog_exe"}, {37, "       10"}, {47, date}, {65, "(exec)"}}), "prog_exe", 10, 0x8040, 946684799},
        // '(' in column 53: a directory, whatever the date columns hold
        {At({{0, "docs"}, {37, "      128"}, {47, "31/12/(9 23:59:59"}}), "docs", 128, 0x4000, -1},
        {At({{0, "docs"}, {37, "       64"}, {47, "      (dir)"}, {65, "("}}), "docs", 64, 0x4000, -1},
        // names use all 36 columns; a blank inside a name stays
        {At({{0, std::string(36, 'n')}, {36, "x      7"}, {47, date}}), std::string(36, 'n'), 7, 0x8000, 946684799},
        {At({{0, "two words"}, {37, "1"}, {47, date}}), "two words", 1, 0x8000, 946684799},
        // short lines: columns beyond the end read as empty
        {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", 0, 0x8000, -1},
        {"", "", 0, 0x8000, -1},
        {At({{0, "f"}, {37, "12"}}), "f", 12, 0x8000, -1},
        {At({{0, "f"}, {37, "     9876"}, {47, "01/01/00"}}), "f", 9876, 0x8000, 946684800},
        // a size that is no number reads as 0; the number stops at its end
        {At({{0, "f"}, {37, "      abc"}, {47, date}}), "f", 0, 0x8000, 946684799},
        {At({{0, "f"}, {37, "  12x4567"}, {47, date}}), "f", 12, 0x8000, 946684799},
        {At({{0, "f"}, {37, "999999999"}, {47, date}}), "f", 999999999, 0x8000, 946684799},
        // a name of blanks only is kept as it is
        {At({{0, "   "}, {37, "5"}, {47, date}}).substr(0, 36), std::string(36, ' '), 0, 0x8000, -1},
    };
    for (const LsCase& c : cases) {
        SourceEntry e = ReadLsLine(c.line);
        EXPECT_EQ(e.name, c.name) << '"' << c.line << '"';
        EXPECT_EQ(e.size, c.size) << '"' << c.line << '"';
        EXPECT_EQ(e.mode, c.mode) << '"' << c.line << '"';
        EXPECT_EQ(e.date, c.date) << '"' << c.line << '"';
    }
}

TEST(VolkitVersionTest, MajorOneCharacterMinor) {
    const std::pair<const char*, int> cases[] = {
        {"volkit 1.13", 113},
        {"volkit 1.5", 105},
        {"volkit 2.0", 200},
        {"QXL tool volkit 1.20 (c) someone", 120},
        {"volkit  1.13", 113},  // blanks before the major skipped
        {"volkit 1x13", 113},   // any one character between the parts
        {"volkit 1..13", 100},  // exactly one is skipped
        {"volkit 1", 100},      // text ends after the major
        {"volkit 1.", 100},
        {"volkit -1.50", -50},  // a sign belongs to the major
        {"volkit x.13", 0},     // no major
        {"volkit", 0},          // no blank after the word
        {"Volkit 1.13", 0},     // case matters
        {"", 0},
        {"volkit 99999999999.99", INT_MAX},  // saturates instead of overflowing
    };
    for (auto& c : cases) EXPECT_EQ(ReadToolVersion(c.first), c.second) << '"' << c.first << '"';
}

TEST(VolkitReplyLineTest, EndOfReplyIsItsFirstSixBytes) {
    const std::pair<const char*, bool> cases[] = {
        {"EOM\b\b\b\n", true},       {"EOM\b\b\b\r\n", true}, {"EOM\b\b\b", true},
        {"EOM\b\b\bmore text\n", true}, {"EOM\b\b\n", false},   {"EOM\n", false},
        {" EOM\b\b\b\n", false},     {"eom\b\b\b\n", false},  {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(IsEndOfReply(c.first), c.second) << '"' << c.first << '"';
    EXPECT_FALSE(IsEndOfReply(nullptr));
}

TEST(VolkitReplyLineTest, CutAtCarriageReturnThenLineFeed) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc\n", "abc"}, {"abc\r\n", "abc"}, {"abc", "abc"}, {"a\rb\nc", "a"},
        {"a\nb\rc", "a"}, {"\n", ""},         {"", ""},       {"a b  \n", "a b  "},
    };
    for (auto& c : cases) EXPECT_EQ(CutReplyLine(c.first), c.second) << '"' << c.first << '"';
}

TEST(VolkitInfoReplyTest, FileLabelAndSize) {
    struct FileCase {
        const char* line;
        bool found;
        const char* file;
    };
    const FileCase files[] = {
        {"file /data/a.win read/write", true, "/data/a.win"},
        {"file /data/a.win", true, "/data/a.win"},
        {"QXL file  x", true, ""},  // ends at the next blank
        {"profile b.win", true, "b.win"},  // the first "file " anywhere
        {"File a.win", false, ""},
        {"file", false, ""},
    };
    for (const FileCase& c : files) {
        std::string file = "untouched";
        EXPECT_EQ(ReadInfoFile(c.line, file), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(file, c.file) << c.line;
        }
    }

    std::string label = "old";
    EXPECT_TRUE(ReadInfoLabel("Label MYDISK", label));
    EXPECT_EQ(label, "MYDISK");
    EXPECT_TRUE(ReadInfoLabel("Label two words ", label));
    EXPECT_EQ(label, "two words ");
    EXPECT_TRUE(ReadInfoLabel("Label ", label));
    EXPECT_EQ(label, "");
    EXPECT_TRUE(ReadInfoLabel("A Label X", label));  // found anywhere, taken from index 6
    EXPECT_EQ(label, "l X");
    EXPECT_FALSE(ReadInfoLabel("Name MYDISK", label));
    EXPECT_EQ(label, "");

    const std::pair<const char*, int> sizes[] = {
        {"Size (8 Mb)", 8}, {"(  120Mb)", 120}, {"a (b) (9)", 0}, {"x (-3)", -3},
        {"(99999999999)", INT_MAX},
    };
    for (auto& c : sizes) {
        int size = -7;
        EXPECT_TRUE(ReadInfoSize(c.first, size)) << c.first;
        EXPECT_EQ(size, c.second) << c.first;
    }
    int size = 5;
    EXPECT_FALSE(ReadInfoSize("Size 8 Mb", size));
    EXPECT_EQ(size, 5);
}

TEST(VolkitCommandValueTest, LineBreaksAndBlanksCannotPass) {
    const struct {
        const char* value;
        bool lineBreak;
        bool oneWord;
    } cases[] = {
        {"plain_name", false, true}, {"/tmp/dir/file.txt", false, true}, {"", false, true},
        {"a\nrm x", true, false},    {"a\rrm x", true, false},           {"a\n", true, false},
        {"two words", false, false}, {" ", false, false},                {"tab\tname", false, true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(HasLineBreak(c.value), c.lineBreak) << '"' << c.value << '"';
        EXPECT_EQ(FitsOneWord(c.value), c.oneWord) << '"' << c.value << '"';
    }
}

TEST(VolkitPwdTest, QlDirectoryOfEitherReplyForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", ""},
        {"", ""},
        {"//", ""},
        {"/docs", "docs"},
        {"docs", "docs"},
        {"/docs/old", "docs_old"},
        {"docs/old", "docs_old"},
        {"docs_old", "docs_old"},
        {"/docs/old/", "docs_old"},
        {"/a_b/c", "a_b_c"},
    };
    for (auto& c : cases) EXPECT_EQ(QlDirOfPwdReply(c.first), c.second) << '"' << c.first << '"';
}

}  // namespace
