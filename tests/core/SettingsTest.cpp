/*
 * Checks what a settings file turns into when it is loaded and what a save leaves in it: defaults,
 * key order, paths, numbers cut or refused, and fonts. The fixture points XDG_CONFIG_HOME at a
 * scratch directory; a test then drives the application object through LoadSettings and
 * SaveSettings and looks at its getters or at the file's text. That object comes from GetApp and
 * not from the fixture, so tests load or set the fields they read. Where a value must be seen to
 * come back from the file, the field is often overwritten between the save and the load.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filesys.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/log.h>

#include "MainApp.h"
#include "TestEnv.h"

using testenv::Exists;
using testenv::MakeScratchDir;
using testenv::ReadFile;
using testenv::ScopedEnv;
using testenv::WriteFile;

namespace {

// Each test keeps its settings in a directory of its own.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        m_home = MakeScratchDir("xdg");
        // The variable has to be set before a test calls LoadSettings, or the settings would come
        // from another directory. The object is made here and not as a plain member because its
        // value is known only once the scratch directory exists.
        m_env.reset(new ScopedEnv("XDG_CONFIG_HOME", m_home));
        // Tests write and read this path directly, so it must be the very file the application
        // uses.
        m_file = m_home + "/korvel.conf";
    }
    std::string m_home;
    std::string m_file;
    std::unique_ptr<ScopedEnv> m_env;
};

TEST_F(SettingsTest, AppObjectIsMainAppWithHandlers) {
    ASSERT_NE(GetApp(), nullptr);
    EXPECT_NE(dynamic_cast<MainApp*>(wxTheApp), nullptr);
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    // The zip part of the location asks for an archive handler; help.zip itself need not exist.
    EXPECT_TRUE(wxFileSystem::HasHandlerForPath("help.zip#zip:index.html"));
    EXPECT_EQ(wxTheApp->GetAppName(), "korvel");
    EXPECT_EQ(wxTheApp->GetVendorName(), "korvel-project");
}

TEST_F(SettingsTest, EmptyStoreGivesDefaults) {
    MainApp* app = GetApp();
    // The scratch directory has no settings file yet, so the getters below show the defaults.
    app->LoadSettings();
    // The store stays open after a load; SaveSettings is what lets go of it, as the next test
    // checks.
    ASSERT_NE(app->m_config, nullptr);
    EXPECT_EQ(app->m_width, 550);
    EXPECT_EQ(app->m_height, 500);
    EXPECT_EQ(app->GetLeftKind(), 0);
    EXPECT_EQ(app->GetRightKind(), -1);
    EXPECT_EQ(app->GetNativeDir(), "/");
    EXPECT_EQ(app->GetQxlFile(), "/tmp/qxl.win");
    EXPECT_EQ(app->GetFloppyDev(), "a:");
    EXPECT_EQ(app->GetHelpDir(), "");
    EXPECT_EQ(app->GetQxlMode(), 0);
    wxFont font = app->GetFixedFont();
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetPointSize(), 10);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(font.GetUnderlined());
    EXPECT_FALSE(Exists(m_file));  // reading writes nothing
}

TEST_F(SettingsTest, SaveWritesEveryKeyButHelpDirInOrder) {
    MainApp* app = GetApp();
    app->LoadSettings();
    // Nothing was changed since the load, so a save writes the defaults too and not only altered
    // values.
    app->SaveSettings();
    EXPECT_EQ(app->m_config, nullptr);
    std::string text = ReadFile(m_file);
    std::string expectedTop =
        "Width=550\nHeight=500\nDevice=/\nQXLDev=/tmp/qxl.win\nQLfloppy=a:\nleft=0\nright=-1\nQXLMode=0\n";
    // Only the start of the file is compared: these eight keys belong to no group and come first,
    // while the face name further down depends on the fonts installed.
    EXPECT_EQ(text.substr(0, expectedTop.size()), expectedTop) << text;
    size_t font = text.find("[Font]\n");
    ASSERT_NE(font, std::string::npos) << text;
    std::string fontPart = text.substr(font);
    // The line feed in front ties each key to the start of a line. It is there for the first key
    // as well, since fontPart begins with the group's own line.
    size_t face = fontPart.find("\nFaceName=");
    size_t family = fontPart.find("\nFamily=");
    size_t style = fontPart.find("\nStyle=90\n");
    size_t weight = fontPart.find("\nWeight=90\n");
    size_t size = fontPart.find("\nPointSize=10\n");
    ASSERT_NE(face, std::string::npos) << text;
    EXPECT_LT(face, family);
    EXPECT_LT(family, style);
    EXPECT_LT(style, weight);
    EXPECT_LT(weight, size);
    // npos is the largest size_t, so weight < size would hold even with PointSize missing. A
    // missing key in the middle needs no such check, because the comparison with the key after it
    // fails.
    EXPECT_NE(size, std::string::npos) << text;
    EXPECT_EQ(text.find("Help"), std::string::npos) << text;
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
    MainApp* app = GetApp();
    app->LoadSettings();
    // Each value set from here on differs from its default, so one that was not stored would show
    // up as the default after the load.
    app->SetWidth(801);
    app->SetHeight(602);
    app->SetLeftKind(2);
    app->SetRightKind(1);
    app->SetNativeDir("/home/someone/ql files");
    app->SetQxlFile("/data/big.win");
    app->SetFloppyDev("/dev/fd0");
    app->SetQxlMode(1);
    wxFont font = app->GetFixedFont();
    font.SetFamily(wxFONTFAMILY_TELETYPE);
    // Setting the family can change the face in wxGTK, so the face name is set after it.
    font.SetFaceName("Monospace");
    font.SetPointSize(13);
    font.SetStyle(wxFONTSTYLE_ITALIC);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    app->SetFixedFont(font);
    app->SaveSettings();

    // A new start reads what the last one wrote.
    app->SetWidth(0);
    // The object still holds what was just saved. Width, directory and font are wiped so that a
    // load which brought nothing back would show in them.
    app->SetNativeDir("");
    app->SetFixedFont(wxFont());
    app->LoadSettings();
    EXPECT_EQ(app->m_width, 801);
    EXPECT_EQ(app->m_height, 602);
    EXPECT_EQ(app->GetLeftKind(), 2);
    EXPECT_EQ(app->GetRightKind(), 1);
    EXPECT_EQ(app->GetNativeDir(), "/home/someone/ql files");
    EXPECT_EQ(app->GetQxlFile(), "/data/big.win");
    EXPECT_EQ(app->GetFloppyDev(), "/dev/fd0");
    EXPECT_EQ(app->GetQxlMode(), 1);
    wxFont back = app->GetFixedFont();
    EXPECT_EQ(back.GetFaceName(), "Monospace");
    EXPECT_EQ(back.GetPointSize(), 13);
    EXPECT_EQ(back.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(back.GetWeight(), wxFONTWEIGHT_BOLD);
    std::string text = ReadFile(m_file);
    // The file keeps bold as 92 and italic as 93; the toolkit's own number for bold is 700, so the
    // weight is translated on the way out and back.
    EXPECT_NE(text.find("Weight=92\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Style=93\n"), std::string::npos) << text;
}

TEST_F(SettingsTest, HelpDirIsReadAndKeptButNeverWritten) {
    // The right kind is left out on purpose and comes back as its default, -1; the left one is
    // stored as -1 and so differs from its default, 0.
    WriteFile(m_file, "left=-1\n[Help]\nDir=/opt/korvel/help\n");
    MainApp* app = GetApp();
    app->LoadSettings();
    EXPECT_EQ(app->GetHelpDir(), "/opt/korvel/help");
    EXPECT_EQ(app->GetLeftKind(), -1);
    EXPECT_EQ(app->GetRightKind(), -1);
    app->SaveSettings();
    std::string text = ReadFile(m_file);
    // Saving changes the file that is already there, so a group it does not write is still present
    // afterwards.
    EXPECT_NE(text.find("[Help]\nDir=/opt/korvel/help\n"), std::string::npos) << text;
}

// A number as it stands in the file, and what the 16-bit field holds once it is read.
struct NarrowCase {
    const char* stored;
    short kind;
};

// gtest finds this through the namespace of the type and uses it to name the case in messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const NarrowCase& c, std::ostream* os) { *os << "stored " << c.stored; }

// SettingsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KindNarrowingTest : public SettingsTest, public testing::WithParamInterface<NarrowCase> {};

TEST_P(KindNarrowingTest, LongIsCutToSixteenBits) {
    // The same text goes to all three keys, since each of them is narrowed in the same way.
    WriteFile(m_file, std::string("left=") + GetParam().stored + "\nright=" + GetParam().stored + "\nQXLMode=" +
                          GetParam().stored + "\n");
    MainApp* app = GetApp();
    app->LoadSettings();
    EXPECT_EQ(app->GetLeftKind(), GetParam().kind);
    EXPECT_EQ(app->GetRightKind(), GetParam().kind);
    EXPECT_EQ(app->GetQxlMode(), GetParam().kind);
}

// The low 16 bits are what stays: 65536 is 0x10000 and leaves 0, 65535 is 0xFFFF and reads as -1.
// The 7 comes through unchanged, so there is no range check besides the cut.
INSTANTIATE_TEST_SUITE_P(Cases, KindNarrowingTest,
                         testing::Values(NarrowCase{"2", 2}, NarrowCase{"7", 7}, NarrowCase{"65536", 0},
                                         NarrowCase{"65535", -1}, NarrowCase{"-2", -2}));

// Kind 0 gives the host directory and 1 the floppy device; 2, -1 and 9 all give the QXL file, so
// the right pane's default of -1 has a path too.
TEST_F(SettingsTest, SourcePathByKind) {
    MainApp* app = GetApp();
    app->SetNativeDir("/n");
    app->SetFloppyDev("/f");
    app->SetQxlFile("/q");
    EXPECT_EQ(app->GetSourcePath(0), "/n");
    EXPECT_EQ(app->GetSourcePath(1), "/f");
    EXPECT_EQ(app->GetSourcePath(2), "/q");
    EXPECT_EQ(app->GetSourcePath(-1), "/q");
    EXPECT_EQ(app->GetSourcePath(9), "/q");
}

}  // namespace

namespace {

// Paths are kept as typed: a '$' or '%' in a name is no variable to expand,
// and blanks at either end stay.
TEST_F(SettingsTest, PathsWithDollarsAndBlanksComeBackAsWritten) {
    // The variable really exists, so an expansion would be seen: the first path would come back as
    // /data//expanded/x.
    ScopedEnv var("KORVEL_SOME_VAR", "/expanded");
    MainApp* app = GetApp();
    app->LoadSettings();
    app->SetNativeDir("/data/$KORVEL_SOME_VAR/x");
    app->SetQxlFile("/q/${KORVEL_SOME_VAR}.win");
    // Trimming the text after the equals sign would lose these outer blanks.
    app->SetFloppyDev(" %KORVEL_SOME_VAR% ");
    app->SaveSettings();
    app->LoadSettings();
    EXPECT_EQ(app->GetNativeDir(), "/data/$KORVEL_SOME_VAR/x");
    EXPECT_EQ(app->GetQxlFile(), "/q/${KORVEL_SOME_VAR}.win");
    EXPECT_EQ(app->GetFloppyDev(), " %KORVEL_SOME_VAR% ");
}

// Read at the start, a relative path that names a file or directory is
// taken against the directory korvel starts in (the host pane moves away
// from it); one that names nothing, such as a device name, stays as stored.
TEST_F(SettingsTest, RelativePathsOfSomethingAreTakenAgainstTheStartDirectory) {
    std::string dir = MakeScratchDir("start");
    // One directory and two files, so that both kinds of existing target are covered.
    ASSERT_EQ(mkdir((dir + "/host").c_str(), 0700), 0);
    WriteFile(dir + "/m.img", "m");
    WriteFile(dir + "/box.win", "b");
    testenv::ScopedCwd start(dir);
    // The expected paths start from the directory as it is reported back, which may be spelled
    // differently from dir, for instance when a symbolic link leads there.
    const std::string here = testenv::CurrentDir();
    struct Case {
        const char* device;
        const char* floppy;
        const char* qxl;
        std::string device2, floppy2, qxl2;  // as read
    };
    // In the first row all three names exist and become absolute. In the second, "./host" loses
    // its dot and becomes the same path as "host", while "a:" and "none.win" name nothing here and
    // stay as they are.
    const Case cases[] = {
        {"host", "m.img", "box.win", here + "/host", here + "/m.img", here + "/box.win"},
        {"./host", "a:", "none.win", here + "/host", "a:", "none.win"},
    };
    MainApp* app = GetApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        WriteFile(m_file, std::string("Device=") + c.device + "\nQLfloppy=" + c.floppy + "\nQXLDev=" + c.qxl + "\n");
        app->LoadSettings();
        EXPECT_EQ(std::string(app->GetNativeDir().utf8_str()), c.device2);
        EXPECT_EQ(std::string(app->GetFloppyDev().utf8_str()), c.floppy2);
        EXPECT_EQ(std::string(app->GetQxlFile().utf8_str()), c.qxl2);
        // Written back as the paths they stood for.
        app->SaveSettings();
        std::string text = ReadFile(m_file);
        EXPECT_NE(text.find("Device=" + c.device2 + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("QLfloppy=" + c.floppy2 + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("QXLDev=" + c.qxl2 + "\n"), std::string::npos) << text;
    }
}

// A face chosen in the options dialog comes back, whatever its family.
TEST_F(SettingsTest, ChosenFaceSurvivesARestart) {
    MainApp* app = GetApp();
    app->LoadSettings();
    wxFont picked = app->GetFixedFont();
    // A real face that is not the one the family alone would give.
    wxString familyFace = picked.GetFaceName();
    wxString face;
    // There is no break, so the last suitable face wins; which one it is does not matter as long
    // as it differs from the family's own.
    for (const wxString& f : wxFontEnumerator::GetFacenames())
        if (f != familyFace && !f.Lower().Contains("math")) face = f;
    // The test needs a second face on the system and fails with this message where there is none.
    ASSERT_FALSE(face.empty()) << "no second font face installed";
    // SetFaceName returns false for a face that is not installed, and the comparison after the
    // reload would then prove nothing.
    ASSERT_TRUE(picked.SetFaceName(face));
    picked.SetPointSize(14);
    app->SetFixedFont(picked);
    app->SaveSettings();
    // An invalid font takes the place of the chosen one, so the face found later can only come
    // from the file.
    app->SetFixedFont(wxFont());
    app->LoadSettings();
    EXPECT_TRUE(app->GetFixedFont().IsOk());
    EXPECT_EQ(app->GetFixedFont().GetFaceName(), face);
    EXPECT_EQ(app->GetFixedFont().GetPointSize(), 14);
}

// A face the system lacks (settings from another machine) leaves a usable
// font with the other stored values.
TEST_F(SettingsTest, UnknownFaceStillGivesUsableFont) {
    // Family 76 is teletype and weight 92 is bold. Style is left out and not checked.
    WriteFile(m_file, "[Font]\nFaceName=No Such Face Anywhere\nFamily=76\nPointSize=13\nWeight=92\n");
    MainApp* app = GetApp();
    app->LoadSettings();
    wxFont font = app->GetFixedFont();
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetPointSize(), 13);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    // The family is what remains to choose a replacement by, so it must survive; the name of the
    // replacement depends on the system and is not compared.
    EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_TELETYPE);
}

// One font value edited by hand among otherwise good ones (teletype,
// italic, bold, 13 points).
struct FontValueCase {
    const char* key;
    const char* value;
    int expect;  // what the font then holds for that key; kDefault: as a first start has it
};
// No expected value in the table equals this number, so it can mark the cases whose answer is
// known only at run time.
const int kDefault = -12345;

void PrintTo(const FontValueCase& c, std::ostream* os) { *os << c.key << "=" << c.value; }

class FontValueTest : public SettingsTest, public testing::WithParamInterface<FontValueCase> {};

// Any name but the first three reads the point size, so the keys in the table must be spelled
// exactly as in the file.
int FontField(const wxFont& font, const std::string& key) {
    if (key == "Family") return font.GetFamily();
    if (key == "Style") return font.GetStyle();
    if (key == "Weight") return font.GetWeight();
    return font.GetPointSize();
}

TEST_P(FontValueTest, ValueTheToolkitRefusesTakesItsDefault) {
    const FontValueCase& c = GetParam();
    MainApp* app = GetApp();
    app->LoadSettings();
    // Taken before the file is written, while the font is still that of a first start.
    int firstStart = FontField(app->GetFixedFont(), c.key);
    std::map<std::string, std::string> values = {
        {"Family", "76"}, {"Style", "93"}, {"Weight", "92"}, {"PointSize", "13"}};
    // One good value is replaced. For Weight=95 the file holds Family=76, PointSize=13, Style=93
    // and Weight=95, and the font must come back teletype, 13 points and italic, with normal
    // weight.
    values[c.key] = c.value;
    std::string text = "[Font]\n";
    for (auto& kv : values) text += kv.first + "=" + kv.second + "\n";
    WriteFile(m_file, text);

    // An assertion of the toolkit fails the test (the test main sees to it);
    // in the program it would stop the start with its dialog.
    app->LoadSettings();
    wxFont font = app->GetFixedFont();
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(FontField(font, c.key), c.expect == kDefault ? firstStart : c.expect);
    // The other values are kept.
    const std::map<std::string, int> others = {{"Family", wxFONTFAMILY_TELETYPE},
                                               {"Style", wxFONTSTYLE_ITALIC},
                                               {"Weight", wxFONTWEIGHT_BOLD},
                                               {"PointSize", 13}};
    for (auto& kv : others) {
        // The key under test was compared above; the other three must hold their good values, so
        // one refused value may not reset the whole font.
        if (kv.first != c.key) {
            EXPECT_EQ(FontField(font, kv.first), kv.second) << kv.first;
        }
    }
}

// The limits are tried from both sides: sizes 1 and 1000 are kept, 0 and 1001 give 10. Weight 150
// lies within the range but is no full hundred, and "bold" is no number, so both give normal.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontValueTest,
    testing::Values(
        // Weights are kept as 90, 91, 92 (normal, light, bold) or as numbers
        // in hundreds up to 1000.
        FontValueCase{"Weight", "95", wxFONTWEIGHT_NORMAL}, FontValueCase{"Weight", "0", wxFONTWEIGHT_NORMAL},
        FontValueCase{"Weight", "-100", wxFONTWEIGHT_NORMAL}, FontValueCase{"Weight", "150", wxFONTWEIGHT_NORMAL},
        FontValueCase{"Weight", "1100", wxFONTWEIGHT_NORMAL}, FontValueCase{"Weight", "89", wxFONTWEIGHT_NORMAL},
        FontValueCase{"Weight", "bold", wxFONTWEIGHT_NORMAL}, FontValueCase{"Weight", "91", wxFONTWEIGHT_LIGHT},
        FontValueCase{"Weight", "100", wxFONTWEIGHT_THIN}, FontValueCase{"Weight", "600", wxFONTWEIGHT_SEMIBOLD},
        FontValueCase{"Weight", "1000", wxFONTWEIGHT_EXTRAHEAVY},
        // Styles: 90 normal, 93 italic, 94 slant.
        FontValueCase{"Style", "5", wxFONTSTYLE_NORMAL}, FontValueCase{"Style", "91", wxFONTSTYLE_NORMAL},
        FontValueCase{"Style", "92", wxFONTSTYLE_NORMAL}, FontValueCase{"Style", "95", wxFONTSTYLE_NORMAL},
        FontValueCase{"Style", "-1", wxFONTSTYLE_NORMAL}, FontValueCase{"Style", "94", wxFONTSTYLE_SLANT},
        // Families: 70 (default) to 76 (teletype).
        FontValueCase{"Family", "69", kDefault}, FontValueCase{"Family", "77", kDefault},
        FontValueCase{"Family", "-1", kDefault}, FontValueCase{"Family", "100000", kDefault},
        FontValueCase{"Family", "72", wxFONTFAMILY_ROMAN},
        // Point sizes from 1 to 1000.
        FontValueCase{"PointSize", "0", 10}, FontValueCase{"PointSize", "-5", 10},
        FontValueCase{"PointSize", "1001", 10}, FontValueCase{"PointSize", "3000000", 10},
        FontValueCase{"PointSize", "2147483647", 10}, FontValueCase{"PointSize", "99999999999", 10},
        FontValueCase{"PointSize", "1", 1}, FontValueCase{"PointSize", "1000", 1000}));

// Collects what the program logs, so that a failure shows in the test and
// not as a message box at the program's end.
class LogCatcher : public wxLog {
public:
    // SetActiveTarget returns the target it replaces. That one is kept and put back by the
    // destructor, so catchers that overlap must end in reverse order.
    LogCatcher() : m_old(wxLog::SetActiveTarget(this)) {}
    ~LogCatcher() override { wxLog::SetActiveTarget(m_old); }
    wxString m_text;

protected:
    // The added line feed makes even an empty message leave a trace in m_text.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_text += msg + "\n"; }

private:
    wxLog* m_old;
};

// A first start on an account without a configuration directory.
TEST_F(SettingsTest, StoreDirectoryThatDoesNotExistYetIsMade) {
    // Two levels are missing, so making only the last directory would not be enough.
    std::string deeper = m_home + "/not/yet";
    // Replaces the value set by the fixture, so m_file is not the file in use here.
    ScopedEnv env("XDG_CONFIG_HOME", deeper);
    LogCatcher log;
    MainApp* app = GetApp();
    app->LoadSettings();
    app->SetWidth(640);
    app->SaveSettings();
    // Neither 0 nor the default of 550 can pass for the stored 640.
    app->SetWidth(0);
    app->LoadSettings();
    EXPECT_EQ(app->m_width, 640);
    EXPECT_TRUE(Exists(deeper + "/korvel.conf"));
    struct stat st;
    ASSERT_EQ(stat(deeper.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; what is left must be access for
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The toolkit reports trouble with files through its log, so an empty text shows that the
    // first load, with no directory there, raised no message either.
    EXPECT_EQ(log.m_text, "");
}

}  // namespace
