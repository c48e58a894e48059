// The base of both lists: a report list control that keeps a table of
// DirEntry records, row i of the table being row i of the control, the
// rows' selection marks and the last row selected. The control is virtual:
// it asks for a row's texts and icon as it draws the row, so a fill costs
// the same for ten rows or twenty thousand.
#pragma once

#include <memory>
#include <vector>

#include <wx/listctrl.h>

#include "DirEntry.h"

class MyGrid : public wxListCtrl {
public:
    MyGrid(wxWindow* parent, wxWindowID id);
    ~MyGrid() override;

    // Appends one row record; the caller shows the control's row.
    void AddEntry(const std::string& name, uint64_t size, time_t date, int mode);
    // Empties the control and the table (whose allocation stays).
    void ClearRows();
    // Shows control row i, the next one, with the name (decoded for the
    // screen), this icon and these two texts.
    void ShowRow(int i, int icon, const wxString& size, const wxString& date);
    // Shows all rows of the table, for a list that gives their icons and
    // texts itself.
    void ShowRows();
    // Clears row i's mark and deselects its control row.
    void Unselect(int i);

    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    // Sets every row's mark as the control's selection stands.
    void ReadMarksBack();

    std::unique_ptr<DirEntry[]> m_entries;
    int m_count;
    int m_capacity;
    int m_lastSelected;

protected:
    // Column 0 is the row's name; the others what ShowRow gave.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    struct ShownRow {
        int icon;
        wxString size;
        wxString date;
    };
    std::vector<ShownRow> m_shown;
    wxWindow* m_rowsWindow;
    wxEvtHandler* m_marksFollower;
};
