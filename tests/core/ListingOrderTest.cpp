/*
 * Pins down the listing order from the bottom up: first the comparison of two names, then whole
 * listings put through SortListing. The comparison yields -1, 0 or 1; the sort puts directories
 * before files and applies that order within each group. In between, the translation of
 * underscores to full stops is checked on a bare driver.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SourceDriver.h"

namespace {

struct CompareCase {
    std::string a, b;
    int expected;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
}

class CompareNoCaseTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, GivesOrderBothWays) {
    const CompareCase& c = GetParam();
    // Swapping the names must negate the result, and LessNoCase must hold just for -1. Equal names
    // such as "Ab" and "aB" are thus less in neither direction, which sorting relies on.
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected);
    EXPECT_EQ(CompareNoCase(c.b, c.a), -c.expected);
    EXPECT_EQ(LessNoCase(c.a, c.b), c.expected == -1);
    EXPECT_EQ(LessNoCase(c.b, c.a), c.expected == 1);
}

// Letters fold to capitals, so 'a' counts as 0x41 and lies below '_' (0x5F) and '[' (0x5B). As
// signed bytes 0xE9 is -23 and 0xC9 is -55, so the first is greater. "abd" follows "ABCD" because
// the third letter decides before the length does.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareNoCaseTest,
    testing::Values(CompareCase{"abc", "ABD", -1}, CompareCase{"ab", "abc", -1}, CompareCase{"Ab", "aB", 0},
                    CompareCase{"", "", 0}, CompareCase{"", "a", -1}, CompareCase{"abc", "ABCD", -1},
                    CompareCase{"abd", "ABCD", 1}, CompareCase{".", "..", -1},
                    // Only a to z fold: '_' (0x5F) lies between 'Z' and 'a'.
                    CompareCase{"_", "a", 1}, CompareCase{"_", "Z", 1}, CompareCase{"[", "a", 1},
                    // Bytes from 0x80 up are negative, so below every ASCII byte.
                    CompareCase{"\xE9", "\x01", -1}, CompareCase{"\xE9t\xE9", "A", -1},
                    CompareCase{"\xFF", "\x80", 1},
                    // Accented capitals are not folded.
                    CompareCase{"\xE9", "\xC9", 1}, CompareCase{"z", "Z", 0}));

struct QlNameCase {
    std::string qlName, prefix, expected;
};

void PrintTo(const QlNameCase& c, std::ostream* os) { *os << c.prefix << "|" << c.qlName; }

class QlNameToNativeTest : public testing::TestWithParam<QlNameCase> {};

TEST_P(QlNameToNativeTest, ReplacesUnderscoresAndPrefixes) {
    struct Plain : SourceDriver {
        int LoadDir(std::string) override { return 0; }
        void SetDir(const std::string&) override {}
    } drv;
    const QlNameCase& c = GetParam();
    EXPECT_EQ(drv.QlNameToNative(c.qlName, c.prefix), c.expected);
}

// Each underscore becomes a full stop, doubled ones too. The prefix goes in front unchanged and
// without a separator: "x" and "plain" give "xplain".
INSTANTIATE_TEST_SUITE_P(Cases, QlNameToNativeTest,
                         testing::Values(QlNameCase{"dir_sub_file_txt", "", "dir.sub.file.txt"},
                                         QlNameCase{"dir_sub_file_txt", "out/", "out/dir.sub.file.txt"},
                                         QlNameCase{"_", "", "."}, QlNameCase{"", "", ""},
                                         QlNameCase{"", "p/", "p/"}, QlNameCase{"plain", "x", "xplain"},
                                         QlNameCase{"a__b", "", "a..b"}));

SourceEntry Dir(const std::string& name) { return SourceEntry{name, 0, -1, MODE_DIR}; }
SourceEntry File(const std::string& name, int mode = MODE_FILE) { return SourceEntry{name, 1, 0, mode}; }

// Taken by value, so the sort works on a copy and the caller's listing keeps its order.
std::vector<std::string> Names(std::vector<SourceEntry> listing) {
    SortListing(listing);
    std::vector<std::string> names;
    for (const SourceEntry& e : listing) names.push_back(e.name);
    return names;
}

TEST(SortListingTest, DirectoriesFirstThenCaseBlindNames) {
    std::vector<SourceEntry> listing = {Dir("b"), Dir(".."), Dir("A"), File("c"), File("B"), Dir(".")};
    EXPECT_EQ(Names(listing), (std::vector<std::string>{".", "..", "A", "b", "B", "c"}));
}

// Space (0x20) and '-' (0x2D) lie below '.' (0x2E), and 0xE9 is negative, so the dot entries have
// no reserved place at the top.
TEST(SortListingTest, NamesBelowTheFullStopComeBeforeTheDotEntries) {
    std::vector<SourceEntry> listing = {Dir("."), Dir("bin"), Dir("-old"), Dir(".."), Dir(" x"), Dir("\xE9t\xE9")};
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"\xE9t\xE9", " x", "-old", ".", "..", "bin"}));
}

// The group outranks the name: "\xE9t\xE9" leads the files but stays behind the directory "zoo".
TEST(SortListingTest, HighBytesLeadTheirGroupOnly) {
    std::vector<SourceEntry> listing = {File("apple"), File("\xE9t\xE9"), Dir("zoo"), File("Zed"), Dir("\xE0")};
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"\xE0", "zoo", "\xE9t\xE9", "apple", "Zed"}));
}

TEST(SortListingTest, ExecutablesAndSocketsSortAmongFiles) {
    // A socket's mode 0xC000 carries 0x4000 but is no directory.
    std::vector<SourceEntry> listing = {File("run", MODE_EXEC_FILE), Dir("z"), File("sock", 0xC1ED), File("a")};
    EXPECT_EQ(Names(listing), (std::vector<std::string>{"z", "a", "run", "sock"}));
}

TEST(SortListingTest, NamesDifferingOnlyInCaseBothStay) {
    std::vector<std::string> names = Names({File("readme"), Dir("."), File("README")});
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], ".");
    // The two names compare as 0, so either order is accepted; what counts is that neither is
    // dropped.
    EXPECT_TRUE((names[1] == "readme" && names[2] == "README") || (names[1] == "README" && names[2] == "readme"));
}

TEST(SortListingTest, PrefixComesFirst) {
    EXPECT_EQ(Names({File("ABCD"), File("abd"), File("abc")}), (std::vector<std::string>{"abc", "ABCD", "abd"}));
}

}  // namespace
