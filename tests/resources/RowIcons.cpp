/*
 * Checks an image list against a fixed table by comparing pixels. Each list entry is turned into
 * an image, matched with the resource picture of the same name and searched for pure yellow and
 * pure red. The images are kept, so that a second pass can compare them with one another.
 */
#include "RowIcons.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include "Resources.h"

namespace {

struct RowIcon {
    const char* name;
    bool yellow;  // a folder
    bool red;     // the arrow of "up", the corner of "exe"
};

// The order matters: a row's position is the list index it is checked against.
const RowIcon kRowIcons[] = {
    {"up", true, true},
    {"folder", true, false},
    {"file", false, false},
    {"exe", false, true},
};

// Only an exact colour counts, so a shade such as 254, 0, 0 is not red; see-through pixels are
// skipped.
bool Shows(const wxImage& image, unsigned char r, unsigned char g, unsigned char b) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.IsTransparent(x, y) && image.GetRed(x, y) == r && image.GetGreen(x, y) == g &&
                image.GetBlue(x, y) == b)
                return true;
    return false;
}

// Alike: the same size, and every pixel either see-through in both or of
// one colour in both.
bool Alike(const wxImage& a, const wxImage& b) {
    // Equal sizes keep the reads from b below within its bounds.
    if (a.GetSize() != b.GetSize()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            bool clear = a.IsTransparent(x, y);
            if (clear != b.IsTransparent(x, y)) return false;
            if (!clear && (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                           a.GetBlue(x, y) != b.GetBlue(x, y)))
                return false;
        }
    return true;
}

}  // namespace

void ExpectRowIcons(const wxImageList* list) {
    ASSERT_NE(list, nullptr);
    const int count = sizeof kRowIcons / sizeof kRowIcons[0];
    // An ASSERT leaves this function at once, so no index past the list's end is asked for; the
    // caller still carries on.
    ASSERT_EQ(list->GetImageCount(), count);
    wxImage shown[count];
    for (int i = 0; i < count; ++i) {
        const RowIcon& icon = kRowIcons[i];
        SCOPED_TRACE(std::to_string(i) + " " + icon.name);
        shown[i] = list->GetBitmap(i).ConvertToImage();
        ASSERT_TRUE(shown[i].IsOk());
        EXPECT_EQ(shown[i].GetSize(), wxSize(16, 16));
        EXPECT_TRUE(Alike(shown[i], wxBitmap(ResourceIcon(icon.name)).ConvertToImage()));
        EXPECT_EQ(Shows(shown[i], 255, 255, 0), icon.yellow) << "yellow";
        EXPECT_EQ(Shows(shown[i], 255, 0, 0), icon.red) << "red";
    }
    // Starting j at i + 1 takes each pair once: four icons give six comparisons.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            EXPECT_FALSE(Alike(shown[i], shown[j])) << kRowIcons[i].name << " and " << kRowIcons[j].name;
}
