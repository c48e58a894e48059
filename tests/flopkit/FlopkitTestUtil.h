// Shared pieces of the floppy driver tests: a scratch host directory and
// image made through the flopkit double, the double's record of its runs,
// a host listing to copy from and a destination that records what it gets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FlopkitDriver.h"
#include "ModalRecorder.h"
#include "TestEnv.h"

class ProgressDialog;

namespace flop {

// Runs the double with these arguments, outside the test's log and
// misbehaviour settings; its exit code and, for Output, its output.
int Tool(const std::vector<std::string>& args);
std::string Output(const std::vector<std::string>& args);

// The full names of the medium's entries in the tool's order.
std::vector<std::string> MediumNames(const std::string& image);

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

class FloppyTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void FormatImage(const std::string& option = "-fhd", const std::string& label = "FLOP");
    void AddFile(const std::string& qlName, const std::string& bytes);
    void AddDir(const std::string& qlName);
    std::string MediumFile(const std::string& qlName);

    // A driver on the image; the tool check must pass.
    std::unique_ptr<FlopkitDriver> Open();

    // The double's runs since the last ClearRuns, each its arguments.
    std::vector<std::vector<std::string>> Runs();
    // The runs whose second argument is this option, or, for "", runs that
    // read one file (two arguments, the second not an option).
    std::vector<std::vector<std::string>> RunsOf(const std::string& option);
    void ClearRuns();

    std::string m_dir;    // scratch area
    std::string m_host;   // the host pane's directory, the working directory
    std::string m_image;  // the floppy image
    std::string m_log;

private:
    std::unique_ptr<testenv::ScopedCwd> m_cwd;
    std::unique_ptr<testenv::ScopedEnv> m_logEnv;
    std::unique_ptr<testenv::ScopedEnv> m_dateEnv;
    int m_fileCounter = 0;
};

}  // namespace flop
