#include "ProgressDialog.h"

#include <chrono>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/layout.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "Constrain.h"

namespace {

// The dialog whose own yield is running. A close request that arrives then
// comes from the window frame, not from the operation, which closes the
// dialog only between its yields.
ProgressDialog* g_yielding = nullptr;

class YieldScope {
public:
    explicit YieldScope(ProgressDialog* dlg) : m_prev(g_yielding) { g_yielding = dlg; }
    ~YieldScope() { g_yielding = m_prev; }

private:
    ProgressDialog* m_prev;
};

// The value an abort leaves in the operation's error: negative, so the
// operation stops without an error box; the user asked for it.
const int kAborted = -1;

long long SteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

wxBEGIN_EVENT_TABLE(ProgressItemText, wxStaticText)
    EVT_TIMER(ProgressItemText::ID_SHOW, ProgressItemText::OnShowTimer)
wxEND_EVENT_TABLE()

ProgressItemText::ProgressItemText(wxWindow* parent, const wxString& label)
    // The constraints give the text its width: a long name is cut in the
    // middle (its start and its end tell most), never grown past the margin.
    : wxStaticText(parent, -1, label, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE),
      m_clock(SteadyMillis),
      m_label(label),
      m_behind(false),
      m_shownAny(false),
      m_shownAt(0),
      m_showTimer(this, ID_SHOW) {
    // The parent's paint comes before its children are drawn.
    parent->Bind(wxEVT_PAINT, &ProgressItemText::OnParentPaint, this);
}

void ProgressItemText::SetLabel(const wxString& label) {
    // Handing a label to the toolkit costs about as much as a small file's
    // transfer, and no eye follows more than a few names a second: while
    // items come faster only the label changes, and what is drawn follows.
    m_label = label;
    m_behind = true;
    ShowWhenDue();
}

void ProgressItemText::ShowWhenDue() {
    long long waited = m_clock() - m_shownAt;
    if (!m_shownAny || waited >= kSpacing)
        ShowLabel();
    else if (!m_showTimer.IsRunning())
        m_showTimer.StartOnce(static_cast<int>(kSpacing - waited));
}

void ProgressItemText::ShowLabel() {
    if (!m_behind) return;
    m_behind = false;
    m_shownAny = true;
    m_shownAt = m_clock();
    if (m_showTimer.IsRunning()) m_showTimer.Stop();
    wxStaticText::SetLabel(m_label);
}

void ProgressItemText::OnShowTimer(wxTimerEvent&) {
    // The last item before a pause: no later one came to show it.
    if (m_behind) ShowWhenDue();
}

void ProgressItemText::OnParentPaint(wxPaintEvent& event) {
    // Whenever the dialog is painted, it shows the item under way.
    ShowLabel();
    event.Skip();
}

wxBEGIN_EVENT_TABLE(ProgressDialog, wxDialog)
    EVT_BUTTON(ProgressDialog::ID_ABORT, ProgressDialog::OnAbort)
    EVT_CLOSE(ProgressDialog::OnProgressClose)
wxEND_EVENT_TABLE()

ProgressDialog::ProgressDialog(wxWindow* parent, const wxString& title, const wxString& label, int* abortFlag)
    : m_item(nullptr), m_abortFlag(abortFlag) {
    wxDialog::Create(parent, -1, title, wxDefaultPosition, wxSize(200, 120),
                     wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
    SetAutoLayout(true);

    wxPanel* panel = new wxPanel(this, -1);
    FillSameAs(panel, this);

    wxButton* abort = new wxButton(panel, ID_ABORT, "Abort");
    Constrain(abort, [&](wxLayoutConstraints& c) {
        c.centreX.SameAs(panel, wxCentreX);
        c.bottom.SameAs(panel, wxBottom, 5);
    });

    wxStaticText* labelText = new wxStaticText(panel, -1, label);
    Constrain(labelText, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 10);
        c.right.SameAs(panel, wxRight, 10);
        c.top.SameAs(panel, wxTop, 10);
    });

    m_item = new ProgressItemText(panel, "...........");
    Constrain(m_item, [&](wxLayoutConstraints& c) {
        c.left.SameAs(panel, wxLeft, 10);
        c.right.SameAs(panel, wxRight, 10);
        c.top.Below(labelText, 10);
        c.bottom.SameAs(abort, wxTop, 10);
        // Its own height, under the label: the bottom edge does not stretch it.
        c.height.AsIs();
    });

    Layout();
}

void ProgressDialog::StartBusy() {
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    YieldScope scope(this);
    wxSafeYield(this);
}

void ProgressDialog::SetItemText(const wxString& text) {
    // A name as it stands: an '&' in it is no mnemonic mark.
    m_item->SetLabelText(text);
    // Whatever waits for any window ("Abort" among it) is handled after
    // every item. With nothing waiting a yield would only cost: the idle
    // round it runs takes longer than a small file's transfer.
    if (!EventsWaiting()) return;
    YieldScope scope(this);
    wxYield();
}

bool ProgressDialog::EventsWaiting() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return true;  // no loop to ask: the yield tells
    return loop->Pending() || (wxTheApp && wxTheApp->HasPendingEvents());
}

void ProgressDialog::OnAbort(wxCommandEvent&) {
    if (m_abortFlag) *m_abortFlag = kAborted;
}

void ProgressDialog::OnProgressClose(wxCloseEvent& event) {
    if (g_yielding == this && event.CanVeto()) {
        // The frame's close box while the operation runs: stop it like
        // "Abort"; the dialog stays until the operation closes it.
        if (m_abortFlag) *m_abortFlag = kAborted;
        event.Veto();
        return;
    }
    wxEndBusyCursor();
    if (event.CanVeto()) Destroy();
}
