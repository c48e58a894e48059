/*
 * Builds the main window and carries out its commands: copying between the panes, changing their
 * sources, formatting a new container and showing help. A copy runs under an OperationHold, which
 * counts running operations and keeps the copy buttons and menus disabled until the last one ends.
 * Events are still handled during a copy, so the command handlers first ask OperationRunning(). A
 * close that arrives in that time only aborts the copy and is remembered; EndOperation then closes
 * the window. BuildUI has to run before a pane is given a source, since it makes the panes and
 * buttons.
 */
#include "MainFrame.h"

#include <cerrno>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/html/helpctrl.h>
#include <wx/layout.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "Constrain.h"
#include "HostText.h"
#include "MainApp.h"
#include "OptionsDialog.h"
#include "PaneList.h"
#include "ProblemBox.h"
#include "ProgressDialog.h"
#include "QxlFormatDialog.h"
#include "Resources.h"
#include "SettingPath.h"
#include "SourceDriver.h"
#include "ToolText.h"

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(MainFrame::ID_MENU_HELP, MainFrame::OnHelpMenu)
    EVT_MENU(MainFrame::ID_MENU_EXIT, MainFrame::OnExitMenu)
    EVT_MENU(MainFrame::ID_MENU_OPTIONS, MainFrame::OnOptionsMenu)
    EVT_MENU(MainFrame::ID_MENU_ABOUT, MainFrame::OnAboutMenu)
    EVT_MENU(MainFrame::ID_MENU_NEW_QXL, MainFrame::OnNewQxlFile)
    EVT_BUTTON(MainFrame::ID_COPY_LEFT, MainFrame::OnCopy)
    EVT_BUTTON(MainFrame::ID_COPY_RIGHT, MainFrame::OnCopy)
    EVT_MENU_HIGHLIGHT_ALL(MainFrame::OnMenuHighlight)
    EVT_CLOSE(MainFrame::OnClose)
wxEND_EVENT_TABLE()

namespace {

// Two steps are needed because # does not expand its argument: KORVEL_STR2(__GNUC__) alone would
// give the text "__GNUC__", while going through KORVEL_STR gives the number.
#define KORVEL_STR2(x) #x
#define KORVEL_STR(x) KORVEL_STR2(x)

// The pieces of the About box's build line.
const char* BuildPlatform() {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Win32";
#else
    return "Unix";
#endif
}

// clang is asked for first because it defines __GNUC__ as well and would otherwise be named as
// GCC.
const char* BuildCompiler() {
#if defined(__clang__)
    return "clang " KORVEL_STR(__clang_major__) "." KORVEL_STR(__clang_minor__);
#elif defined(__GNUC__)
    return "GCC " KORVEL_STR(__GNUC__) "." KORVEL_STR(__GNUC_MINOR__);
#else
    return "C++ compiler";
#endif
}

const char* BuildCLibrary() {
#if defined(__GLIBC__)
    return "GNU C Library " KORVEL_STR(__GLIBC__) "." KORVEL_STR(__GLIBC_MINOR__);
#else
    return "C library";
#endif
}

// A stored size may come from a larger display or a hand edit: no side is
// larger than the display's.
wxSize CutToDisplay(wxSize size) {
    // Each side is cut by itself: 3000 x 500 on a 1920 x 1080 display becomes 1920 x 500.
    size.DecTo(wxGetDisplaySize());
    return size;
}

}  // namespace

wxString AboutText() {
    wxString text;
    text << "korvel is a graphical front end to the free programs volkit and flopkit: "
            "it shows QXL.WIN files, QL floppies and floppy images beside a host directory "
            "and copies files between them.\n\n";
    text << "Written by the korvel project.\n";
    text << "Pictures and help book drawn and written by the korvel project.\n\n";
    // __DATE__ is the day this source file was compiled, which an incremental build does not renew
    // when only other files change.
    text << "korvel  v0.09 " << BuildPlatform() << "/" << BuildCompiler() << " (" << BuildCLibrary() << ") "
         << wxVERSION_STRING << " " << __DATE__;
    return text;
}

MainFrame::MainFrame(wxWindow* parent, const char* title, int x, int y, int width, int height)
    : m_copyButtons{nullptr, nullptr},
      m_statusBar(nullptr),
      m_leftPane(nullptr),
      m_rightPane(nullptr),
      m_help(nullptr),
      m_images(nullptr),
      m_operations(0),
      m_buttonWasEnabled{false, false},
      m_closePending(false) {
    wxFrame::Create(parent, -1, title, wxPoint(x, y), wxSize(width, height), wxDEFAULT_FRAME_STYLE);

    MainApp* app = GetApp();
    wxString helpDir = app->m_helpDir;
    // The stored directory wins; the environment variable counts only when the setting is empty.
    // With neither, m_help stays null and OnHelpMenu shows a hint instead.
    if (helpDir.empty()) wxGetEnv("KORVEL_HELP_DIR", &helpDir);
    if (helpDir.empty()) return;
    if (helpDir.EndsWith("\\")) helpDir.RemoveLast();
    // The book's pages are read later, when the host pane may have moved.
    helpDir = AbsoluteSettingPath(helpDir);

    m_help = new wxHtmlHelpController(wxHF_DEFAULTSTYLE);
    m_help->UseConfig(app->m_config, "");
    m_help->SetTempDir("");
    // A book that cannot be opened is not reported (the library would say
    // so in a box of its own); Help then opens an empty help window.
    wxLogNull quiet;
    m_help->AddBook(helpDir + "/korvel.hhp", false);
}

// The order matters: the drivers go while their panes still exist, the size is read while the
// window still has one, and the image list goes only after both panes have let go of it.
MainFrame::~MainFrame() {
    for (int side = 0; side < 2; ++side) {
        PaneList* pane = Pane(side);
        if (pane && pane->m_driver) pane->DropDriver();
    }
    MainApp* app = GetApp();
    wxSize size = GetSize();
    app->m_width = size.x;
    app->m_height = size.y;
    // The controller has a frame only once help has been displayed. Its layout is written while
    // the configuration object still exists, because SaveSettings deletes that later.
    if (m_help && m_help->GetFrame()) {
        if (app->m_config) m_help->WriteCustomization(app->m_config, "");
        m_help->GetFrame()->Close(true);
    }
    delete m_help;
    // The panes go with the window's children, after this body: they must
    // not keep the image list that goes now.
    for (int side = 0; side < 2; ++side)
        if (Pane(side)) Pane(side)->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete m_images;
    // Only a pointer to this very window is cleared, so that GetApp()->m_frame does not outlive
    // it.
    if (app->m_frame == this) app->m_frame = nullptr;
}

void MainFrame::BuildUI(int width, int height) {
    SetAutoLayout(true);
    SetTitle("korvel");
    m_statusBar = CreateStatusBar(2);
    SetSize(CutToDisplay(wxSize(width, height)));

    // No tear-off style: here it adds a visible tear-off item.
    wxMenu* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENU_OPTIONS, "&Options ...\tCtrl-O", "");
    fileMenu->Append(ID_MENU_NEW_QXL, "&New QXL File ...\tCtrl-N", "");
    fileMenu->Append(ID_MENU_EXIT, "&Exit\tCtrl-Q", "");
    wxMenu* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENU_ABOUT, "&About\tCtrl-A", "");
    helpMenu->Append(ID_MENU_HELP, "&Help\tCtrl-H", "");
    wxMenuBar* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "&File");
    menuBar->Append(helpMenu, "&Help");
    SetMenuBar(menuBar);

    wxPanel* panel = new wxPanel(this, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetBackgroundColour(wxColour(192, 192, 192));

    // This call also creates the two copy buttons, so it has to come before the constraints that
    // use them.
    m_images = CreateImageList(panel);

    // The upper button starts at 30 percent of the panel's height, at 120 on a panel 400 pixels
    // high. The lower one hangs 20 pixels below it, and the panes take the width left on either
    // side.
    Constrain(m_copyButtons[0], [&](wxLayoutConstraints& c) {
        c.centreX.SameAs(panel, wxCentreX);
        c.top.PercentOf(panel, wxHeight, 30);
    });

    Constrain(m_copyButtons[1], [&](wxLayoutConstraints& c) {
        c.centreX.SameAs(m_copyButtons[0], wxCentreX);
        c.top.SameAs(m_copyButtons[0], wxBottom, 20);
    });

    m_leftPane = new PaneList(panel, m_images, 0);
    Constrain(m_leftPane, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 5);
        c.right.SameAs(m_copyButtons[1], wxLeft, 5);
        c.top.SameAs(panel, wxTop, 5);
        c.bottom.SameAs(panel, wxBottom, 10);
    });

    m_rightPane = new PaneList(panel, m_images, 1);
    Constrain(m_rightPane, [&](wxLayoutConstraints& c) {
        c.left.SameAs(m_copyButtons[1], wxRight, 5);
        c.right.SameAs(panel, wxRight, 5);
        c.top.SameAs(panel, wxTop, 5);
        c.bottom.SameAs(panel, wxBottom, 10);
    });

    FillSameAs(panel, this);

    // Button and pane share an index by destination: button 0 copies into the left pane, button 1
    // into the right one.
    m_copyButtons[0]->Disable();
    m_copyButtons[1]->Disable();
    Layout();
}

wxImageList* MainFrame::CreateImageList(wxPanel* panel) {
    // An image's index is its place in this order: up 0, folder 1, file 2, exe 3. A new icon
    // belongs at the end, or the later indexes shift.
    wxImageList* images = new wxImageList(16, 16, true, 1);
    images->Add(ResourceIcon("up"));
    images->Add(ResourceIcon("folder"));
    images->Add(ResourceIcon("file"));
    images->Add(ResourceIcon("exe"));
    SetIcon(ResourceIcon("ql_icon"));
    m_copyButtons[0] = new wxBitmapButton(panel, ID_COPY_LEFT, ResourceBitmap("iconL"), wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator);
    m_copyButtons[1] = new wxBitmapButton(panel, ID_COPY_RIGHT, ResourceBitmap("iconR"), wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator);
    return images;
}

// The old driver is dropped first, whatever follows. SOURCE_NONE thus empties the pane, and so
// does a source that leaves no driver after SetSource: the list is then not filled.
void MainFrame::ChangePaneSource(int side, int kind) {
    PaneList* pane = Pane(side);
    pane->DropDriver();
    if (kind == SOURCE_NONE) return;
    pane->SetSource(static_cast<short>(kind));
    if (pane->m_driver) pane->FillList();
}

void MainFrame::OnCopy(wxCommandEvent& event) {
    if (OperationRunning()) return;
    bool intoLeft = event.GetId() == ID_COPY_LEFT;
    PaneList* dst = intoLeft ? m_leftPane : m_rightPane;
    PaneList* src = intoLeft ? m_rightPane : m_leftPane;
    if (!dst->m_driver || !src->m_driver) return;
    std::vector<int> rows = src->GetSelectedRows();
    if (rows.empty()) return;

    // Lives to the end of the handler, so the lists are refreshed before the hold ends and a
    // remembered close can go ahead.
    OperationHold hold(this);
    SourceDriver* from = src->m_driver;
    SourceDriver* to = dst->m_driver;
    // A host destination is asked about first: the source's driver copies out with no target
    // driver. With a host source the destination's driver fetches the rows itself. With no host
    // pane, the source copies out straight to the other driver. Copying left from a container to a
    // host directory takes the first branch, and so does host to host.
    if (to->m_native)
        from->CopyOut(&rows, nullptr);
    else if (from->m_native)
        to->CopyIn(from, &rows);
    else
        from->CopyOut(&rows, to);

    // Only the destination is listed again; the source's list stays as it was, so the row numbers
    // in rows still fit it for Deselect.
    to->LoadDir(".");
    dst->FillList();
    src->Deselect(rows);
}

void MainFrame::OnOptionsMenu(wxCommandEvent&) {
    if (OperationRunning()) return;
    MainApp* app = GetApp();
    OptionsDialog* dialog = new OptionsDialog(this, "Options");
    dialog->ShowModal();
    int changes = dialog->GetChanges();
    // The sources change before the mode is handed out below, so that a driver made here receives
    // it too. Both bits may be set at once.
    if (changes & OptionsDialog::CHANGED_LEFT) ChangePaneSource(0, app->m_leftKind);
    if (changes & OptionsDialog::CHANGED_RIGHT) ChangePaneSource(1, app->m_rightKind);
    // Every use hands the I/O mode to both drivers again, changed or not.
    for (int side = 0; side < 2; ++side) {
        SourceDriver* driver = Pane(side)->m_driver;
        // SetMode's answer decides whether this side may be copied into; zero disables the button
        // that points at it.
        if (driver) m_copyButtons[side]->Enable(driver->SetMode(app->m_qxlMode) != 0);
    }
    dialog->Destroy();
}

void MainFrame::OnNewQxlFile(wxCommandEvent&) {
    if (OperationRunning()) return;
    wxString file = "/tmp/*.WIN";
    wxString label = "korvel formatted";
    int sizeMb = 8;
    QxlFormatDialog* dialog = new QxlFormatDialog(this, "Disk Format", &file, &label, &sizeMb);
    int answer = dialog->ShowModal();
    dialog->Destroy();
    if (answer != wxID_OK) return;

    // The tool has no end-of-options mark: neither the size nor the label
    // may stand there as an option; a relative file name gets "./".
    std::string labelBytes = HostBytes(label);
    std::string sizeText = std::to_string(sizeMb);
    if (ReadsAsOption(sizeText)) {
        ShowError(EINVAL, sizeText);
        return;
    }
    if (ReadsAsOption(labelBytes)) {
        ShowError(EINVAL, labelBytes);
        return;
    }
    // NotAnOption works on the bare name, before the quoting, so that its "./" becomes part of the
    // argument. For disk.win and 8 the tool receives ./disk.win, 8 and the label, in that order;
    // the quotes keep a label with blanks in one piece.
    std::string command = "volkit -W " + QuoteArg(NotAnOption(HostBytes(file))) + " " + QuoteArg(sizeText) + " " +
                          QuoteArg(labelBytes);
    RunAndWait(command.c_str(), nullptr);
}

void MainFrame::OnHelpMenu(wxCommandEvent&) {
    if (OperationRunning()) return;
    // Decided once, when the window was made: a help directory set afterwards takes effect at the
    // next start.
    if (m_help) {
        m_help->Display("Main page");
        return;
    }
    wxMessageBox("You must set the environment variable\nKORVEL_HELP_DIR\nTo access korvel help", "Help",
                 wxOK | wxICON_INFORMATION);
}

void MainFrame::OnAboutMenu(wxCommandEvent&) {
    if (OperationRunning()) return;
    wxMessageBox(AboutText(), "About korvel", wxOK | wxICON_INFORMATION);
}

void MainFrame::OnExitMenu(wxCommandEvent&) {
    // Also during an operation: the close stops it (see OnClose).
    Close(false);
}

void MainFrame::OnMenuHighlight(wxMenuEvent&) {
    // Nothing: the status bar keeps the panes' paths.
}

void MainFrame::OnClose(wxCloseEvent& event) {
    if (!OperationRunning()) {
        event.Skip();  // the library's own handling destroys the window
        return;
    }
    // Destroying the window now would delete both drivers under the running
    // operation: it is stopped as "Abort" stops it, and the window closes
    // when it has ended.
    m_closePending = true;
    // The pending flag is already set here, so EndOperation finds it however soon the operation
    // ends.
    AbortOperation();
    // Veto may only be called on a close that allows it; the library asserts otherwise.
    if (event.CanVeto()) event.Veto();
}

// Sends the progress dialog the event a click on its "Abort" button would send, so both ways of
// stopping share one path. Either pane's driver may own the dialog, and without one nothing
// happens.
void MainFrame::AbortOperation() {
    for (int side = 0; side < 2; ++side) {
        SourceDriver* driver = Pane(side) ? Pane(side)->m_driver : nullptr;
        if (driver && driver->m_progress) {
            wxCommandEvent abort(wxEVT_BUTTON, ProgressDialog::ID_ABORT);
            abort.SetEventObject(driver->m_progress);
            driver->m_progress->GetEventHandler()->ProcessEvent(abort);
        }
    }
}

void MainFrame::BeginOperation() {
    // Only the step from 0 to 1 records the button states. A nested call would record them as
    // already disabled, and they would stay so after the end.
    if (m_operations++ > 0) return;
    for (int side = 0; side < 2; ++side) {
        m_buttonWasEnabled[side] = m_copyButtons[side]->IsEnabled();
        m_copyButtons[side]->Disable();
    }
    HoldMenuCommands(true);
}

void MainFrame::EndOperation() {
    // With two operations begun, the first end brings the count from 2 to 1 and returns; the
    // second reaches 0 and restores. An end without a begin leaves the count at 0.
    if (m_operations == 0 || --m_operations > 0) return;
    for (int side = 0; side < 2; ++side) m_copyButtons[side]->Enable(m_buttonWasEnabled[side]);
    HoldMenuCommands(false);
    // The count is 0 by now, so OnClose lets this close through instead of putting it off again.
    if (m_closePending) {
        m_closePending = false;
        // The window goes at the next idle time, after the handler that ran
        // the operation has returned.
        Close(true);
    }
}

// Releasing enables every item except Exit without regard to its earlier state, unlike the
// buttons, whose states are kept.
void MainFrame::HoldMenuCommands(bool hold) {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    // Exit stays: it is how a user stops the operation and leaves.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            if (item->GetId() != ID_MENU_EXIT) item->Enable(!hold);
}

// Ties begin and end to a scope, so an early return or an exception still ends the operation. A
// null frame makes both do nothing.
OperationHold::OperationHold(MainFrame* frame) : m_frame(frame) {
    if (m_frame) m_frame->BeginOperation();
}

OperationHold::~OperationHold() {
    if (m_frame) m_frame->EndOperation();
}
