#include "flkCopier.h"

#include <chrono>
#include <cstdio>

#include <wx/evtloop.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "HostText.h"
#include "ProgressLine.h"
#include "ToolCommand.h"
#include "flkCopyDialog.h"

namespace {

// Window events only (paint, size): no input reaches the program meanwhile.
void RepaintNow() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace

flkCopier::flkCopier(wxWindow* parent, const std::string& path, const std::string& device, uint64_t size)
    : m_dialog(new flkCopyDialog(parent, HostText(path))),
      m_pipe(nullptr),
      m_linePos(m_line),
      m_total(size),
      m_reading(false),
      m_shown(0),
      m_painted(false),
      m_lastPaint(0) {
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
        // Neither control repaints during the read otherwise: Update() draws
        // the label at once, the yield the gauge as well. At most every
        // 30 ms (and for the end): a fast tool is not slowed by repaints.
        long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        if (!m_painted || now - m_lastPaint >= 30 || percent >= 100) {
            m_dialog->Update();
            RepaintNow();
            m_painted = true;
            m_lastPaint = now;
        }
    }
    m_linePos = m_line;
    m_line[0] = '\0';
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
            // A tool that prints nothing for a while: the dialog still
            // repaints when it is uncovered or moved.
            if (++idle % 50 == 0) RepaintNow();
            continue;
        }
        if (byte == '\n') {
            TakeLine();
        } else if (m_linePos < last) {
            // Past 63 characters the rest of a line is dropped.
            *m_linePos++ = byte;
        }
    }
    PipeClose(m_pipe);
    m_pipe = nullptr;
    m_dialog->SetToolRunning(false);
    if (m_dialog->IsModal()) m_dialog->EndModal(wxID_OK);
    m_reading = false;
}
