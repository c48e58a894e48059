// The modeless window of a running copy or delete, with its "Abort" button.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// The item text of a progress dialog. Its label is always the item under
// way: every SetLabel sets it, and GetLabel tells it. What the toolkit draws
// follows the label at once while items come slowly, and while they come
// faster at most every kSpacing ms, whenever the dialog is painted, and
// kSpacing ms after the last item should no later one come.
class ProgressItemText : public wxStaticText {
public:
    enum { ID_SHOW = 5002 };

    // Milliseconds on a clock that never goes back; tests set their own.
    typedef long long (*Clock)();
    static constexpr long long kSpacing = 20;

    ProgressItemText(wxWindow* parent, const wxString& label);

    void SetLabel(const wxString& label) override;
    // The label last handed to the toolkit to draw.
    wxString GetShownLabel() const { return m_shownLabel; }

    void OnShowTimer(wxTimerEvent& event);
    void OnParentPaint(wxPaintEvent& event);

    Clock m_clock;

private:
    // Shows the label now when the spacing allows, else once it does.
    void ShowWhenDue();
    // Hands the label to the toolkit when it draws an earlier one.
    void ShowLabel();

    wxString m_shownLabel;
    bool m_behind;  // the toolkit draws an earlier label
    bool m_shownAny;
    long long m_shownAt;
    wxTimer m_showTimer;

    wxDECLARE_EVENT_TABLE();
};

class ProgressDialog : public wxDialog {
public:
    enum { ID_ABORT = 5001 };

    ProgressDialog(wxWindow* parent, const wxString& title, const wxString& label, int* abortFlag);

    void StartBusy();
    void SetItemText(const wxString& text);

    void OnAbort(wxCommandEvent& event);
    void OnProgressClose(wxCloseEvent& event);

    wxStaticText* m_item;
    int* m_abortFlag;

private:
    wxDECLARE_EVENT_TABLE();
};
