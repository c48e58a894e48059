/*
 * Looks a name up in one constant table of XPM pictures and builds a new wxIcon or wxBitmap from
 * the match at each call.
 */
#include "Resources.h"

#include <cstring>

#include "pictures/exe.xpm"
#include "pictures/file.xpm"
#include "pictures/folder.xpm"
#include "pictures/iconL.xpm"
#include "pictures/iconR.xpm"
#include "pictures/ql_icon.xpm"
#include "pictures/up.xpm"

namespace {

struct Picture {
    const char* name;
    const char* const* xpm;
};

const Picture kPictures[] = {
    {"up", up_xpm},       {"folder", folder_xpm},   {"file", file_xpm},   {"exe", exe_xpm},
    {"ql_icon", ql_icon_xpm}, {"iconL", iconL_xpm}, {"iconR", iconR_xpm},
};

// Compares case-sensitively, so "iconl" gives nullptr although "iconL" is there; name must not be
// null, as strcmp reads it.
const char* const* Find(const char* name) {
    for (const Picture& p : kPictures)
        if (strcmp(p.name, name) == 0) return p.xpm;
    return nullptr;
}

}  // namespace

wxIcon ResourceIcon(const char* name) {
    const char* const* xpm = Find(name);
    return xpm ? wxIcon(xpm) : wxIcon();
}

wxBitmap ResourceBitmap(const char* name) {
    const char* const* xpm = Find(name);
    // A miss must not reach the XPM constructor, which would read through the null pointer.
    return xpm ? wxBitmap(xpm) : wxBitmap();
}
