// The host directory list: the working directory, sorted directories first
// and then by bytes, with sizes and dates; a double click enters a directory.
#pragma once

#include <ctime>
#include <string>

#include "MyGrid.h"

class MyFileGrid : public MyGrid {
public:
    explicit MyFileGrid(wxWindow* parent);
    ~MyFileGrid() override;

    // Changes into m_cwd, takes the working directory as m_cwd and refills.
    void ReadDir();
    // Shows the table's rows; their dates are told against the time of this
    // fill.
    void FillRows();
    void OnLeftDClick(wxMouseEvent& event);

    std::string m_cwd;  // bytes; empty when the working directory is unknown

protected:
    // The size, date and icon of a row, made from its record as it is drawn.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    // Reads the working directory into the emptied table, in the rows' order.
    void ReadListing();

    time_t m_fillNow;

    wxDECLARE_EVENT_TABLE();
};

// The host rows' order: directories first, then byte order.
int CompareEntries(const void* a, const void* b);
// The size column of a host row: the size right-aligned in ten columns.
std::string HostSizeText(uint64_t size);
// The icon of a host row: 0 "up" for "..", 1 "folder", 3 "exe", 2 "file".
int HostIcon(const DirEntry& e);
