// The layout both programs give a window that shows text: a panel filling
// the window, the text control 10 px inside the panel, and under it a
// centred button 10 px over the panel's bottom.
#pragma once

#include <wx/gdicmn.h>

class wxTextCtrl;
class wxWindow;

// Sets the layout constraints of the three; the window lays them out.
void LayOutTextOverButton(wxWindow* window, wxWindow* panel, wxWindow* text, wxWindow* button);

// The smallest client area in which that layout keeps its margins, holds
// the button whole and shows this many lines of the text control's font
// (and, when they do not all fit, the control's scroll bar).
wxSize LeastTextOverButtonClientSize(wxTextCtrl* text, wxWindow* button, int lines = 1);
