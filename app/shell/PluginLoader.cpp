#include "app/shell/PluginLoader.h"

#include "framework/PluginLoader.h"

int FrameworkPluginLoader::LoadPlugin() { return ::LoadPlugin(); }

void FrameworkPluginLoader::FreePlugin() { ::FreePlugin(); }

std::vector<PluginAbout> FrameworkPluginLoader::LoadedPlugins() const
{
    std::vector<PluginAbout> plugins;
    for (int i = 0; i < GetPluginNum(); ++i) {
        const tPluginInf* inf = GetPluginInfPtr(i);
        if (inf)
            plugins.push_back(PluginAbout{inf->szFileName, inf->version});
    }
    return plugins;
}
