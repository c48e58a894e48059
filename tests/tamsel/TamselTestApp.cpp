// tamsel's test programs run with tamsel's application object, without its
// start-up check (which ends the process) and without a main window: each
// test builds its own.
#include "MyApp.h"

namespace {
class TestApp : public MyApp {
public:
    bool OnInit() override {
        SetAppName("tamsel");
        MakeImageList();
        return true;
    }
};
}  // namespace

wxApp* CreateTestApp() { return new TestApp; }
