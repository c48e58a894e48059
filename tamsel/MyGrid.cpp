/*
 * Keeps a growable array of records in step with the rows of a report list control. A derived list
 * calls AddEntry and then ShowRow with the new record's index, because ShowRow reads the name back
 * from the record. Select and deselect events are copied into marks on the records, so other code
 * can work from the marks without asking the control.
 */
#include "MyGrid.h"

#include "HostText.h"
#include "MyApp.h"

namespace {
const int kRowsStep = 512;
}

MyGrid::MyGrid(wxWindow* parent, wxWindowID id)
    : m_entries(new DirEntry[kRowsStep]), m_count(0), m_capacity(kRowsStep), m_lastSelected(-1) {
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxSUNKEN_BORDER, wxDefaultValidator,
           "listCtrl");
    SetImageList(GetTheApp()->m_imageList, wxIMAGE_LIST_SMALL);
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 200);
    InsertColumn(1, "Size", wxLIST_FORMAT_LEFT, 80);
    InsertColumn(2, "Date", wxLIST_FORMAT_LEFT, 120);
}

MyGrid::~MyGrid() {}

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
    DeleteAllItems();
    m_count = 0;
}

void MyGrid::ShowRow(int i, int icon, const wxString& size, const wxString& date) {
    InsertItem(i, HostText(m_entries[i].name), icon);
    SetItem(i, 1, size);
    SetItem(i, 2, date);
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
