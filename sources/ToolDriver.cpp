#include "ToolDriver.h"

const char* ToolDriver::GetVersion() { return m_version.c_str(); }
