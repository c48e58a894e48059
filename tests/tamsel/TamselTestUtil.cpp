/*
 * Builds the application's main window for a test, drives it and reads its lists back. Start sets
 * m_frame, which Click and the list accessors go through without a check, so it must run first.
 * ExpectCopies scripts the progress dialogs and hooks their painting, and what they show gathers
 * in m_copies while the copier runs. TearDown undoes this in turn: observer, windows, then the
 * floppy area.
 */
#include "TamselTestUtil.h"

#include <cstring>

#include <sys/stat.h>

#include <wx/app.h>

#include "TamselIds.h"
#include "flkCopyDialog.h"
#include "flkDialog.h"

namespace tams {

Strings RowNames(MyGrid* grid) {
    Strings names;
    for (int i = 0; i < grid->m_count; ++i) names.push_back(grid->m_entries[i].name);
    return names;
}

std::vector<wxString> ColumnTexts(MyGrid* grid, int column) {
    std::vector<wxString> texts;
    for (int i = 0; i < grid->GetItemCount(); ++i) texts.push_back(grid->GetItemText(i, column));
    return texts;
}

int RowOf(MyGrid* grid, const std::string& name) {
    for (int i = 0; i < grid->m_count; ++i)
        if (grid->m_entries[i].name == name) return i;
    return -1;
}

void Select(MyGrid* grid, const std::vector<int>& rows) {
    for (int i : rows) grid->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void SelectNames(MyGrid* grid, const Strings& names) {
    for (const std::string& n : names) {
        // With two rows of the same name RowOf gives the first. A name without a row fails the
        // test but does not end it, so the remaining names are still selected.
        int i = RowOf(grid, n);
        EXPECT_GE(i, 0) << n;
        if (i >= 0) Select(grid, {i});
    }
}

std::vector<flkDialog*> OutputWindows() {
    std::vector<flkDialog*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (flkDialog* d = dynamic_cast<flkDialog*>(w))
            if (!d->IsBeingDeleted()) out.push_back(d);
    return out;
}

void TamselTest::SetUp() { SetUpFloppy("tams", "TAMS"); }

void TamselTest::TearDown() {
    m_watch.reset();
    CloseFrame();
    TearDownFloppy();
    GuiTest::TearDown();
}

MyFrame* TamselTest::Start(const std::string& device) {
    MyApp* app = GetTheApp();
    app->ChooseDevice((device.empty() ? m_image : device).c_str());
    app->BuildMainFrame();
    m_frame = app->m_mainFrame;
    PumpEvents();
    return m_frame;
}

void TamselTest::CloseFrame() {
    if (!m_frame) return;
    for (flkDialog* d : OutputWindows()) d->Destroy();
    // The test may have closed the frame itself, so m_frame is only compared here and used just
    // when the application still holds the same pointer.
    if (GetTheApp()->m_mainFrame == m_frame) m_frame->Destroy();
    m_frame = nullptr;
    PumpEvents();
}

void TamselTest::ExpectCopies(int n) {
    // One empty script for each expected dialog. Later calls add scripts only, as the first
    // observer serves them all.
    for (int i = 0; i < n; ++i) modal.Run([](wxDialog*) {});
    if (m_watch) return;
    m_watch.reset(new ModalObserver([this](wxDialog* d) {
        flkCopyDialog* c = dynamic_cast<flkCopyDialog*>(d);
        ASSERT_NE(c, nullptr);
        auto shown = std::make_shared<CopyShown>();
        // The paint handler shares the record with m_copies, so it stays valid when the vector
        // grows or the dialog goes.
        m_copies.push_back(shown);
        shown->title = c->GetTitle();
        c->m_contentPanel->Bind(wxEVT_PAINT, [c, shown](wxPaintEvent& e) {
            wxString label = c->m_percent->GetLabel();
            // Repaints with an unchanged label add nothing: "1", "1", "2" is kept as "1", "2".
            if (shown->labels.empty() || shown->labels.back() != label) shown->labels.push_back(label);
            shown->lastGauge = c->m_gauge->GetValue();
            if (c->IsModal()) shown->wasModal = true;
            e.Skip();
        });
    }));
}

void TamselTest::Put(const std::string& rel, const std::string& bytes) {
    testenv::WriteFile(m_host + "/" + rel, bytes);
}

void TamselTest::Dir(const std::string& rel) { ASSERT_EQ(mkdir((m_host + "/" + rel).c_str(), 0700), 0); }

void TamselTest::Click(int id) {
    wxCommandEvent ev(wxEVT_BUTTON, id);
    // Any id but ID_COPY_TO_QL gets the other button as its source.
    ev.SetEventObject(id == ID_COPY_TO_QL ? (wxWindow*)m_frame->m_toQlButton : m_frame->m_fromQlButton);
    Panel()->GetEventHandler()->ProcessEvent(ev);
}

Strings TamselTest::Written() {
    Strings out;
    for (auto& r : Runs())
        if (r.size() == 4 && r[1] == "-l" && r[2] == "-W") out.push_back(r[3]);
    return out;
}

Strings TamselTest::ReaddirOrder(const std::string& dir) { return testenv::ReaddirOrder(dir); }

}  // namespace tams
