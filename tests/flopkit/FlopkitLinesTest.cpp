// The floppy tool's lines read without a process: the "-d" columns, the
// level filter, the version test and the small rules around them.
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestEnv.h"

#include "FlopkitLines.h"

namespace {

// Each pair is a start column, counted from 0, and the text that begins there, so a case below can
// be read against the tool's column positions without counting blanks.
std::string At(const std::vector<std::pair<size_t, std::string>>& parts) { return testenv::ColumnLine(parts); }

// Dates are read in UTC so that the expected values are plain numbers.
class UtcTest : public testing::Test {
    testenv::ScopedUtc m_utc;
};

// A file line carries the name in columns 0-35, a mark in 36, an eight-character size in 37-44 and
// the date from 46 on. A "(" in column 36 marks a directory and "E" an executable.
struct DirLineCase {
    const char* what;
    std::string line;
    std::string name;
    int mode;
    int32_t size;
    // Seconds since 1970; -1 stands for a line without a date.
    time_t date;
};

// GoogleTest finds this by argument-dependent lookup and names a failed case with it instead of
// dumping the struct's bytes.
void PrintTo(const DirLineCase& c, std::ostream* os) { *os << c.what; }

class DirLineTest : public UtcTest, public testing::WithParamInterface<DirLineCase> {};

TEST_P(DirLineTest, ReadsTheColumns) {
    const DirLineCase& c = GetParam();
    SourceEntry e = ReadDirLine(c.line);
    EXPECT_EQ(e.name, c.name) << c.what;
    EXPECT_EQ(e.mode, c.mode) << c.what;
    EXPECT_EQ(e.size, c.size) << c.what;
    EXPECT_EQ(e.date, c.date) << c.what;
    // The two narrower readers must agree with ReadDirLine about the same line, also for odd ones
    // such as the empty line.
    EXPECT_EQ(IsDirLine(c.line), c.mode == MODE_DIR) << c.what;
    EXPECT_EQ(DirLineName(c.line), c.name) << c.what;
}

// Dates are day first, with "/" or "-" between the parts: 31/12/99 23:59:59 is 946684799, one
// second before 01-01-00 at 946684800, so 99 is read as 1999 and 00 as 2000. A missing time counts
// as midnight, which makes 15/06/10 come out as 1276560000. In the first directory case the file
// columns would give 12345, while the right answer, 640, stands in 42-49.
INSTANTIATE_TEST_SUITE_P(
    Columns, DirLineTest,
    testing::Values(
        DirLineCase{"file with size and date", At({{0, "notes_txt"}, {37, "    1234"}, {46, "31/12/99 23:59:59"}}),
                    "notes_txt", MODE_FILE, 1234, 946684799},
        DirLineCase{"year 00 is 2000", At({{0, "f"}, {37, "       1"}, {46, "01-01-00 00:00:00"}}), "f", MODE_FILE, 1,
                    946684800},
        DirLineCase{"executable", At({{0, "prog"}, {36, "E"}, {37, "     512"}, {46, "01/01/00 00:00:00"}}), "prog",
                    MODE_EXEC_FILE, 512, 946684800},
        // A directory's size stands further right; the file columns hold
        // something else on such a line.
        DirLineCase{"directory size from 42-49", At({{0, "docs"}, {36, "(12345"}, {42, "     640"}, {50, ")"}}),
                    "docs", MODE_DIR, 640, -1},
        DirLineCase{"directory without size", At({{0, "d"}, {36, "("}}), "d", MODE_DIR, 0, -1},
        DirLineCase{"file line of 46 characters has no date", At({{0, "f"}, {37, "      99"}, {45, " "}}), "f",
                    MODE_FILE, 99, -1},
        DirLineCase{"date cut short by the line end", At({{0, "f"}, {37, "       5"}, {46, "15/06/10"}}), "f",
                    MODE_FILE, 5, 1276560000},
        DirLineCase{"size cut short by the line end", At({{0, "f"}, {37, "  42"}}), "f", MODE_FILE, 42, -1},
        DirLineCase{"name only", "shortname", "shortname", MODE_FILE, 0, -1},
        DirLineCase{"name with inner blanks keeps them", At({{0, "a b  c"}, {37, "       7"}}), "a b  c", MODE_FILE,
                    7, -1},
        DirLineCase{"full 36-character name", At({{0, std::string(36, 'n')}, {37, "       3"}}),
                    std::string(36, 'n'), MODE_FILE, 3, -1},
        DirLineCase{"size stops at the first non-digit", At({{0, "f"}, {37, "  12x456"}}), "f", MODE_FILE, 12, -1},
        DirLineCase{"no digits reads 0", At({{0, "f"}, {37, "   -----"}}), "f", MODE_FILE, 0, -1},
        DirLineCase{"any other mark is a plain file", At({{0, "f"}, {36, "x"}, {37, "       2"}}), "f", MODE_FILE, 2,
                    -1},
        DirLineCase{"empty line", "", "", MODE_FILE, 0, -1}));

// The columns as printed, before either program reads them: blanks and
// tabs stay, a field past the line's end is empty, one cut short ends there.
TEST(SplitDirLine, GivesEachColumnAsPrinted) {
    const std::string full = At({{0, "prog_exe \t"}, {36, "E"}, {37, "   12345"}, {46, "01/02/03 04:05:06"}}) + " \r";
    const struct {
        std::string line;
        std::string name;
        char mark;
        std::string size, dirSize, date;
    } cases[] = {
        {full, At({{0, "prog_exe \t"}, {35, " "}}), 'E', "   12345", "345 01/0", "01/02/03 04:05:06"},
        // A directory's size stands in 42-49, overlapping the file columns.
        {At({{0, "docs"}, {36, "(12345"}, {42, "     640"}, {50, ")"}}), At({{0, "docs"}, {35, " "}}), '(', "12345   ",
         "     640", " 640)"},
        {"", "", ' ', "", "", ""},
        {"name_only", "name_only", ' ', "", "", ""},
        {At({{0, "n"}, {36, "x"}}), At({{0, "n"}, {35, " "}}), 'x', "", "", ""},
        {At({{0, "f"}, {37, "  42"}}), At({{0, "f"}, {35, " "}}), ' ', "  42", "", ""},
        {At({{0, "f"}, {37, "       5"}, {46, "15/06/10"}}), At({{0, "f"}, {35, " "}}), ' ', "       5", "  5 15/0",
         "15/06/10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DirLineColumns columns = SplitDirLine(c.line);
        EXPECT_EQ(columns.name, c.name);
        EXPECT_EQ(columns.mark, c.mark);
        EXPECT_EQ(columns.size, c.size);
        EXPECT_EQ(columns.dirSize, c.dirSize);
        EXPECT_EQ(columns.date, c.date);
    }
}

// The type mark's mode, and the row picture both programs give it.
TEST(ModeOfDirMark, MarkGivesModeAndIcon) {
    const struct {
        char mark;
        int mode;
        int icon;
    } cases[] = {
        {'(', MODE_DIR, ICON_FOLDER}, {'E', MODE_EXEC_FILE, ICON_EXE}, {'e', MODE_FILE, ICON_FILE},
        {' ', MODE_FILE, ICON_FILE},  {')', MODE_FILE, ICON_FILE},      {'\t', MODE_FILE, ICON_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        EXPECT_EQ(ModeOfDirMark(c.mark), c.mode);
        EXPECT_EQ(IconOfMode(c.mode), c.icon);
        EXPECT_EQ(IsDirMode(c.mode), c.mode == MODE_DIR);
        EXPECT_EQ(IsExecMode(c.mode), c.mode == MODE_EXEC_FILE);
    }
}

// "up" is the picture of a listing's ".." row only; the mode alone never
// gives it, so a medium's entry of that name keeps its type's picture.
TEST(IconOf, UpForDotDotElseByTheMode) {
    const struct {
        const char* name;
        int mode;
        int ofRow;   // IconOf
        int ofMode;  // IconOfMode
    } cases[] = {
        {"..", MODE_DIR, ICON_UP, ICON_FOLDER},   {"..", MODE_FILE, ICON_UP, ICON_FILE},
        {"..", MODE_EXEC_FILE, ICON_UP, ICON_EXE}, {".", MODE_DIR, ICON_FOLDER, ICON_FOLDER},
        {"d", 0x41ed, ICON_FOLDER, ICON_FOLDER},   {"run", 0x81ed, ICON_EXE, ICON_EXE},
        {"text", 0x81a4, ICON_FILE, ICON_FILE},    {"blk", 0x61b0, ICON_FILE, ICON_FILE},
        {"...", MODE_DIR, ICON_FOLDER, ICON_FOLDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IconOf(c.name, c.mode), c.ofRow);
        EXPECT_EQ(IconOfMode(c.mode), c.ofMode);
    }
}

// Lines 0 and 1 make the header, line 2 is not read, the rest are entries;
// a new listing's line 0 replaces the header of the one before.
TEST(TakeDirLine, HeaderUnreadLineAndEntries) {
    std::string header = "old header";
    const struct {
        std::string line;
        DirLineRole role;
        std::string header;
    } listing[] = {
        {"LABEL", DIR_LINE_HEADER, "LABEL"},
        {"1200/2880 sectors", DIR_LINE_HEADER, "LABEL 1200/2880 sectors"},
        {"  anything at all", DIR_LINE_UNREAD, "LABEL 1200/2880 sectors"},
        {"a_file", DIR_LINE_ENTRY, "LABEL 1200/2880 sectors"},
        {"", DIR_LINE_ENTRY, "LABEL 1200/2880 sectors"},
        {"LABEL", DIR_LINE_ENTRY, "LABEL 1200/2880 sectors"},
    };
    for (int n = 0; n < (int)(sizeof listing / sizeof listing[0]); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(TakeDirLine(n, listing[n].line, &header), listing[n].role);
        EXPECT_EQ(header, listing[n].header);
        EXPECT_EQ(TakeDirLine(n, listing[n].line, nullptr), listing[n].role);
    }
    // An empty second header line still adds its blank.
    std::string two;
    TakeDirLine(0, "", &two);
    TakeDirLine(1, "", &two);
    EXPECT_EQ(two, " ");
}

TEST(LineField, ClipsAtTheLineEnd) {
    EXPECT_EQ(LineField("abcdef", 2, 3), "cde");
    EXPECT_EQ(LineField("abcdef", 4, 8), "ef");
    EXPECT_EQ(LineField("abcdef", 6, 2), "");
    // A start past the end has to be caught before std::string::substr, which throws
    // std::out_of_range for 60 on a six-character string but accepts 6.
    EXPECT_EQ(LineField("abcdef", 60, 2), "");
}

TEST(CutAtNewline, CutsAtTheFirstLineFeed) {
    EXPECT_EQ(CutAtNewline("abc\n"), "abc");
    EXPECT_EQ(CutAtNewline("abc\ndef\n"), "abc");
    EXPECT_EQ(CutAtNewline("abc"), "abc");
    EXPECT_EQ(CutAtNewline("\n"), "");
}

// The value is major * 100 + minor, so versions compare as plain ints: 2.9 gives 209 and stays
// below 2.13 with 213.
struct VersionCase {
    std::string line;
    int value;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << testing::PrintToString(c.line); }

class VersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, ReadsMajorAndMinor) {
    EXPECT_EQ(ReadFlopkitVersion(GetParam().line), GetParam().value) << GetParam().line;
}

// A line without the mark gives 0. The huge major number ends at a cap of 1000000 instead of
// overflowing: 1000000 * 100 + 5 = 100000005. With x13 the major number is 0, the x is passed over
// as the separator and 13 remains as the minor number.
INSTANTIATE_TEST_SUITE_P(
    Lines, VersionTest,
    testing::Values(VersionCase{"flopkit (version 2.13)", 213}, VersionCase{"flopkit (version 2.9)", 209},
                    VersionCase{"flopkit (version 3.0)", 300}, VersionCase{"(version 2.15", 215},
                    VersionCase{"(version 2-14 beta)", 214},  // any one separator
                    VersionCase{"(version 2", 200},           // nothing after the major number
                    VersionCase{"(version  2.13)", 213},      // leading blanks skipped
                    VersionCase{"(version x13)", 13},         // no digits: major 0, one character skipped
                    VersionCase{"flopkit version 2.13", 0},   // the mark is "(version "
                    VersionCase{"2.13", 0}, VersionCase{"", 0},
                    VersionCase{"(Version 2.13)", 0},  // case matters
                    VersionCase{"(version 99999999999999999999.5)", 100000005},
                    VersionCase{"a (version 1.0) b (version 2.20)", 100}));  // the first mark counts

// The level filter on the tool's flat order.
struct Row {
    std::string name;
    bool dir;
};

// A fresh filter takes the rows one by one in the given order; the result holds the shown names,
// cut to the part below qlDir.
std::vector<std::string> Shown(const std::string& qlDir, const std::vector<Row>& rows) {
    LevelFilter filter(qlDir);
    std::vector<std::string> out;
    for (const Row& r : rows) {
        // If Take accepts a row without writing the name, "unset" turns up in the result and the
        // comparison fails.
        std::string shown = "unset";
        if (filter.Take(r.name, r.dir, &shown)) out.push_back(shown);
    }
    return out;
}

const std::vector<Row> kTree = {{"a", true}, {"a_b", true}, {"a_b_f", false}, {"a_d", false}, {"x", false}};

// a_d comes after the contents of a_b: at the root it is still inside a.
TEST(LevelFilter, ShowsOneLevel) {
    EXPECT_EQ(Shown("", kTree), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(Shown("a", kTree), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(Shown("a_b", kTree), (std::vector<std::string>{"f"}));
    EXPECT_TRUE(Shown("q", kTree).empty());
}

TEST(LevelFilter, PrefixMustEndAtAnUnderscore) {
    // ab, ab_c and abc begin with a but have no "_" right after it, so level a shows just x.
    std::vector<Row> rows = {{"ab", true}, {"ab_c", false}, {"a", true}, {"a_x", false}, {"abc", false}};
    EXPECT_EQ(Shown("a", rows), (std::vector<std::string>{"x"}));
    EXPECT_EQ(Shown("ab", rows), (std::vector<std::string>{"c"}));
}

TEST(LevelFilter, ComparesCaseSensitively) {
    std::vector<Row> rows = {{"A", true}, {"A_f", false}};
    // Here a and A are different levels, unlike in BelongsToWalk, which matches A_B to a.
    EXPECT_TRUE(Shown("a", rows).empty());
    EXPECT_EQ(Shown("A", rows), (std::vector<std::string>{"f"}));
}

TEST(LevelFilter, ContentsOfSubdirectoriesStayHiddenWhateverFollows) {
    // Files of a subdirectory listed after the contents of deeper ones.
    std::vector<Row> deep = {{"a", true},  {"a_b", true},  {"a_b_c", true}, {"a_b_c_f", false},
                             {"a_b_g", false}, {"a_h", false}, {"y", true}};
    EXPECT_EQ(Shown("", deep), (std::vector<std::string>{"a", "y"}));
    EXPECT_EQ(Shown("a", deep), (std::vector<std::string>{"b", "h"}));
    EXPECT_EQ(Shown("a_b", deep), (std::vector<std::string>{"c", "g"}));
    EXPECT_EQ(Shown("a_b_c", deep), (std::vector<std::string>{"f"}));
    // a_c opens right after the contents of a_b: it must show again at level a, while a_c_h stays
    // hidden.
    std::vector<Row> rows = {{"a", true}, {"a_b", true}, {"a_b_f", false}, {"a_b_g", false}, {"a_c", true},
                             {"a_c_h", false}};
    EXPECT_EQ(Shown("a", rows), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Shown("a_c", rows), (std::vector<std::string>{"h"}));
}

TEST(QlNameForHostFile, ReplacesSlashAndDot) {
    const struct {
        const char* qlDir;
        const char* path;
        const char* qlName;
    } cases[] = {
        {"doc", "src/notes.txt", "doc_src_notes_txt"},
        {"", "src/notes.txt", "src_notes_txt"},
        {"", "plain", "plain"},
        {"a_b", ".hidden", "a_b__hidden"},
        {"", "a/b/c", "a_b_c"},
        {"", "x_y", "x_y"},
        {"", "my.dir", "my_dir"},  // a directory, named like the files below it
        {"", "my.dir/f.txt", "my_dir_f_txt"},
        {"docs", "-x", "docs_-x"},
    };
    // The directory and the path are joined with "_", and no "_" is added for an empty directory.
    // The mapping can't be undone: a/b/c and a_b_c give the same name. A leading dot after a
    // directory yields two underscores, as in a_b__hidden.
    for (auto& c : cases) EXPECT_EQ(QlNameForHostFile(c.qlDir, c.path), c.qlName) << c.qlDir << " " << c.path;
}

TEST(LeavesHostDir, RefusesPartsThatNameAnotherPlace) {
    // The argument is one path part, so a slash or backslash is refused, as are the empty part,
    // "." and "..". Names that merely contain dots, such as "..." or "x..", pass.
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "/etc", "../x", "a\\b", "c:x", "..\\x"})
        EXPECT_TRUE(LeavesHostDir(bad)) << bad;
    for (const char* good : {"a", "...", ".x", "x..", "a.b", "a b", "-x", "a\"b", "a>b", "read_me_txt"})
        EXPECT_FALSE(LeavesHostDir(good)) << good;
}

TEST(OptionWords, ValuesThatReadAsOptionsGetADirectoryInFront) {
    // The first character alone decides: a lone "-" counts, while " -x" and "a-b" do not.
    for (const char* v : {"-", "-fdd", "-i", "-lead_txt", "--"}) EXPECT_TRUE(ReadsAsOption(v)) << v;
    for (const char* v : {"", "a-b", " -x", "./-x", "docs_-x"}) EXPECT_FALSE(ReadsAsOption(v)) << v;
    EXPECT_EQ(NotAnOption("-lead.txt"), "./-lead.txt");
    EXPECT_EQ(NotAnOption("-dir/f"), "./-dir/f");
    EXPECT_EQ(NotAnOption("docs/-x"), "docs/-x");
    EXPECT_EQ(NotAnOption("/abs/-x"), "/abs/-x");
    // An empty path stays empty; "./" would turn it into the current directory.
    EXPECT_EQ(NotAnOption(""), "");
}

struct LabelCase {
    std::string label;
    bool mark;
    char letter;
    std::string cut;  // the label the tool gets
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << testing::PrintToString(c.label); }

class LabelDensityTest : public testing::TestWithParam<LabelCase> {};

// Characters, not bytes: "\xC3\x84" is one character (a capital A umlaut).
TEST_P(LabelDensityTest, ReadsTheSuffixAndCutsByCharacters) {
    EXPECT_EQ(LabelHasDensityMark(GetParam().label), GetParam().mark) << GetParam().label;
    EXPECT_EQ(DensityOfLabel(GetParam().label), GetParam().letter) << GetParam().label;
    EXPECT_EQ(CutLabel(GetParam().label), GetParam().cut) << GetParam().label;
}

const std::string kAe = "\xC3\x84";     // two bytes
const std::string kEuro = "\xE2\x82\xAC";  // three bytes

std::string Times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The mark is a "*" as the eleventh character, and the letter after it is read in either case.
// Five two-byte characters plus "*H" put the "*" at byte offset 10, where counting bytes would
// wrongly find a mark; by characters it is the sixth. ABCDE and six euro signs are 11 characters
// and lose one whole sign, not some of its bytes.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelDensityTest,
    testing::Values(LabelCase{"ABCDEFGHIJ*H", true, 'h', "ABCDEFGHIJ"}, LabelCase{"ABCDEFGHIJ*h", true, 'h', "ABCDEFGHIJ"},
                    LabelCase{"ABCDEFGHIJ*d", true, 'd', "ABCDEFGHIJ"},
                    LabelCase{"ABCDEFGHIJ*Dxyz", true, 'd', "ABCDEFGHIJ"},
                    LabelCase{"ABCDEFGHIJ*x", true, 0, "ABCDEFGHIJ"}, LabelCase{"ABCDEFGHIJ*", true, 0, "ABCDEFGHIJ"},
                    LabelCase{"ABCDEFGHIJKH", false, 0, "ABCDEFGHIJ"}, LabelCase{"disk*h", false, 0, "disk*h"},
                    LabelCase{"disk", false, 0, "disk"}, LabelCase{"", false, 0, ""},
                    LabelCase{Times(kAe, 10) + "*H", true, 'h', Times(kAe, 10)},
                    LabelCase{Times(kEuro, 10) + "*d", true, 'd', Times(kEuro, 10)},
                    LabelCase{Times(kAe, 12), false, 0, Times(kAe, 10)},
                    LabelCase{"ABCDE" + Times(kEuro, 6), false, 0, "ABCDE" + Times(kEuro, 5)},
                    LabelCase{Times(kAe, 5) + "*H", false, 0, Times(kAe, 5) + "*H"},
                    LabelCase{Times(kAe, 10), false, 0, Times(kAe, 10)}));

// The label's suffix decides without measuring the medium, also when it
// names neither density; without one the size decides, measured once.
TEST(FormatDensity, SuffixFirstThenTheMediumsSize) {
    const struct {
        std::string label;
        int sectors;
        char density;
        int measured;
    } cases[] = {
        {"ABCDEFGHIJ*H", 1440, 'h', 0}, {"ABCDEFGHIJ*d", 2880, 'd', 0}, {"ABCDEFGHIJ*x", 1440, 0, 0},
        {"ABCDEFGHIJ*", 2880, 0, 0},    {"tamsel", 1440, 'd', 1},       {"tamsel", 2880, 'h', 1},
        {"tamsel", 0, 0, 1},            {"", 1440, 'd', 1},             {"ABCDEFGHIJKLMNOP", 2880, 'h', 1},
        {"disk*h", 0, 0, 1},            {Times(kAe, 10) + "*D", 2880, 'd', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int measured = 0;
        EXPECT_EQ(FormatDensity(c.label,
                                [&] {
                                    ++measured;
                                    return c.sectors;
                                }),
                  c.density);
        EXPECT_EQ(measured, c.measured);
    }
}

TEST(DensityOfSectors, KnowsTheTwoSizes) {
    EXPECT_EQ(DensityOfSectors(1440), 'd');
    EXPECT_EQ(DensityOfSectors(2880), 'h');
    // The neighbours and the double of 2880 show that the match is exact, not a range or a
    // minimum.
    for (int other : {0, -1, 1439, 1441, 2879, 2881, 5760}) EXPECT_EQ(DensityOfSectors(other), 0) << other;
}

}  // namespace
