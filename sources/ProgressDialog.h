// The modeless window of a running copy or delete, with its "Abort" button.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// The item text of a progress dialog. Its label is always the item under
// way: every SetLabel sets it, and GetLabel tells it. What is drawn follows
// the label at once while items come slowly; while they come faster, at
// most every kSpacing ms, whenever the dialog is painted, and kSpacing ms
// after the last item should no later one come.
class ProgressItemText : public wxStaticText {
public:
    enum { ID_SHOW = 5002 };

    // Milliseconds on a clock that never goes back; tests set their own.
    typedef long long (*Clock)();
    static constexpr long long kSpacing = 20;

    ProgressItemText(wxWindow* parent, const wxString& label);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

    void OnShowTimer(wxTimerEvent& event);
    void OnParentPaint(wxPaintEvent& event);

    Clock m_clock;

private:
    // Shows the label now when the spacing allows, else once it does.
    void ShowWhenDue();
    // Hands the label to the toolkit when it draws an earlier one.
    void ShowLabel();

    // The item under way. The library's own label is the one drawn (and it
    // hands the toolkit nothing for a label equal to it), so this is apart.
    wxString m_label;
    bool m_behind;  // an earlier label is drawn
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
    // Whether an event of any window waits to be handled.
    static bool EventsWaiting();

    wxDECLARE_EVENT_TABLE();
};
