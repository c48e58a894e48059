#include "MyGrid.h"

#include <algorithm>

#include "HostText.h"
#include "MyApp.h"

namespace {

const int kRowsStep = 512;

// A click or a key, after which the selection may stand otherwise.
bool MaySelect(const wxEvent& event) {
    wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR) return true;
    const wxMouseEvent* mouse = dynamic_cast<const wxMouseEvent*>(&event);
    return mouse && mouse->IsButton();
}

// A virtual list reports a range chosen with Shift, or a deselection of
// several rows, by no event per row. So the marks are read back from the
// control once it has acted on each click and key: this handler comes first
// in the chain of the window that draws the rows, and hands every event on
// before it reads.
class MarksFollower : public wxEvtHandler {
public:
    explicit MarksFollower(MyGrid* grid) : m_grid(grid) {}

    bool ProcessEvent(wxEvent& event) override {
        bool handled = wxEvtHandler::ProcessEvent(event);
        if (MaySelect(event)) m_grid->ReadMarksBack();
        return handled;
    }

private:
    MyGrid* m_grid;
};

// The child window in which this toolkit's list control draws its rows and
// takes their clicks and keys: its main window, a plain window of its own.
wxWindow* RowsWindow(wxListCtrl* list) {
    for (wxWindow* w : list->GetChildren())
        if (static_cast<void*>(w) == static_cast<void*>(list->m_mainWin)) return w;
    return nullptr;
}

}  // namespace

MyGrid::MyGrid(wxWindow* parent, wxWindowID id)
    : m_entries(new DirEntry[kRowsStep]),
      m_count(0),
      m_capacity(kRowsStep),
      m_lastSelected(-1),
      m_rowsWindow(nullptr),
      m_marksFollower(nullptr) {
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxSUNKEN_BORDER,
           wxDefaultValidator, "listCtrl");
    SetImageList(GetTheApp()->m_imageList, wxIMAGE_LIST_SMALL);
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 200);
    InsertColumn(1, "Size", wxLIST_FORMAT_LEFT, 80);
    InsertColumn(2, "Date", wxLIST_FORMAT_LEFT, 120);
    m_rowsWindow = RowsWindow(this);
    wxCHECK_RET(m_rowsWindow, "the list control has no window of rows");
    m_marksFollower = new MarksFollower(this);
    m_rowsWindow->PushEventHandler(m_marksFollower);
}

MyGrid::~MyGrid() {
    if (!m_rowsWindow) return;
    m_rowsWindow->RemoveEventHandler(m_marksFollower);
    delete m_marksFollower;
}

void MyGrid::AddEntry(const std::string& name, uint64_t size, time_t date, int mode) {
    DirEntry& e = m_entries[m_count];
    e.name = name;
    e.size = size;
    e.date = date;
    e.mode = mode;
    e.selected = 0;
    ++m_count;
    // The 512th entry makes the count equal the capacity, so the array becomes 1024 long at once
    // and index 512 exists for the next call.
    if (m_count == m_capacity) {
        // Never full when a row is written: grow as the last free row goes.
        std::unique_ptr<DirEntry[]> bigger(new DirEntry[m_capacity + kRowsStep]);
        for (int i = 0; i < m_count; ++i) bigger[i] = std::move(m_entries[i]);
        m_entries = std::move(bigger);
        m_capacity += kRowsStep;
    }
}

void MyGrid::ClearRows() {
    // Emptied first: a new count alone would keep the old selection, whose
    // rows would then be other entries.
    DeleteAllItems();
    m_count = 0;
    m_shown.clear();
}

void MyGrid::ShowRow(int i, int icon, const wxString& size, const wxString& date) {
    if (i < 0) return;
    if ((size_t)i >= m_shown.size()) m_shown.resize((size_t)i + 1);
    m_shown[(size_t)i] = ShownRow{icon, size, date};
    if (i >= GetItemCount()) SetItemCount(i + 1);
}

void MyGrid::ShowRows() {
    SetItemCount(m_count);
    Refresh();
}

// The two bounds are tested apart because the table is one longer than the control between
// AddEntry and ShowRow.
void MyGrid::Unselect(int i) {
    if (i >= 0 && i < m_count) m_entries[i].selected = 0;
    if (i >= 0 && i < GetItemCount()) SetItemState(i, 0, wxLIST_STATE_SELECTED);
}

void MyGrid::OnItemSelected(wxListEvent& event) {
    long i = event.GetIndex();
    if (i < 0 || i >= m_count) return;
    m_entries[i].selected = 1;
    m_lastSelected = (int)i;
}

void MyGrid::OnItemDeselected(wxListEvent& event) {
    long i = event.GetIndex();
    if (i < 0 || i >= m_count) return;
    m_entries[i].selected = 0;
}

void MyGrid::ReadMarksBack() {
    int rows = std::min(m_count, GetItemCount());
    int next = 0;
    int newest = -1;
    for (long r = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r != -1 && r < rows;
         r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        for (; next < r; ++next) m_entries[next].selected = 0;
        if (!m_entries[r].selected) {
            m_entries[r].selected = 1;
            newest = (int)r;
        }
        next = (int)r + 1;
    }
    for (; next < m_count; ++next) m_entries[next].selected = 0;
    // Rows selected at once count as selected in their order, as one event
    // per row would have them: the last is the newest.
    if (newest >= 0) m_lastSelected = newest;
}

wxString MyGrid::OnGetItemText(long item, long column) const {
    if (item < 0 || item >= m_count) return wxString();
    if (column == 0) return HostText(m_entries[item].name);
    if ((size_t)item >= m_shown.size()) return wxString();
    if (column == 1) return m_shown[(size_t)item].size;
    if (column == 2) return m_shown[(size_t)item].date;
    return wxString();
}

int MyGrid::OnGetItemImage(long item) const {
    if (item < 0 || (size_t)item >= m_shown.size()) return -1;
    return m_shown[(size_t)item].icon;
}
