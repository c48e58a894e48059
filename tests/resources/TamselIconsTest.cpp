// tamsel's two lists share one image list: the row icons, each at its index.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "ModalRecorder.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyQLGrid.h"
#include "RowIcons.h"

namespace {

TEST(TamselRowIcons, BothListsShowEachIconAtItsIndex) {
    wxFrame* frame = new wxFrame(nullptr, -1, "lists");
    MyQLGrid* ql = new MyQLGrid(frame);
    MyFileGrid* host = new MyFileGrid(frame);
    EXPECT_EQ(ql->GetImageList(wxIMAGE_LIST_SMALL), GetTheApp()->m_imageList);
    EXPECT_EQ(host->GetImageList(wxIMAGE_LIST_SMALL), GetTheApp()->m_imageList);
    ExpectRowIcons(GetTheApp()->m_imageList);
    frame->Destroy();
    PumpEvents();
}

}  // namespace
