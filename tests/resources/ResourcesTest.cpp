// The compiled-in pictures: every name loads at its size, in at most 16
// colours, and an unknown name gives an invalid picture.
#include <set>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Resources.h"

namespace {

struct PictureCase {
    const char* name;
    bool icon;
    int width;
    int height;
};

// GoogleTest finds this overload by argument-dependent lookup and shows a failing parameter
// through it, for example as "icon 16x16", instead of dumping the struct's bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << (c.icon ? "icon " : "bitmap ") << c.width << "x" << c.height;
}

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, LoadsAtItsSizeInSixteenColoursAtMost) {
    const PictureCase& c = GetParam();
    // Both kinds end up as a wxBitmap, so the same checks serve icons and bitmaps.
    wxBitmap bitmap = c.icon ? wxBitmap(ResourceIcon(c.name)) : ResourceBitmap(c.name);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), c.width);
    EXPECT_EQ(bitmap.GetHeight(), c.height);
    wxImage image = bitmap.ConvertToImage();
    // Each pixel is packed as 0xRRGGBB, so the size of the set is the number of different colours;
    // 192, 192, 192 goes in as 0xC0C0C0.
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            colours.insert((unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y));
    EXPECT_LE(colours.size(), 16u);
    // A picture in a single colour would pass the upper limit, so this one catches a blank
    // picture.
    EXPECT_GE(colours.size(), 2u);
}

// The picture's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, PictureTest,
                         testing::Values(PictureCase{"up", true, 16, 16}, PictureCase{"folder", true, 16, 16},
                                         PictureCase{"file", true, 16, 16}, PictureCase{"exe", true, 16, 16},
                                         PictureCase{"ql_icon", true, 32, 32}, PictureCase{"iconL", false, 32, 24},
                                         PictureCase{"iconR", false, 32, 24}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(Pictures, TheButtonsHaveALightGreyGround) {
    for (const char* name : {"iconL", "iconR"}) {
        wxImage image = ResourceBitmap(name).ConvertToImage();
        // The top left pixel stands for the ground colour.
        EXPECT_EQ(image.GetRed(0, 0), 192) << name;
        EXPECT_EQ(image.GetGreen(0, 0), 192) << name;
        EXPECT_EQ(image.GetBlue(0, 0), 192) << name;
    }
}

TEST(Pictures, AnUnknownNameGivesNothing) {
    EXPECT_FALSE(ResourceIcon("nothing").IsOk());
    EXPECT_FALSE(ResourceBitmap("").IsOk());
}

}  // namespace
