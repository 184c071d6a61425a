#include "app/shell/PluginLoader.h"

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>

// The program's loader is the framework's: with the build's plug-in folder it
// finds the TW8400 plug-in and lists it for the about box.
TEST(FrameworkPluginLoader, ListsThePluginsOfTheBuild)
{
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kx-app-loader";
    std::filesystem::create_directories(scratch);
    const std::string ini = (scratch / "korundex.ini").string();
    platform::SetIniFileOverride(ini);
    const std::string pluginDir = platform::JoinPath(platform::ExecutableDir(), "../bin/Plugin");
    ASSERT_TRUE(platform::ProfileWriteString("Plugin", "PluginDir", pluginDir, ini));

    FrameworkPluginLoader loader;
    EXPECT_GE(loader.LoadPlugin(), 1);
    bool found = false;
    for (const PluginAbout& plugin : loader.LoadedPlugins())
        found = found || plugin.fileName == "TW8400.so";
    EXPECT_TRUE(found);
    loader.FreePlugin();
    EXPECT_TRUE(loader.LoadedPlugins().empty());

    platform::SetIniFileOverride("");
    std::filesystem::remove_all(scratch);
}
