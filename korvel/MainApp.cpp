#include "MainApp.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fileconf.h>
#include <wx/fontenum.h>
#include <wx/fs_zip.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include "MainFrame.h"
#include "SettingPath.h"

namespace {

// The vendor under which the settings are kept.
const char* const kVendorName = "korvel-project";

// The store keeps font weights as the classic constants (normal 90, light
// 91, bold 92), as it was first written; other weights go in as numbers.
long StoredWeight(wxFontWeight weight) {
    switch (weight) {
        case wxFONTWEIGHT_NORMAL: return wxNORMAL;
        case wxFONTWEIGHT_LIGHT: return wxLIGHT;
        case wxFONTWEIGHT_BOLD: return wxBOLD;
        default: return weight;
    }
}

// The font values of the store, edited by hand, may be ones the toolkit
// refuses with an assertion (which would stop the start) or a size no text
// view could show: such a value takes its default.
const long kDefaultFamily = wxDEFAULT;
const long kDefaultStyle = wxNORMAL;
const long kDefaultWeight = wxNORMAL;
const long kDefaultPointSize = 10;

long KnownFamily(long family) {
    return family >= wxFONTFAMILY_DEFAULT && family <= wxFONTFAMILY_TELETYPE ? family : kDefaultFamily;
}

long KnownStyle(long style) {
    return style == wxFONTSTYLE_NORMAL || style == wxFONTSTYLE_ITALIC || style == wxFONTSTYLE_SLANT ? style
                                                                                                    : kDefaultStyle;
}

// As StoredWeight writes them: 90, 91, 92, or hundreds up to 1000.
long KnownWeight(long weight) {
    if (weight >= wxNORMAL && weight <= wxBOLD) return weight;
    if (weight >= wxFONTWEIGHT_THIN && weight <= wxFONTWEIGHT_MAX && weight % 100 == 0) return weight;
    return kDefaultWeight;
}

// Larger sizes leave a text view no room for a single line on any screen.
long UsablePointSize(long size) { return size >= 1 && size <= 1000 ? size : kDefaultPointSize; }

}  // namespace

MainApp::MainApp()
    : m_frame(nullptr),
      m_config(nullptr),
      m_width(0),
      m_height(0),
      m_qxlMode(0),
      m_rightKind(-1),
      m_leftKind(-1) {}

MainApp::~MainApp() { delete m_config; }

bool MainApp::OnInit() {
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxZipFSHandler);
    LoadSettings();
    m_frame = new MainFrame(nullptr, "", -1, -1, -1, -1);
    SetTopWindow(m_frame);
    m_frame->BuildUI(m_width, m_height);
    // The sources before the window: a tool that fails to start says so
    // first, and the window then opens with that pane empty.
    m_frame->ChangePaneSource(0, m_leftKind);
    m_frame->ChangePaneSource(1, m_rightKind);
    m_frame->Show(true);
    return true;
}

int MainApp::OnExit() {
    SaveSettings();
    return 0;
}

wxString MainApp::GetSourcePath(int kind) const {
    if (kind == 0) return m_nativeDir;
    if (kind == 1) return m_floppyDev;
    return m_qxlFile;
}

void MainApp::LoadSettings() {
    SetVendorName(kVendorName);
    SetAppName("korvel");
    // Settings follow the XDG rules: $XDG_CONFIG_HOME (else ~/.config)/korvel.conf.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    delete m_config;
    m_config = new wxFileConfig("korvel", wxEmptyString, wxEmptyString, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    // Values are paths as the user gave them: a '$' in one is no variable.
    m_config->SetExpandEnvVars(false);

    long value;
    m_config->Read("Width", &m_width, 550);
    m_config->Read("Height", &m_height, 500);
    m_config->Read("left", &value, 0L);
    m_leftKind = static_cast<short>(value);
    m_config->Read("right", &value, -1L);
    m_rightKind = static_cast<short>(value);
    // Taken against the directory korvel was started in, before the host
    // pane moves away from it.
    m_nativeDir = AbsoluteSettingPath(m_config->Read("Device", "/"));
    m_qxlFile = AbsoluteSettingPath(m_config->Read("QXLDev", "/tmp/qxl.win"));
    m_floppyDev = AbsoluteSettingPath(m_config->Read("QLfloppy", "a:"));
    m_helpDir = m_config->Read("Help/Dir", wxEmptyString);
    m_config->Read("QXLMode", &value, 0L);
    m_qxlMode = static_cast<short>(value);

    wxString face = m_config->Read("Font/FaceName", wxEmptyString);
    long family, style, weight, pointSize;
    m_config->Read("Font/Family", &family, kDefaultFamily);
    m_config->Read("Font/Style", &style, kDefaultStyle);
    m_config->Read("Font/Weight", &weight, kDefaultWeight);
    m_config->Read("Font/PointSize", &pointSize, kDefaultPointSize);
    family = KnownFamily(family);
    style = KnownStyle(style);
    weight = KnownWeight(weight);
    pointSize = UsablePointSize(pointSize);

    m_fixedFont = wxFont(wxFontInfo());
    // Here setting the family also picks a face of that family, and a face
    // name the system does not know (an empty one too) makes the font
    // unusable: the stored face goes on after the family, and only a known one.
    m_fixedFont.SetFamily(static_cast<wxFontFamily>(family));
    if (!face.empty() && wxFontEnumerator::IsValidFacename(face)) m_fixedFont.SetFaceName(face);
    m_fixedFont.SetPointSize(static_cast<int>(pointSize));
    m_fixedFont.SetStyle(static_cast<wxFontStyle>(style));
    m_fixedFont.SetUnderlined(false);
    m_fixedFont.SetWeight(static_cast<wxFontWeight>(weight));
}

void MainApp::SaveSettings() {
    if (!m_config) return;
    m_config->Write("Width", static_cast<long>(m_width));
    m_config->Write("Height", static_cast<long>(m_height));
    m_config->Write("Device", m_nativeDir);
    m_config->Write("QXLDev", m_qxlFile);
    m_config->Write("QLfloppy", m_floppyDev);
    m_config->Write("left", static_cast<long>(m_leftKind));
    m_config->Write("right", static_cast<long>(m_rightKind));
    m_config->Write("QXLMode", static_cast<long>(m_qxlMode));
    m_config->Write("Font/FaceName", m_fixedFont.GetFaceName());
    m_config->Write("Font/Family", static_cast<long>(m_fixedFont.GetFamily()));
    m_config->Write("Font/Style", static_cast<long>(m_fixedFont.GetStyle()));
    m_config->Write("Font/Weight", StoredWeight(m_fixedFont.GetWeight()));
    m_config->Write("Font/PointSize", static_cast<long>(m_fixedFont.GetPointSize()));
    // The file is written when the object goes; on a first start its
    // directory may not exist yet, and the XDG rules say to make it (0700).
    wxFileName file = wxFileConfig::GetLocalFile("korvel", wxCONFIG_USE_LOCAL_FILE);
    if (!file.DirExists()) file.Mkdir(0700, wxPATH_MKDIR_FULL);
    delete m_config;
    m_config = nullptr;
}

MainApp* GetApp() { return static_cast<MainApp*>(wxTheApp); }
