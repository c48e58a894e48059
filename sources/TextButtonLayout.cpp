#include "TextButtonLayout.h"

#include <algorithm>

#include <wx/layout.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "Constrain.h"

namespace {

// Between the text, the button and the panel's edges.
const int kMargin = 10;

}  // namespace

void LayOutTextOverButton(wxWindow* window, wxWindow* panel, wxWindow* text, wxWindow* button) {
    Constrain(panel, [&](wxLayoutConstraints& c) {
        c.left.SameAs(window, wxLeft);
        c.top.SameAs(window, wxTop);
        c.right.PercentOf(window, wxWidth, 100);
        c.bottom.PercentOf(window, wxHeight, 100);
    });

    Constrain(button, [&](wxLayoutConstraints& c) {
        c.centreX.SameAs(panel, wxCentreX);
        c.bottom.SameAs(panel, wxBottom, kMargin);
    });

    Constrain(text, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, kMargin);
        c.right.SameAs(panel, wxRight, kMargin);
        c.top.SameAs(panel, wxTop, kMargin);
        c.bottom.SameAs(button, wxTop, kMargin);
    });
}

wxSize LeastTextOverButtonClientSize(wxTextCtrl* text, wxWindow* button) {
    // One character of one line, with the control's own frame around it.
    wxSize line = text->GetSizeFromTextSize(text->GetCharWidth(), text->GetCharHeight());
    wxSize press = button->GetBestSize();
    return wxSize(kMargin + std::max(line.x, press.x) + kMargin, kMargin + line.y + kMargin + press.y + kMargin);
}
