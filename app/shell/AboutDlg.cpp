/*
 * Composes the version box's text from version records passed to the constructor and shows it
 * above an OK button. ProgramText and ModulesText build plain strings from the stored copies and
 * touch no control, so they can be called without a window. OnInitDialog puts both strings into
 * controls that OnCreateControls must have added before.
 */
#include "app/shell/AboutDlg.h"

#include "app/shell/PlatformApp.h"
#include "app/shell/ShellStrings.h"

#include <QFontDatabase>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Entry 0 of kModuleNames is the program itself, so library i is entry i + 1. With six libraries
// the table must hold seven names, or LibraryName would read a wrong entry or run past the end.
static_assert(CAboutDlg::kLibraryCount == CPlatformApp::kModuleCount - 1, "the libraries follow the program");

// The libraries by the names start-up reads their versions under.
const char* LibraryName(int i)
{
    return CPlatformApp::kModuleNames[i + 1];
}

// The library names are padded so that the versions line up in a fixed font.
int LibraryNameWidth()
{
    size_t width = 0;
    for (int i = 0; i < CAboutDlg::kLibraryCount; ++i)
        width = std::max(width, std::strlen(LibraryName(i)));
    return int(width);
}

// The private-build text up to its NUL, never beyond the field.
std::string BuildText(const tagVerInfo& v)
{
    size_t n = 0;
    // The field may be full with no NUL in it, so the bound is tested before the character is
    // read.
    while (n < sizeof v.szPrivateBuild && v.szPrivateBuild[n])
        ++n;
    return std::string(v.szPrivateBuild, n);
}

// One version line; the name and build text are never cut.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // The first pass only measures. The count leaves out the NUL, so the buffer gets one character
    // more for the second pass and is then cut back to n.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return {};
    std::string line(size_t(n) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, args...);
    line.resize(size_t(n));
    return line;
}

std::string Line(const char* name, int width, const tagVerInfo& v)
{
    // The star takes width as the least column width and pads on the right; a longer name is
    // written whole.
    return Format("%-*s Version %d.%d%c (build %s)\n", width, name, v.nMajor, v.nMinor, CAboutDlg::BuildLetter(v),
                  BuildText(v).c_str());
}

} // namespace

CAboutDlg::CAboutDlg(const tagVerInfo& program, const std::array<tagVerInfo, kLibraryCount>& libraries,
                     std::vector<PluginAbout> plugins)
    : Dialog(ShellString(IDS_ABOUT_TITLE)), m_program(program), m_libraries(libraries), m_plugins(std::move(plugins))
{
}

char CAboutDlg::BuildLetter(const tagVerInfo& version)
{
    // Adding 64 maps 1 to 'A' (65) and 26 to 'Z' (90).
    return version.nBuild >= 1 && version.nBuild <= 26 ? char(version.nBuild + 64) : ' ';
}

std::string CAboutDlg::ProgramText() const
{
    std::string text = Format("%s Version %d.%d", ShellString(IDS_APP_TITLE).c_str(), m_program.nMajor,
                              m_program.nMinor);
    // A blank stands for no letter, and skipping it keeps a stray space out of the title.
    if (const char letter = BuildLetter(m_program); letter != ' ')
        text += letter;
    if (const std::string build = BuildText(m_program); !build.empty())
        text += " (build " + build + ")";
    return text;
}

std::string CAboutDlg::ModulesText() const
{
    std::string text;
    const int width = LibraryNameWidth();
    for (int i = 0; i < kLibraryCount; ++i)
        text += Line(LibraryName(i), width, m_libraries[size_t(i)]);
    // Width 0 means no padding: plug-in file names take no part in LibraryNameWidth, so their
    // versions do not line up with the column above.
    for (const PluginAbout& p : m_plugins)
        text += Line(p.fileName.c_str(), 0, p.version);
    return text;
}

void CAboutDlg::OnCreateControls()
{
    AddControl(IDC_ABOUT_PROGRAM, platform::ControlKind::Static, {}, platform::Place{0, 0});
    AddControl(IDC_ABOUT_MODULES, platform::ControlKind::MultiLineEdit, {}, platform::Place{1, 0}, kReadOnly);
    AddControl(platform::IDOK, platform::ControlKind::DefaultButton, ShellString(IDS_BUTTON_OK), platform::Place{2, 0});
    // The version columns line up only in a fixed font.
    if (QWidget* list = Control(IDC_ABOUT_MODULES)) {
        list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        list->setMinimumSize(460, 150);
    }
}

bool CAboutDlg::OnInitDialog()
{
    SetText(IDC_ABOUT_PROGRAM, ProgramText());
    SetText(IDC_ABOUT_MODULES, ModulesText());
    return Dialog::OnInitDialog();
}
