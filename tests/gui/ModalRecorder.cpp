/*
 * Plays a test's script against modal dialogs and drives windows with made-up events. The toolkit
 * calls Enter before a modal dialog runs. Enter records the dialog, takes the front step of
 * m_script, and either returns its answer as the result or queues its action on the dialog, to run
 * in the modal loop. Exit then marks the dialog as left, so a late action does nothing. Steps are
 * used first in, first out, so a test scripts them in the order its dialogs appear.
 */
#include "ModalRecorder.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

ModalRecorder::ModalRecorder() { Register(); }

ModalRecorder::~ModalRecorder() { Unregister(); }

void ModalRecorder::Answer(int id) { m_script.push_back({id, {}}); }

// act must not be empty: Enter tells an action from a plain answer by it alone.
void ModalRecorder::Run(std::function<void(wxDialog*)> act) {
    m_script.push_back({wxID_NONE, std::move(act)});
}

int ModalRecorder::Enter(wxDialog* dialog) {
    // Some toolkit dialogs (GTK's file dialog) pass the hook a second time
    // from inside their own ShowModal: that is the same dialog being shown.
    for (const Shown& shown : m_shown)
        if (shown.dialog == dialog) return wxID_NONE;
    ModalSeen seen;
    if (dialog->GetClassInfo()) seen.className = dialog->GetClassInfo()->GetClassName();
    seen.title = dialog->GetTitle();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        seen.message = box->GetMessage();
        if (!box->GetExtendedMessage().empty()) seen.message += "\n" + box->GetExtendedMessage();
    }
    m_seen.push_back(seen);

    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected modal dialog " << seen.className << " \"" << seen.title
                      << "\": " << seen.message;
        return wxID_CANCEL;
    }
    Step step = std::move(m_script.front());
    m_script.pop_front();
    if (!step.act) return step.answer;
    auto act = std::move(step.act);
    // The action runs from the dialog's own loop; a dialog that ended itself
    // before then is not acted on any more (it may be on its way out).
    auto open = std::make_shared<bool>(true);
    m_shown.push_back(Shown{dialog, open});
    // The lambda holds its own share of the flag, because Exit may erase the m_shown entry before
    // the lambda runs.
    dialog->CallAfter([dialog, act, open] {
        if (*open && dialog->IsModal()) act(dialog);
    });
    // wxID_NONE tells the toolkit to go on and show the dialog; another value would become
    // ShowModal's result.
    return wxID_NONE;
}

void ModalRecorder::Exit(wxDialog* dialog) {
    auto it = std::find_if(m_shown.begin(), m_shown.end(), [dialog](const Shown& s) { return s.dialog == dialog; });
    // A dialog entered twice also leaves twice: the first time drops the entry, the second finds
    // none.
    if (it == m_shown.end()) return;
    *it->open = false;
    m_shown.erase(it);
}

bool ClickButton(wxWindow* top, int id) {
    wxWindow* w = top->FindWindow(id);
    if (!w) return false;
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(w);
    return w->GetEventHandler()->ProcessEvent(ev);
}

void ClickCheckBox(wxCheckBox* box) {
    // SetValue sends no event, so the handler is called by hand, after the toggle so that it reads
    // the new state.
    box->SetValue(!box->GetValue());
    wxCommandEvent ev(wxEVT_CHECKBOX, box->GetId());
    ev.SetEventObject(box);
    ev.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(ev);
}

void PumpEvents() {
    if (!wxTheApp) return;
    // A handler may queue further events, so one round is not enough; a fixed count keeps this
    // finite.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();  // also deletes destroyed windows
        wxTheApp->Yield(true);
    }
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
    wxStopWatch watch;
    for (;;) {
        PumpEvents();
        if (done()) return true;
        if (watch.Time() >= seconds * 1000) return false;
        wxMilliSleep(5);
    }
}

void GuiTest::TearDown() {
    // Events still waiting may open a dialog that uses a scripted answer, so they run before the
    // count.
    PumpEvents();
    EXPECT_EQ(modal.Pending(), 0u) << "scripted dialog answers left unused";
}
