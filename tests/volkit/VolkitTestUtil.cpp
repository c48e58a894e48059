/*
 * Builds containers in the volkit double's text format, reads them and the double's log back, and
 * records what a copy hands to its destination. A Box gathers record lines that Write puts below a
 * fixed header, and ReadBox accepts a file by that same header. WatchProgress swaps the item text
 * of a running operation's dialog for one that logs each change and can click Abort. The
 * VolkitTest fixture ties these together through one scratch directory: the driver opens m_box,
 * the double logs to m_log, and m_host is the working directory.
 */
#include "VolkitTestUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "ProgressDialog.h"
#include "TempName.h"
#include "../doubles/FieldCodec.h"

namespace {

// Encodes each level separately, so the '/' between levels stays a separator: "docs/a_txt" becomes
// the encoded "docs", a plain "/" and the encoded "a_txt". A leading \x01 marks a path that is
// encoded already; encoding it again would change its names.
std::string EncodePath(const std::string& path) {
    if (path.compare(0, 1, "\x01") == 0) return path.substr(1);  // made by PathOf
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        out += EncodeField(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        out += "/";
        start = slash + 1;
    }
    return out;
}

}  // namespace

Box& Box::Dir(const std::string& path) {
    m_records.push_back("d " + EncodePath(path));
    return *this;
}

Box& Box::File(const std::string& path, const std::string& data, const std::string& date, bool exec) {
    m_records.push_back("f " + EncodePath(path) + " " + EncodeField(date) + " " + (exec ? "1" : "0") + " " + HexField(data));
    return *this;
}

Box& Box::Label(const std::string& label) {
    m_label = label;
    return *this;
}

// The first line must match the one ReadBox compares with. Records follow in the order they were
// added, and an existing file is truncated, so a test can lay down a new container over an old
// one.
void Box::Write(const std::string& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "volkit-double 1\nlabel " << EncodeField(m_label) << "\nsize 8\n";
    for (const std::string& r : m_records) out << r << "\n";
}

std::string Box::PathOf(const std::vector<std::string>& names) {
    std::string out = "\x01";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "/" : "") + EncodeField(names[i]);
    return out;
}

// A missing file or a different first line gives valid == false and no entries. Paths are split
// before decoding, because a decoded name may hold a '/' of its own.
BoxContents ReadBox(const std::string& file) {
    BoxContents box;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != "volkit-double 1") return box;
    box.valid = true;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, path;
        words >> kind >> path;
        if (kind == "label") {
            box.label = DecodeField(path);
        } else if (kind == "size") {
            box.sizeMb = atoi(path.c_str());
        } else if (kind == "d" || kind == "f") {
            std::string decoded;
            size_t start = 0;
            for (;;) {
                size_t slash = path.find('/', start);
                decoded += DecodeField(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
                if (slash == std::string::npos) break;
                decoded += "/";
                start = slash + 1;
            }
            BoxEntry e{kind == "d", ""};
            if (!e.dir) {
                std::string date, exec, data;
                // The date and the exec mark are read only to bring the stream to the data field.
                words >> date >> exec >> data;
                e.data = UnhexField(data);
            }
            box.entries[decoded] = e;
        }
    }
    return box;
}

ToolLog ReadToolLog(const std::string& file) {
    ToolLog log;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "arg ") == 0) log.args.push_back(line.substr(4));
        if (line.compare(0, 4, "cmd ") == 0) log.cmds.push_back(line.substr(4));
        if (line == "end ") log.ended = true;
    }
    return log;
}

// The mode is written in decimal: 0755 would read "493".
int RecordingDriver::MkDir(const std::string& name, int mode) {
    m_calls.push_back({"mkdir " + name + " " + std::to_string(mode), "", testenv::CurrentDir(), ""});
    return 0;
}

int RecordingDriver::CopyInFile(const std::string& relNativePath) {
    std::string label;
    if (m_source && m_source->m_progress) label = m_source->m_progress->m_item->GetLabel().ToStdString();
    // The bytes are read during the call, because a copy through a temporary directory removes the
    // file before the test can look.
    m_calls.push_back({"file " + relNativePath, testenv::ReadFile(relNativePath), testenv::CurrentDir(), label});
    return 0;
}

namespace {

// The item text of a progress dialog that records what it is set to and
// clicks "Abort" once when it is set to one given text.
class WatchingItem : public wxStaticText {
public:
    WatchingItem(wxWindow* parent, const wxString& label, std::vector<std::string>* shown, const wxString& at)
        : wxStaticText(parent, wxID_ANY, "..........."), m_label(label), m_shown(shown), m_at(at) {}
    // The placeholder given to the constructor is not recorded, since a virtual call made there
    // does not reach this override. m_done is set before the click, so the same text shown again
    // does not click twice.
    void SetLabel(const wxString& text) override {
        wxStaticText::SetLabel(text);
        wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
        if (m_shown && top)
            m_shown->push_back((top->GetTitle() + "|" + m_label + "|" + text).ToStdString());
        if (!top || m_done || m_at.empty() || text != m_at) return;
        m_done = true;
        ClickButton(top, ProgressDialog::ID_ABORT);
    }

private:
    wxString m_label;
    std::vector<std::string>* m_shown;
    wxString m_at;
    bool m_done = false;
};

}  // namespace

void WatchProgress(VolkitDriver* d, std::vector<std::string>* shown, const std::string& abortAt) {
    // Runs in the first yield of the operation, once its dialog is shown.
    wxTheApp->CallAfter([d, shown, abortAt] {
        ProgressDialog* p = d->m_progress;
        if (!p) return;
        wxWindow* panel = p->m_item->GetParent();
        wxString label;  // the caption line: the first text of the dialog
        for (wxWindow* child : panel->GetChildren())
            if (wxStaticText* t = dynamic_cast<wxStaticText*>(child)) {
                label = t->GetLabel();
                break;
            }
        // The old text is hidden, not destroyed. The driver writes through m_item and so reaches
        // the new one, which the panel owns.
        p->m_item->Hide();
        p->m_item = new WatchingItem(panel, label, shown, wxString(abortAt));
    });
}

SourceEntry HostEntry(const std::string& name, bool dir) {
    return SourceEntry{name, 0, 0, dir ? (S_IFDIR | 0755) : (S_IFREG | 0644)};
}

std::vector<std::string> TempEntries() {
    std::string probe = MakeTempName(nullptr);
    return testenv::SortedNames(probe.substr(0, probe.rfind('/')));
}

std::vector<std::string> DirNames(const std::string& dir) { return testenv::SortedNames(dir); }

void VolkitTest::SetUp() {
    m_dir = testenv::MakeScratchDir("vk");
    m_box = m_dir + "/box.win";
    m_log = m_dir + "/log";
    m_host = m_dir + "/host";
    mkdir(m_host.c_str(), 0700);
    m_logEnv.reset(new testenv::ScopedEnv("VOLKIT_LOG", m_log));
    m_cwd.reset(new testenv::ScopedCwd(m_host));
}

void VolkitTest::TearDown() {
    // Undone in the reverse order of SetUp, before the base class cleans up.
    m_cwd.reset();
    m_logEnv.reset();
    GuiTest::TearDown();
}

std::unique_ptr<VolkitDriver> VolkitTest::Open() {
    std::unique_ptr<VolkitDriver> d(new VolkitDriver(m_box));
    EXPECT_EQ(d->m_error, 0) << "the driver did not start";
    return d;
}

std::vector<std::string> VolkitTest::CmdsFrom(size_t from) const {
    std::vector<std::string> cmds = Log().cmds;
    // Starting at or past the end of the log gives an empty list, which is how tests state that
    // nothing was sent.
    if (from >= cmds.size()) return {};
    return std::vector<std::string>(cmds.begin() + (long)from, cmds.end());
}
