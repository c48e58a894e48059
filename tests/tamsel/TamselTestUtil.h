// Shared pieces of tamsel's window tests: the floppy scratch area of
// FloppyImage, and a main window built for each test.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FloppyImage.h"
#include "ModalRecorder.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "MyQLGrid.h"
#include "TestEnv.h"

class flkDialog;

namespace tams {

using floppy::MediumNames;
using floppy::Output;
using floppy::Strings;
using floppy::Tool;

// The names of a list's rows, and its control's texts of one column.
Strings RowNames(MyGrid* grid);
std::vector<wxString> ColumnTexts(MyGrid* grid, int column);
// The row of this name, -1 when none.
int RowOf(MyGrid* grid, const std::string& name);

// Selects the rows as a click with Ctrl would, through the list's events.
void Select(MyGrid* grid, const std::vector<int>& rows);
void SelectNames(MyGrid* grid, const Strings& names);

// The flkDialog windows open now, oldest first.
std::vector<flkDialog*> OutputWindows();

// What one progress dialog showed: its title (when it was about to be
// shown), and the label, the gauge and the modal state at every repaint of
// its contents.
struct CopyShown {
    wxString title;
    std::vector<wxString> labels;
    int lastGauge = -1;
    bool wasModal = false;
};

// The host list's directory is m_host; a medium formatted without a label
// is called "TAMS".
class TamselTest : public GuiTest, protected floppy::FloppyImage {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the main window on this device (the image by default).
    MyFrame* Start(const std::string& device = "");
    void CloseFrame();

    MyQLGrid* Ql() { return m_frame->m_panel->m_qlGrid; }
    MyFileGrid* Host() { return m_frame->m_panel->m_fileGrid; }
    MyPanel* Panel() { return m_frame->m_panel; }

    // Scripts the next n progress dialogs: each runs until the copier ends
    // it, and what it shows is recorded in m_copies from the moment it is
    // shown.
    void ExpectCopies(int n);
    void Put(const std::string& rel, const std::string& bytes);
    void Dir(const std::string& rel);
    // A click of a copy button.
    void Click(int id);
    // The host paths the tool was asked to write, in order.
    Strings Written();
    // The names of a host directory in readdir order, without "." and "..".
    static Strings ReaddirOrder(const std::string& dir);

    std::vector<std::shared_ptr<CopyShown>> m_copies;
    std::unique_ptr<ModalObserver> m_watch;
    MyFrame* m_frame = nullptr;
};

}  // namespace tams
