#include "flkCopier.h"

#include <chrono>
#include <cstdio>

#include "ChildPipe.h"
#include "CommandText.h"
#include "HostText.h"
#include "ProgressLine.h"
#include "Repaint.h"
#include "ToolCommand.h"
#include "flkCopyDialog.h"

namespace {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

flkCopier::flkCopier(wxWindow* parent, const std::string& path, const std::string& device, uint64_t size)
    : m_dialog(new flkCopyDialog(parent, HostText(path))),
      m_pipe(nullptr),
      m_linePos(m_line),
      m_total(size),
      m_reading(false),
      m_shown(0),
      m_unpainted(false),
      m_lastDrawn(0) {
    m_line[0] = '\0';
    std::string command = FlopkitCommand(device) + " -l -W " + QuoteArg(path);
    m_pipe = PipeOpen(command.c_str(), "r", nullptr);
    if (m_pipe) {
        m_dialog->SetToolRunning(true);
        Start(50, false);
        // The reading also starts as soon as the dialog is up, not only at
        // the first tick: 50 ms are much of a small file's whole copy.
        m_dialog->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown() && m_pipe) m_dialog->CallAfter([this] { Notify(); });
        });
        m_dialog->m_contentPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            event.Skip();
            m_unpainted = false;
        });
    }
}

flkCopier::~flkCopier() {
    Stop();
    // A reading queued for the dialog must find nothing left to read.
    if (m_pipe) PipeClose(m_pipe);
    m_pipe = nullptr;
    m_reading = true;
    delete m_dialog;
}

void flkCopier::TakeLine() {
    *m_linePos = '\0';
    int percent = ProgressPercent(m_line, m_total);
    // The gauge holds at most 100: a count beyond the size is compared with
    // what the label shows.
    if (percent != m_shown) {
        m_shown = percent;
        char text[16];
        snprintf(text, sizeof text, "%3d%%", percent);
        m_dialog->m_percent->SetLabel(text);
        m_dialog->m_gauge->SetValue(percent > 100 ? 100 : percent);
        // Both are drawn in the toolkit's next frame, which lays out the
        // gauge's new fill first; drawn at once, the label would show the
        // new percentage over the old fill. The fill's new place alone
        // draws nothing, hence the refresh.
        m_dialog->m_gauge->Refresh();
        m_unpainted = true;
    }
    m_linePos = m_line;
    m_line[0] = '\0';
}

void flkCopier::LetDialogDraw() {
    // The user's input too: while the dialog is modal the toolkit lets it
    // reach only the dialog (whose "Stop" and close box wait while the tool
    // writes), so input aimed at the main window is dropped now, as a
    // disabled window's; set aside, it would reach the main window once the
    // dialog had gone. What else the toolkit sets aside (another program's
    // clipboard request) comes afterwards, as before.
    HandleWindowEvents(true);
    m_lastDrawn = NowMs();
}

void flkCopier::Notify() {
    // The first tick reads everything; a tick arriving meanwhile does nothing.
    if (m_reading || !m_pipe) return;
    m_reading = true;
    Stop();
    char* const last = m_line + sizeof m_line - 1;
    unsigned idle = 0;
    for (;;) {
        char byte;
        int r = PipeRead(m_pipe, &byte, 1);
        if (r == 0) break;
        if (r < 0) {
            PipeWaitAMoment(m_pipe);
            // A change is drawn as soon as its frame is due; a tool that
            // prints nothing for a while still has the dialog repainted
            // when it is uncovered or moved.
            if (m_unpainted || ++idle % 50 == 0) LetDialogDraw();
            continue;
        }
        if (byte == '\n') {
            TakeLine();
            // At most every 30 ms: a fast tool is not slowed by repaints.
            if (m_unpainted && NowMs() - m_lastDrawn >= 30) LetDialogDraw();
        } else if (m_linePos < last) {
            // Past 63 characters the rest of a line is dropped.
            *m_linePos++ = byte;
        }
    }
    PipeClose(m_pipe);
    m_pipe = nullptr;
    // The last percentage is on screen before the dialog goes, and input
    // made until now is handled as during the write.
    LetDialogDraw();
    if (m_unpainted) HandleWindowEventsUntilDrawn(m_dialog->m_contentPanel, true);
    m_dialog->SetToolRunning(false);
    if (m_dialog->IsModal()) m_dialog->EndModal(wxID_OK);
    m_reading = false;
}
