// Test main for GUI tests: runs a wxApp under the (virtual) display, then the
// tests inside it. A program may supply its own application object by
// defining CreateTestApp().
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "TestEnv.h"

namespace {
class PlainTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// An assertion of the toolkit fails the running test at once, with its
// text, instead of waiting for someone to answer the toolkit's own dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func.utf8_str() << ": " << cond.utf8_str()
                                          << " " << msg.utf8_str();
}
}  // namespace

__attribute__((weak)) wxApp* CreateTestApp() { return new PlainTestApp; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    testenv::Setup();
    wxApp* app = CreateTestApp();
    wxApp::SetInstance(app);
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot initialise the GUI (is DISPLAY set?)\n");
        return 1;
    }
    if (!app->CallOnInit()) {
        fprintf(stderr, "application initialisation failed\n");
        wxEntryCleanup();
        return 1;
    }
    int rc = RUN_ALL_TESTS();
    app->OnExit();
    wxEntryCleanup();
    return rc;
}
