// The interface behind a pane: a listing of the current directory and the
// operations on the source. Errors are recorded in m_error / m_errPath,
// never returned.
#pragma once

#include <string>
#include <vector>

#include "SourceEntry.h"

class ProgressDialog;
class wxWindow;

// Room for one host path with its terminator, as the drivers keep them.
const size_t kHostPathRoom = 259;

class SourceDriver {
public:
    SourceDriver();
    virtual ~SourceDriver();

    virtual int LoadDir(std::string dir) = 0;
    virtual void SetDir(const std::string& dir) = 0;
    virtual int CopyIn(SourceDriver* nativeSrc, std::vector<int>* rows);
    virtual int CopyInFile(const std::string& relNativePath);
    virtual int CopyOut(std::vector<int>* rows, SourceDriver* dst);
    virtual int Extract(const std::string& nativeFile, const std::string& qlName);
    virtual int Format(wxWindow* parent);
    virtual int MkDir(const std::string& name, int mode);
    virtual int Remove(const std::string& name);
    virtual int Delete(std::vector<int>* rows);
    virtual std::string GetName(int row);
    virtual int Info(const std::string& nativeFile);
    virtual const char* GetVersion();
    virtual short SetMode(short qxlMode);
    // Whether the source's own long-lived tool has ended for good, so that
    // nothing handed to it arrives any more; false for a source without one.
    virtual bool ToolHasEnded() const;

    // Shows a recorded positive error in the "Problem!" box.
    void ReportError();
    // Records an error number for path.
    void RecordError(int error, const std::string& path);
    // Records a tool's exit status (0 clears the error, and keeps the path).
    void RecordExitStatus(int status, const std::string& path, const char* tool);
    // The end of every copy and delete: its first error shown once (an
    // error that stopped it, else the first thing it left out), then
    // cleared.
    void ReportAndClearError();

    // Values a driver will not hand to its tool: one the tool's command
    // line cannot carry, an empty value, a QL name over 36 characters, a
    // name that would read as an option. The operation that meets one sends
    // nothing for it and returns non-zero (Refuse's result, the error
    // number); operations that succeed keep returning 0.
    //  - Outside a copy or delete the refusal is shown at once in the
    //    "Problem!" box, and m_error / m_errPath are cleared again.
    //  - Inside one (this driver's own, or while it is the destination of
    //    another tool's copy out, see DestinationScope) nothing is shown per
    //    item. A STOPS refusal stays in m_error / m_errPath, which ends the
    //    operation; a GOES_ON refusal, like anything else the operation
    //    leaves out (Skip), is kept in m_skipError / m_skipPath (the first
    //    one only) and the operation goes on. The end of the operation shows
    //    its first error once; a destination's errors stay unshown.
    enum RefusalKind { STOPS, GOES_ON };
    int Refuse(int error, const std::string& value, RefusalKind kind);
    // An entry a copy or delete leaves out and goes on without.
    void Skip(int error, const std::string& what);
    // Whether this driver works inside a copy or delete now.
    bool InOperation() const { return m_progress != nullptr || m_asDestination > 0; }

    // Marks a driver as the destination of a running copy out for the
    // scope's life (nothing if it is null): what it refuses is not shown,
    // and what it left out is forgotten at the end.
    class DestinationScope {
    public:
        explicit DestinationScope(SourceDriver* dst);
        ~DestinationScope();
        DestinationScope(const DestinationScope&) = delete;
        DestinationScope& operator=(const DestinationScope&) = delete;

    private:
        SourceDriver* m_dst;
    };
    int EnterTempDir(char** saved, char** tmp);
    void LeaveTempDir(char* saved, char* tmp);
    // The host directory path with everything in it, by the rule and with
    // the result of RemoveHostTree.
    int RemoveTree(const char* path);
    int CopyInTree(const std::string& dir);
    // One host file of a copy in (relative to the working directory), handed
    // to CopyInFile when it is a regular file; anything else is left out.
    void CopyInHostFile(const std::string& path);
    std::string QlNameToNative(const std::string& qlName, const std::string& prefix);
    // Extracts inside a copy out; true when the file arrived whole (nothing
    // refused, nothing failed): only such a file is handed on to a destination.
    bool ExtractWhole(const std::string& nativeFile, const std::string& qlName);
    // What a copy out hands its destination dst (nothing when it is null): a
    // file extracted into the working directory, by its relative path, or a
    // directory, by the name the destination makes. The destination's own
    // errors stay its own; its tool ending is none of them: the copy stops,
    // recording EPIPE for item, the source's name of what was under way.
    void HandFileTo(SourceDriver* dst, const std::string& relPath, const std::string& item);
    void HandDirTo(SourceDriver* dst, const std::string& name, const std::string& item);

    // The progress dialog of a copy or delete: created with the top window as
    // parent and m_error as abort flag, shown, busy cursor begun (and nothing
    // left out yet); EndProgress closes it and clears m_progress.
    void StartProgress(const char* label);
    void EndProgress();
    // The progress dialog's item text, while one runs.
    void ShowItem(const std::string& text);

    // Whether row indexes m_listing (rows come from the pane).
    bool IsRow(int row) const { return row >= 0 && static_cast<size_t>(row) < m_listing.size(); }

    std::vector<SourceEntry> m_listing;
    std::string m_curDir;
    std::string m_path;
    int m_error;
    bool m_writable;
    bool m_native;
    ProgressDialog* m_progress;
    std::string m_errPath;
    // Beside m_error when it holds a tool's exit status: that tool's name,
    // which the box's third line gives in place of the system's text for an
    // error number; empty when m_error holds one. What stores an exit status
    // sets it, what stores anything else after one clears it, and every copy
    // and delete clears it at its start and end.
    std::string m_exitOf;
    // The first entry the running copy or delete left out (see Refuse).
    int m_skipError;
    std::string m_skipPath;

private:
    // After a hand-over: a destination whose tool has ended stops the copy.
    void StopIfEnded(SourceDriver* dst, const std::string& item);

    int m_asDestination;
};

// Case-blind order of names: signed bytes, only a-z mapped to capitals.
int CompareNoCase(const std::string& a, const std::string& b);
bool LessNoCase(const std::string& a, const std::string& b);

// Sorts a listing: directories first, then names by LessNoCase.
void SortListing(std::vector<SourceEntry>& listing);
