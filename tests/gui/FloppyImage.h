// A floppy image made and read through the flopkit double, for the tests of
// both programs: the double's runs outside a test's own settings, and a
// scratch area with a host directory (the working directory) and an image,
// whose runs the double records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"

namespace floppy {

using Strings = std::vector<std::string>;

// Runs the double with these arguments, outside the test's log and
// misbehaviour settings; its exit code and, for Output, its output.
int Tool(const Strings& args);
std::string Output(const Strings& args);

// The full names of the medium's entries in the tool's order.
Strings MediumNames(const std::string& image);

// Writes bytes onto the medium under a QL name, through a host file of this
// path made for it; the test fails when the double refuses.
void WriteMediumFile(const std::string& image, const std::string& hostFile, const std::string& qlName,
                     const std::string& bytes);
// Makes a directory on the medium; the test fails when the double refuses.
void MakeMediumDir(const std::string& image, const std::string& qlName);

// A fixture's floppy scratch area: fixtures derive from it and call
// SetUpFloppy and TearDownFloppy from their own SetUp and TearDown.
class FloppyImage {
protected:
    // Makes the scratch area (hint names it), works in its host directory,
    // and has the double log its runs and date the files it writes; label
    // is the medium name FormatImage gives unless told another.
    void SetUpFloppy(const std::string& hint, const std::string& label);
    // The working directory and the double's settings as before.
    void TearDownFloppy();

    void FormatImage(const std::string& option = "-fhd");
    void FormatImage(const std::string& option, const std::string& label);
    void AddFile(const std::string& qlName, const std::string& bytes);
    void AddDir(const std::string& qlName);
    std::string MediumFile(const std::string& qlName);

    // The double's runs since the last ClearRuns, each its arguments.
    std::vector<Strings> Runs();
    // The runs whose second argument is this option, or, for "", runs that
    // read one file (two arguments, the second not an option).
    std::vector<Strings> RunsOf(const std::string& option);
    void ClearRuns();

    std::string m_dir;    // scratch area
    std::string m_host;   // the host directory, the working directory
    std::string m_image;  // the floppy image
    std::string m_log;    // the double's record of its runs

private:
    std::string m_label;
    std::unique_ptr<testenv::ScopedCwd> m_cwd;
    std::unique_ptr<testenv::ScopedEnv> m_logEnv;
    std::unique_ptr<testenv::ScopedEnv> m_dateEnv;
    int m_fileCounter = 0;
};

}  // namespace floppy
