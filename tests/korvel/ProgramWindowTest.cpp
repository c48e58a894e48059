// The korvel executable's own window, as the X display shows it: where the
// stored settings put it, and what it writes back when it is closed.
#include <string>

#include <gtest/gtest.h>

#include <wx/gdicmn.h>

#include "KorvelTestUtil.h"
#include "StartedProgram.h"

using namespace kt;

namespace {

class ProgramWindowTest : public KorvelTest {
protected:
    // Starts korvel in the scratch area with its output in a file; its
    // main window once mapped, 0 when none came.
    XWindowId StartKorvel(StartedProgram& program) {
        ProgramLaunch launch;
        launch.path = KORVEL_EXECUTABLE;
        launch.args = {"korvel"};
        launch.dir = m_dir;
        launch.output = Output();
        if (!program.Start(launch)) return 0;
        return program.WaitForWindow("korvel", 30);
    }
    std::string Output() const { return m_dir + "/korvel.out"; }
};

// A stored size past the screen's edges: the window opens on the screen,
// and its real size is what the next start reads.
TEST_F(ProgramWindowTest, StoredSizeLargerThanTheScreenOpensOnIt) {
    const wxSize screen = wxGetDisplaySize();
    WriteStore({{"left", "-1"}, {"right", "-1"}, {"Width", "999999999"}, {"Height", "999999999"}});
    StartedProgram korvel;
    XWindowId window = StartKorvel(korvel);
    ASSERT_NE(window, 0u) << testenv::ReadFile(Output());
    wxRect area = korvel.Area(window);
    EXPECT_EQ(area.GetSize(), screen);
    EXPECT_TRUE(wxRect(wxPoint(0, 0), screen).Contains(area))
        << area.x << "," << area.y << " " << area.width << "x" << area.height;
    korvel.RequestClose(window);
    EXPECT_EQ(korvel.WaitForExit(30), 0) << testenv::ReadFile(Output());
    EXPECT_EQ(StoreValue("Width"), std::to_string(area.width));
    EXPECT_EQ(StoreValue("Height"), std::to_string(area.height));
}

}  // namespace
