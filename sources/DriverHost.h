// What the drivers and their dialogs take from the program that runs them:
// the window their dialogs open over and the font of text views. The
// program's application object provides both; the drivers know it only
// through this.
#pragma once

#include <wx/font.h>

class wxWindow;

class DriverHost {
public:
    virtual ~DriverHost() = default;

    // The parent of the progress dialogs: the program's top window.
    virtual wxWindow* GetDialogParent() const = 0;
    // The fixed font of text views.
    virtual wxFont GetFixedFont() const = 0;
};

// The running application object as the drivers' host.
DriverHost* GetDriverHost();
