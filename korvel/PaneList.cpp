#include "PaneList.h"

#include <cstdio>
#include <string>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "DateText.h"
#include "FlopkitDriver.h"
#include "HostText.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "NativeDirDriver.h"
#include "TempName.h"
#include "TextViewDialog.h"
#include "VolkitDriver.h"

wxBEGIN_EVENT_TABLE(PaneList, wxListCtrl)
    EVT_RIGHT_DOWN(PaneList::OnPaneRightDown)
    EVT_LEFT_DCLICK(PaneList::OnPaneDClick)
    EVT_MENU(PaneList::ID_DELETE, PaneList::OnDelete)
    EVT_MENU(PaneList::ID_FORMAT, PaneList::OnFormat)
    EVT_MENU(PaneList::ID_INFO, PaneList::OnInfo)
    EVT_MENU(PaneList::ID_MKDIR, PaneList::OnMkdir)
    EVT_MENU(PaneList::ID_VIEW, PaneList::OnView)
    EVT_MENU(PaneList::ID_VERSION, PaneList::OnVersion)
wxEND_EVENT_TABLE()

namespace {

MainFrame* Frame() { return GetApp() ? GetApp()->m_frame : nullptr; }

// A regular file not marked executable: the only entries a view shows.
bool IsViewable(int mode) { return (mode & MODE_EXEC_FILE) == MODE_FILE; }

}  // namespace

PaneList::PaneList(wxWindow* parent, wxImageList* images, short side)
    : m_driver(nullptr), m_kind(SOURCE_NONE), m_side(side), m_fillNow(0) {
    // Virtual: the rows are drawn from the driver's listing on demand, so a
    // fill costs the same for ten entries or twenty thousand.
    Create(parent, -1, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxSUNKEN_BORDER,
           wxDefaultValidator, "wxListCtrl");
    SetImageList(images, wxIMAGE_LIST_SMALL);
    SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 200);
    InsertColumn(1, "Size", wxLIST_FORMAT_LEFT, 80);
    InsertColumn(2, "Date", wxLIST_FORMAT_LEFT, 120);
}

// The driver is not deleted here: the main window deletes it first.
PaneList::~PaneList() {}

bool PaneList::HeldOff() const {
    MainFrame* frame = Frame();
    return frame && frame->OperationRunning();
}

bool PaneList::HasRow(long row) const {
    return m_driver && row >= 0 && static_cast<size_t>(row) < m_driver->m_listing.size();
}

void PaneList::DropDriver() {
    // The count goes to 0 first: nothing may draw rows of a driver that is
    // going away.
    DeleteAllItems();
    delete m_driver;
    m_driver = nullptr;
}

void PaneList::SetSource(short kind) {
    if (m_driver) DropDriver();
    MainApp* app = GetApp();
    std::string path = HostBytes(app->GetSourcePath(kind));
    SourceDriver* driver = nullptr;
    switch (kind) {
        case SOURCE_NATIVE: driver = new NativeDirDriver(path); break;
        case SOURCE_FLOPPY: driver = new FlopkitDriver(path); break;
        case SOURCE_QXL: driver = new VolkitDriver(path); break;
        default: return;
    }
    // The driver's constructor has shown why it cannot be used.
    if (driver->m_error != 0) {
        delete driver;
        return;
    }
    m_driver = driver;
    short writable = m_driver->SetMode(app->m_qxlMode);
    MainFrame* frame = Frame();
    if (frame && frame->m_copyButtons[m_side]) frame->m_copyButtons[m_side]->Enable(writable != 0);
    m_driver->LoadDir(".");
    m_kind = kind;
}

void PaneList::FillList() {
    m_fillNow = time(nullptr);
    // Emptied first: a new count alone would keep the old selection, whose
    // rows would then name other entries.
    DeleteAllItems();
    if (!m_driver) return;
    MainFrame* frame = Frame();
    if (frame && frame->m_statusBar) frame->m_statusBar->SetStatusText(HostText(m_driver->m_path), m_side);
    SetItemCount(static_cast<long>(m_driver->m_listing.size()));
    Refresh();
}

wxString PaneList::OnGetItemText(long item, long column) const {
    if (!HasRow(item)) return wxString();
    const SourceEntry& e = m_driver->m_listing[static_cast<size_t>(item)];
    switch (column) {
        case 0: return HostText(e.name);
        case 1: {
            char size[32];
            snprintf(size, sizeof size, "%8ld", static_cast<long>(e.size));
            return size;
        }
        case 2: return HostText(DateText(e.date, m_fillNow, ""));
        default: return wxString();
    }
}

int PaneList::OnGetItemImage(long item) const {
    if (!HasRow(item)) return -1;
    const SourceEntry& e = m_driver->m_listing[static_cast<size_t>(item)];
    return IconOf(e.name, e.mode);
}

std::vector<int> PaneList::GetSelectedRows() {
    // GetNextItem asserts on a control without rows.
    if (GetItemCount() == 0) return {};
    std::vector<int> rows(static_cast<size_t>(GetSelectedItemCount()), 0);
    // The search starts after row 0 and never returns it: a selected row 0
    // keeps the 0 it was given, in the last place.
    size_t next = 0;
    long r = 0;
    while ((r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) {
        if (next < rows.size()) rows[next++] = static_cast<int>(r);
    }
    return rows;
}

void PaneList::Deselect(const std::vector<int>& rows) {
    // A refill may have left fewer rows: SetItemState asserts past the count.
    for (int r : rows)
        if (r >= 0 && r < GetItemCount()) SetItemState(r, 0, wxLIST_STATE_SELECTED);
}

void PaneList::OnPaneDClick(wxMouseEvent&) {
    if (HeldOff() || !m_driver || GetItemCount() == 0) return;
    long r = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (r == -1) return;
    if (HasRow(r) && IsDirMode(m_driver->m_listing[static_cast<size_t>(r)].mode)) {
        std::string name = m_driver->m_listing[static_cast<size_t>(r)].name;
        m_driver->LoadDir(name);
        FillList();
    }
    Deselect({static_cast<int>(r)});
}

wxMenu* PaneList::MakePopupMenu() {
    bool writable = m_driver && m_driver->m_writable;
    int n = GetItemCount() ? GetSelectedItemCount() : 0;
    bool canDelete = false, canView = false, canFormat = false, canMkdir = false;
    if (n > 0) {
        canDelete = writable;
        long r = -1;
        for (int i = 0; i < n; ++i) {
            r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            if (r == -1) break;
            if (HasRow(r) && IsViewable(m_driver->m_listing[static_cast<size_t>(r)].mode)) canView = true;
        }
    } else {
        canFormat = writable;
        canMkdir = writable;
    }

    wxMenu* menu = new wxMenu("Popup");
    menu->Append(ID_DELETE, "Delete", "");
    menu->Append(ID_FORMAT, "Format ...", "");
    menu->Append(ID_INFO, "Info", "");
    menu->Append(ID_MKDIR, "Mkdir ...", "");
    menu->Append(ID_VERSION, "Version ...", "");
    menu->Append(ID_VIEW, "View", "");
    menu->Enable(ID_DELETE, canDelete);
    menu->Enable(ID_FORMAT, canFormat);
    menu->Enable(ID_INFO, true);
    menu->Enable(ID_MKDIR, canMkdir);
    menu->Enable(ID_VERSION, true);
    menu->Enable(ID_VIEW, canView);
    return menu;
}

void PaneList::OnPaneRightDown(wxMouseEvent&) {
    // A host directory has no pane commands. The press is not passed on:
    // the commands act on the selection as it is.
    if (HeldOff() || m_kind == SOURCE_NATIVE || !m_driver) return;
    wxMenu* menu = MakePopupMenu();
    // At the pointer: the event's position here leaves out the header.
    PopupMenu(menu);
    delete menu;
}

void PaneList::OnDelete(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    OperationHold hold(Frame());
    std::vector<int> rows = GetSelectedRows();
    m_driver->Delete(&rows);
    m_driver->LoadDir(".");
    FillList();
}

void PaneList::OnFormat(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    m_driver->Format(GetApp()->GetTopWindow());
    // Re-read also after a cancel: the medium may be another one now.
    m_driver->LoadDir("/");
    FillList();
}

void PaneList::OnInfo(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    // The driver needs a file to write into; without one there is nothing to show.
    const char* temp = MakeTempName(nullptr);
    if (!temp) return;
    std::string file = temp;
    // A refusal has been shown by the driver; the tool wrote nothing to show.
    if (m_driver->Info(file) != 0) return;
    TextViewDialog* view = new TextViewDialog(GetApp()->GetTopWindow(), "Filesystem Info", file, true);
    view->ShowModal();
}

void PaneList::OnMkdir(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    wxString name = wxGetTextFromUser("Directory Name: ", "Make Directory", "", nullptr, -1, -1, true);
    if (name.empty() || !m_driver) return;
    if (m_driver->MkDir(HostBytes(name), 0777) == 0) {
        m_driver->LoadDir(".");
        FillList();
    }
}

void PaneList::OnView(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    std::vector<int> rows = GetSelectedRows();
    for (int r : rows) {
        if (!HasRow(r) || !IsViewable(m_driver->m_listing[static_cast<size_t>(r)].mode)) continue;
        // Without a file to extract into there is nothing to show.
        const char* temp = MakeTempName(nullptr);
        if (!temp) return;
        std::string file = temp;
        std::string name = m_driver->GetName(r);
        if (m_driver->Extract(file, name) != 0) continue;
        TextViewDialog* view = new TextViewDialog(this, HostText(name), file, true);
        view->Show(true);
    }
    // Directories and executable files lose their selection too.
    Deselect(rows);
}

void PaneList::OnVersion(wxCommandEvent&) {
    if (HeldOff() || !m_driver) return;
    const char* version = m_driver->GetVersion();
    wxMessageBox(version ? HostText(version) : wxString(), "Version", wxOK | wxICON_INFORMATION);
}
