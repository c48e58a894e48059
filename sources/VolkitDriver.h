// The source behind a pane that shows a QXL.WIN container: one interactive
// "volkit" process for the driver's whole life, fed one command line at a
// time, each reply read to its end-of-reply line.
#pragma once

#include <string>
#include <vector>

#include "ChildPipe.h"
#include "ToolDriver.h"

class VolkitDriver : public ToolDriver {
public:
    // Walk kinds of WalkTree.
    enum { WALK_COPY_OUT = 1, WALK_DELETE = 2 };

    explicit VolkitDriver(std::string file);
    ~VolkitDriver() override;

    int LoadDir(std::string dir) override;
    void SetDir(const std::string& dir) override;
    int CopyInFile(const std::string& relNativePath) override;
    int CopyOut(std::vector<int>* rows, SourceDriver* dst) override;
    int Extract(const std::string& nativeFile, const std::string& qlName) override;
    int Format(wxWindow* parent) override;
    int MkDir(const std::string& name, int mode) override;
    int Delete(std::vector<int>* rows) override;
    void Info(const std::string& nativeFile) override;
    short SetMode(short qxlMode) override;
    int MinToolVersion() override;
    bool ToolTooOld() override;

    int StartSession(const std::string& file);
    void SendCommand(const std::string& text);
    bool ReadReplyLine(std::string* out);
    void DrainReply();
    void ListEntries(std::vector<SourceEntry>& out);
    void WalkTree(const std::string& dirName, std::string& hostPath, int kind, SourceDriver* dst);
    void RemoveOne(const std::string& name, int mode);

    ChildPipe* m_childPipe;
    ProcessHandle m_process;
    bool m_fileReadOnly;

private:
    // Records EINVAL for a value the tool's unquoted command line cannot
    // carry; true when refused. A label may hold blanks (it is the last
    // word), any other value may not.
    bool Refused(const std::string& value, bool blanksAllowed = false);

    // The process working directory followed by "/"; empty when it cannot
    // be read.
    static std::string WorkDirBase();

    std::string m_startError;  // the system's text for a failed start
};
