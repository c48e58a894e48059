#include "FlopkitTestUtil.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/stattext.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "FlopkitLines.h"
#include "ProgressDialog.h"

namespace flop {

namespace {

// The double's settings that a helper run must not see.
struct PlainRun {
    testenv::ScopedEnv log{"FLOPKIT_LOG", ""};
    testenv::ScopedEnv fail{"FLOPKIT_FAIL_ON", ""};
    testenv::ScopedEnv stop{"FLOPKIT_LIST_STOP", ""};
    testenv::ScopedEnv raw{"FLOPKIT_DIR_FILE", ""};
    testenv::ScopedEnv hang{"FLOPKIT_HANG", ""};
    testenv::ScopedEnv partial{"FLOPKIT_PARTIAL", ""};
};

std::string Command(const std::vector<std::string>& args) {
    std::string command = "flopkit";
    for (const std::string& a : args) command += " " + QuoteArg(a);
    return command;
}

std::string Std(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

int Tool(const std::vector<std::string>& args) {
    PlainRun plain;
    return RunAndWait(Command(args).c_str(), nullptr);
}

std::string Output(const std::vector<std::string>& args) {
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

std::vector<std::string> MediumNames(const std::string& image) {
    std::istringstream in(Output({image, "-d"}));
    std::vector<std::string> names;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
        if (n > 2) names.push_back(DirLineName(line));
    return names;
}

std::vector<std::string> Names(const std::vector<SourceEntry>& listing) {
    std::vector<std::string> names;
    for (const SourceEntry& e : listing) names.push_back(e.name);
    return names;
}

ProgressTexts TextsOf(ProgressDialog* dialog) {
    ProgressTexts t;
    if (!dialog) return t;
    t.title = Std(dialog->GetTitle());
    t.item = Std(dialog->m_item->GetLabel());
    for (wxWindow* child : dialog->m_item->GetParent()->GetChildren()) {
        wxStaticText* text = dynamic_cast<wxStaticText*>(child);
        if (text && text != dialog->m_item) t.label = Std(text->GetLabel());
    }
    return t;
}

int RecordingDst::MkDir(const std::string& name, int) {
    calls.push_back(Call{"MkDir", name, testenv::CurrentDir(), "", false});
    if (onCall) onCall(calls.back());
    return 0;
}

int RecordingDst::CopyInFile(const std::string& relNativePath) {
    bool existed = testenv::Exists(relNativePath);
    calls.push_back(Call{"CopyInFile", relNativePath, testenv::CurrentDir(), testenv::ReadFile(relNativePath), existed});
    if (onCall) onCall(calls.back());
    return 0;
}

void FloppyTest::SetUp() {
    m_dir = testenv::MakeScratchDir("flop");
    m_host = m_dir + "/host";
    mkdir(m_host.c_str(), 0700);
    m_image = m_dir + "/disk.img";
    m_log = m_dir + "/runs.log";
    m_cwd.reset(new testenv::ScopedCwd(m_host));
    m_logEnv.reset(new testenv::ScopedEnv("FLOPKIT_LOG", m_log));
    m_dateEnv.reset(new testenv::ScopedEnv("FLOPKIT_DATE", "01/02/03 04:05:06"));
}

void FloppyTest::TearDown() {
    m_dateEnv.reset();
    m_logEnv.reset();
    m_cwd.reset();
    PumpEvents();
    GuiTest::TearDown();
}

void FloppyTest::FormatImage(const std::string& option, const std::string& label) {
    ASSERT_EQ(Tool({m_image, option, label}), 0);
}

void FloppyTest::AddFile(const std::string& qlName, const std::string& bytes) {
    std::string src = m_dir + "/src." + std::to_string(++m_fileCounter);
    testenv::WriteFile(src, bytes);
    ASSERT_EQ(Tool({m_image, "-W", src + "=" + qlName}), 0) << qlName;
}

void FloppyTest::AddDir(const std::string& qlName) { ASSERT_EQ(Tool({m_image, "-M", qlName}), 0) << qlName; }

std::string FloppyTest::MediumFile(const std::string& qlName) { return Output({m_image, qlName}); }

std::unique_ptr<FlopkitDriver> FloppyTest::Open() {
    std::unique_ptr<FlopkitDriver> d(new FlopkitDriver(m_image));
    EXPECT_EQ(d->m_error, 0);
    return d;
}

std::vector<std::vector<std::string>> FloppyTest::Runs() {
    std::vector<std::vector<std::string>> runs;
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

std::vector<std::vector<std::string>> FloppyTest::RunsOf(const std::string& option) {
    std::vector<std::vector<std::string>> out;
    for (auto& r : Runs()) {
        if (r.size() < 2) continue;
        if (option.empty() ? (r.size() == 2 && r[1] != "-d" && r[1] != "-i") : r[1] == option) out.push_back(r);
    }
    return out;
}

void FloppyTest::ClearRuns() { unlink(m_log.c_str()); }

}  // namespace flop
