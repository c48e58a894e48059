// Shared pieces of the floppy driver tests: the floppy scratch area of
// FloppyImage, a host listing to copy from and a destination that records
// what it gets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FloppyImage.h"
#include "FlopkitDriver.h"
#include "ModalRecorder.h"
#include "TestEnv.h"

class ProgressDialog;

namespace flop {

using floppy::MediumNames;
using floppy::Output;
using floppy::Tool;

// The names of a listing, in order.
std::vector<std::string> Names(const std::vector<SourceEntry>& listing);

// The texts a progress dialog shows.
struct ProgressTexts {
    std::string title;
    std::string label;
    std::string item;
};
ProgressTexts TextsOf(ProgressDialog* dialog);

// A host directory listing to copy from (what the host pane would hand in).
class HostListing : public SourceDriver {
public:
    HostListing() { m_native = true; }
    int LoadDir(std::string) override { return 0; }
    void SetDir(const std::string&) override {}
    void Add(const std::string& name, int mode) { m_listing.push_back(SourceEntry{name, 0, -1, mode}); }
};

// A destination tool source that records what it is handed.
class RecordingDst : public SourceDriver {
public:
    struct Call {
        std::string kind;  // "MkDir" or "CopyInFile"
        std::string arg;
        std::string cwd;      // the working directory at the call
        std::string content;  // a file's bytes at the call
        bool existed;         // the file was there at the call
    };
    int LoadDir(std::string) override { return 0; }
    void SetDir(const std::string&) override {}
    int MkDir(const std::string& name, int mode) override;
    int CopyInFile(const std::string& relNativePath) override;

    std::vector<Call> calls;
    std::function<void(const Call&)> onCall;  // runs after each call is recorded
};

// The host pane's directory is m_host; a medium formatted without a label
// is called "FLOP".
class FloppyTest : public GuiTest, protected floppy::FloppyImage {
protected:
    void SetUp() override;
    void TearDown() override;

    // A driver on the image; the tool check must pass.
    std::unique_ptr<FlopkitDriver> Open();
};

}  // namespace flop
