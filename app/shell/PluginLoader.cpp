/*
 * Passes loading and freeing on to the device framework and copies what it holds on the loaded
 * plug-ins into plain values for the about box.
 */
#include "app/shell/PluginLoader.h"

#include "framework/PluginLoader.h"

#include <algorithm>

namespace {

constexpr int kMaxDeviceTypes = 64;

} // namespace

// The leading :: names the framework's free function; without it the member would call itself
// without end.
int FrameworkPluginLoader::LoadPlugin() { return ::LoadPlugin(); }

void FrameworkPluginLoader::FreePlugin() { ::FreePlugin(); }

std::vector<PluginAbout> FrameworkPluginLoader::LoadedPlugins() const
{
    std::vector<PluginAbout> plugins;
    for (int i = 0; i < GetPluginNum(); ++i) {
        const tPluginInf* inf = GetPluginInfPtr(i);
        if (!inf)
            continue;
        PluginAbout about{inf->szFileName, inf->version, inf->series.GetSeriesCode(), {}};
        // A plug-in's count is its own word: a few types are all there are.
        const int types = std::min(GetPlauginDevNum(i), kMaxDeviceTypes);
        // A type whose details cannot be had is skipped.
        for (int j = 0; j < types; ++j)
            if (tPluginDevInf dev; GetPluginDevInf(i, &dev, j))
                about.deviceCodes.push_back(dev.GetDeviceCode());
        plugins.push_back(std::move(about));
    }
    return plugins;
}
