// The one rule by which a path of the settings is kept: a relative path that
// names something is taken against the working directory of the moment.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SettingPath.h"
#include "TestEnv.h"

namespace {

struct JoinCase {
    const char* dir;
    const char* path;
    const char* joined;
};

TEST(JoinedPathTest, DropsDotStepsAndDoubledSlashesKeepsDotDot) {
    const JoinCase cases[] = {
        {"/work", "m.img", "/work/m.img"},
        {"/", "m.img", "/m.img"},
        {"/", ".", "/"},
        {"/work", ".", "/work"},
        {"/work", "./m.img", "/work/m.img"},
        {"/work", "a/./b//c/", "/work/a/b/c"},
        {"/work/", "././x", "/work/x"},
        {"/work", "../m.img", "/work/../m.img"},
        {"/work", "-dash", "/work/-dash"},
        {"/work", "with blank.img", "/work/with blank.img"},
        {"/work", ".hidden", "/work/.hidden"},
        {"/work", "..x", "/work/..x"},
    };
    for (const JoinCase& c : cases) EXPECT_EQ(JoinedPath(c.dir, c.path), c.joined) << c.dir << " + " << c.path;
}

// In a directory with the file "m.img", the directory "host" with the file
// "inner.win", and the file "-dash.img".
TEST(AbsoluteSettingPathTest, RelativePathsOfSomethingOnlyAreTakenAgainstTheWorkingDirectory) {
    std::string dir = testenv::MakeScratchDir("setting-path");
    testenv::WriteFile(dir + "/m.img", "m");
    ASSERT_EQ(mkdir((dir + "/host").c_str(), 0700), 0);
    testenv::WriteFile(dir + "/host/inner.win", "i");
    testenv::WriteFile(dir + "/-dash.img", "d");
    testenv::ScopedCwd in(dir);
    const std::string here = testenv::CurrentDir();
    struct Case {
        const char* typed;
        std::string kept;
    };
    const Case cases[] = {
        {"m.img", here + "/m.img"},
        {"./m.img", here + "/m.img"},
        {"host", here + "/host"},
        {"host/", here + "/host"},
        {".", here},
        {"host/./inner.win", here + "/host/inner.win"},
        {"host/../m.img", here + "/host/../m.img"},
        {"-dash.img", here + "/-dash.img"},
        // A device name the tool knows names no file here.
        {"a:", "a:"},
        // Nothing of that name (yet): as typed.
        {"later.img", "later.img"},
        {"host/none.win", "host/none.win"},
        {"m.img/", "m.img/"},
        {"/elsewhere/m.img", "/elsewhere/m.img"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(AbsoluteSettingPath(wxString::FromUTF8(c.typed)).utf8_str()), c.kept) << c.typed;
}

}  // namespace
