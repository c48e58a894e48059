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
    virtual void Info(const std::string& nativeFile);
    virtual const char* GetVersion();
    virtual short SetMode(short qxlMode);

    // Shows a recorded positive error in the "Problem!" box.
    void ReportError();
    // The end of every copy and delete: the error shown once, then cleared.
    void ReportAndClearError();
    int EnterTempDir(char** saved, char** tmp);
    void LeaveTempDir(char* saved, char* tmp);
    int RemoveTree(const char* path);
    int CopyInTree(const std::string& dir);
    std::string QlNameToNative(const std::string& qlName, const std::string& prefix);

    // The progress dialog of a copy or delete: created with the top window as
    // parent and m_error as abort flag, shown, busy cursor begun; EndProgress
    // closes it and clears m_progress.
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
};

// Case-blind order of names: signed bytes, only a-z mapped to capitals.
int CompareNoCase(const std::string& a, const std::string& b);
bool LessNoCase(const std::string& a, const std::string& b);

// Sorts a listing: directories first, then names by LessNoCase.
void SortListing(std::vector<SourceEntry>& listing);
