// The row icons of both programs' lists, as a person tells them apart.
#pragma once

class wxImageList;

// Fails the running test unless the list holds exactly the four row icons
// at their indices: 0 "up", 1 "folder", 2 "file", 3 "exe". Each must be the
// picture of that name and look as the name says (a folder is yellow, only
// "up" and "exe" carry red), and no two may be alike.
void ExpectRowIcons(const wxImageList* list);
