/*
 * Gives a window a fresh set of constraints: the caller's function fills it, then each axis is
 * counted and completed before the window gets it.
 */
#include "Constrain.h"

#include <wx/window.h>

namespace {

bool Fixed(const wxIndividualLayoutConstraint& c) { return c.GetRelationship() != wxUnconstrained; }

}  // namespace

void Constrain(wxWindow* window, const std::function<void(wxLayoutConstraints&)>& place) {
    wxLayoutConstraints* c = new wxLayoutConstraints;
    place(*c);
    // One edge (or a centre) places a control; a second one sizes it.
    if (Fixed(c->left) + Fixed(c->right) + Fixed(c->centreX) + Fixed(c->width) < 2) c->width.AsIs();
    // A top alone counts 1, so the height stays as is; top and bottom count 2 and decide it.
    if (Fixed(c->top) + Fixed(c->bottom) + Fixed(c->centreY) + Fixed(c->height) < 2) c->height.AsIs();
    // The window owns c from here on and deletes it.
    window->SetConstraints(c);
}

void FillSameAs(wxWindow* window, wxWindow* other) {
    Constrain(window, [other](wxLayoutConstraints& c) {
        c.left.SameAs(other, wxLeft, 0);
        c.top.SameAs(other, wxTop, 0);
        c.right.SameAs(other, wxRight, 0);
        c.bottom.SameAs(other, wxBottom, 0);
    });
}
