// Values that the tools could read as options.
#include <gtest/gtest.h>

#include "ToolText.h"

namespace {

// Checks how a value that a tool could take for an option is recognised and made harmless: a dash
// counts only as the very first character, even when it stands alone.
TEST(ReadsAsOption, OnlyALeadingDash) {
    for (const char* v : {"-fdd", "-i", "-", "--x", "-lead_txt"}) EXPECT_TRUE(ReadsAsOption(v)) << v;
    for (const char* v : {"", "a-b", "docs_-x", " -x", "./-x", "/abs/-x"}) EXPECT_FALSE(ReadsAsOption(v)) << v;
}

// A dash after a slash, or no text at all, leaves the value as it is.
TEST(NotAnOption, PutsDotSlashBeforeALeadingDashOnly) {
    EXPECT_EQ(NotAnOption("-lead.txt"), "./-lead.txt");
    EXPECT_EQ(NotAnOption("-dir/f"), "./-dir/f");
    EXPECT_EQ(NotAnOption("docs/-x"), "docs/-x");
    EXPECT_EQ(NotAnOption("/abs/-x"), "/abs/-x");
    EXPECT_EQ(NotAnOption(""), "");
}

}  // namespace
