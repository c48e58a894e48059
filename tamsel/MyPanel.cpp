#include "MyPanel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

#include "ChildPipe.h"
#include "HostText.h"
#include "HostTree.h"
#include "LocalName.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyQLGrid.h"
#include "Repaint.h"
#include "ReplaceFile.h"
#include "SourceEntry.h"
#include "TamselIds.h"
#include "ToolCommand.h"
#include "ToolText.h"
#include "flkCopier.h"
#include "flkCopyDialog.h"

wxBEGIN_EVENT_TABLE(MyPanel, wxPanel)
    EVT_BUTTON(ID_COPY_TO_QL, MyPanel::OnCopyButton)
    EVT_BUTTON(ID_COPY_FROM_QL, MyPanel::OnCopyButton)
wxEND_EVENT_TABLE()

namespace {

// Only regular files go onto the medium: a FIFO or a device would never end.
bool IsRegularMode(int mode) { return (mode & S_IFMT) == S_IFREG; }

// Every regular file below a host directory onto the medium, each directory
// walked once; what cannot be read is passed over without a word.
class ToQlWalk : public HostTreeVisitor {
public:
    explicit ToQlWalk(MyPanel* panel) : m_panel(panel) {}

    void Entry(const std::string& path, const struct stat& st) override {
        if (IsRegularMode((int)st.st_mode)) m_panel->CopyFileToQL(path, (uint64_t)st.st_size);
    }

private:
    MyPanel* m_panel;
};

}  // namespace

MyPanel::MyPanel(wxWindow* parent)
    : wxPanel(parent, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_qlGrid(nullptr),
      m_fileGrid(nullptr) {}

MyPanel::~MyPanel() {}

void MyPanel::OnCopyButton(wxCommandEvent& event) {
    if (event.GetId() == ID_COPY_TO_QL)
        CopyToQL();
    else if (event.GetId() == ID_COPY_FROM_QL)
        CopyFromQL(QL_SAVE);
}

void MyPanel::CopyToQL() {
    int count = 0;
    MyFileGrid* grid = m_fileGrid;
    for (int i = 0; i < grid->m_count; ++i) {
        if (!grid->m_entries[i].selected) continue;
        wxBeginBusyCursor();
        // Without a known working directory there is no path to send: the
        // walk would start at the root.
        if (!grid->m_cwd.empty()) {
            const DirEntry& e = grid->m_entries[i];
            std::string path = grid->m_cwd + "/" + e.name;
            if (IsDirMode(e.mode)) {
                CopyDirToQL(path);
            } else if (IsRegularMode(e.mode)) {
                CopyFileToQL(path, e.size);
            }
        }
        grid->Unselect(i);
        wxEndBusyCursor();
        ++count;
    }
    if (count > 0) {
        m_fileGrid->Refresh();
        // The main window drawn where the last progress dialog was before the
        // medium is read: until the reading ends nothing else would draw it.
        wxGetTopLevelParent(this)->Refresh();
        HandleWindowEventsUntilDrawn(this, false);
        m_qlGrid->ReadDisk();
    }
}

void MyPanel::CopyDirToQL(const std::string& dir) {
    ToQlWalk walk(this);
    WalkHostTree(dir, TREE_ANY_WALKED, walk);
}

void MyPanel::CopyFileToQL(const std::string& path, uint64_t size) {
    if (QlNameReadsAsOption(path)) return;
    flkCopier copier(this, path, GetTheApp()->m_device, size);
    copier.m_dialog->ShowModal();
}

void MyPanel::SaveQlFile(const std::string& qlName, const std::string& localName) {
    // A file the user could not have written is left as it is.
    if (MayReplace(localName) != 0) return;
    // A new name beside the target; the target is replaced only by a file
    // that the tool delivered whole.
    std::string temp;
    int fd = OpenBeside(localName, ".tamsel-", temp);
    if (fd < 0) return;
    fchmod(fd, ModeForReplacing(localName, 0666));
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(temp.c_str());
        return;
    }
    bool delivered = false;
    std::string command = FlopkitCommand(GetTheApp()->m_device, qlName);
    ChildPipe* pipe = PipeOpen(command.c_str(), "r", nullptr);
    if (pipe) {
        PipeWiden(pipe);
        delivered = PipeCopyToFile(pipe, out) == 0 && PipeExitStatus(pipe) == 0;
        PipeClose(pipe);
    }
    if (fclose(out) != 0) delivered = false;
    if (!delivered || rename(temp.c_str(), localName.c_str()) != 0) unlink(temp.c_str());
}

void MyPanel::CopyFromQL(QlRowsTo save) {
    int count = 0;
    MyQLGrid* grid = m_qlGrid;
    const std::string device = GetTheApp()->m_device;
    for (int i = 0; i < grid->m_count; ++i) {
        if (!grid->m_entries[i].selected) continue;
        std::string name = grid->m_entries[i].name;
        wxBeginBusyCursor();
        // The tool has no end of its options: such a name would be one.
        if (!ReadsAsOption(name)) {
            if (save == QL_VIEW) {
                grid->ShowCommandOutput(FlopkitCommand(device, name), HostText(name));
            } else if (!IsDirMode(grid->m_entries[i].mode)) {
                std::string local = LocalNameForQl(name);
                // Nothing lands outside the host list's directory.
                if (SafeLocalName(local)) {
                    SaveQlFile(name, local);
                    ++count;
                }
            }
        }
        wxEndBusyCursor();
        grid->Unselect(i);
    }
    if (count > 0) {
        m_qlGrid->Refresh();
        if (save == QL_SAVE) m_fileGrid->ReadDir();
    }
}
