// Helpers of the QXL.WIN driver tests: containers in the volkit double's file
// format, its log, and a destination driver that records what it is given.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ModalRecorder.h"
#include "SourceDriver.h"
#include "TestEnv.h"
#include "VolkitDriver.h"

// A container file as the double keeps it. Paths name entries from the root
// with '/' between directory levels; PathOf builds one from names that may
// themselves hold a '/'.
class Box {
public:
    Box& Dir(const std::string& path);
    Box& File(const std::string& path, const std::string& data, const std::string& date = "01/02/03 04:05:06",
              bool exec = false);
    Box& Label(const std::string& label);
    void Write(const std::string& file) const;

    static std::string PathOf(const std::vector<std::string>& names);

private:
    std::string m_label = "TEST";
    std::vector<std::string> m_records;
};

struct BoxEntry {
    bool dir;
    std::string data;
};

// The container read back: entries by path (names decoded, joined by '/'),
// its label and its size.
struct BoxContents {
    bool valid = false;
    std::string label;
    int sizeMb = 0;
    std::map<std::string, BoxEntry> entries;
};
BoxContents ReadBox(const std::string& file);

// What the double received: its start arguments and its command lines.
struct ToolLog {
    std::vector<std::string> args;
    std::vector<std::string> cmds;
    bool ended = false;  // the tool ended by itself
};
ToolLog ReadToolLog(const std::string& file);

// A destination of a copy out: remembers every MkDir and CopyInFile with the
// file's bytes, the working directory and the source's progress label at the
// time of the call.
class RecordingDriver : public SourceDriver {
public:
    struct Call {
        std::string what;  // "mkdir NAME" or "file PATH"
        std::string data;
        std::string cwd;
        std::string label;
    };

    int LoadDir(std::string) override { return 0; }
    void SetDir(const std::string&) override {}
    int MkDir(const std::string& name, int mode) override;
    int CopyInFile(const std::string& relNativePath) override;

    SourceDriver* m_source = nullptr;
    std::vector<Call> m_calls;
};

// Watches the progress dialog of the next operation of d: every item it
// shows is appended to *shown (when given) as "TITLE|LABEL|ITEM", and
// "Abort" is pressed the moment it shows abortAt (when not empty), so the
// click lands on one known item. Call it right before the operation.
void WatchProgress(VolkitDriver* d, std::vector<std::string>* shown, const std::string& abortAt = "");
inline void AbortAtItem(VolkitDriver* d, const std::string& item) { WatchProgress(d, nullptr, item); }

// Entries of a host listing as the host pane gives them.
SourceEntry HostEntry(const std::string& name, bool dir);

// The names of the temporary directory's entries, to see that a copy leaves
// nothing behind.
std::vector<std::string> TempEntries();
// The names in a host directory, sorted: what a copy left there.
std::vector<std::string> DirNames(const std::string& dir);

// Base of the driver tests: a scratch directory holding the container
// "box.win", the tool's log and a host directory "host" that is the working
// directory during the test.
class VolkitTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A driver on the container; the test fails when it does not start.
    std::unique_ptr<VolkitDriver> Open();
    ToolLog Log() const { return ReadToolLog(m_log); }
    // The commands logged from index `from` on.
    std::vector<std::string> CmdsFrom(size_t from) const;

    std::string m_dir;
    std::string m_box;
    std::string m_log;
    std::string m_host;
    std::unique_ptr<testenv::ScopedEnv> m_logEnv;
    std::unique_ptr<testenv::ScopedCwd> m_cwd;
};
