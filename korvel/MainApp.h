// korvel's application object: settings and the state that panes and
// dialogs reach through GetApp(); the drivers reach its top window and fixed
// font as their DriverHost.
#pragma once

#include <wx/app.h>
#include <wx/config.h>
#include <wx/font.h>
#include <wx/string.h>

#include "DriverHost.h"

// Holds the settings for the whole run. OnInit loads them before it makes the main window and
// opens both panes' sources; panes, dialogs and drivers then read and change them through
// GetApp(). OnExit writes them back, by which time the window's destructor has put its last size
// into the width and height.
class MainFrame;

class MainApp : public wxApp, public DriverHost {
public:
    MainApp();
    ~MainApp() override;

    bool OnInit() override;
    int OnExit() override;

    void LoadSettings();
    void SaveSettings();

    wxString GetNativeDir() const { return m_nativeDir; }
    void SetNativeDir(const wxString& dir) { m_nativeDir = dir; }
    wxString GetQxlFile() const { return m_qxlFile; }
    void SetQxlFile(const wxString& file) { m_qxlFile = file; }
    wxString GetFloppyDev() const { return m_floppyDev; }
    void SetFloppyDev(const wxString& dev) { m_floppyDev = dev; }
    short GetLeftKind() const { return m_leftKind; }
    void SetLeftKind(short kind) { m_leftKind = kind; }
    short GetRightKind() const { return m_rightKind; }
    void SetRightKind(short kind) { m_rightKind = kind; }
    short GetQxlMode() const { return m_qxlMode; }
    void SetQxlMode(short mode) { m_qxlMode = mode; }
    wxFont GetFixedFont() const override { return m_fixedFont; }
    void SetFixedFont(const wxFont& font) { m_fixedFont = font; }
    void SetWidth(int width) { m_width = width; }
    void SetHeight(int height) { m_height = height; }
    wxString GetHelpDir() const { return m_helpDir; }
    // Kind 0 gives the host directory and 1 the floppy device; any other number gives the QXL
    // file.
    wxString GetSourcePath(int kind) const;
    wxWindow* GetDialogParent() const override { return GetTopWindow(); }

    MainFrame* m_frame;
    // Owned here. SaveSettings deletes it, which writes the file, and leaves null, so users test
    // it first late in the run.
    wxConfigBase* m_config;
    int m_width;
    int m_height;
    short m_qxlMode;
    short m_rightKind;
    short m_leftKind;
    wxString m_nativeDir;
    wxString m_qxlFile;
    wxString m_floppyDev;
    wxString m_helpDir;
    wxFont m_fixedFont;
};

MainApp* GetApp();
