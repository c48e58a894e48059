// tamsel's application object: the tool check, the device, the no-disk
// flag, the shared image list and the main window.
#pragma once

#include <string>

#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/string.h>

class MyFrame;

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Runs "flopkit -v" and keeps its first line; false when the tool could
    // not be started (after the "spawn error" box) or printed nothing.
    bool CheckToolVersion();
    // CheckToolVersion and the word "version" in its line; shows the
    // "flopkit error" box when either fails.
    bool ToolCheckPasses();

    // The default device from TAMS_DEVICE (else "a:"), and the device: the
    // argument when there is one (NULL: none), else the default.
    void ChooseDevice(const char* argument);
    // The 16x16 pictures of both lists, made once.
    void MakeImageList();
    // Builds the main window, fills both lists and shows it.
    void BuildMainFrame();

    MyFrame* m_mainFrame;
    wxString m_defaultDevice;
    std::string m_device;  // bytes, as given: goes into every command line
    wxString m_toolVersion;
    bool m_translate;
    bool m_noDisk;
    wxImageList* m_imageList;
};

wxAppConsole* CreateTheApp();
// main hands over the arguments as bytes before the toolkit converts them.
void SetRawArguments(int argc, char** argv);
MyApp* GetTheApp();
