// Test programs of the drivers and korvel's windows run with korvel's own
// application object, so GetApp() works as the code under test expects.
#include "MainApp.h"

wxApp* CreateTestApp() { return new MainApp; }
