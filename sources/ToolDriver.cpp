/*
 * Runs a copy in over the selected host rows as one operation, in which m_error, set by the item
 * helpers, also ends the loop, and shows the box for a tool that is too old.
 */
#include "ToolDriver.h"

#include "ProblemBox.h"

const char* ToolDriver::GetVersion() { return m_version.c_str(); }

int ToolDriver::CopyIn(SourceDriver* nativeSrc, std::vector<int>* rows) {
    m_error = 0;
    StartProgress("Copying:");
    for (size_t i = 0; rows && nativeSrc && i < rows->size() && m_error == 0; ++i) {
        int row = (*rows)[i];
        if (!nativeSrc->IsRow(row)) continue;
        // A copy: the entry must outlive any change to the host listing.
        SourceEntry e = nativeSrc->m_listing[row];
        if (IsDotName(e.name)) continue;
        if (IsDirMode(e.mode))
            CopyInTree(e.name);
        else
            CopyInHostFile(e.name);
    }
    // EndProgress clears m_progress first, so the operation is over when its error is shown.
    EndProgress();
    ReportAndClearError();
    return 0;
}

void ToolDriver::ShowVersionMismatch(const char* tool) {
    int min = MinToolVersion();
    ShowProblem(std::string(tool) + " version mismatch\nMinimum required version is " + std::to_string(min / 100) +
                "." + std::to_string(min % 100));
    m_error = -1;
}
