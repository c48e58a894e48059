// Writes one host file onto the medium: starts the tool, and on the first
// tick of its 50 ms timer reads the tool's progress lines to their end,
// showing each new percentage in the dialog.
#pragma once

#include <cstdint>
#include <string>

#include <wx/timer.h>

struct ChildPipe;
class flkCopyDialog;

class flkCopier : public wxTimer {
public:
    flkCopier(wxWindow* parent, const std::string& path, const std::string& device, uint64_t size);
    ~flkCopier() override;

    void Notify() override;

    flkCopyDialog* m_dialog;
    ChildPipe* m_pipe;
    char* m_linePos;
    char m_line[64];
    uint64_t m_total;

private:
    // A complete line in m_line: the gauge and label follow its percentage.
    void TakeLine();
    // Lets the dialog draw itself while the tool writes.
    void LetDialogDraw();
    bool m_reading;
    int m_shown;            // the percentage the label shows
    bool m_unpainted;       // a change not yet drawn
    long long m_lastDrawn;  // when the dialog was last let draw (ms)
};
