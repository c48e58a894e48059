/*
 * Lets a busy GUI thread handle waiting events of chosen categories, once or repeatedly until a
 * temporary paint handler has seen the window drawn.
 */
#include "Repaint.h"

#include <memory>

#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

void HandleWindowEvents(bool input) {
    long categories = wxEVT_CATEGORY_UI | (input ? wxEVT_CATEGORY_USER_INPUT : 0);
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(categories);
        return;
    }
    // Outside any loop (before the main loop runs) one made for the moment.
    std::unique_ptr<wxEventLoopBase> loop(new wxGUIEventLoop);
    loop->YieldFor(categories);
}

void HandleWindowEventsUntilDrawn(wxWindow* window, bool input) {
    bool drawn = false;
    auto onPaint = [&drawn](wxPaintEvent& event) {
        event.Skip();
        drawn = true;
    };
    window->Bind(wxEVT_PAINT, onPaint);
    HandleWindowEvents(input);
    for (int waited = 0; !drawn && waited < 250 && window->IsShownOnScreen(); ++waited) {
        wxMilliSleep(1);
        HandleWindowEvents(input);
    }
    // The handler refers to the local drawn, so it must not outlive this call; Unbind needs the
    // same named object as Bind.
    window->Unbind(wxEVT_PAINT, onPaint);
}
