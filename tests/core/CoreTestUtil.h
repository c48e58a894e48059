// Helpers of the core tests: a driver that records the calls a shared
// operation makes, and small host file-system helpers.
#pragma once

#include <string>
#include <vector>

#include "SourceDriver.h"

class RecordingDriver : public SourceDriver {
public:
    int LoadDir(std::string) override { return 0; }
    void SetDir(const std::string&) override {}
    int MkDir(const std::string& name, int mode) override;
    int CopyInFile(const std::string& relNativePath) override;

    // Calls as "MkDir <name> <mode>" and "CopyInFile <path>".
    std::vector<std::string> calls;
    // A call whose text equals this records the error failError on the driver.
    std::string failOn;
    int failError = 0;

private:
    void Record(const std::string& call);
};

void MakeDir(const std::string& path);
void MakeLink(const std::string& target, const std::string& link);
// A Unix-domain socket: its mode (0xC000) carries the bit 0x4000 of a directory.
void MakeSocket(const std::string& path);
