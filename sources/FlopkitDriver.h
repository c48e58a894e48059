// The source behind a pane that shows a QL floppy or floppy image. Every
// operation runs "flopkit" once and waits for it; the tool lists the whole
// medium as one flat table of full QL names, which the driver filters down
// to the current directory level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildPipe.h"
#include "ToolDriver.h"

class FlopkitDriver : public ToolDriver {
public:
    explicit FlopkitDriver(std::string device);
    ~FlopkitDriver() override;

    int LoadDir(std::string dir) override;
    void SetDir(const std::string& dir) override;
    int CopyInFile(const std::string& relNativePath) override;
    int CopyOut(std::vector<int>* rows, SourceDriver* dst) override;
    int Extract(const std::string& nativeFile, const std::string& qlName) override;
    int Format(wxWindow* parent) override;
    int MkDir(const std::string& name, int mode) override;
    int Remove(const std::string& name) override;
    int Delete(std::vector<int>* rows) override;
    std::string GetName(int row) override;
    int Info(const std::string& nativeFile) override;
    int MinToolVersion() override;
    bool ToolTooOld() override;

    // The flat listing of the whole medium, appended to out: one entry per
    // line of "-d", header lines included (empty names).
    void ListAll(std::vector<SourceEntry>& out);

private:
    // One read of a file off the medium into a host file. The tool's output
    // goes into a temporary file beside the host file, which replaces the
    // host file only when the whole read succeeded: a failed read leaves an
    // existing file as it was. Also the run a copy-out starts ahead.
    struct Capture {
        std::string nativeFile;
        std::string command;
        std::string tempFile;  // empty until made
        int fd = -1;
        ChildPipe* pipe = nullptr;
        int error = 0;
        std::string errPath;
    };

    void CaptureToFile(const std::string& command, const std::string& nativeFile);
    Capture OpenCapture(const std::string& command, const std::string& nativeFile);
    void FinishCapture(Capture& capture);
    void DropCapture(Capture& capture);
    // A copy-out starts the tool for a file before it shows the file's name
    // (and the first one before it builds its dialog), so the tool's start
    // and the dialog's painting overlap; the Extract that follows takes the
    // run over. Empty between operations.
    void StartAhead(const std::string& nativeFile, const std::string& qlName);
    // Ends a run started ahead that no Extract took over; the host file is
    // not touched.
    void DropAhead();
    std::unique_ptr<Capture> m_ahead;

    // The command text that starts the tool on this medium.
    std::string ToolCommand() const;
    // The run that writes one file to standard output.
    std::string ExtractCommand(const std::string& qlName) const;
    bool AheadIs(const std::string& nativeFile, const std::string& command) const;
    // Runs the tool on this medium with args to its end; its exit status is
    // the error, with errPath named when it is not 0. A tool that cannot be
    // started records the system's error number, named "flopkit".
    void RunTool(const std::string& args, const std::string& errPath);
    // A QL name the tool would read as an option, or an empty one: refused
    // (the operation goes on without it); gives Refuse's result or 0.
    int RefuseQlName(const std::string& qlName);
};

// Whether the flat-listing entry name belongs to the walk of directory dir:
// dir itself or anything under it, upper and lower case alike.
bool BelongsToWalk(const std::string& name, const std::string& dir);
