// Shared pieces of tamsel's window tests: a scratch host directory and an
// image made through the flopkit double, the double's record of its runs,
// and a main window built for each test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ModalRecorder.h"
#include "MyApp.h"
#include "MyFileGrid.h"
#include "MyFrame.h"
#include "MyPanel.h"
#include "MyQLGrid.h"
#include "TestEnv.h"

class flkDialog;

namespace tams {

using Strings = std::vector<std::string>;

// Runs the double outside the test's log and settings.
int Tool(const Strings& args);
std::string Output(const Strings& args);

// The full names of the medium's entries in the tool's order.
Strings MediumNames(const std::string& image);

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

class TamselTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void FormatImage(const std::string& option = "-fhd", const std::string& label = "TAMS");
    void AddFile(const std::string& qlName, const std::string& bytes);
    void AddDir(const std::string& qlName);
    std::string MediumFile(const std::string& qlName);

    // Builds the main window on this device (the image by default).
    MyFrame* Start(const std::string& device = "");
    void CloseFrame();

    MyQLGrid* Ql() { return m_frame->m_panel->m_qlGrid; }
    MyFileGrid* Host() { return m_frame->m_panel->m_fileGrid; }
    MyPanel* Panel() { return m_frame->m_panel; }

    // The double's runs since the last ClearRuns, each its arguments.
    std::vector<Strings> Runs();
    std::vector<Strings> RunsOf(const std::string& option);
    void ClearRuns();

    std::string m_dir;    // scratch area
    std::string m_host;   // the host list's directory, the working directory
    std::string m_image;  // the floppy image
    std::string m_log;
    MyFrame* m_frame = nullptr;

private:
    std::unique_ptr<testenv::ScopedCwd> m_cwd;
    std::unique_ptr<testenv::ScopedEnv> m_logEnv;
    std::unique_ptr<testenv::ScopedEnv> m_dateEnv;
    int m_fileCounter = 0;
};

}  // namespace tams
