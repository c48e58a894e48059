// Test programs of the drivers and korvel's windows run with korvel's own
// application object, so GetApp() and the drivers' GetDriverHost() find what
// the program gives them.
#include "MainApp.h"

wxApp* CreateTestApp() { return new MainApp; }
