// Base of the drivers that work through an outside tool.
#pragma once

#include "SourceDriver.h"

class ToolDriver : public SourceDriver {
public:
    const char* GetVersion() override;
    // Both tools copy the selected host rows the same way: files one by
    // one, directories as whole trees, through CopyInFile and MkDir.
    int CopyIn(SourceDriver* nativeSrc, std::vector<int>* rows) override;
    virtual int MinToolVersion() = 0;
    virtual bool ToolTooOld() = 0;

    // The "<tool> version mismatch" box; the driver is then unusable.
    void ShowVersionMismatch(const char* tool);

    std::string m_version;
    std::string m_medium;
    std::string m_qlDir;
};
