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

// Where a text does not fit, the toolkit shows its scroll bar, which it
// cannot draw in less than the bar's own height (it complains on the
// terminal). The toolkit's bar is asked once: a bar made only for that.
int ScrollBarHeight(wxWindow* parent) {
    static int height = 0;
    if (height == 0) {
        wxScrollBar* bar = new wxScrollBar(parent, -1, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
        height = bar->GetBestSize().y;
        bar->Destroy();
    }
    return height;
}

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
    line.y = std::max(line.y, ScrollBarHeight(text->GetParent()));
    wxSize press = button->GetBestSize();
    return wxSize(kMargin + std::max(line.x, press.x) + kMargin, kMargin + line.y + kMargin + press.y + kMargin);
}
