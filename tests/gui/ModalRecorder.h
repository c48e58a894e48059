// Intercepts every modal dialog and message box of the program under test:
// records its class, title and message, and answers it as the test scripted.
// A dialog the test did not script fails the test at once and is answered
// with wxID_CANCEL, so nothing ever waits for a person.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxCheckBox;
class wxDialog;
class wxWindow;

struct ModalSeen {
    wxString className;
    wxString title;
    wxString message;  // the text of a message box, empty for other dialogs
};

class ModalRecorder : public wxModalDialogHook {
public:
    ModalRecorder();
    ~ModalRecorder() override;

    // The next modal dialog is not shown; ShowModal() returns id.
    void Answer(int id);
    // The next modal dialog is shown, and act runs inside its modal loop; act
    // must end the loop (a button click through ClickButton, EndModal, ...).
    void Run(std::function<void(wxDialog*)> act);

    const std::vector<ModalSeen>& Seen() const { return m_seen; }
    // Scripted answers not yet used.
    size_t Pending() const { return m_script.size(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Step {
        int answer;                          // used when act is empty
        std::function<void(wxDialog*)> act;  // run while shown
    };
    std::deque<Step> m_script;
    struct Shown {
        wxDialog* dialog;
        std::shared_ptr<bool> open;  // false once the dialog has left its modal run
    };
    std::vector<Shown> m_shown;  // entered and not yet left
    std::vector<ModalSeen> m_seen;
};

// Runs a function as each modal dialog is about to be shown, before any
// scripted action of the recorder runs (a hook made later is called first),
// and leaves the answer to the recorder.
class ModalObserver : public wxModalDialogHook {
public:
    explicit ModalObserver(std::function<void(wxDialog*)> fn) : m_fn(std::move(fn)) { Register(); }
    ~ModalObserver() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override {
        m_fn(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_fn;
};

// Sends a button click of the child with this id, as the user would.
// Returns false when the window has no such child.
bool ClickButton(wxWindow* top, int id);

// A click on a check box, as the user's: the toolkit toggles it, then
// reports it.
void ClickCheckBox(wxCheckBox* box);

// Lets pending events run and destroyed windows go.
void PumpEvents();

// Lets events run until done() holds, looking again every few milliseconds;
// false when the seconds have passed first. For what the toolkit or the
// display does in its own time: a window painted, input arrived.
bool PumpUntil(const std::function<bool()>& done, double seconds = 60);

// Base of GUI tests: a recorder for the test's life; checks at the end that
// every scripted answer was used.
class GuiTest : public testing::Test {
protected:
    void TearDown() override;
    ModalRecorder modal;
};
