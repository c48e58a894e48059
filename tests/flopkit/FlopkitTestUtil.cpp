/*
 * Gives the floppy driver tests their shared helpers: name and dialog-text extraction, a
 * destination that logs a call before running the test's hook, and a fixture whose driver must
 * open without error.
 */
#include "FlopkitTestUtil.h"

#include <wx/stattext.h>

#include "ProgressDialog.h"

namespace flop {

namespace {

std::string Std(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

std::vector<std::string> Names(const std::vector<SourceEntry>& listing) {
    std::vector<std::string> names;
    for (const SourceEntry& e : listing) names.push_back(e.name);
    return names;
}

ProgressTexts TextsOf(ProgressDialog* dialog) {
    ProgressTexts t;
    if (!dialog) return t;
    t.title = Std(dialog->GetTitle());
    t.item = Std(dialog->m_item->GetLabel());
    for (wxWindow* child : dialog->m_item->GetParent()->GetChildren()) {
        wxStaticText* text = dynamic_cast<wxStaticText*>(child);
        // The caption is found as the static text that shares m_item's parent but is not m_item.
        if (text && text != dialog->m_item) t.label = Std(text->GetLabel());
    }
    return t;
}

int RecordingDst::MkDir(const std::string& name, int) {
    calls.push_back(Call{"MkDir", name, testenv::CurrentDir(), "", false});
    if (onCall) onCall(calls.back());
    return 0;
}

int RecordingDst::CopyInFile(const std::string& relNativePath) {
    bool existed = testenv::Exists(relNativePath);
    // The bytes are read now, because the driver's temporary file does not outlast the call for
    // long.
    calls.push_back(Call{"CopyInFile", relNativePath, testenv::CurrentDir(), testenv::ReadFile(relNativePath), existed});
    if (onCall) onCall(calls.back());
    return 0;
}

void FloppyTest::SetUp() { SetUpFloppy("flop", "FLOP"); }

void FloppyTest::TearDown() {
    TearDownFloppy();
    PumpEvents();
    GuiTest::TearDown();
}

std::unique_ptr<FlopkitDriver> FloppyTest::Open() {
    std::unique_ptr<FlopkitDriver> d(new FlopkitDriver(m_image));
    // EXPECT does not stop the test, so the driver is handed back even after a failed check.
    EXPECT_EQ(d->m_error, 0);
    return d;
}

}  // namespace flop
