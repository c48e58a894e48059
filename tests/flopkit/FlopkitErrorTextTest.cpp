// The floppy driver's error box as the user reads it: the value, what it
// concerns, and on the third line the system's text for an error number, or,
// for the tool's exit status, that the tool ended with it.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/textdlg.h>

#include "FlopkitTestUtil.h"

namespace flop {
namespace {

struct BoxTextCase {
    const char* what;
    std::function<void(FlopkitDriver&)> run;  // the operation, which shows its box
    std::string message;
    bool asksLabel = false;  // a format: the label is asked first
};

std::string ExitText(int status, const std::string& path) {
    return "Error: " + std::to_string(status) + "\n" + path + "\nflopkit ended with exit status " +
           std::to_string(status);
}

std::string ErrnoText(int error, const std::string& path) {
    return "Error: " + std::to_string(error) + "\n" + path + "\n" + strerror(error);
}

class FlopkitErrorTextTest : public FloppyTest {
protected:
    void SetUp() override {
        FloppyTest::SetUp();
        FormatImage();
        AddFile("apple", "apple");
        testenv::WriteFile(m_host + "/bad.txt", "bad");
        mkdir((m_host + "/d").c_str(), 0700);
        m_hostPane.Add("bad.txt", S_IFREG | 0644);
        m_hostPane.Add("d", S_IFDIR | 0755);
    }

    // The floppy's row of name, as the pane hands it over.
    std::vector<int> RowOf(FlopkitDriver& d, const std::string& name) {
        d.LoadDir(".");
        for (size_t i = 0; i < d.m_listing.size(); ++i)
            if (d.m_listing[i].name == name) return {(int)i};
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    HostListing m_hostPane;
};

TEST_F(FlopkitErrorTextTest, ThirdLineTellsAnExitStatusFromAnErrorNumber) {
    std::string nowhere = testenv::MakeScratchDir("nopath");
    std::string readCommand = "flopkit " + m_image + " apple";
    const BoxTextCase cases[] = {
        {"an error number: the host file is a directory",
         [&](FlopkitDriver& d) {
             mkdir((m_host + "/apple").c_str(), 0700);
             std::vector<int> rows = RowOf(d, "apple");
             d.CopyOut(&rows, nullptr);
             rmdir((m_host + "/apple").c_str());
         },
         ErrnoText(EISDIR, "apple")},
        {"a write (-W) onto a missing image",
         [&](FlopkitDriver& d) {
             std::string kept = m_image + ".kept";
             rename(m_image.c_str(), kept.c_str());
             std::vector<int> rows = {0};
             d.CopyIn(&m_hostPane, &rows);
             rename(kept.c_str(), m_image.c_str());
         },
         ExitText(5, "bad_txt")},
        {"a new directory (-M)",
         [&](FlopkitDriver& d) {
             testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "d");
             testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "1");
             std::vector<int> rows = {1};
             d.CopyIn(&m_hostPane, &rows);
         },
         ExitText(1, "d")},
        {"a removal (-r)",
         [&](FlopkitDriver& d) {
             testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "apple");
             testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "2");
             std::vector<int> rows = RowOf(d, "apple");
             d.Delete(&rows);
         },
         ExitText(2, "apple")},
        {"a format (-f)",
         [&](FlopkitDriver& d) {
             testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "-f");
             testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "6");
             // Nothing shows a format's error of itself.
             d.Format(nullptr);
             d.ReportError();
         },
         ExitText(6, m_image), true},
        {"a read",
         [&](FlopkitDriver& d) {
             testenv::ScopedEnv fail("FLOPKIT_FAIL_ON", "apple");
             testenv::ScopedEnv code("FLOPKIT_FAIL_CODE", "13");
             std::vector<int> rows = RowOf(d, "apple");
             d.CopyOut(&rows, nullptr);
         },
         ExitText(13, readCommand)},
        {"the tool not found",
         [&](FlopkitDriver& d) {
             std::vector<int> rows = RowOf(d, "apple");
             testenv::ScopedEnv path("PATH", nowhere);
             d.Delete(&rows);
         },
         ErrnoText(ENOENT, "flopkit")},
    };
    for (const BoxTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Open();
        size_t seen = modal.Seen().size();
        if (c.asksLabel)
            modal.Run([](wxDialog* dlg) {
                wxTextEntryDialog* entry = dynamic_cast<wxTextEntryDialog*>(dlg);
                ASSERT_NE(entry, nullptr);
                entry->SetValue("LABEL");
                ClickButton(dlg, wxID_OK);
            });
        modal.Answer(wxID_OK);
        c.run(*d);
        ASSERT_EQ(modal.Seen().size(), seen + (c.asksLabel ? 2 : 1));
        EXPECT_EQ(modal.Seen().back().title, "Problem!");
        EXPECT_EQ(std::string(modal.Seen().back().message.utf8_str()), c.message);
        EXPECT_EQ(testenv::ReadFile(m_host + "/bad.txt"), "bad");
        EXPECT_EQ(MediumFile("apple"), "apple");
    }
}

}  // namespace
}  // namespace flop
