// Host bytes on the screen.
#include <string>

#include <gtest/gtest.h>

#include "HostText.h"

namespace {

TEST(ViewText, EveryLineShowsSomething) {
    EXPECT_EQ(ViewText("plain\n"), "plain\n");
    EXPECT_EQ(ViewText("caf\xc3\xa9\n"), wxString::FromUTF8("caf\xc3\xa9\n"));
    // Not UTF-8: byte for byte.
    EXPECT_EQ(ViewText("caf\xe9\n"), wxString::FromUTF8("caf\xc3\xa9\n"));
    // A NUL byte stays visible and does not end the text.
    wxString withNul = ViewText(std::string("a\0b\n", 4));
    EXPECT_EQ(withNul.length(), 4u);
    EXPECT_EQ(withNul[1], wxUniChar(0xFFFD));
    EXPECT_EQ(withNul[2], wxUniChar('b'));
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += (char)i;
    EXPECT_EQ(ViewText(binary).length(), 256u);
}

TEST(HostText, TypedTextComesBackAsTheSameBytes) {
    const std::string utf8 = "caf\xc3\xa9 \xe2\x82\xac";
    EXPECT_EQ(HostBytes(HostText(utf8)), utf8);
    EXPECT_EQ(HostText("").length(), 0u);
}

}  // namespace
