// The source of a host-directory pane: the process's current directory.
// Copies to and from it are done by the other pane's tool driver.
#pragma once

#include <string>

#include "SourceDriver.h"

class NativeDirDriver : public SourceDriver {
public:
    explicit NativeDirDriver(std::string path);
    ~NativeDirDriver() override;

    int LoadDir(std::string dir) override;
    void SetDir(const std::string& dir) override;
};
