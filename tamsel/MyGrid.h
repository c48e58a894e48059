// The base of both lists: a report list control that keeps, beside its
// rows, a table of DirEntry records in the same order, the rows' selection
// marks and the last row selected.
#pragma once

#include <memory>

#include <wx/listctrl.h>

#include "DirEntry.h"

class MyGrid : public wxListCtrl {
public:
    MyGrid(wxWindow* parent, wxWindowID id);
    ~MyGrid() override;

    // Appends one row record; the caller inserts the control's row.
    void AddEntry(const std::string& name, uint64_t size, time_t date, int mode);
    // Empties the control and the table (whose allocation stays).
    void ClearRows();
    // Inserts control row i with the name (decoded for the screen), the icon
    // and the two texts.
    void ShowRow(int i, int icon, const wxString& size, const wxString& date);
    // Clears row i's mark and deselects its control row.
    void Unselect(int i);

    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);

    std::unique_ptr<DirEntry[]> m_entries;
    int m_count;
    int m_capacity;
    int m_lastSelected;
};
