/*
 * Shows the host directory as a list whose cell texts and icons are worked out on demand from
 * m_entries. ReadDir enters m_cwd, replaces it with the path the system reports, then clears,
 * reads, sorts and shows the rows. The process working directory is the shared state: the listing
 * opens "." and stats bare names, so the chdir has to come first. A double click on a directory
 * goes through the same path.
 */
#include "MyFileGrid.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DateText.h"
#include "HostText.h"
#include "MyApp.h"
#include "MyFrame.h"
#include "SourceEntry.h"
#include "TamselIds.h"

wxBEGIN_EVENT_TABLE(MyFileGrid, MyGrid)
    EVT_LIST_ITEM_SELECTED(ID_FILE_LIST, MyGrid::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(ID_FILE_LIST, MyGrid::OnItemDeselected)
    EVT_LEFT_DCLICK(MyFileGrid::OnLeftDClick)
wxEND_EVENT_TABLE()

int CompareEntries(const void* a, const void* b) {
    const DirEntry* ea = static_cast<const DirEntry*>(a);
    const DirEntry* eb = static_cast<const DirEntry*>(b);
    // Directories sort first: a file against a directory gives 1 - 0 = 1 and goes after it. Equal
    // kinds compare by bytes, so "Z" comes before "a".
    int d = (IsDirMode(eb->mode) ? 1 : 0) - (IsDirMode(ea->mode) ? 1 : 0);
    if (d != 0) return d;
    return strcmp(ea->name.c_str(), eb->name.c_str());
}

std::string HostSizeText(uint64_t size) {
    char text[32];
    // Right-aligned in ten columns; a longer number widens the text, and even the 20 digits of the
    // largest value fit the buffer.
    snprintf(text, sizeof text, "%10" PRIu64, size);
    return text;
}

int HostIcon(const DirEntry& e) { return IconOf(e.name, e.mode); }

MyFileGrid::MyFileGrid(wxWindow* parent) : MyGrid(parent, ID_FILE_LIST), m_cwd("."), m_fillNow(0) {}

MyFileGrid::~MyFileGrid() {}

void MyFileGrid::ReadDir() {
    if (!m_cwd.empty() && chdir(m_cwd.c_str()) != 0) {
        // Not entered: the list shows the working directory again.
    }
    // No fixed limit: the system allocates a buffer of the path's length.
    char* cwd = getcwd(nullptr, 0);
    // Empty when the path cannot be read; the next ReadDir then skips chdir and stays where it is.
    m_cwd = cwd ? cwd : "";
    free(cwd);
    MyApp* app = GetTheApp();
    if (app->m_mainFrame) app->m_mainFrame->SetStatusText(HostText(m_cwd), 1);

    ClearRows();
    ReadListing();
    FillRows();
}

void MyFileGrid::ReadListing() {
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            struct stat st;
            // stat follows symbolic links, so a link to a directory counts as one, while a
            // dangling link gets no row.
            if (stat(entry->d_name, &st) != 0) continue;
            AddEntry(entry->d_name, (uint64_t)st.st_size, st.st_mtime, (int)st.st_mode);
        }
        closedir(dir);
    }
    // The rows hold strings, which qsort's byte copies would break; the
    // order is CompareEntries' all the same.
    std::sort(m_entries.get(), m_entries.get() + m_count,
              [](const DirEntry& a, const DirEntry& b) { return CompareEntries(&a, &b) < 0; });
}

void MyFileGrid::FillRows() {
    // One moment for all rows, so that dates drawn later are still judged against the time of the
    // fill.
    m_fillNow = time(nullptr);
    ShowRows();
}

wxString MyFileGrid::OnGetItemText(long item, long column) const {
    if (column == 0 || item < 0 || item >= m_count) return MyGrid::OnGetItemText(item, column);
    const DirEntry& e = m_entries[item];
    if (column == 1) return HostSizeText(e.size);
    if (column == 2) return HostText(DateText(e.date, m_fillNow, "(unknown)"));
    return wxString();
}

int MyFileGrid::OnGetItemImage(long item) const {
    if (item < 0 || item >= m_count) return -1;
    return HostIcon(m_entries[item]);
}

void MyFileGrid::OnLeftDClick(wxMouseEvent&) {
    int row = m_lastSelected;
    if (row < 0 || row >= m_count) return;
    if (IsDirMode(m_entries[row].mode)) {
        // A bare name, relative to the working directory; it is copied out before ReadDir clears
        // the rows.
        m_cwd = m_entries[row].name;
        ReadDir();
    }
    Unselect(row);
    m_lastSelected = -1;
}
