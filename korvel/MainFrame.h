// korvel's main window: two panes with the copy buttons between them, the
// menus, the status bar with one field per pane, help and About.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

class PaneList;
class wxHtmlHelpController;

class MainFrame : public wxFrame {
public:
    enum {
        ID_MENU_EXIT = 100,
        ID_MENU_ABOUT = 101,
        ID_MENU_OPTIONS = 102,
        ID_MENU_NEW_QXL = 105,
        ID_MENU_HELP = 106,
        ID_COPY_LEFT = 146,
        ID_COPY_RIGHT = 147
    };

    MainFrame(wxWindow* parent, const char* title, int x, int y, int width, int height);
    ~MainFrame() override;

    void BuildUI(int width, int height);
    wxImageList* CreateImageList(wxPanel* panel);
    void ChangePaneSource(int side, int kind);

    // The pane of a side: 0 left, 1 right.
    PaneList* Pane(int side) const { return side == 0 ? m_leftPane : m_rightPane; }

    void OnHelpMenu(wxCommandEvent& event);
    void OnExitMenu(wxCommandEvent& event);
    void OnOptionsMenu(wxCommandEvent& event);
    void OnAboutMenu(wxCommandEvent& event);
    void OnNewQxlFile(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);
    void OnClose(wxCloseEvent& event);

    // A copy or delete shows a progress dialog that yields to the event
    // loop between items; while one runs, no command may start another
    // operation on a driver, and the window must not close under it. The
    // copy buttons and every menu command but Exit are disabled for that
    // time and every other command handler ignores its event. A close
    // request or Exit stops the operation as "Abort" does (the item under
    // way finishes), and the window closes once the operation has ended.
    bool OperationRunning() const { return m_operations > 0; }
    void BeginOperation();
    void EndOperation();
    // A close was put off and waits for the running operation to end.
    bool ClosePending() const { return m_closePending; }

    wxBitmapButton* m_copyButtons[2];
    wxStatusBar* m_statusBar;
    PaneList* m_leftPane;
    PaneList* m_rightPane;
    wxHtmlHelpController* m_help;

private:
    // Presses "Abort" of the running operation's progress dialog.
    void AbortOperation();
    // Disables every menu command but Exit while an operation runs, and
    // enables them again.
    void HoldMenuCommands(bool hold);

    wxImageList* m_images;
    int m_operations;
    bool m_buttonWasEnabled[2];
    bool m_closePending;

    wxDECLARE_EVENT_TABLE();
};

// Holds commands off for the life of the object (see BeginOperation).
class OperationHold {
public:
    explicit OperationHold(MainFrame* frame);
    ~OperationHold();
    OperationHold(const OperationHold&) = delete;
    OperationHold& operator=(const OperationHold&) = delete;

private:
    MainFrame* m_frame;
};

// The About box's text, with this build's platform, compiler, C library and
// wxWidgets version.
wxString AboutText();
