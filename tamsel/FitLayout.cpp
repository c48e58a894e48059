/*
 * Lays out a dialog's controls from top to bottom: the rectangle returned for one row gives the
 * caller the bound for the next, and the client area is fitted last, around the places the
 * controls really took.
 */
#include "FitLayout.h"

wxSize AtLeast(const wxSize& given, wxWindow* control) {
    wxSize best = control->GetBestSize();
    return wxSize(wxMax(given.x, best.x), wxMax(given.y, best.y));
}

wxRect PlaceRow(wxWindow* control, const wxRect& drawn, int under) {
    wxSize size = AtLeast(drawn.GetSize(), control);
    wxRect place(drawn.x, wxMax(drawn.y, under + 10), size.x, size.y);
    control->SetSize(place);
    return place;
}

void FitClientAround(wxWindow* window, const wxSize& min, int margin) {
    int right = 0;
    int bottom = 0;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;
        wxRect r = child->GetRect();
        // GetRight is the last pixel inside, so x 10 and width 80 give 89, and + 1 the edge at 90.
        right = wxMax(right, r.GetRight() + 1);
        bottom = wxMax(bottom, r.GetBottom() + 1);
    }
    wxSize want(wxMax(min.x, right + margin), wxMax(min.y, bottom + margin));
    window->SetClientSize(want);
    window->SetMinClientSize(want);
}
