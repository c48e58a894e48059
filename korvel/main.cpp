// korvel's entry: the library's application object is MainApp. The command
// line is not examined.
#include <wx/app.h>

#include "ChildPipe.h"
#include "MainApp.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    // Before anything can start a child: a SIGCHLD ignored by whoever
    // started us would let the system reap our tools, and no exit status of
    // theirs could be read.
    RestoreChildSignal();
    return wxEntry(argc, argv);
}
