// Fixed places and sizes of the small dialogs, taken as minimums: this
// toolkit's controls are often larger than the sizes they were drawn for.
#pragma once

#include <wx/window.h>

// The larger of the given size and what the control needs, per side.
wxSize AtLeast(const wxSize& given, wxWindow* control);
// Puts a control at its drawn place and size, each taken as a minimum: it
// moves down to 10 px below the row above, which ends just above y = under
// (0 for the first row), and grows to what it needs. Gives the place it took.
wxRect PlaceRow(wxWindow* control, const wxRect& drawn, int under);
// Gives the window a client area that holds every child with this margin
// right and below, and never smaller than min.
void FitClientAround(wxWindow* window, const wxSize& min, int margin);
