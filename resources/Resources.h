// The pictures of both programs, compiled in and found by name: the icons
// "up", "folder", "file", "exe" (16x16) and "ql_icon" (32x32), the bitmaps
// "iconL" and "iconR" (32x24).
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// An invalid (IsOk() false) picture for a name that is not there.
wxIcon ResourceIcon(const char* name);
wxBitmap ResourceBitmap(const char* name);
