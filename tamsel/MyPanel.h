// The main window's client area: the two lists, the copy buttons between
// them, and the transfers between the lists.
#pragma once

#include <cstdint>
#include <string>

#include <wx/panel.h>

class MyQLGrid;
class MyFileGrid;

class MyPanel : public wxPanel {
public:
    explicit MyPanel(wxWindow* parent);
    ~MyPanel() override;

    void OnCopyButton(wxCommandEvent& event);
    void CopyToQL();
    void CopyDirToQL(const std::string& dir);
    void CopyFileToQL(const std::string& path, uint64_t size);
    // What CopyFromQL does with the selected QL rows.
    enum QlRowsTo {
        QL_VIEW = 0,  // each row in an output window (the pop-up's "View")
        QL_SAVE = 1   // each file into the host directory (the copy button)
    };
    void CopyFromQL(QlRowsTo save);

    // Saves one QL file under localName in the working directory; the file
    // it replaces stays unless the tool delivered the new one, and one the
    // user may not write is not touched. No window is touched either.
    void SaveQlFile(const std::string& qlName, const std::string& localName);

    MyQLGrid* m_qlGrid;
    MyFileGrid* m_fileGrid;

private:
    wxDECLARE_EVENT_TABLE();
};
