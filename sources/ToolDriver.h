// Base of the drivers that work through an outside tool.
#pragma once

#include "SourceDriver.h"

class ToolDriver : public SourceDriver {
public:
    const char* GetVersion() override;
    virtual int MinToolVersion() = 0;
    virtual bool ToolTooOld() = 0;

    std::string m_version;
    std::string m_medium;
    std::string m_qlDir;
};
