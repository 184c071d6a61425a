#pragma once
// The application object under test: an INI and a work folder of its own,
// scripted answers to every question, and services and a plug-in loader that
// write down what start-up and shut-down asked of them.

#include "ShellTestFolder.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/PluginLoader.h"
#include "app/shell/ShellServices.h"
#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/ui/Document.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// What the views of the test did: decimal-places dialogs run, pages printed
// (a print preview draws its page through the view's printing).
struct ViewCounts {
    int decimalDialogs = 0;
    int pagesPrinted = 0;
};

// A view that answers the frame's questions about its current channel and
// its display mode.
class ChannelView : public platform::View, public ShellViewInfo {
public:
    ChannelView(const int& channel, const bool& waves, ViewCounts& counts)
        : m_channel(channel), m_waves(waves), m_counts(counts)
    {
    }
    int GetCurrentChannel() const override { return m_channel; }
    bool IsWavesDisplayOn() const override { return m_waves; }
    bool RunDecimalPointDialog() override
    {
        ++m_counts.decimalDialogs;
        return true;
    }
    void OnPrint(platform::DrawContext&, platform::PrintInfo&) override { ++m_counts.pagesPrinted; }

private:
    const int& m_channel;
    const bool& m_waves;
    ViewCounts& m_counts;
};

class RecordingServices : public ShellServices {
public:
    explicit RecordingServices(std::vector<std::string>& log) : m_log(log) {}
    bool InitCom() override
    {
        m_log.push_back("InitCom");
        return comWorks;
    }
    void UninitCom() override { m_log.push_back("UninitCom"); }
    int IsMapSheetSetup() override
    {
        m_log.push_back("IsMapSheetSetup");
        return 0;
    }
    bool EditEnvironment(EnvSettings& values) override
    {
        if (!environment)
            return false;
        values = *environment;
        return true;
    }
    bool EditConnection(tDevConnectInf& inf, bool showGiven) override
    {
        ++connectionsAsked;
        lastShowGiven = showGiven;
        if (!connection)
            return false;
        inf = *connection;
        return true;
    }
    // Writes the names of the left-over files into path, as a stand-in for
    // the measurement file.
    bool SaveDeviceTempFiles(const std::string& path, const std::vector<std::string>& files,
                             std::string& error) override
    {
        savedFiles = files;
        if (!saveWorks) {
            error = "disk full";
            return false;
        }
        std::ofstream out(path);
        for (const std::string& f : files)
            out << f << "\n";
        return bool(out);
    }
    std::unique_ptr<platform::Document> MakeDocument(uint32_t id) override
    {
        m_log.push_back("MakeDocument " + std::to_string(id));
        return ShellServices::MakeDocument(id);
    }

    std::unique_ptr<platform::View> MakeView(uint32_t) override
    {
        return std::make_unique<ChannelView>(currentChannel, wavesDisplay, viewCounts);
    }

    ViewCounts viewCounts;
    int currentChannel = -1;
    bool wavesDisplay = true;
    bool comWorks = true;
    bool saveWorks = true;
    std::optional<EnvSettings> environment;
    std::optional<tDevConnectInf> connection;
    int connectionsAsked = 0;
    bool lastShowGiven = false;
    std::vector<std::string> savedFiles;

private:
    std::vector<std::string>& m_log;
};

class RecordingLoader : public PluginLoader {
public:
    explicit RecordingLoader(std::vector<std::string>& log) : m_log(log) {}
    int LoadPlugin() override
    {
        m_log.push_back("LoadPlugin");
        return 0;
    }
    void FreePlugin() override { m_log.push_back("FreePlugin"); }
    std::vector<PluginAbout> LoadedPlugins() const override { return plugins; }

    std::vector<PluginAbout> plugins;

private:
    std::vector<std::string>& m_log;
};

// A Ui whose popup menus are kept for the test to look at.
class MenuCaptureUi : public platform::ScriptedUi {
public:
    using ScriptedUi::ScriptedUi;
    uint32_t TrackPopupMenu(const platform::Menu& menu, platform::Point screen) override
    {
        menus.push_back(menu);
        points.push_back(screen);
        return ScriptedUi::TrackPopupMenu(menu, screen);
    }
    std::vector<platform::Menu> menus;
    std::vector<platform::Point> points;
};

class ShellAppTest : public ::testing::Test {
protected:
    ShellAppTest() : services(log), loader(log), ui([](const std::string& s) { ADD_FAILURE() << s; })
    {
        workDir = folder.Path("work");
        std::filesystem::create_directory(workDir);
        platform::ProfileWriteString("FILE", "WORK_DIR", std::string_view(workDir), folder.Ini());
        ui.Install();
        SysData().m_nRunState = RUNSTATE_IDLE;
        SysData().m_pRunDoc = nullptr;
        SysData().m_bDesignMode = 0;
    }
    ~ShellAppTest() override
    {
        app.reset();
        EXPECT_EQ(ui.Remaining(), 0u) << "scripted answers left over";
    }

    CPlatformApp& Start(bool expectOk = true)
    {
        app = std::make_unique<CPlatformApp>(services, loader);
        EXPECT_EQ(app->InitInstance(), expectOk);
        return *app;
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }

    // A record file as a device leaves it: its 2,336-byte common record
    // (device tag, device code at byte 20), then lines of samples.
    std::string WriteDeviceTempFile(int number, int32_t deviceCode, bool tagged = true, size_t lines = 10)
    {
        const std::string path =
            workDir + "/$Korundex_Device_" + std::to_string(number) + "_20240301-101500.tmp";
        std::vector<uint8_t> bytes(2336 + lines * 8, 0);
        if (tagged) {
            char tag[13];
            std::snprintf(tag, sizeof tag, "//PRIV-%04d", number);
            std::memcpy(bytes.data(), tag, 12);
        }
        platform::PutI32LE(bytes.data() + 20, deviceCode);
        platform::PutI32LE(bytes.data() + 144, 2);                       // channel records
        platform::PutI64LE(bytes.data() + 148, int64_t(lines));          // lines recorded
        for (size_t i = 0; i < lines * 8; ++i)
            bytes[2336 + i] = uint8_t(i);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    std::vector<std::string> log;
    ShellTestFolder folder;
    std::string workDir;
    RecordingServices services;
    RecordingLoader loader;
    MenuCaptureUi ui;
    std::unique_ptr<CPlatformApp> app;
};
