// tamsel's own field rules, on tables of lines: the QL list's columns, the
// progress lines, the saved file's name, the host size text and order, the
// command words, and the output window's text of a line.
#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "CommandText.h"
#include "DirEntry.h"
#include "LocalName.h"
#include "MyFileGrid.h"
#include "ProgressLine.h"
#include "QlListLine.h"
#include "TestEnv.h"
#include "ToolCommand.h"
#include "flkDialog.h"

namespace {

using testenv::ColumnLine;

struct ListCase {
    std::string line;
    std::string name;
    std::string sizeText;
    std::string dateText;
    uint64_t size;
    int mode;
};

TEST(QlListLineTest, ReadsTheColumnsAsPrinted) {
    const std::string full = ColumnLine({{0, "prog_exe"}, {36, "E"}, {37, "   12345"}, {46, "01/02/03 04:05:06"}});
    const ListCase cases[] = {
        // An executable file: the size text keeps its leading blanks.
        {full, "prog_exe", "   12345", "01/02/03 04:05:06", 12345, 0x8040},
        // Lower-case "e" is a plain file.
        {ColumnLine({{0, "a"}, {36, "e"}, {37, "       7"}}), "a", "       7", "", 7, 0x8000},
        // A directory: its size text is emptied and size 0.
        {ColumnLine({{0, "docs"}, {36, "("}, {37, "    2048"}, {46, "01/02/03"}}), "docs", "", "01/02/03", 0,
         0x4000},
        // 30 characters: a file row, no size, no date.
        {"short_name_with_trailing      ", "short_name_with_trailing", "", "", 0, 0x8000},
        // 40 characters: the size text is columns 37-39.
        {ColumnLine({{0, "f"}, {36, " "}, {37, "123"}}), "f", "123", "", 123, 0x8000},
        // Trailing white space of every kind goes; the date as printed.
        {ColumnLine({{0, "tabbed\t"}, {36, " "}, {37, "  42\t"}, {46, "31/12/99 23:59:59"}}) + " \r", "tabbed", "  42",
         "31/12/99 23:59:59", 42, 0x8000},
        // A 36-character name fills its columns.
        {ColumnLine({{0, std::string(36, 'n')}, {36, " "}, {37, "       1"}}), std::string(36, 'n'), "       1", "", 1,
         0x8000},
        // Name bytes are kept as they are.
        {ColumnLine({{0, "caf\xe9"}, {36, " "}, {37, "       3"}}), "caf\xe9", "       3", "", 3, 0x8000},
        {"", "", "", "", 0, 0x8000},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.line);
        QlListRow row = ReadQlListLine(c.line);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.sizeText, c.sizeText);
        EXPECT_EQ(row.dateText, c.dateText);
        EXPECT_EQ(row.size, c.size);
        EXPECT_EQ(row.mode, c.mode);
    }
}

TEST(ProgressLineTest, PercentOfTheFile) {
    struct Case {
        const char* line;
        uint64_t total;
        int percent;
    } cases[] = {
        {"100 bytes written", 400, 25},
        {"200", 400, 50},
        {"  400\t", 400, 100},
        {"0x10", 64, 25},      // hexadecimal: 16 bytes
        {"010", 32, 25},       // octal: 8 bytes
        {"0", 400, 0},
        {"", 400, 0},
        {"written", 400, 0},
        {"-50", 400, 0},
        {"800", 400, 200},     // beyond the size
        {"5", 0, 100},         // a 0-byte file: no division
        {"", 0, 100},
        {"3", 1000, 0},        // truncating
        // Sizes beyond 32 bits: no overflow.
        {"2147483648", 4294967296ULL, 50},
        {"9223372036854775807", 9223372036854775807ULL, 100},
        {"9223372036854775807", 1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProgressPercent(c.line, c.total), c.percent);
    }
}

TEST(LocalNameTest, LastUnderscoreNearTheEndBecomesADot) {
    const std::pair<const char*, const char*> cases[] = {
        {"data_txt", "data.txt"}, {"a_b_doc", "a_b.doc"}, {"prog_", "prog."},     {"long_name", "long_name"},
        {"_abc", "_abc"},         {"readme", "readme"},   {"x_y", "x.y"},         {"dir_sub_c", "dir_sub.c"},
        {"_", "_"},               {"a_bcde", "a_bcde"},   {"caf\xe9_t", "caf\xe9.t"},
    };
    for (auto& c : cases) EXPECT_EQ(LocalNameForQl(c.first), c.second) << c.first;
}

TEST(LocalNameTest, NamesThatWouldLeaveTheHostDirectory) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "/etc"}) EXPECT_FALSE(SafeLocalName(bad)) << bad;
    for (const char* good : {"a.b", "...", ".hidden", "x y", "caf\xe9"}) EXPECT_TRUE(SafeLocalName(good)) << good;
    // Names that the rule turns into "." or "..".
    EXPECT_FALSE(SafeLocalName(LocalNameForQl("._")));
    EXPECT_EQ(LocalNameForQl("._"), "..");
}

TEST(HostRowsTest, SizeTextIsTenColumnsAndSixtyFourBits) {
    EXPECT_EQ(HostSizeText(5), "         5");
    EXPECT_EQ(HostSizeText(0), "         0");
    EXPECT_EQ(HostSizeText(2147483648ULL), "2147483648");
    EXPECT_EQ(HostSizeText(5368709120ULL), "5368709120");
    EXPECT_EQ(HostSizeText(123456789012ULL), "123456789012");
}

TEST(HostRowsTest, DirectoriesFirstThenBytes) {
    auto entry = [](const std::string& name, int mode) {
        DirEntry e;
        e.name = name;
        e.mode = mode;
        return e;
    };
    std::vector<DirEntry> rows = {entry("b", 0x81a4), entry("..", 0x41ed), entry("Z", 0x81a4), entry("-dir", 0x41ed),
                                  entry(".", 0x41ed), entry("adir", 0x41ed), entry("\xe9t\xe9", 0x81a4),
                                  entry("a", 0x81a4), entry("blk", 0x61b0), entry(" sp", 0x41ed)};
    std::sort(rows.begin(), rows.end(), [](const DirEntry& a, const DirEntry& b) { return CompareEntries(&a, &b) < 0; });
    std::vector<std::string> names;
    for (auto& r : rows) names.push_back(r.name);
    // A block device carries 0x4000 too but is no directory.
    EXPECT_EQ(names, (std::vector<std::string>{" sp", "-dir", ".", "..", "adir", "Z", "a", "b", "blk", "\xe9t\xe9"}));
}

TEST(HostRowsTest, Icons) {
    auto icon = [](const std::string& name, int mode) {
        DirEntry e;
        e.name = name;
        e.mode = mode;
        return HostIcon(e);
    };
    EXPECT_EQ(icon("..", 0x41ed), 0);
    EXPECT_EQ(icon(".", 0x41ed), 1);
    EXPECT_EQ(icon("d", 0x41c0), 1);
    EXPECT_EQ(icon("run", 0x81ed), 3);
    EXPECT_EQ(icon("text", 0x81a4), 2);
    EXPECT_EQ(icon("blk", 0x61b0), 2);
}

TEST(CommandWordsTest, EveryValueIsOneWordAndNoDeviceReadsAsAnOption) {
    struct Case {
        std::string device, a, b;
        std::vector<std::string> words;
    } cases[] = {
        {"disk.img", "-d", "", {"flopkit", "disk.img", "-d"}},
        {"my disk \"1\".img", "-M", "a >b", {"flopkit", "my disk \"1\".img", "-M", "a >b"}},
        {"-fdd", "-i", "", {"flopkit", "./-fdd", "-i"}},
        {"/abs/-x", "name\twith tab", "", {"flopkit", "/abs/-x", "name\twith tab"}},
        {"caf\xe9.img", "caf\xe9", "", {"flopkit", "caf\xe9.img", "caf\xe9"}},
    };
    for (const Case& c : cases) {
        std::string command = c.b.empty() ? FlopkitCommand(c.device, c.a) : FlopkitCommand(c.device, c.a, c.b);
        EXPECT_EQ(SplitCommand(command.c_str()), c.words) << command;
    }
}

}  // namespace
