// Copy-out and delete of whole trees through the flopkit double: into the
// working directory, through a temporary directory into another source,
// and delete in the reverse of the tool's order.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/eventfilter.h>

#include "FlopkitTestUtil.h"
#include "ProgressDialog.h"
#include "TempName.h"

namespace flop {
namespace {

using Strings = std::vector<std::string>;

// Every path under dir, relative to it, directories with a trailing "/".
void Walk(const std::string& dir, const std::string& rel, Strings& out) {
    // A directory that cannot be opened adds nothing and reports nothing, so a missing directory
    // gives the same empty result as an empty one. Tests that care about the difference ask
    // testenv::Exists as well.
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        std::string full = dir + "/" + n;
        // lstat does not follow links: a symbolic link to a directory is listed as a plain entry
        // without the "/" and is not entered, so the recursion cannot run in circles.
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            out.push_back(rel + n + "/");
            Walk(full, rel + n + "/", out);
        } else {
            out.push_back(rel + n);
        }
    }
    closedir(d);
}

// readdir gives no fixed order, so the paths are sorted by byte value before they are compared.
// Expected lists must be written in that order: "." sorts before "/", "/" before letters and "_",
// which puts "x.f.txt" ahead of "x_d/".
Strings Tree(const std::string& dir) {
    Strings out;
    Walk(dir, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

// The index holds for the listing loaded last; after another LoadDir it has to be looked up again.
// ADD_FAILURE is used because a gtest ASSERT cannot stand in a function that returns a value, so a
// test goes on with -1 after a missing name.
int Row(const SourceDriver& d, const std::string& name) {
    for (size_t i = 0; i < d.m_listing.size(); ++i)
        if (d.m_listing[i].name == name) return (int)i;
    ADD_FAILURE() << "no row " << name;
    return -1;
}

TEST(BelongsToWalk, TakesTheDirectoryAndEverythingUnderIt) {
    struct Case {
        const char* name;
        const char* dir;
        bool belongs;
    };
    // A name belongs when it equals the directory or continues it with "_", upper and lower case
    // being the same. "a_b" is in "a", but "ab_x" is not, as "b" follows the prefix instead of the
    // separator. "a_" with nothing after the separator still counts, and an empty name does not.
    const Case cases[] = {
        {"a", "a", true},          {"a_b", "a", true},        {"a_b_f_txt", "a", true}, {"A_B", "a", true},
        {"a_x", "A", true},        {"apple", "a", false},     {"ab_x", "a", false},     {"", "a", false},
        {"b_a", "a", false},       {"x_d_f", "x_d", true},    {"x_dd", "x_d", false},   {"x", "x_d", false},
        {"a_", "a", true},
    };
    for (const Case& c : cases) EXPECT_EQ(BelongsToWalk(c.name, c.dir), c.belongs) << c.name << " in " << c.dir;
}

class TreeTest : public FloppyTest {
protected:
    // Twelve entries, six directories and six files. "_" separates the levels on the medium, so
    // a_b_f_txt lies in a_b, which lies in a. "apple", "ab" and "ab_x" begin with the same letter
    // without being under a, so a bare prefix comparison would wrongly take them along.
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
        AddDir("a");
        AddDir("a_b");
        AddFile("a_b_f_txt", "deep file");
        AddFile("a_g", "g file");
        AddFile("apple", "not in a");
        AddDir("ab");
        AddFile("ab_x", "not in a either");
        AddDir("e");  // empty
        AddDir("x");
        AddDir("x_d");
        AddFile("x_d_sub_dat", "sub data");
        AddFile("x_f_txt", "x file");
    }
};

TEST_F(TreeTest, FlatListingHasEveryLineInTheToolsOrder) {
    auto d = Open();
    std::vector<SourceEntry> flat;
    flat.push_back(SourceEntry{"kept", 1, 2, 3});
    d->ListAll(flat);
    // Index 0 is the entry put in beforehand, 1 to 3 are lines without a name, and the medium's
    // twelve entries start at 4. That makes a_b_f_txt, the third of them, index 6.
    ASSERT_EQ(flat.size(), 1u + 3u + 12u);
    EXPECT_EQ(flat[0].name, "kept");  // appended, not replaced
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(flat[i].name, "");
        EXPECT_EQ(flat[i].mode, 0);
    }
    Strings names;
    for (size_t i = 4; i < flat.size(); ++i) names.push_back(flat[i].name);
    EXPECT_EQ(names, MediumNames(m_image));
    EXPECT_EQ(flat[4].name, "a");
    EXPECT_EQ(flat[4].mode, MODE_DIR);
    EXPECT_EQ(flat[6].name, "a_b_f_txt");
    EXPECT_EQ(flat[6].mode, 0);
    // The flat listing carries no size or date of the file: a_b_f_txt holds nine bytes and still
    // shows 0, with -1 as its date.
    EXPECT_EQ(flat[6].size, 0);
    EXPECT_EQ(flat[6].date, -1);
}

TEST_F(TreeTest, CopyOutOfADirectoryIntoTheWorkingDirectory) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "a")};
    // Without a destination the copy goes into the working directory, here m_host. Each "_" that
    // ends a directory's name becomes "/", and one left over in the file's own part becomes ".":
    // a_b_f_txt has the directories a and a_b, so it is written as a/b/f.txt.
    EXPECT_EQ(d->CopyOut(&rows, nullptr), 0);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(Tree(m_host), (Strings{"a/", "a/b/", "a/b/f.txt", "a/g"}));
    EXPECT_EQ(testenv::ReadFile(m_host + "/a/b/f.txt"), "deep file");
    EXPECT_EQ(testenv::ReadFile(m_host + "/a/g"), "g file");
    // The driver keeps a pointer to the progress dialog while it works; it has to be null again
    // once the dialog is gone.
    EXPECT_EQ(d->m_progress, nullptr);
}

TEST_F(TreeTest, CopyOutInsideALevelKeepsTheFullNames) {
    auto d = Open();
    d->LoadDir("x");
    std::vector<int> rows = {Row(*d, "d"), Row(*d, "f_txt")};
    d->CopyOut(&rows, nullptr);
    // The rows show names shortened by the level, but the host gets the full ones. The file f_txt
    // is x_f_txt on the medium and becomes x.f.txt, since x is not itself being copied as a
    // directory. The chosen directory keeps its name x_d, and only what follows it is translated:
    // x_d_sub_dat becomes x_d/sub.dat.
    EXPECT_EQ(Tree(m_host), (Strings{"x.f.txt", "x_d/", "x_d/sub.dat"}));
    EXPECT_EQ(testenv::ReadFile(m_host + "/x_d/sub.dat"), "sub data");
}

TEST_F(TreeTest, CopyOutTakesFilesFirstThenDirectoriesInRowOrder) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "x"), Row(*d, "a"), Row(*d, "apple")};
    // Open and LoadDir run the tool too. Forgetting those runs leaves just the ones CopyOut makes.
    ClearRuns();
    d->CopyOut(&rows, nullptr);
    Strings order;
    // A run with two arguments is the device followed by a file name or "-d"; anything of another
    // shape turns up as "?" and fails the comparison.
    for (auto& r : Runs()) order.push_back(r.size() == 2 ? r[1] : "?");
    // apple comes first although it was chosen last. A single "-d" listing then serves both
    // directories, and x goes before a because its row was chosen first; within each directory the
    // order is that of the medium.
    EXPECT_EQ(order, (Strings{"apple", "-d", "x_d_sub_dat", "x_f_txt", "a_b_f_txt", "a_g"}));
}

TEST_F(TreeTest, CopyOutOfAnEmptyDirectoryMakesIt) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "e")};
    d->CopyOut(&rows, nullptr);
    // No file lies under e, so the directory has to be made for its own entry and not merely as
    // the parent of a file.
    EXPECT_EQ(Tree(m_host), (Strings{"e/"}));
}

TEST_F(TreeTest, DotRowsAloneReadNothing) {
    auto d = Open();
    d->LoadDir(".");
    ClearRuns();
    // Rows 0 and 1 are the dot rows at the head of the listing. A selection of nothing else must
    // not even start the "-d" listing, and Delete must not take them for the whole level.
    std::vector<int> rows = {0, 1};
    d->CopyOut(&rows, nullptr);
    d->Delete(&rows);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(Tree(m_host).empty());
    EXPECT_EQ(MediumNames(m_image).size(), 12u);
}

TEST_F(TreeTest, DotRowsWithOthersCopyOnlyTheOthers) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {0, Row(*d, "apple"), 1, Row(*d, "e")};
    d->CopyOut(&rows, nullptr);
    EXPECT_EQ(Tree(m_host), (Strings{"apple", "e/"}));
}

TEST_F(TreeTest, CopyOutThroughATemporaryDirectoryIntoADestination) {
    auto d = Open();
    d->LoadDir(".");
    RecordingDst dst;
    std::vector<RecordingDst::Call> earlier;
    std::vector<ProgressTexts> texts;
    // Each file handed over is gone from the temporary directory by the
    // next call.
    std::vector<std::string> stillThere;
    // The call being made is already the last element of dst.calls, so it is left out of the
    // search: its file must still exist. The relative c.arg is looked up in the working directory,
    // which is the temporary one during the copy.
    dst.onCall = [&](const RecordingDst::Call&) {
        for (const auto& c : dst.calls)
            if (&c != &dst.calls.back() && c.kind == "CopyInFile" && testenv::Exists(c.arg)) stillThere.push_back(c.arg);
        // The dialog exists only while CopyOut runs, so its texts are taken here. One set is
        // stored for each call, which lets texts[i] be compared with calls[i].
        texts.push_back(TextsOf(d->m_progress));
    };
    std::vector<int> rows = {Row(*d, "a"), Row(*d, "apple")};
    d->CopyOut(&rows, &dst);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_TRUE(stillThere.empty());

    ASSERT_EQ(dst.calls.size(), 5u);
    Strings calls;
    for (const auto& c : dst.calls) calls.push_back(c.kind + " " + c.arg);
    // Files are handed over by their path in the temporary directory, with "/" and ".", while
    // MkDir gets the medium's form of the name: "MkDir a_b" but "CopyInFile a/b/f.txt". A
    // directory comes before anything inside it.
    EXPECT_EQ(calls, (Strings{"CopyInFile apple", "MkDir a", "MkDir a_b", "CopyInFile a/b/f.txt", "CopyInFile a/g"}));
    EXPECT_EQ(dst.calls[0].content, "not in a");
    EXPECT_EQ(dst.calls[3].content, "deep file");
    EXPECT_EQ(dst.calls[4].content, "g file");
    for (const auto& c : dst.calls) {
        // Each call must see the same working directory, and not the host's. It stays the same
        // from the first call to the last, so the relative paths remain valid throughout.
        EXPECT_NE(c.cwd, m_host);
        EXPECT_EQ(c.cwd, dst.calls[0].cwd);
        if (c.kind == "CopyInFile") {
            EXPECT_TRUE(c.existed) << c.arg;
        }
    }
    // Back in the host directory, which got nothing; the temporary one is gone.
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    EXPECT_TRUE(Tree(m_host).empty());
    EXPECT_FALSE(testenv::Exists(dst.calls[0].cwd));

    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].title, "Working..");
    EXPECT_EQ(texts[0].label, "Copying:");
    EXPECT_EQ(texts[0].item, "apple");
    // The dialog shows the name as it is on the medium, a_b_f_txt, although the destination is
    // given a/b/f.txt in the same step.
    EXPECT_EQ(texts[3].item, "a_b_f_txt");
    EXPECT_EQ(texts[4].item, "a_g");
}

TEST_F(TreeTest, AbortEndsTheCopyAndLeavesNoTemporaryDirectory) {
    auto d = Open();
    d->LoadDir(".");
    RecordingDst dst;
    dst.onCall = [&](const RecordingDst::Call& c) {
        // The click comes while the destination is taking this file. That call is still completed,
        // but a_g, next in the same directory, and the whole of x are not reached.
        if (c.arg == "a/b/f.txt") ClickButton(d->m_progress, ProgressDialog::ID_ABORT);
    };
    std::vector<int> rows = {Row(*d, "a"), Row(*d, "x")};
    d->CopyOut(&rows, &dst);
    Strings calls;
    for (const auto& c : dst.calls) calls.push_back(c.kind + " " + c.arg);
    EXPECT_EQ(calls, (Strings{"MkDir a", "MkDir a_b", "CopyInFile a/b/f.txt"}));
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    ASSERT_FALSE(dst.calls.empty());
    EXPECT_FALSE(testenv::Exists(dst.calls[0].cwd));
    EXPECT_TRUE(Tree(m_host).empty());
    // An abort is the user's wish and no failure: no error is left in the driver and no box is
    // shown.
    EXPECT_EQ(d->m_error, 0);
    EXPECT_TRUE(modal.Seen().empty());
}

// Presses "Abort" of every progress dialog as soon as it is shown, so the
// click is handled while the dialog is first painted, before any item.
class AbortOnShow : public wxEventFilter {
public:
    // The filter sees the events of the whole application from here until the destructor, so an
    // object of this class is kept in a block just around the copy it is to abort.
    AbortOnShow() { wxEvtHandler::AddFilter(this); }
    ~AbortOnShow() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        // Only showing counts: with the main window up, the dialog is also
        // hidden when it is destroyed.
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown()) {
            ProgressDialog* dialog = dynamic_cast<ProgressDialog*>(event.GetEventObject());
            if (dialog) {
                wxCommandEvent click(wxEVT_BUTTON, ProgressDialog::ID_ABORT);
                // wxPostEvent queues a copy of the event, so the local one may go out of scope.
                // The click is handled when the dialog next processes events, after the showing
                // itself is done.
                wxPostEvent(dialog, click);
                ++shown;
            }
        }
        // Event_Skip lets the event go on to its usual handlers; the filter watches and does not
        // swallow anything.
        return Event_Skip;
    }
    int shown = 0;
};

TEST_F(TreeTest, AbortBeforeTheFirstFileLeavesTheHostAlone) {
    auto d = Open();
    d->LoadDir(".");
    // One host file of the first name exists, the other does not.
    testenv::WriteFile(m_host + "/apple", "the user's own apple");
    // One file and one directory, so that both passes have something they could wrongly create.
    // The later drivers use the same indexes, which stay right because the medium does not change
    // and each of them loads the same level.
    std::vector<int> rows = {Row(*d, "apple"), Row(*d, "e")};
    {
        AbortOnShow abort;
        d->CopyOut(&rows, nullptr);
        // Without this count the test could pass although no dialog had been aborted at all.
        ASSERT_EQ(abort.shown, 1);
    }
    EXPECT_EQ(Tree(m_host), (Strings{"apple"}));
    EXPECT_EQ(testenv::ReadFile(m_host + "/apple"), "the user's own apple");
    EXPECT_EQ(d->m_error, 0);
    EXPECT_TRUE(modal.Seen().empty());

    // A fresh driver, so nothing of the first copy can hide what this one
    // leaves.
    unlink((m_host + "/apple").c_str());
    // With apple gone from the host, this copy shows that an aborted one does not leave an empty
    // file behind, which the first copy could not show.
    auto fresh = Open();
    fresh->LoadDir(".");
    {
        AbortOnShow abort;
        fresh->CopyOut(&rows, nullptr);
    }
    EXPECT_TRUE(Tree(m_host).empty());

    auto third = Open();
    third->LoadDir(".");
    RecordingDst dst;
    {
        AbortOnShow abort;
        third->CopyOut(&rows, &dst);
    }
    // Not even MkDir for e may be called: the abort comes before the destination hears of
    // anything.
    EXPECT_TRUE(dst.calls.empty());
    EXPECT_TRUE(Tree(m_host).empty());
    EXPECT_EQ(testenv::CurrentDir(), m_host);
}

TEST_F(TreeTest, FilesCopiedOverExistingHostFilesReplaceThemWhole) {
    // The old files are much longer than the new ones, 5000 bytes against the 8 of "not in a". If
    // a file were overwritten without being cut off, the old tail would show. The directory a
    // exists beforehand too, and that must not count as an error.
    testenv::WriteFile(m_host + "/apple", std::string(5000, 'o'));
    mkdir((m_host + "/a").c_str(), 0700);
    testenv::WriteFile(m_host + "/a/g", std::string(3000, 'o'));
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "apple"), Row(*d, "a")};
    d->CopyOut(&rows, nullptr);
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(testenv::ReadFile(m_host + "/apple"), "not in a");
    EXPECT_EQ(testenv::ReadFile(m_host + "/a/g"), "g file");
    EXPECT_EQ(testenv::ReadFile(m_host + "/a/b/f.txt"), "deep file");
}

TEST_F(TreeTest, HostFileThatCannotBeMadeRunsNoToolAndIsShown) {
    mkdir((m_host + "/apple").c_str(), 0700);  // a directory where the file would go
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "apple"), Row(*d, "a")};
    // The answer is set before the copy because the box is shown, and has to be closed, inside
    // CopyOut.
    modal.Answer(wxID_OK);
    ClearRuns();
    d->CopyOut(&rows, nullptr);
    // The host file is opened before the tool is started, so its failure costs no run. The
    // directory a is not begun either: its "-d" listing would be seen here.
    EXPECT_TRUE(Runs().empty());
    ASSERT_EQ(modal.Seen().size(), 1u);
    // The box has three parts on lines of their own: the error number, the name it concerns as it
    // is on the medium, and the text for the number.
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\napple\n", EISDIR) + strerror(EISDIR));
    EXPECT_EQ(Tree(m_host), (Strings{"apple/"}));
}

TEST_F(TreeTest, NoTemporaryDirectoryMeansNothingIsCopied) {
    // The name the next temporary directory would get is taken already.
    char last[260];
    // The name ends in a process number and a counter, both in hexadecimal. The counter goes up by
    // one with each name, so after 0000000a the next is 0000000b. No other temporary name may be
    // asked for between here and CopyOut, or the copy would get past the one taken.
    ASSERT_NE(MakeTempName(last), nullptr);
    std::string taken = last;
    size_t slash = taken.rfind('/');
    unsigned pid = 0, counter = 0;
    ASSERT_EQ(sscanf(taken.c_str() + slash + 1, "KORVEL.%8x.%8x.TMP", &pid, &counter), 2);
    char next[64];
    // The zero-padded width of eight must match the form of the real name, otherwise the directory
    // made here would not be in the way.
    snprintf(next, sizeof next, "KORVEL.%08x.%08x.TMP", pid, counter + 1);
    taken = taken.substr(0, slash + 1) + next;
    mkdir(taken.c_str(), 0700);

    auto d = Open();
    d->LoadDir(".");
    RecordingDst dst;
    std::vector<int> rows = {Row(*d, "apple"), Row(*d, "a")};
    modal.Answer(wxID_OK);
    ClearRuns();
    d->CopyOut(&rows, &dst);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(dst.calls.empty());
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    EXPECT_TRUE(Tree(m_host).empty());
    // The directory found under that name belongs to someone else: nothing may be put into it, and
    // the copy ends without using it.
    EXPECT_TRUE(Tree(taken).empty());
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n", EEXIST) + taken + "\n" + strerror(EEXIST));
    EXPECT_EQ(d->m_progress, nullptr);
    EXPECT_EQ(d->m_error, 0);
    // The driver did not make this directory, so the test removes it. rmdir takes it only while it
    // is empty.
    rmdir(taken.c_str());
}

// A driver whose extraction of one name fails.
class FailingExtract : public FlopkitDriver {
public:
    using FlopkitDriver::FlopkitDriver;
    // Returns 0 even when it fails, so the copy can learn of the failure only from m_error and
    // m_errPath. The real extraction runs first, which means the host file has been written by the
    // time the error is set.
    int Extract(const std::string& nativeFile, const std::string& qlName) override {
        FlopkitDriver::Extract(nativeFile, qlName);
        if (qlName == failOn) {
            m_error = EIO;
            m_errPath = qlName;
        }
        return 0;
    }
    std::string failOn;
};

TEST_F(TreeTest, ErrorEndsTheCopyIsShownOnceAndLeavesNoTemporaryDirectory) {
    FailingExtract d(m_image);
    d.LoadDir(".");
    d.failOn = "a_b_f_txt";
    RecordingDst dst;
    std::vector<int> rows = {Row(d, "a"), Row(d, "x")};
    modal.Answer(wxID_OK);
    d.CopyOut(&rows, &dst);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\na_b_f_txt\n", EIO) + strerror(EIO));
    Strings calls;
    for (const auto& c : dst.calls) calls.push_back(c.kind + " " + c.arg);
    // The file whose read failed is not handed on.
    EXPECT_EQ(calls, (Strings{"MkDir a", "MkDir a_b"}));
    ASSERT_FALSE(dst.calls.empty());
    EXPECT_FALSE(testenv::Exists(dst.calls[0].cwd));
    EXPECT_EQ(testenv::CurrentDir(), m_host);
    // Once the box has been shown the driver is cleared, so the error cannot be taken for one of
    // the next operation.
    EXPECT_EQ(d.m_error, 0);
    EXPECT_EQ(d.m_errPath, "");
}

TEST_F(TreeTest, CopyOutIntoTheWorkingDirectoryStopsAtAnError) {
    FailingExtract d(m_image);
    d.LoadDir(".");
    d.failOn = "apple";
    std::vector<int> rows = {Row(d, "apple"), Row(d, "a")};
    modal.Answer(wxID_OK);
    ClearRuns();
    d.CopyOut(&rows, nullptr);
    EXPECT_EQ(modal.Seen().size(), 1u);
    // The file stays because this double sets its error after a complete extraction. The directory
    // a is missing, as the copy ended before it.
    EXPECT_EQ(Tree(m_host), (Strings{"apple"}));
    EXPECT_TRUE(RunsOf("-d").empty());  // the second pass has nothing to do
}

struct FailedFileCase {
    const char* what;
    const char* var;  // the double's switch, or PATH
    const char* value;
    int error;
};

// A file whose read failed is not handed to the destination, where it could
// replace a good file of that name; the copy stops and tells.
TEST_F(TreeTest, FailedReadIsNotHandedOn) {
    // PATH is pointed at a directory with nothing in it, so the tool is not found. The string has
    // to outlive the table below, which keeps its c_str().
    std::string empty = testenv::MakeScratchDir("nopath");
    const FailedFileCase cases[] = {
        {"tool exits non-zero", "FLOPKIT_FAIL_ON", "apple", 9},
        {"tool breaks off", "FLOPKIT_PARTIAL", "apple", 9},
        {"tool cannot be started", "PATH", empty.c_str(), ENOENT},
    };
    for (const FailedFileCase& c : cases) {
        // The listing is read while the tool still works; the switch is set further down, around
        // the copy alone.
        auto d = Open();
        d->LoadDir(".");
        RecordingDst dst;
        std::vector<int> rows = {Row(*d, "apple"), Row(*d, "x")};
        // modal keeps the boxes of all earlier rounds, so each round counts from where the last
        // one ended.
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        {
            testenv::ScopedEnv env(c.var, c.value);
            d->CopyOut(&rows, &dst);
        }
        EXPECT_TRUE(dst.calls.empty()) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        // Only the line with the number is compared, since the lines after it differ between a
        // tool that failed and one that was not found.
        EXPECT_TRUE(modal.Seen().back().message.StartsWith(wxString::Format("Error: %d\n", c.error)))
            << modal.Seen().back().message;
        EXPECT_EQ(testenv::CurrentDir(), m_host) << c.what;
        EXPECT_TRUE(Tree(m_host).empty()) << c.what;
    }
}

// Names on the medium that would leave the directory being written.
class UnsafeNamesTest : public FloppyTest {
protected:
    // "_" turns into "." on the host, so a harmless-looking name can become a dangerous one: "__"
    // would be written as ".." and "_" as ".". "..dir" is the counterpart, an ordinary name that
    // merely begins with two dots and has to be kept.
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
        AddFile("..", "dotdot");
        AddFile("__", "becomes dotdot");
        AddFile("_", "becomes dot");
        AddFile("up/../../evil", "slash");
        AddFile("c:x", "colon");
        AddFile("back\\slash", "backslash");
        AddFile("fine_txt", "fine");
        AddDir("dd");
        AddDir("dd_..");
        AddFile("dd_.._esc", "in a dotdot directory");
        AddFile("dd_x/y", "slash inside");
        AddFile("dd_ok", "ok");
        AddDir("..dir");
    }
};

TEST_F(UnsafeNamesTest, NothingIsWrittenOutsideTheDirectory) {
    // The working directory lies one level down so that a file climbing out of it is still seen by
    // Tree(outer). Taken literally, "up/../../evil" from host would end up as outer/evil.
    std::string outer = m_dir + "/outer";
    mkdir(outer.c_str(), 0700);
    std::string host = outer + "/host";
    mkdir(host.c_str(), 0700);
    testenv::ScopedCwd cwd(host);
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows;
    // Every row is chosen, the dot rows included; those are passed over without counting as a
    // refused name.
    for (size_t i = 0; i < d->m_listing.size(); ++i) rows.push_back((int)i);
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, nullptr);
    // The directory "dd_.." is refused, so dd_.._esc is placed by the one above it: after "dd/"
    // its rest ".._esc" becomes "...esc", a plain file name. "dd_x/y" is left out because of the
    // slash in it, while its neighbour dd_ok is copied.
    EXPECT_EQ(Tree(outer), (Strings{"host/", "host/..dir/", "host/dd/", "host/dd/...esc", "host/dd/ok",
                                    "host/fine.txt"}));
    EXPECT_FALSE(testenv::Exists(outer + "/evil"));
    EXPECT_FALSE(testenv::Exists(outer + "/esc"));
    // What was left out is named once at the end.
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_TRUE(modal.Seen()[0].message.StartsWith(wxString::Format("Error: %d\n", EINVAL)))
        << modal.Seen()[0].message;
}

TEST_F(UnsafeNamesTest, NothingUnsafeReachesADestination) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows;
    for (size_t i = 0; i < d->m_listing.size(); ++i) rows.push_back((int)i);
    RecordingDst dst;
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, &dst);
    Strings calls;
    for (const auto& c : dst.calls) calls.push_back(c.kind + " " + c.arg);
    // Only which calls were made matters here, so they are sorted before the comparison.
    std::sort(calls.begin(), calls.end());
    // A directory is named as its files will be: "..dir/x" would become
    // "__dir_x".
    EXPECT_EQ(calls, (Strings{"CopyInFile dd/...esc", "CopyInFile dd/ok", "CopyInFile fine.txt", "MkDir __dir",
                              "MkDir dd"}));
    EXPECT_TRUE(Tree(m_host).empty());
    EXPECT_EQ(modal.Seen().size(), 1u);
}

// Names the tool would read as options ("flopkit DEVICE -fdd" formats,
// "-i" writes its report) are never read: left out, told once, the copy
// goes on.
class OptionNamesTest : public FloppyTest {
protected:
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage("-fdd", "OPTS");
        AddFile("-fdd", "format");
        AddFile("-i", "info");
        AddFile("-lead_txt", "lead");
        AddDir("-d");
        AddFile("-d_in", "in");
        AddFile("ok", "ok");
    }
    // A driver on the root with every entry of the root chosen; the runs so
    // far cleared.
    std::unique_ptr<FlopkitDriver> OpenChoosingAll(std::vector<int>* rows) {
        auto d = Open();
        d->LoadDir(".");
        // The rows are appended in this order and not in that of the medium. "-fdd" comes first,
        // which is why it is the name the tests expect in the box. The vector passed in should be
        // empty.
        for (const char* n : {"-fdd", "-i", "-d", "-lead_txt", "ok"}) rows->push_back(Row(*d, n));
        ClearRuns();
        return d;
    }
    // The runs that read one QL name off the medium.
    Strings ReadNames() {
        Strings names;
        // A read is the device and one name. "-d" in the second place is the listing and is not
        // counted.
        for (auto& r : Runs())
            if (r.size() == 2 && r[1] != "-d") names.push_back(r[1]);
        return names;
    }
};

TEST_F(OptionNamesTest, CopyOutReadsNoneOfThem) {
    std::vector<int> rows;
    auto d = OpenChoosingAll(&rows);
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, nullptr);
    EXPECT_EQ(ReadNames(), Strings{"ok"});
    EXPECT_EQ(Tree(m_host), Strings{"ok"});
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n-fdd\n", EINVAL) + strerror(EINVAL));
    // Had "-fdd" been passed on as an argument, the medium would have been formatted. The
    // unchanged names, and the contents of that very file, show that it was not. The directory
    // "-d" is left out together with the file in it.
    EXPECT_EQ(MediumNames(m_image), (Strings{"-fdd", "-i", "-lead_txt", "-d", "-d_in", "ok"}));
    EXPECT_EQ(MediumFile("-fdd"), "format");

    // Nor through a temporary directory into another source.
    RecordingDst dst;
    ClearRuns();
    modal.Answer(wxID_OK);
    d->CopyOut(&rows, &dst);
    EXPECT_EQ(ReadNames(), Strings{"ok"});
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].arg, "ok");
    // The count includes the box of the first copy, so each of the two copies has shown one.
    EXPECT_EQ(modal.Seen().size(), 2u);
}

TEST_F(OptionNamesTest, DeleteRemovesNoneOfThem) {
    std::vector<int> rows;
    auto d = OpenChoosingAll(&rows);
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    Strings removed;
    // A removal is the device, "-r" and the name, so the name is the third argument. Even in that
    // place a name beginning with "-" is not passed to the tool.
    for (auto& r : RunsOf("-r")) removed.push_back(r[2]);
    EXPECT_EQ(removed, Strings{"ok"});
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n-fdd\n", EINVAL) + strerror(EINVAL));
    EXPECT_EQ(MediumNames(m_image), (Strings{"-fdd", "-i", "-lead_txt", "-d", "-d_in"}));
}

// ---- delete ----

class DeleteTest : public FloppyTest {
protected:
    // Three plain files for the first pass of a delete, a tree two levels deep and an empty
    // directory for the second.
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
        AddDir("a");
        AddDir("a_b");
        AddFile("a_b_f", "f");
        AddFile("a_g", "g");
        AddFile("apple", "apple");
        AddFile("f1", "1");
        AddFile("f2", "2");
        AddDir("e");
    }
};

TEST_F(DeleteTest, RemovesContentsBeforeTheirDirectory) {
    auto d = Open();
    d->LoadDir(".");
    std::vector<int> rows = {Row(*d, "a")};
    ClearRuns();
    EXPECT_EQ(d->Delete(&rows), 0);
    EXPECT_TRUE(modal.Seen().empty());
    Strings removed;
    for (auto& r : RunsOf("-r")) removed.push_back(r[2]);
    // The listing has a directory ahead of what is in it: a, a_b, a_b_f, a_g. Walked backwards,
    // each directory is reached when its contents are already gone.
    EXPECT_EQ(removed, (Strings{"a_g", "a_b_f", "a_b", "a"}));
    EXPECT_EQ(MediumNames(m_image), (Strings{"apple", "f1", "f2", "e"}));
}

TEST_F(DeleteTest, FilesAndAnEmptyDirectoryInsideALevel) {
    auto d = Open();
    d->LoadDir("a");
    // Inside the level a these rows stand for a_g and a_b; the directory a itself was not chosen
    // and must remain, although nothing is left in it.
    std::vector<int> rows = {Row(*d, "g"), Row(*d, "b")};
    d->Delete(&rows);
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "apple", "f1", "f2", "e"}));
    d->LoadDir("/");
    // The listing was replaced by LoadDir, so the row is looked up anew.
    std::vector<int> empty = {Row(*d, "e")};
    ClearRuns();
    d->Delete(&empty);
    EXPECT_EQ(RunsOf("-r"), (std::vector<Strings>{{m_image, "-r", "e"}}));
}

TEST_F(DeleteTest, FirstPassGoesOnAfterAnErrorAndReportsIt) {
    auto d = Open();
    d->LoadDir(".");
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "f1");
    testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "5");
    std::vector<int> rows = {Row(*d, "f1"), Row(*d, "f2"), Row(*d, "apple")};
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    // Unlike a copy, the file pass of a delete does not stop: f1 fails and stays, yet f2 and apple
    // after it are removed.
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_b", "a_b_f", "a_g", "f1", "e"}));
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error: 5\nf1\nflopkit ended with exit status 5"));
    EXPECT_EQ(d->m_error, 0);
    EXPECT_EQ(d->m_errPath, "");
}

struct FirstFailureCase {
    const char* what;
    Strings rows;
    Strings left;  // the medium afterwards
    int code;      // the failure shown
    const char* name;
};

// The box shows the first failure of the whole delete, whatever comes after
// it, and a failure among the files does not spare the directories. f3 is
// removed meanwhile (the double's exit code 2), f1 fails with 5.
TEST_F(DeleteTest, FirstFailureOfTheWholeDeleteIsShown) {
    // In the first case f1 fails with 5 and f3 later with 2, and 5 is shown. In the second f3
    // fails first with 2; apple and the tree of a are removed all the same, and f1 is not chosen,
    // so its switch has no effect.
    const FirstFailureCase cases[] = {
        {"later failure", {"f1", "f2", "f3"}, {"a", "a_b", "a_b_f", "a_g", "apple", "f1", "e"}, 5, "f1"},
        {"removed file, good file, directory", {"f3", "apple", "a"}, {"f1", "f2", "e"}, 2, "f3"},
    };
    for (const FirstFailureCase& c : cases) {
        FormatImage();
        for (const char* dir : {"a", "a_b"}) AddDir(dir);
        for (const char* f : {"a_b_f", "a_g", "apple", "f1", "f2", "f3"}) AddFile(f, f);
        AddDir("e");
        auto d = Open();
        d->LoadDir(".");
        std::vector<int> rows;
        for (const std::string& r : c.rows) rows.push_back(Row(*d, r));
        // f3 goes only after its row has been looked up, which leaves the driver with a row for a
        // file no longer there. This also has to come before the switches are set, as it runs the
        // same tool.
        ASSERT_EQ(Tool({m_image, "-r", "f3"}), 0);
        testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "f1");
        testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "5");
        size_t seen = modal.Seen().size();
        modal.Answer(wxID_OK);
        d->Delete(&rows);
        EXPECT_EQ(MediumNames(m_image), c.left) << c.what;
        ASSERT_EQ(modal.Seen().size(), seen + 1) << c.what;
        EXPECT_EQ(modal.Seen().back().message,
                  wxString::Format("Error: %d\n%s\nflopkit ended with exit status %d", c.code, c.name, c.code))
            << c.what;
        EXPECT_EQ(d->m_error, 0) << c.what;
    }
}

// A tool that is gone by the time of the delete: its end tells why.
TEST_F(DeleteTest, ToolThatCannotBeStartedIsShownAtTheEnd) {
    auto d = Open();
    d->LoadDir(".");
    std::string empty = testenv::MakeScratchDir("nopath");
    // Set after Open and LoadDir, which need the tool. Two removals fail for want of it, but one
    // box is shown, and it names the tool instead of f1.
    testenv::ScopedEnv path("PATH", empty);
    std::vector<int> rows = {Row(*d, "f1"), Row(*d, "f2")};
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\nflopkit\n", ENOENT) + strerror(ENOENT));
}

TEST_F(DeleteTest, SecondPassStopsAtAnError) {
    auto d = Open();
    d->LoadDir(".");
    testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "a_b_f");
    std::vector<int> rows = {Row(*d, "a"), Row(*d, "e")};
    modal.Answer(wxID_OK);
    ClearRuns();
    d->Delete(&rows);
    Strings removed;
    for (auto& r : RunsOf("-r")) removed.push_back(r[2]);
    // The runs include the failed one, so a_b_f is in the list although it is still on the medium.
    // Going on would ask for a_b while it still holds that file, so a_b, a and the separately
    // chosen e are not tried.
    EXPECT_EQ(removed, (Strings{"a_g", "a_b_f"}));
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString("Error: 9\na_b_f\nflopkit ended with exit status 9"));
}

TEST_F(DeleteTest, ListingThatCannotBeStartedNamesTheDevice) {
    auto d = Open();
    d->LoadDir(".");
    std::string empty = testenv::MakeScratchDir("nopath");
    testenv::ScopedEnv path("PATH", empty);
    // With just a directory chosen the file pass has nothing to do, and the first run needed is
    // the listing. Its failure is recorded under the device, where a failed removal names the
    // tool.
    std::vector<int> rows = {Row(*d, "a")};
    modal.Answer(wxID_OK);
    d->Delete(&rows);
    ASSERT_EQ(modal.Seen().size(), 1u);
    EXPECT_EQ(modal.Seen()[0].message, wxString::Format("Error: %d\n", ENOENT) + m_image + "\n" + strerror(ENOENT));
}

// A driver that watches its removals and may press "Abort" at one.
class WatchedRemove : public FlopkitDriver {
public:
    using FlopkitDriver::FlopkitDriver;
    int Remove(const std::string& name) override {
        // The texts are taken before the removal, which shows that the name is in the dialog by
        // the time its entry is about to go.
        texts.push_back(TextsOf(m_progress));
        FlopkitDriver::Remove(name);
        if (name == abortAt) ClickButton(m_progress, ProgressDialog::ID_ABORT);
        if (name == abortNext) {
            // The click waits in the queue and is handled while the next
            // name is shown, as a real one is.
            wxCommandEvent click(wxEVT_BUTTON, ProgressDialog::ID_ABORT);
            wxPostEvent(m_progress, click);
        }
        // As with the failing extraction, the result is always 0 and the driver goes by m_error.
        return 0;
    }
    std::string abortAt;
    std::string abortNext;
    std::vector<ProgressTexts> texts;
};

TEST_F(DeleteTest, ProgressShowsEachNameAndAbortStopsTheWalk) {
    WatchedRemove d(m_image);
    d.LoadDir(".");
    d.abortAt = "a_b_f";
    std::vector<int> rows = {Row(d, "apple"), Row(d, "a")};
    d.Delete(&rows);
    // Three removals were begun: apple in the file pass, then a_g and a_b_f from the tree. The
    // abort at a_b_f takes effect at once, so a_b and a stay.
    ASSERT_EQ(d.texts.size(), 3u);
    EXPECT_EQ(d.texts[0].title, "Working..");
    EXPECT_EQ(d.texts[0].label, "Deleting");
    EXPECT_EQ(d.texts[0].item, "apple");
    EXPECT_EQ(d.texts[1].item, "a_g");
    EXPECT_EQ(d.texts[2].item, "a_b_f");
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_b", "f1", "f2", "e"}));
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(d.m_progress, nullptr);
}

TEST_F(DeleteTest, AbortWhileANameIsShownEndsTheWalkAfterThatEntry) {
    WatchedRemove d(m_image);
    d.LoadDir(".");
    d.abortNext = "a_g";
    std::vector<int> rows = {Row(d, "a"), Row(d, "e")};
    ClearRuns();
    d.Delete(&rows);
    Strings removed;
    for (auto& r : RunsOf("-r")) removed.push_back(r[2]);
    // The click is posted during the removal of a_g and handled while a_b_f is shown. That entry
    // is still removed; the walk ends before a_b, and e is not begun.
    EXPECT_EQ(removed, (Strings{"a_g", "a_b_f"}));
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_b", "apple", "f1", "f2", "e"}));
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(d.m_error, 0);
}

// In the first pass every selected file goes, an abort in between or not;
// the directories are spared.
TEST_F(DeleteTest, AbortDuringTheFilesSparesTheDirectories) {
    WatchedRemove d(m_image);
    d.LoadDir(".");
    d.abortNext = "f1";
    // The directory stands between the two files, yet f2 is removed before e is considered. The
    // click posted at f1 is handled by then, so e stays.
    std::vector<int> rows = {Row(d, "f1"), Row(d, "e"), Row(d, "f2")};
    ClearRuns();
    d.Delete(&rows);
    EXPECT_EQ(MediumNames(m_image), (Strings{"a", "a_b", "a_b_f", "a_g", "apple", "e"}));
    // The second pass would start by listing the medium; after the abort not even that is run.
    EXPECT_TRUE(RunsOf("-d").empty());
    EXPECT_TRUE(modal.Seen().empty());
    EXPECT_EQ(d.m_error, 0);
}

}  // namespace
}  // namespace flop
