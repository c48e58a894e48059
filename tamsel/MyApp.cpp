/*
 * Starts the program: the tool is tested, the device chosen, the pictures made, and then the main
 * window is built and its two lists filled. OnInit keeps this order because later steps draw on
 * what earlier ones stored in the application object, which the windows reach through GetTheApp.
 * SetRawArguments has to run before OnInit, since the file-level variables it fills are read there
 * once.
 */
#include "MyApp.h"

#include <cstdio>
#include <cstdlib>

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "ChildPipe.h"
#include "FlopkitLines.h"
#include "HostText.h"
#include "MyFileGrid.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "MyQLGrid.h"
#include "Resources.h"
#include "TamselIds.h"

namespace {
// The program's first argument as the system handed it over, bytes intact.
bool g_haveRaw = false;
std::string g_rawDevice;
bool g_rawHasDevice = false;
}  // namespace

void SetRawArguments(int argc, char** argv) {
    g_haveRaw = true;
    // An empty argument still counts as given, so this flag, not the text, tells whether there was
    // one.
    g_rawHasDevice = argc > 1;
    g_rawDevice = argc > 1 ? argv[1] : "";
}

MyApp::MyApp()
    : m_mainFrame(nullptr), m_translate(false), m_noDisk(false), m_imageList(nullptr) {}

MyApp::~MyApp() { delete m_imageList; }

wxAppConsole* CreateTheApp() { return new MyApp; }

MyApp* GetTheApp() { return static_cast<MyApp*>(wxTheApp); }

bool MyApp::OnInit() {
    SetAppName("tamsel");
    if (!ToolCheckPasses()) {
        // Before any window: returning false would end with status 255.
        fflush(nullptr);
        exit(0);
    }
    // The arguments come split by the system: the first is the device as
    // given, blanks and quotes included; further ones are ignored.
    std::string first;
    bool given = false;
    if (g_haveRaw) {
        given = g_rawHasDevice;
        first = g_rawDevice;
    } else if (argc > 1) {
        given = true;
        first = std::string(argv[1].mb_str(wxConvFile));
    }
    ChooseDevice(given ? first.c_str() : nullptr);
    MakeImageList();
    BuildMainFrame();
    return true;
}

int MyApp::OnExit() { return 0; }

bool MyApp::CheckToolVersion() {
    char* err = nullptr;
    ChildPipe* pipe = PipeOpen("flopkit -v", "r", &err);
    if (!pipe) {
        wxString text = err ? HostText(err) : wxString();
        free(err);
        wxMessageBox(text, "spawn error", wxOK | wxCENTRE, nullptr);
        return false;
    }
    char line[80];
    char* got = PipeGets(line, sizeof line, pipe);
    // Closed before the result is tested, so that a tool that printed nothing does not leave the
    // pipe open.
    PipeClose(pipe);
    if (!got) return false;
    m_toolVersion = HostText(CutAtNewline(line));
    return true;
}

bool MyApp::ToolCheckPasses() {
    // The order of the two tests matters: m_toolVersion is filled only when CheckToolVersion
    // succeeds.
    if (CheckToolVersion() && m_toolVersion.Find("version") != wxNOT_FOUND) return true;
    wxMessageBox("Sorry, You don't appear to have a suitable version of \"flopkit\" (2.8 or later)\n", "flopkit error",
                 wxOK | wxCENTRE, nullptr);
    return false;
}

void MyApp::ChooseDevice(const char* argument) {
    const char* env = getenv("TAMS_DEVICE");
    std::string fallback = env ? env : "a:";
    m_defaultDevice = HostText(fallback);
    m_translate = true;
    // Argument "b:" with TAMS_DEVICE "c:" gives the device b: and the default c:; with neither,
    // both are a:.
    m_device = argument ? argument : fallback;
    m_noDisk = false;
}

void MyApp::MakeImageList() {
    if (m_imageList) return;
    m_imageList = new wxImageList(16, 16, true, 1);
    // The order fixes the icon numbers that HostIcon gives for the rows: up 0, folder 1, file 2,
    // exe 3.
    for (const char* name : {"up", "folder", "file", "exe"}) m_imageList->Add(ResourceIcon(name));
}

void MyApp::BuildMainFrame() {
    MyFrame* frame = new MyFrame(nullptr, "", -1, -1, -1, -1);
    m_mainFrame = frame;
    frame->SetAutoLayout(true);
    frame->SetSize(-1, -1, 550, 500, wxSIZE_USE_EXISTING);
    frame->SetIcon(ResourceIcon("ql_icon"));
    frame->SetTitle("tamsel");
    // ReadDir writes the working directory into field 1, so the bar needs two fields and must
    // exist before the lists are filled.
    frame->CreateStatusBar(2, wxSTB_DEFAULT_STYLE);

    wxMenu* fileMenu = new wxMenu;
    fileMenu->Append(ID_DEVICE, "&Device ...", "Device");
    fileMenu->Append(ID_OPTIONS, "&Options ...", "Options");
    fileMenu->Append(ID_EXIT, "E&xit", "Quit program");
    wxMenu* helpMenu = new wxMenu;
    helpMenu->Append(ID_ABOUT, "&About", "About tamsel");
    helpMenu->Append(ID_TOOL_VERSION, "&flopkit version", "flopkit version");
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(fileMenu, "&File");
    bar->Append(helpMenu, "&Help");
    frame->SetMenuBar(bar);

    MyPanel* panel = new MyPanel(frame);
    // BuildPanel works on m_panel and creates both grids, so this is set first and the lists are
    // filled only after that call.
    frame->m_panel = panel;
    panel->SetBackgroundColour(wxColour(192, 192, 192));
    frame->BuildPanel();

    panel->m_fileGrid->ReadDir();
    panel->m_qlGrid->ReadDisk();

    frame->Show(true);
    SetTopWindow(frame);
}
