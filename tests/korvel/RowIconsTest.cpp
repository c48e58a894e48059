// korvel's two panes share the main window's image list: the row icons,
// each at its index.
#include <gtest/gtest.h>

#include "KorvelTestUtil.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "RowIcons.h"

using namespace kt;

namespace {

class RowIconsTest : public KorvelTest {};

TEST_F(RowIconsTest, BothPanesShowEachIconAtItsIndex) {
    WriteStore({{"left", "0"}, {"right", "-1"}, {"Device", m_host}});
    Start();
    EXPECT_EQ(Left()->GetImageList(wxIMAGE_LIST_SMALL), Right()->GetImageList(wxIMAGE_LIST_SMALL));
    ExpectRowIcons(Left()->GetImageList(wxIMAGE_LIST_SMALL));
}

}  // namespace
