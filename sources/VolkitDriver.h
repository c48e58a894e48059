// The source behind a pane that shows a QXL.WIN container: one interactive
// "volkit" process for the driver's whole life, fed one command line at a
// time, each reply read to its end-of-reply line.
#pragma once

#include <string>
#include <vector>

#include "ChildPipe.h"
#include "ReplaceFile.h"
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
    int Info(const std::string& nativeFile) override;
    short SetMode(short qxlMode) override;
    bool ToolHasEnded() const override;
    int MinToolVersion() override;
    bool ToolTooOld() override;

    int StartSession(const std::string& file);
    void SendCommand(const std::string& text);
    bool ReadReplyLine(std::string* out);
    void DrainReply();
    void ListEntries(std::vector<SourceEntry>& out);
    // parentDir: the QL directory name of the directory the tool is in when
    // the walk starts (QlDir() for a row of the listing).
    void WalkTree(const std::string& dirName, std::string& hostPath, int kind, SourceDriver* dst,
                  const std::string& parentDir);
    void RemoveOne(const std::string& name, int mode);

    ChildPipe* m_childPipe;
    ProcessHandle m_process;
    bool m_fileReadOnly;

private:
    // A value the tool's unquoted command line cannot carry (a blank, a line
    // break, nothing at all) is refused with EINVAL and stops the running
    // operation; gives Refuse's result, 0 when it passes. A label may hold
    // blanks and be empty (it is the last word).
    int RefuseValue(const std::string& value, bool isLabel = false);
    // A QL name: as RefuseValue, and one the tool could read as an option is
    // refused too (the running operation goes on without it).
    int RefuseQlName(const std::string& name);
    // A container name a copy out must not write (it would land outside the
    // directory being written): left out and remembered for the end.
    bool LeftOutOfCopy(const std::string& name, const std::string& qlPath);
    // Whether a value may stand as one word of a command line.
    static bool CarriesAsWord(const std::string& value);

    // True when the tool has ended (its replies stopped); inside an
    // operation the first error then becomes EPIPE for item.
    bool ToolEnded(const std::string& item);
    // The tool's current directory as a QL directory name ("pwd"); false
    // when no reply came (the tool has ended, recorded for item).
    bool AskToolDir(std::string& dir, const std::string& item);
    // The QL directory name of the pane's directory.
    std::string QlDir() const;

    // The process working directory followed by "/"; empty when it cannot
    // be read.
    static std::string WorkDirBase();

    // Where the tool writes the files of a running copy out (see Extract).
    WriteSlot m_slot;
    std::string m_startError;  // the system's text for a failed start
    bool m_toolEnded;          // the tool's output has ended for good
};