/*
 * Fills the QL list from the flopkit tool's output and runs the pop-up commands by building
 * further command lines for it. ReadDisk is the centre: it replaces the rows and sets the shared
 * no-disk flag, from which the copy buttons and the menu take their enabled state. Mkdir, Delete
 * and Format wait for the tool and then call ReadDisk, so the list is read anew rather than edited
 * in place.
 */
#include "MyQLGrid.h"

#include <cstring>

#include <wx/textdlg.h>
#include <wx/utils.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "FlopkitLines.h"
#include "HostText.h"
#include "MyApp.h"
#include "MyFmtDialog.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "QlListLine.h"
#include "TamselIds.h"
#include "TempName.h"
#include "ToolCommand.h"
#include "ToolText.h"
#include "flkDialog.h"

wxBEGIN_EVENT_TABLE(MyQLGrid, MyGrid)
    EVT_RIGHT_DOWN(MyQLGrid::OnRightDown)
    EVT_LIST_ITEM_SELECTED(ID_QL_LIST, MyGrid::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(ID_QL_LIST, MyGrid::OnItemDeselected)
    EVT_LEFT_DCLICK(MyQLGrid::OnLeftDClick)
wxEND_EVENT_TABLE()

namespace {

void SetQlStatus(const wxString& text) {
    MyFrame* frame = GetTheApp()->m_mainFrame;
    if (frame) frame->SetStatusText(text, 0);
}

void EnableCopyButtons() {
    MyApp* app = GetTheApp();
    if (app->m_mainFrame) app->m_mainFrame->EnableCopyButtons(!app->m_noDisk);
}

}  // namespace

MyQLGrid::MyQLGrid(wxWindow* parent) : MyGrid(parent, ID_QL_LIST) {}

MyQLGrid::~MyQLGrid() {}

void MyQLGrid::ReadDisk() {
    MyApp* app = GetTheApp();
    std::string command = FlopkitCommand(app->m_device, "-d");
    wxString title = "tamsel " + HostText(app->m_device);
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    ClearRows();
    ChildPipe* pipe = PipeOpen(command.c_str(), "r", nullptr);
    int lines = 0;
    if (pipe) {
        // Taken as readable for now; a tool that starts but prints no line sets the flag again
        // below.
        app->m_noDisk = false;
        SetQlStatus("Reading disk ...");
        if (app->m_mainFrame) app->m_mainFrame->SetTitle(title);
        // The status text is drawn at once, and the emptied list with it;
        // the rows are then added out of sight.
        Freeze();
        char buffer[256];
        while (PipeGets(buffer, sizeof buffer, pipe)) {
            std::string line = CutAtNewline(buffer);
            int n = lines++;
            DirLineRole role = TakeDirLine(n, line, &m_header);
            if (role == DIR_LINE_HEADER) continue;
            QlListRow row;
            if (role == DIR_LINE_UNREAD) {
                // A line taken as unread becomes a directory row named ".", the one row on which a
                // double click calls ReadDisk again.
                row.name = ".";
                row.mode = MODE_DIR;
            } else {
                row = ReadQlListLine(line);
            }
            AddEntry(row.name, row.size, 0, row.mode);
            // n counts the header lines too: after two of them the third line has n = 2 and fills
            // control row 0, the index AddEntry has just used. Both must stay in step, because
            // names and marks are looked up by row number.
            ShowRow(n - 2, IconOfMode(row.mode), HostText(row.sizeText), HostText(row.dateText));
        }
        Thaw();
        PipeClose(pipe);
        SetQlStatus(HostText(m_header));
    }
    if (!pipe || lines == 0) {
        app->m_noDisk = true;
        SetQlStatus("Can't read the disk");
    }
    EnableCopyButtons();
    wxEndBusyCursor();
}

// Acts on the last selected row, not on the pointer's position. The range check is needed because
// a reread leaves m_lastSelected as it was, while the table may have become shorter.
void MyQLGrid::OnLeftDClick(wxMouseEvent&) {
    int row = m_lastSelected;
    if (row < 0 || row >= m_count) return;
    if (IsDirMode(m_entries[row].mode) && m_entries[row].name == ".") ReadDisk();
    // The rows may just have been replaced; Unselect checks the number against the new table.
    Unselect(row);
    m_lastSelected = -1;
}

wxMenu* MyQLGrid::MakePopupMenu() {
    bool readable = !GetTheApp()->m_noDisk;
    bool anyFile = false;
    bool anyView = false;
    if (readable) {
        for (int i = 0; i < m_count; ++i) {
            if (!m_entries[i].selected) continue;
            if (!IsDirMode(m_entries[i].mode)) anyFile = true;
            // One marked row is enough for either flag. A marked directory never enables Delete,
            // but it enables View unless its mode counts as executable.
            if (!IsExecMode(m_entries[i].mode)) anyView = true;
        }
    }
    wxMenu* menu = new wxMenu("Popup");
    menu->Append(ID_POPUP_FORMAT, "Format ...", "");
    menu->Append(ID_POPUP_DELETE, "Delete", "");
    menu->Append(ID_POPUP_VIEW, "View", "");
    menu->Append(ID_POPUP_INFO, "Info", "");
    menu->Append(ID_POPUP_MKDIR, "Mkdir ...", "");
    menu->Enable(ID_POPUP_DELETE, anyFile);
    menu->Enable(ID_POPUP_VIEW, anyView);
    menu->Enable(ID_POPUP_MKDIR, readable);
    // This toolkit's menus have no callback of their own: their command
    // events go to the plain function.
    menu->Bind(wxEVT_MENU, [menu](wxCommandEvent& event) { OnPopupCommand(*menu, event); });
    // The caller must delete the menu. The handler bound above keeps a pointer to it but belongs
    // to the menu itself, so both end together.
    return menu;
}

void MyQLGrid::OnRightDown(wxMouseEvent&) {
    wxMenu* menu = MakePopupMenu();
    // At the pointer: the event's position would leave out the column header.
    PopupMenu(menu);
    delete menu;
}

void OnPopupCommand(wxMenu&, wxCommandEvent& event) {
    MyApp* app = GetTheApp();
    if (!app->m_mainFrame || !app->m_mainFrame->m_panel) return;
    MyPanel* panel = app->m_mainFrame->m_panel;
    MyQLGrid* grid = panel->m_qlGrid;
    switch (event.GetId()) {
        case ID_POPUP_FORMAT: grid->FormatDisk(); break;
        case ID_POPUP_DELETE: grid->DeleteSelected(); break;
        case ID_POPUP_INFO: grid->ShowCommandOutput(FlopkitCommand(app->m_device, "-i"), "Disk Info"); break;
        case ID_POPUP_MKDIR: grid->MakeDir(); break;
        case ID_POPUP_VIEW: panel->CopyFromQL(MyPanel::QL_VIEW); break;
        default: break;
    }
}

void MyQLGrid::ShowCommandOutput(const std::string& command, const wxString& title) {
    MyApp* app = GetTheApp();
    // The window is not modal, so View can leave one open for each marked row. It is given the
    // address of the no-disk flag, and the buttons are therefore set from that flag again
    // afterwards.
    flkDialog* window = new flkDialog(app->m_mainFrame, command, title, &app->m_noDisk);
    window->Show(true);
    EnableCopyButtons();
}

void MyQLGrid::MakeDir() {
    wxTextEntryDialog dialog(this, "Directory Name", "mkdir Dialog", "", wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK) return;
    std::string name = HostBytes(dialog.GetValue());
    // One short of what a QL name may hold, as tamsel has always asked.
    if (name.empty() || name.size() > kMaxQlName - 1) return;
    // The tool has no end of its options: such a name would be one.
    if (ReadsAsOption(name)) return;
    RunAndWait(FlopkitCommand(GetTheApp()->m_device, "-M", name).c_str(), nullptr);
    ReadDisk();
}

void MyQLGrid::DeleteSelected() {
    const std::string device = GetTheApp()->m_device;
    for (int i = 0; i < m_count; ++i) {
        if (!m_entries[i].selected) continue;
        if (ReadsAsOption(m_entries[i].name)) continue;
        RunAndWait(FlopkitCommand(device, "-r", m_entries[i].name).c_str(), nullptr);
    }
    // Only after the loop, since ReadDisk empties the table the loop walks. That also drops the
    // marks of rows passed over.
    ReadDisk();
}

void MyQLGrid::FormatDisk() {
    wxTextEntryDialog dialog(this, "Disk Label", "Format Dialog", "tamsel", wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK) return;
    std::string label = HostBytes(dialog.GetValue());
    // A label the tool would read as an option is refused.
    if (ReadsAsOption(label)) return;
    const std::string device = GetTheApp()->m_device;
    // The density is sought in the whole label, before CutLabel shortens it. The sector count is
    // handed over as a function, which leaves it to FormatDensity whether the medium is asked.
    char density = FormatDensity(label, [&device] { return MediumSectors(device.c_str()); });
    label = CutLabel(label);
    if (density == 0) {
        MyFmtDialog ask(this, density);
        // Without an answer nothing has been run yet, and the medium stays as it is.
        if (density == 0) return;
    }
    // Density 'h' gives " -fhd" and 'd' gives " -fdd"; an empty label adds no argument.
    std::string command = FlopkitCommand(device) + " -f" + density + "d";
    if (!label.empty()) command += " " + QuoteArg(label);
    RunAndWait(command.c_str(), nullptr);
    ReadDisk();
}
