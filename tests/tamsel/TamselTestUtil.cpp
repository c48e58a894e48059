#include "TamselTestUtil.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "TamselIds.h"
#include "flkCopyDialog.h"
#include "flkDialog.h"

namespace tams {

namespace {

struct PlainRun {
    testenv::ScopedEnv log{"FLOPKIT_LOG", ""};
    testenv::ScopedEnv fail{"FLOPKIT_FAIL_ON", ""};
    testenv::ScopedEnv stop{"FLOPKIT_LIST_STOP", ""};
    testenv::ScopedEnv raw{"FLOPKIT_DIR_FILE", ""};
    testenv::ScopedEnv hang{"FLOPKIT_HANG", ""};
};

std::string Command(const Strings& args) {
    std::string command = "flopkit";
    for (const std::string& a : args) command += " " + QuoteArg(a);
    return command;
}

}  // namespace

int Tool(const Strings& args) {
    PlainRun plain;
    return RunAndWait(Command(args).c_str(), nullptr);
}

std::string Output(const Strings& args) {
    PlainRun plain;
    ChildPipe* pipe = PipeOpen(Command(args).c_str(), "r", nullptr);
    if (!pipe) return "";
    std::string out;
    char buf[4096];
    int n;
    while ((n = PipeReadFully(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, (size_t)n);
    PipeClose(pipe);
    return out;
}

Strings MediumNames(const std::string& image) {
    std::istringstream in(Output({image, "-d"}));
    Strings names;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n <= 2) continue;
        std::string name = line.substr(0, 36);
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
    }
    return names;
}

Strings RowNames(MyGrid* grid) {
    Strings names;
    for (int i = 0; i < grid->m_count; ++i) names.push_back(grid->m_entries[i].name);
    return names;
}

std::vector<wxString> ColumnTexts(MyGrid* grid, int column) {
    std::vector<wxString> texts;
    for (int i = 0; i < grid->GetItemCount(); ++i) texts.push_back(grid->GetItemText(i, column));
    return texts;
}

int RowOf(MyGrid* grid, const std::string& name) {
    for (int i = 0; i < grid->m_count; ++i)
        if (grid->m_entries[i].name == name) return i;
    return -1;
}

void Select(MyGrid* grid, const std::vector<int>& rows) {
    for (int i : rows) grid->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void SelectNames(MyGrid* grid, const Strings& names) {
    for (const std::string& n : names) {
        int i = RowOf(grid, n);
        EXPECT_GE(i, 0) << n;
        if (i >= 0) Select(grid, {i});
    }
}

std::vector<flkDialog*> OutputWindows() {
    std::vector<flkDialog*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (flkDialog* d = dynamic_cast<flkDialog*>(w))
            if (!d->IsBeingDeleted()) out.push_back(d);
    return out;
}

void TamselTest::SetUp() {
    m_dir = testenv::MakeScratchDir("tams");
    m_host = m_dir + "/host";
    mkdir(m_host.c_str(), 0700);
    m_image = m_dir + "/disk.img";
    m_log = m_dir + "/runs.log";
    m_cwd.reset(new testenv::ScopedCwd(m_host));
    m_logEnv.reset(new testenv::ScopedEnv("FLOPKIT_LOG", m_log));
    m_dateEnv.reset(new testenv::ScopedEnv("FLOPKIT_DATE", "01/02/03 04:05:06"));
}

void TamselTest::TearDown() {
    m_watch.reset();
    CloseFrame();
    m_dateEnv.reset();
    m_logEnv.reset();
    m_cwd.reset();
    GuiTest::TearDown();
}

void TamselTest::FormatImage(const std::string& option, const std::string& label) {
    ASSERT_EQ(Tool({m_image, option, label}), 0);
}

void TamselTest::AddFile(const std::string& qlName, const std::string& bytes) {
    std::string src = m_dir + "/src." + std::to_string(++m_fileCounter);
    testenv::WriteFile(src, bytes);
    ASSERT_EQ(Tool({m_image, "-W", src + "=" + qlName}), 0) << qlName;
}

void TamselTest::AddDir(const std::string& qlName) { ASSERT_EQ(Tool({m_image, "-M", qlName}), 0) << qlName; }

std::string TamselTest::MediumFile(const std::string& qlName) { return Output({m_image, qlName}); }

MyFrame* TamselTest::Start(const std::string& device) {
    MyApp* app = GetTheApp();
    app->ChooseDevice((device.empty() ? m_image : device).c_str());
    app->BuildMainFrame();
    m_frame = app->m_mainFrame;
    PumpEvents();
    return m_frame;
}

void TamselTest::CloseFrame() {
    if (!m_frame) return;
    for (flkDialog* d : OutputWindows()) d->Destroy();
    if (GetTheApp()->m_mainFrame == m_frame) m_frame->Destroy();
    m_frame = nullptr;
    PumpEvents();
}

std::vector<Strings> TamselTest::Runs() {
    std::vector<Strings> runs;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "run")
            runs.emplace_back();
        else if (line.compare(0, 4, "arg ") == 0 && !runs.empty())
            runs.back().push_back(line.substr(4));
    }
    return runs;
}

std::vector<Strings> TamselTest::RunsOf(const std::string& option) {
    std::vector<Strings> out;
    for (auto& r : Runs())
        if (r.size() >= 2 && r[1] == option) out.push_back(r);
    return out;
}

void TamselTest::ClearRuns() { unlink(m_log.c_str()); }


void TamselTest::ExpectCopies(int n) {
    for (int i = 0; i < n; ++i) modal.Run([](wxDialog*) {});
    if (m_watch) return;
    m_watch.reset(new DialogWatch([this](wxDialog* d) {
        flkCopyDialog* c = dynamic_cast<flkCopyDialog*>(d);
        ASSERT_NE(c, nullptr);
        auto shown = std::make_shared<CopyShown>();
        m_copies.push_back(shown);
        shown->title = c->GetTitle();
        c->m_contentPanel->Bind(wxEVT_PAINT, [c, shown](wxPaintEvent& e) {
            wxString label = c->m_percent->GetLabel();
            if (shown->labels.empty() || shown->labels.back() != label) shown->labels.push_back(label);
            shown->lastGauge = c->m_gauge->GetValue();
            if (c->IsModal()) shown->wasModal = true;
            e.Skip();
        });
    }));
}

void TamselTest::Put(const std::string& rel, const std::string& bytes) {
    testenv::WriteFile(m_host + "/" + rel, bytes);
}

void TamselTest::Dir(const std::string& rel) { ASSERT_EQ(mkdir((m_host + "/" + rel).c_str(), 0700), 0); }

void TamselTest::Click(int id) {
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(id == ID_COPY_TO_QL ? (wxWindow*)m_frame->m_toQlButton : m_frame->m_fromQlButton);
    Panel()->GetEventHandler()->ProcessEvent(ev);
}

Strings TamselTest::Written() {
    Strings out;
    for (auto& r : Runs())
        if (r.size() == 4 && r[1] == "-l" && r[2] == "-W") out.push_back(r[3]);
    return out;
}

Strings TamselTest::ReaddirOrder(const std::string& dir) {
    Strings names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace tams
