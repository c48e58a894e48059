// The QL list: the medium's "-d" listing, flat and in the tool's order, and
// the pop-up commands Format, Delete, View, Info and Mkdir.
#pragma once

#include <string>

#include <wx/menu.h>

#include "MyGrid.h"

class MyQLGrid : public MyGrid {
public:
    explicit MyQLGrid(wxWindow* parent);
    ~MyQLGrid() override;

    void ReadDisk();
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);

    // The pop-up menu of the current state: items enabled by the no-disk
    // flag and the marked rows; its commands go to OnPopupCommand.
    wxMenu* MakePopupMenu();

    void ShowCommandOutput(const std::string& command, const wxString& title);
    void MakeDir();
    void DeleteSelected();
    void FormatDisk();

    std::string m_header;

private:
    wxDECLARE_EVENT_TABLE();
};

// The pop-up menu's commands, by the chosen item's id; they act on the main
// window's QL list and panel.
void OnPopupCommand(wxMenu& menu, wxCommandEvent& event);
