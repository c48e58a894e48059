// One statement for a control's layout constraints, in both programs'
// windows: the caller fixes the edges it places, and along an axis where it
// fixed fewer than two, the control keeps its own size (as is).
#pragma once

#include <functional>

#include <wx/layout.h>

class wxWindow;

// Makes window's constraints with place and sets them.
void Constrain(wxWindow* window, const std::function<void(wxLayoutConstraints&)>& place);

// All four edges those of other (margin 0): the window fills other.
void FillSameAs(wxWindow* window, wxWindow* other);
