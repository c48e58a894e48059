#include "TextButtonLayout.h"

#include <algorithm>

#include <wx/layout.h>
#include <wx/scrolbar.h>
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

wxSize LeastTextOverButtonClientSize(wxTextCtrl* text, wxWindow* button, int lines) {
    // One character of the lines, with the control's own frame around it.
    wxSize line = text->GetSizeFromTextSize(text->GetCharWidth(), text->GetCharHeight() * std::max(lines, 1));
    // Where the text does not fit, the toolkit shows its scroll bar, which
    // it cannot draw in less than the bar's own height (it complains on the
    // terminal): the text is at least that high.
    wxScrollBar* bar = new wxScrollBar(text->GetParent(), -1, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    line.y = std::max(line.y, bar->GetBestSize().y);
    bar->Destroy();
    wxSize press = button->GetBestSize();
    return wxSize(kMargin + std::max(line.x, press.x) + kMargin, kMargin + line.y + kMargin + press.y + kMargin);
}
