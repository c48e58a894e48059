/*
 * Gives window tests a throwaway korvel: a scratch directory becomes the working directory and
 * holds the settings, and the program's real start and end run inside it as often as a test asks.
 * A test makes its media and writes the store first, then calls Start, which reads those settings,
 * and later Stop, after which the saved store can be read back. Start and Stop share the frame
 * pointer, and the pane accessors give null while it is null. The free functions read panes as
 * UTF-8 text and drive them by events processed before the call returns.
 */
#include "KorvelTestUtil.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/textdlg.h>

#include "FloppyImage.h"
#include "MainApp.h"
#include "MainFrame.h"
#include "PaneList.h"
#include "SourceDriver.h"
#include "VolkitTestUtil.h"

namespace {

// The application object of these tests: korvel's own, whose start each
// test runs itself once it has written the settings it starts from.
class TestKorvelApp : public MainApp {
public:
    // Does nothing, so the toolkit's own initialisation opens no window; Start calls the base
    // class version by its qualified name instead.
    bool OnInit() override { return true; }
};

}  // namespace

wxApp* CreateTestApp() { return new TestKorvelApp; }

namespace kt {

void KorvelTest::SetUp() {
    m_dir = testenv::MakeScratchDir("korvel");
    m_host = m_dir + "/host";
    m_image = m_dir + "/disk.img";
    m_box = m_dir + "/box.win";
    m_config = m_dir + "/config";
    mkdir(m_host.c_str(), 0700);
    mkdir(m_config.c_str(), 0700);
    // With the scratch area as working directory, a relative path in the store, such as "m.img",
    // resolves inside it.
    m_cwd.reset(new testenv::ScopedCwd(m_dir));
    m_configEnv.reset(new testenv::ScopedEnv("XDG_CONFIG_HOME", m_config));
    m_helpEnv.reset(new testenv::ScopedEnv("KORVEL_HELP_DIR", ""));
}

// A window still open is stopped while the environment still points at the scratch settings, so
// its exit writes there and not into the user's own. The overrides are then undone in the reverse
// order of SetUp.
void KorvelTest::TearDown() {
    if (frame) Stop();
    PumpEvents();
    m_helpEnv.reset();
    m_configEnv.reset();
    m_cwd.reset();
    GuiTest::TearDown();
}

namespace {
// A value as the store's file keeps it: a backslash is written doubled.
std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}
}  // namespace

// Keys without a slash are written first, because a line after a "[group]" header belongs to that
// group. For left=0, G/a=1, right=1, G/b=2 the file reads left=0, right=1, [G], a=1, b=2.
void KorvelTest::WriteStore(const Store& store) {
    std::string root, groups;
    std::string group;
    Store grouped;
    for (const auto& kv : store) {
        size_t slash = kv.first.find('/');
        if (slash == std::string::npos)
            root += kv.first + "=" + Escaped(kv.second) + "\n";
        else
            grouped.push_back(kv);
    }
    // Brings the keys of one group together so its header is written once; being stable, the sort
    // keeps the given order within the group.
    std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) {
        return a.first.substr(0, a.first.find('/')) < b.first.substr(0, b.first.find('/'));
    });
    for (const auto& kv : grouped) {
        size_t slash = kv.first.find('/');
        std::string g = kv.first.substr(0, slash);
        if (g != group) {
            groups += "[" + g + "]\n";
            group = g;
        }
        groups += kv.first.substr(slash + 1) + "=" + Escaped(kv.second) + "\n";
    }
    testenv::WriteFile(m_config + "/korvel.conf", root + groups);
}

std::string KorvelTest::StoreText() const { return testenv::ReadFile(m_config + "/korvel.conf"); }

// Returns the first match just as the file holds it: doubled backslashes are not undone. A key
// without a slash matches only lines before the first header, where the group is still empty.
std::string KorvelTest::StoreValue(const std::string& key) const {
    size_t slash = key.find('/');
    std::string want = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
    std::istringstream in(StoreText());
    std::string line, group;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // The position of "]" less one is the name's length: in "[ab]" it is at 3, giving two
            // characters from index 1.
            group = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        // Splits at the first "=", so a value may itself contain one.
        if (eq != std::string::npos && group == want && line.substr(0, eq) == name) return line.substr(eq + 1);
    }
    return "";
}

Store KorvelTest::HostAnd(int rightKind) const {
    return Store{{"left", "0"}, {"right", std::to_string(rightKind)}, {"Device", m_host},
                 {"QLfloppy", m_image}, {"QXLDev", m_box}, {"QXLMode", "1"}};
}

MainFrame* KorvelTest::Start() {
    // Each start registers the image handlers again: the last start's go
    // first, so the library has no duplicates to note.
    wxImage::CleanUpHandlers();
    // The qualified call bypasses the empty override above; an unqualified one would start
    // nothing.
    GetApp()->MainApp::OnInit();
    frame = GetApp()->m_frame;
    PumpEvents();
    return frame;
}

void KorvelTest::Stop() {
    if (frame) {
        // False lets the window veto the close, as it could for a user. Destruction of a top-level
        // window is deferred, hence the event pump before the check.
        frame->Close(false);
        PumpEvents();
        // Still there: something vetoed the close; the test has failed.
        if (GetApp()->m_frame == frame) {
            ADD_FAILURE() << "the main window did not close";
            frame->Destroy();
            PumpEvents();
        }
        frame = nullptr;
    }
    // Runs even when no window is open, so a second Stop would run the exit again; TearDown avoids
    // that by testing the frame.
    GetApp()->OnExit();
}

PaneList* KorvelTest::Left() const { return frame ? frame->m_leftPane : nullptr; }
PaneList* KorvelTest::Right() const { return frame ? frame->m_rightPane : nullptr; }

void KorvelTest::MakeImage() { ASSERT_EQ(floppy::Tool({m_image, "-fhd", "TESTDISK"}), 0); }

void KorvelTest::MakeBox() { Box().Label("TESTBOX").Write(m_box); }

void KorvelTest::FloppyFile(const std::string& qlName, const std::string& bytes) {
    // The counter gives each source file its own name, floppy-src.1, then floppy-src.2; MakeMedia
    // draws on the same counter.
    floppy::WriteMediumFile(m_image, m_dir + "/floppy-src." + std::to_string(++m_files), qlName, bytes);
}

void KorvelTest::FloppyDir(const std::string& qlName) { floppy::MakeMediumDir(m_image, qlName); }

std::string KorvelTest::FloppyData(const std::string& qlName) { return floppy::Output({m_image, qlName}); }

Strings KorvelTest::FloppyNames() {
    Strings names = floppy::MediumNames(m_image);
    std::sort(names.begin(), names.end());
    return names;
}

void KorvelTest::MakeMedia(const std::string& dir, const std::string& tag) {
    if (!testenv::Exists(dir)) MakeDir(dir);
    ASSERT_EQ(floppy::Tool({dir + "/m.img", "-fhd", "TESTDISK"}), 0);
    floppy::WriteMediumFile(dir + "/m.img", m_dir + "/media-src." + std::to_string(++m_files), "in_" + tag, tag);
    Box().File("in_" + tag, tag).Write(dir + "/box.win");
}

void KorvelTest::ExpectNoProblemBox() {
    for (const ModalSeen& seen : modal.Seen()) EXPECT_NE(seen.title, "Problem!") << seen.message;
}

void AnswerText(ModalRecorder& modal, const std::string& text) {
    // The text is captured by value because the lambda runs only when the dialog opens, after this
    // function has returned.
    modal.Run([text](wxDialog* d) {
        wxTextEntryDialog* entry = dynamic_cast<wxTextEntryDialog*>(d);
        if (!entry) {
            ADD_FAILURE() << "not a text entry: " << d->GetTitle();
            // Ends the unexpected dialog too, or its modal loop would keep the test waiting.
            d->EndModal(wxID_CANCEL);
            return;
        }
        entry->SetValue(wxString::FromUTF8(text));
        entry->EndModal(wxID_OK);
    });
}

Strings Names(PaneList* pane) {
    Strings names;
    for (long i = 0; i < pane->GetItemCount(); ++i) names.push_back(Cell(pane, i, 0));
    return names;
}

std::string Cell(PaneList* pane, long row, int column) {
    return std::string(pane->GetItemText(row, column).utf8_str());
}

int Image(PaneList* pane, long row) {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    // A failed lookup gives -2, since -1 is what the list uses for an item without an image.
    if (!pane->GetItem(item)) return -2;
    return item.GetImage();
}

long Row(PaneList* pane, const std::string& name) {
    for (long i = 0; i < pane->GetItemCount(); ++i)
        if (Cell(pane, i, 0) == name) return i;
    return -1;
}

void Select(PaneList* pane, const Strings& names) {
    // Clears the old selection first; the mask leaves other state, such as focus, alone.
    for (long i = 0; i < pane->GetItemCount(); ++i) pane->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (const std::string& n : names) {
        long r = Row(pane, n);
        if (r < 0) {
            ADD_FAILURE() << "no row " << n;
            continue;
        }
        pane->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

Strings Selected(PaneList* pane) {
    Strings names;
    for (long i = 0; i < pane->GetItemCount(); ++i)
        if (pane->GetItemState(i, wxLIST_STATE_SELECTED)) names.push_back(Cell(pane, i, 0));
    return names;
}

// The event names no row, so the caller selects one beforehand, as EnterDir does.
void DoubleClick(PaneList* pane) {
    wxMouseEvent ev(wxEVT_LEFT_DCLICK);
    ev.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(ev);
}

void EnterDir(PaneList* pane, const std::string& name) {
    Select(pane, {name});
    DoubleClick(pane);
}

void Command(PaneList* pane, int id) {
    wxCommandEvent ev(wxEVT_MENU, id);
    ev.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(ev);
}

bool Click(MainFrame* frame, int id) { return ClickButton(frame, id); }

namespace {
void Walk(const std::string& top, const std::string& rel, Strings& out) {
    // An empty rel stands for the top itself and adds no slash. A directory that cannot be opened
    // adds no entries and raises no failure.
    DIR* d = opendir((top + (rel.empty() ? "" : "/" + rel)).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string r = rel.empty() ? n : rel + "/" + n;
        struct stat st;
        // Does not follow links: a link to a directory is listed like a file and never entered, so
        // a link cycle cannot recurse endlessly.
        if (lstat((top + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            out.push_back(r + "/");
            Walk(top, r, out);
        } else {
            out.push_back(r);
        }
    }
    closedir(d);
}
}  // namespace

Strings Tree(const std::string& dir) {
    Strings out;
    Walk(dir, "", out);
    // Directory reading order is unspecified; sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Fails the test if the path exists or its parent does not, so nested directories are made from
// the outside in.
void MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path; }

}  // namespace kt
