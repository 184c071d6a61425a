// The version box names the program's libraries and device plug-ins as they
// lie in its folders, each with the version read from it.
#include "AppHarness.h"

#include "app/shell/AboutDlg.h"
#include "platform/ui/Dialog.h"

#include <filesystem>
#include <sstream>

namespace {

using AboutBox = AppHarness;

TEST_F(AboutBox, NamesTheLibrariesAndPluginsAsTheyAreOnThisSystem)
{
    ASSERT_TRUE(StartProgram());
    std::string modules;
    // The answer to the dialog is set up before the menu opens it. It copies the text while the
    // box still exists and then closes it with Enter.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            modules = d.GetText(CAboutDlg::IDC_ABOUT_MODULES);
            d.PressEnter();
        },
        "About");
    ASSERT_TRUE(ChooseMenu("Help", "Version info..."));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));

    const std::filesystem::path plugins = KX_PLUGIN_DIR;
    // The plug-in folder lies directly inside the program's folder, so its parent is where the
    // libraries are looked for.
    const std::filesystem::path programDir = plugins.parent_path();
    std::istringstream lines(modules);
    std::string line;
    int libraries = 0, found = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_NE(line.find(" Version 2.5"), std::string::npos) << "the version is read from the module";
        // The order of the lines matters: the first kLibraryCount name libraries, and every line
        // after them is taken as a plug-in and looked for in the other folder.
        if (libraries < CAboutDlg::kLibraryCount) {
            ++libraries;
            EXPECT_TRUE(std::filesystem::is_regular_file(programDir / name)) << name << " beside the program";
        } else {
            ++found;
            EXPECT_TRUE(std::filesystem::is_regular_file(plugins / name)) << name << " in the plug-in folder";
        }
    }
    EXPECT_EQ(libraries, CAboutDlg::kLibraryCount);
    EXPECT_GE(found, 1) << "the TW8400 plug-in";
}

} // namespace
