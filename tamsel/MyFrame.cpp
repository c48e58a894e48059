/*
 * Builds tamsel's main window and answers its menu. The constructor leaves the panel and the
 * buttons null; m_panel must be set before BuildPanel, which makes the copy buttons and both lists
 * on it and ties them together by layout constraints. Device and settings commands go through the
 * application object from GetTheApp, whose device and no-disk flag are shared with the QL list.
 */
#include "MyFrame.h"

#include <wx/filedlg.h>
#include <wx/layout.h>
#include <wx/msgdlg.h>

#include "Constrain.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyOptions.h"
#include "MyPanel.h"
#include "MyQLGrid.h"
#include "Resources.h"
#include "TamselIds.h"

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_EXIT, MyFrame::OnQuit)
    EVT_MENU(ID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(ID_TOOL_VERSION, MyFrame::OnToolVersion)
    EVT_MENU(ID_OPTIONS, MyFrame::OnOptions)
    EVT_MENU(ID_DEVICE, MyFrame::OnDevice)
    EVT_SIZE(MyFrame::OnSize)
    EVT_CLOSE(MyFrame::OnClose)
wxEND_EVENT_TABLE()

wxString AboutText() {
    return wxString("tamsel ") + TAMSEL_VERSION +
           "\nThe QL floppy front end to flopkit: copies files between a QL floppy or image and a host directory.\n"
           "Copyright (C) the korvel and tamsel project.";
}

MyFrame::MyFrame(wxWindow* parent, const wxString& title, int x, int y, int width, int height)
    : wxFrame(parent, -1, title, wxPoint(x, y), wxSize(width, height), wxDEFAULT_FRAME_STYLE),
      m_panel(nullptr),
      m_toQlButton(nullptr),
      m_fromQlButton(nullptr) {}

MyFrame::~MyFrame() {
    // The QL list tests this pointer for null before it uses the window, so it must not outlive
    // the frame; a pointer that already names another frame is left alone.
    MyApp* app = GetTheApp();
    if (app && app->m_mainFrame == this) app->m_mainFrame = nullptr;
}

void MyFrame::BuildPanel() {
    MyPanel* panel = m_panel;
    panel->SetAutoLayout(true);

    m_toQlButton = new wxBitmapButton(panel, ID_COPY_TO_QL, ResourceBitmap("iconL"), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW);
    Constrain(m_toQlButton, [&](wxLayoutConstraints& c) {
        // In a panel 400 pixels high the upper button starts at 120. The lower button hangs from
        // it, and both lists take their inner edges from the lower one.
        c.top.PercentOf(panel, wxHeight, 30);
        c.centreX.SameAs(panel, wxCentreX);
    });

    m_fromQlButton = new wxBitmapButton(panel, ID_COPY_FROM_QL, ResourceBitmap("iconR"), wxDefaultPosition,
                                        wxDefaultSize, wxBU_AUTODRAW);
    Constrain(m_fromQlButton, [&](wxLayoutConstraints& c) {
        c.top.Below(m_toQlButton, 20);
        c.centreX.SameAs(m_toQlButton, wxCentreX);
    });
    // Both buttons must exist by now: a null one is passed over and would stay enabled without a
    // disk.
    EnableCopyButtons(!GetTheApp()->m_noDisk);

    panel->m_qlGrid = new MyQLGrid(panel);
    Constrain(panel->m_qlGrid, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.right.LeftOf(m_fromQlButton, 5);
        c.top.SameAs(panel, wxTop, 5);
        c.bottom.SameAs(panel, wxBottom, 10);
    });

    panel->m_fileGrid = new MyFileGrid(panel);
    Constrain(panel->m_fileGrid, [&](wxLayoutConstraints& c) {
        c.left.RightOf(m_fromQlButton, 5);
        c.right.SameAs(panel, wxRight, 5);
        c.top.SameAs(panel, wxTop, 5);
        c.bottom.SameAs(panel, wxBottom, 10);
    });

    FillSameAs(panel, this);
    Layout();
}

void MyFrame::EnableCopyButtons(bool enable) {
    if (m_toQlButton) m_toQlButton->Enable(enable);
    if (m_fromQlButton) m_fromQlButton->Enable(enable);
}

void MyFrame::OnDevice(wxCommandEvent&) {
    // "*": device nodes and images without a dot in their name stay visible.
    wxFileDialog dialog(this, "Device/Disk Image", "", "", "*", wxFD_OPEN);
    // Cancelling keeps the current device and its listing.
    if (dialog.ShowModal() != wxID_OK) return;
    GetTheApp()->m_device = std::string(dialog.GetPath().fn_str());
    m_panel->m_qlGrid->ReadDisk();
}

void MyFrame::OnOptions(wxCommandEvent&) {
    MyApp* app = GetTheApp();
    // The dialog runs inside its constructor and writes through these two references, so the
    // settings are final when it returns. The device in use, m_device, is not changed here.
    MyOptions options(this, app->m_defaultDevice, app->m_translate);
}

// This still passes through OnClose; true means that the closing cannot be vetoed.
void MyFrame::OnQuit(wxCommandEvent&) { Close(true); }

void MyFrame::OnAbout(wxCommandEvent&) { wxMessageBox(AboutText(), "About tamsel", wxOK | wxCENTRE, nullptr); }

void MyFrame::OnToolVersion(wxCommandEvent&) {
    wxMessageBox(GetTheApp()->m_toolVersion, "flopkit version", wxOK | wxCENTRE, nullptr);
}

void MyFrame::OnSize(wxSizeEvent&) { Layout(); }

void MyFrame::OnClose(wxCloseEvent& event) {
    // Hidden at once; the default handling then destroys the frame.
    Show(false);
    event.Skip();
}
