/*
 * Drives the flopkit command line for tests, both as free helpers and as a fixture base. Helper
 * runs pass through Tool or Output, which blank the log and misbehaviour settings while the child
 * runs, so preparing or inspecting an image leaves no trace in the log. Runs and RunsOf then parse
 * that log to show what the program under test did. SetUpFloppy must come first, since the other
 * fixture methods use the paths it sets.
 */
#include "FloppyImage.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildPipe.h"
#include "CommandText.h"
#include "FlopkitLines.h"

namespace floppy {

namespace {

// The double's settings that a helper run must not see: its log and every
// misbehaviour a test may have asked for.
struct PlainRun {
    testenv::ScopedEnv log{"FLOPKIT_LOG", ""};
    testenv::ScopedEnv fail{"FLOPKIT_FAIL_ON", ""};
    testenv::ScopedEnv stop{"FLOPKIT_LIST_STOP", ""};
    testenv::ScopedEnv raw{"FLOPKIT_DIR_FILE", ""};
    testenv::ScopedEnv hang{"FLOPKIT_HANG", ""};
    testenv::ScopedEnv partial{"FLOPKIT_PARTIAL", ""};
    testenv::ScopedEnv noVersion{"FLOPKIT_NO_VERSION", ""};
    testenv::ScopedEnv progress{"FLOPKIT_PROGRESS", ""};
    testenv::ScopedEnv progressFile{"FLOPKIT_PROGRESS_FILE", ""};
    testenv::ScopedEnv progressStep{"FLOPKIT_PROGRESS_STEP", ""};
    testenv::ScopedEnv pause{"FLOPKIT_PAUSE_MS", ""};
};

std::string Command(const Strings& args) {
    std::string command = "flopkit";
    for (const std::string& a : args) command += " " + QuoteArg(a);
    return command;
}

}  // namespace

int Tool(const Strings& args) {
    // Must stay a named local: the child takes its environment when it starts, so the settings
    // have to hold until the run is over.
    PlainRun plain;
    return RunAndWait(Command(args).c_str(), nullptr);
}

// A pipe that can't be opened gives "", and the result of PipeClose is dropped, so callers can't
// tell a failed run from one without output.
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
    for (int n = 0; std::getline(in, line); ++n)
        if (n > 2) names.push_back(DirLineName(line));
    return names;
}

void WriteMediumFile(const std::string& image, const std::string& hostFile, const std::string& qlName,
                     const std::string& bytes) {
    testenv::WriteFile(hostFile, bytes);
    // ASSERT_EQ returns from this function only; the calling test goes on unless it checks for the
    // failure.
    ASSERT_EQ(Tool({image, "-W", hostFile + "=" + qlName}), 0) << qlName;
}

void MakeMediumDir(const std::string& image, const std::string& qlName) {
    ASSERT_EQ(Tool({image, "-M", qlName}), 0) << qlName;
}

void FloppyImage::SetUpFloppy(const std::string& hint, const std::string& label) {
    m_label = label;
    m_dir = testenv::MakeScratchDir(hint);
    m_host = m_dir + "/host";
    mkdir(m_host.c_str(), 0700);
    m_image = m_dir + "/disk.img";
    m_log = m_dir + "/runs.log";
    m_cwd.reset(new testenv::ScopedCwd(m_host));
    m_logEnv.reset(new testenv::ScopedEnv("FLOPKIT_LOG", m_log));
    // PlainRun leaves this setting alone, so files written by AddFile get the fixed date too.
    m_dateEnv.reset(new testenv::ScopedEnv("FLOPKIT_DATE", "01/02/03 04:05:06"));
}

void FloppyImage::TearDownFloppy() {
    m_dateEnv.reset();
    m_logEnv.reset();
    m_cwd.reset();
}

void FloppyImage::FormatImage(const std::string& option) { FormatImage(option, m_label); }

void FloppyImage::FormatImage(const std::string& option, const std::string& label) {
    ASSERT_EQ(Tool({m_image, option, label}), 0);
}

void FloppyImage::AddFile(const std::string& qlName, const std::string& bytes) {
    // The counter gives src.1, src.2 and so on, placed beside m_host so the host directory under
    // test stays unchanged.
    WriteMediumFile(m_image, m_dir + "/src." + std::to_string(++m_fileCounter), qlName, bytes);
}

void FloppyImage::AddDir(const std::string& qlName) { MakeMediumDir(m_image, qlName); }

std::string FloppyImage::MediumFile(const std::string& qlName) { return Output({m_image, qlName}); }

std::vector<Strings> FloppyImage::Runs() {
    std::vector<Strings> runs;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line)) {
        // "run" opens a new entry and each "arg " line adds to the latest: run, arg a.img, arg -d
        // becomes {a.img, -d}.
        if (line == "run")
            runs.emplace_back();
        else if (line.compare(0, 4, "arg ") == 0 && !runs.empty())
            runs.back().push_back(line.substr(4));
    }
    return runs;
}

std::vector<Strings> FloppyImage::RunsOf(const std::string& option) {
    std::vector<Strings> out;
    for (auto& r : Runs()) {
        if (r.size() < 2) continue;
        // r[0] is the image. For "", {a.img, boot} matches, but {a.img, -d} and {a.img, -i} don't.
        if (option.empty() ? (r.size() == 2 && r[1] != "-d" && r[1] != "-i") : r[1] == option) out.push_back(r);
    }
    return out;
}

// With the log gone, Runs can't open it and returns an empty list.
void FloppyImage::ClearRuns() { unlink(m_log.c_str()); }

}  // namespace floppy
