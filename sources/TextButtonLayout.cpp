/*
 * Ties the three windows together by constraints: the panel follows the window, the button hangs
 * from the panel's bottom, and the text takes whatever height is left above the button.
 */
#include "TextButtonLayout.h"

#include <wx/layout.h>
#include <wx/window.h>

void LayOutTextOverButton(wxWindow* window, wxWindow* panel, wxWindow* text, wxWindow* button) {
    wxLayoutConstraints* c = new wxLayoutConstraints;
    c->left.SameAs(window, wxLeft);
    c->top.SameAs(window, wxTop);
    c->right.PercentOf(window, wxWidth, 100);
    c->bottom.PercentOf(window, wxHeight, 100);
    panel->SetConstraints(c);

    c = new wxLayoutConstraints;
    c->centreX.SameAs(panel, wxCentreX);
    c->bottom.SameAs(panel, wxBottom, 10);
    // The button keeps its own size, so resizing stretches only the text.
    c->width.AsIs();
    c->height.AsIs();
    button->SetConstraints(c);

    c = new wxLayoutConstraints;
    c->left.SameAs(panel, wxLeft, 10);
    c->right.SameAs(panel, wxRight, 10);
    c->top.SameAs(panel, wxTop, 10);
    c->bottom.SameAs(button, wxTop, 10);
    text->SetConstraints(c);
}
