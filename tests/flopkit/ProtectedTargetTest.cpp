// A host file the user may not write is never replaced by a copy off either
// medium: the copy records EACCES for it and leaves it as it was. Permissions
// do not bind the super-user, so the copies run as an ordinary user.
#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FlopkitTestUtil.h"
#include "VolkitDriver.h"
#include "../volkit/VolkitTestUtil.h"

namespace {

using Strings = std::vector<std::string>;

// What a copy off did to the protected file, as bits of the step's result.
enum { kNoError = 1, kWrongPath = 2, kReplaced = 4, kLeftSomething = 8, kNoDriver = 16 };

// Each copy off as the drivers' copies make it: a file at the top level
// straight into the host directory, a file of a directory tree into that
// directory's host directory.
struct ProtectedCase {
    const char* what;
    bool floppy;        // else the QXL.WIN container
    bool inTree;        // the file lies in the directory "sub"
};

class ProtectedTargetTest : public GuiTest {
protected:
    void SetUp() override {
        m_dir = testenv::MakeScratchDir("open", 0777);
        m_image = m_dir + "/disk.img";
        m_box = m_dir + "/box.win";
        m_host = m_dir + "/host";
        ASSERT_EQ(floppy::Tool({m_image, "-fhd", "PROT"}), 0);
        floppy::WriteMediumFile(m_image, m_dir + "/made", "f_txt", "copied");
        floppy::MakeMediumDir(m_image, "sub");
        floppy::WriteMediumFile(m_image, m_dir + "/made", "sub_g", "copied");
        unlink((m_dir + "/made").c_str());
        Box().File("f_txt", "copied").Dir("sub").File("sub/g", "copied").Write(m_box);
        for (const std::string& medium : {m_image, m_box}) chmod(medium.c_str(), 0666);
        // The user may change the directories, not the files in them.
        for (const std::string& dir : {m_host, m_host + "/sub"}) {
            mkdir(dir.c_str(), 0777);
            chmod(dir.c_str(), 0777);
        }
        for (const std::string& file : {m_host + "/f.txt", m_host + "/sub/g"}) {
            testenv::WriteFile(file, "the user's own");
            chmod(file.c_str(), 0444);
        }
    }

    // The copy off of one case, run as an ordinary user; 0 when the file was
    // left alone and EACCES recorded with its path.
    int CopyOffAsUser(const ProtectedCase& c) {
        std::string target = m_host + (c.inTree ? "/sub/g" : "/f.txt");
        std::string dir = target.substr(0, target.rfind('/'));
        Strings before = DirNames(dir);
        return testenv::RunUnprivileged([&] {
            int error = 0;
            std::string errPath;
            if (c.floppy) {
                FlopkitDriver d(m_image);
                if (d.m_error != 0) return (int)kNoDriver;
                d.Extract(target, c.inTree ? "sub_g" : "f_txt");
                error = d.m_error;
                errPath = d.m_errPath;
            } else {
                VolkitDriver d(m_box);
                if (d.m_error != 0) return (int)kNoDriver;
                d.LoadDir(".");
                if (c.inTree) {
                    std::string hostPath = m_host + "/";
                    d.WalkTree("sub", hostPath, VolkitDriver::WALK_COPY_OUT, nullptr, "");
                } else {
                    d.Extract(target, "f_txt");
                }
                error = d.m_error;
                errPath = d.m_errPath;
            }
            int r = 0;
            if (error != EACCES) r |= kNoError;
            if (errPath != target) r |= kWrongPath;
            if (testenv::ReadFile(target) != "the user's own") r |= kReplaced;
            if (DirNames(dir) != before) r |= kLeftSomething;
            return r;
        });
    }

    std::string m_dir, m_image, m_box, m_host;
};

TEST_F(ProtectedTargetTest, WriteProtectedHostFileIsLeftAloneAndNamed) {
    const ProtectedCase cases[] = {
        {"floppy, top level", true, false},
        {"floppy, in a tree", true, true},
        {"QXL.WIN, top level", false, false},
        {"QXL.WIN, in a tree", false, true},
    };
    for (const ProtectedCase& c : cases)
        EXPECT_EQ(CopyOffAsUser(c), 0) << c.what
                                       << " (bits: 1 no EACCES, 2 other path, 4 replaced, 8 left something, 16 no driver)";
}

}  // namespace
