// tamsel's entry: the child signal reset first, then the toolkit's start-up
// with tamsel's application object.
#include <wx/app.h>
#include <wx/init.h>

#include "ChildPipe.h"
#include "MyApp.h"

namespace {
wxAppInitializer g_registerApp(CreateTheApp);
}

int main(int argc, char** argv) {
    RestoreChildSignal();
    SetRawArguments(argc, argv);
    return wxEntry(argc, argv);
}
