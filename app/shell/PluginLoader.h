#pragma once
// The device plug-in loader as start-up, the about box and shut-down use it.
// FrameworkPluginLoader is the device framework's loader; NullPluginLoader
// finds no plug-ins (tests that need none).

#include "framework/Settings.h"

#include <cstdint>
#include <string>
#include <vector>

// One loaded plug-in as the about box lists it.
struct PluginAbout {
    std::string fileName;
    tagVerInfo version{};
    // The series it connects to and the device codes it makes.
    int32_t seriesCode = 0;
    std::vector<int32_t> deviceCodes;
};

class PluginLoader {
public:
    virtual ~PluginLoader() = default;
    // Loads and binds the plug-ins; the number loaded.
    virtual int LoadPlugin() = 0;
    virtual void FreePlugin() = 0;
    virtual std::vector<PluginAbout> LoadedPlugins() const = 0;
};

class NullPluginLoader : public PluginLoader {
public:
    int LoadPlugin() override { return 0; }
    void FreePlugin() override {}
    std::vector<PluginAbout> LoadedPlugins() const override { return {}; }
};

class FrameworkPluginLoader : public PluginLoader {
public:
    int LoadPlugin() override;
    void FreePlugin() override;
    std::vector<PluginAbout> LoadedPlugins() const override;
};
