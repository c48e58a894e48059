// Fixed places and sizes of the small dialogs, taken as minimums: this
// toolkit's controls are often larger than the sizes they were drawn for.
#pragma once

#include <wx/window.h>

// The larger of the given size and what the control needs, per side.
wxSize AtLeast(const wxSize& given, wxWindow* control);
// Gives the window a client area that holds every child with this margin
// right and below, and never smaller than min.
void FitClientAround(wxWindow* window, const wxSize& min, int margin);
