// One of korvel's two panes: a report list that shows the listing of one
// source (host directory, QL floppy or image, QXL.WIN file), owns the driver
// behind it and offers the source's commands on a pop-up menu.
#pragma once

#include <ctime>
#include <vector>

#include <wx/listctrl.h>

#include "SourceEntry.h"

class SourceDriver;
class wxMenu;

class PaneList : public wxListCtrl {
public:
    enum {
        ID_DELETE = 140,
        ID_FORMAT = 141,
        ID_INFO = 142,
        ID_MKDIR = 143,
        ID_VIEW = 144,
        ID_VERSION = 145
    };
    // Icons of the shared image list.
    enum { IMAGE_UP = ICON_UP, IMAGE_FOLDER = ICON_FOLDER, IMAGE_FILE = ICON_FILE, IMAGE_EXE = ICON_EXE };

    PaneList(wxWindow* parent, wxImageList* images, short side);
    ~PaneList() override;

    void SetSource(short kind);
    void FillList();
    std::vector<int> GetSelectedRows();
    // Deselects these rows, those the control still has.
    void Deselect(const std::vector<int>& rows);

    // The pop-up menu for the selection as it stands; the caller owns it.
    wxMenu* MakePopupMenu();

    // Empties the pane and deletes its driver.
    void DropDriver();

    void OnPaneRightDown(wxMouseEvent& event);
    void OnPaneDClick(wxMouseEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnFormat(wxCommandEvent& event);
    void OnInfo(wxCommandEvent& event);
    void OnMkdir(wxCommandEvent& event);
    void OnView(wxCommandEvent& event);
    void OnVersion(wxCommandEvent& event);

    SourceDriver* m_driver;
    short m_kind;
    short m_side;

protected:
    // The rows are read from the driver's listing as they are drawn: row i
    // is entry i. A row outside the listing (or a pane without a driver)
    // shows nothing.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    // Whether a command must wait: a copy or delete is running.
    bool HeldOff() const;
    bool HasRow(long row) const;

    // The time the last fill began; every date text of the fill uses it.
    time_t m_fillNow;

    wxDECLARE_EVENT_TABLE();
};
