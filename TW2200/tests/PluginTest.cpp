// The TW2200 plug-in as the framework sees it, beside the TW8400 plug-in:
// each loaded by path with its own records and devices, and both loaded
// together by the framework's loader from the real plug-in folder.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "testing/records/TW2200InstFile.h"
#include "testing/records/TW8400DataFile.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "framework/ConvNotice.h"
#include "framework/Device.h"
#include "framework/PluginLoader.h"
#include "framework/PluginRecords.h"
#include "platform/core/Bytes.h"
#include "platform/core/Library.h"

using tw8400test::TempIniFolder;

namespace {

// What one plug-in must answer, used as the expected side of the tests. seriesCode and subId also
// go into the request that has the loader make a device, so a wrong value here fails both the
// record check and the creation.
struct PluginRow {
    const char* path;
    int32_t seriesCode;
    const char* seriesName;
    int32_t subId;
    int32_t deviceCode;
    // Stands in the device record from byte 4 up to byte 38, so it can have at most 34 characters.
    // It also names a folder in the test of refused conversions and has to be valid as one.
    const char* model;
};

// The order matters: the refusal test keeps its source files in an array read with the same index,
// the TW2200 first.
const PluginRow kPlugins[] = {
    {KX_TW2200_PLUGIN, 0x400, "TW2200 Series", 0, 400, "TW2200"},
    {KX_TW8400_PLUGIN, 0x40, "TW8400 Series", 1, 401, "TW8400"},
};

// The cast is unchecked: F has to be the entry point's exact function type, since a wrong one
// still compiles and fails only in the call.
template <typename F>
F Bind(const platform::Library& lib, const char* name)
{
    return reinterpret_cast<F>(lib.Symbol(name));
}

// The stream is a temporary, closed at the end of its statement, so the bytes are in the file
// before a plug-in opens the returned path. A file already there is replaced.
std::string WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

TEST(Plugin2200, BothPluginsInOneProcessKeepTheirOwnRecords)
{
    TempIniFolder ini;
    // Both are loaded before either is asked anything, so a record or global that one took from
    // the other would show in the first row's checks too.
    platform::Library libs[2];
    for (size_t i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(libs[i].Load(kPlugins[i].path, &error)) << error;
    }
    for (size_t i = 0; i < 2; ++i) {
        const PluginRow& row = kPlugins[i];
        SCOPED_TRACE(row.model);
        auto series = Bind<PFN_GetDevSeriesInf>(libs[i], kEntryGetDevSeriesInf);
        auto devInf = Bind<PFN_GetDevInf>(libs[i], kEntryGetDevInf);
        auto byType = Bind<PFN_CreateInstanceByType>(libs[i], kEntryCreateInstanceByType);
        ASSERT_TRUE(series && devInf && byType);
        tDevSeriesInf s;
        // Filled with a non-zero pattern so that a byte the plug-in leaves alone is noticed: byte
        // 36 would read 0xAA instead of 0.
        s.bytes.fill(0xAA);
        ASSERT_EQ(series(&s), 1);
        EXPECT_EQ(s.GetSeriesCode(), row.seriesCode);
        EXPECT_EQ(s.GetSeriesName(), row.seriesName);
        EXPECT_EQ(s.U8(36), 0);
        EXPECT_EQ(s.GetFlags(), 9);
        EXPECT_EQ(s.GetSubId(), row.subId);
        tPluginDevInf d;
        d.bytes.fill(0x55);
        // A plug-in describes one device, so index 0 is the only one accepted; 1 and -1 are tried
        // as the neighbours on either side.
        EXPECT_EQ(devInf(&d, 1), 0);
        EXPECT_EQ(devInf(&d, -1), 0);
        EXPECT_EQ(d.U8(0), 0x55) << "a refused index writes nothing";
        ASSERT_EQ(devInf(&d, 0), 1);
        // The whole 40-byte record: code in bytes 0 to 3, low byte first (400 is 0x190, so 90 01
        // 00 00), name from byte 4 with zeros up to byte 37, then 9 in bytes 38 and 39. As the
        // record still holds 0x55 from the refused calls, the comparison also proves that the
        // plug-in writes the zeros after the name.
        uint8_t want[40] = {};
        platform::PutI32LE(want, row.deviceCode);
        std::memcpy(want + 4, row.model, std::strlen(row.model));
        platform::PutU16LE(want + 38, 9);
        EXPECT_EQ(std::memcmp(d.data(), want, sizeof want), 0);
        // Both codes make the library's own device; any other none.
        EXPECT_EQ(byType(402), nullptr);
        for (int code : {400, 401}) {
            CDevice* dev = byType(code);
            ASSERT_NE(dev, nullptr) << code;
            // Compared with the row's code, not the one asked for: the TW2200 library asked for
            // 401 still makes a 400.
            EXPECT_EQ(dev->GetDeviceCode(), row.deviceCode);
            EXPECT_EQ(dev->GetMaxAmpNum(), row.deviceCode == 400 ? 10 : 300);
            dev->Destroy();
        }
    }
}

TEST(Plugin2200, CreateInstanceWithAndWithoutAnErrorCode)
{
    platform::Library lib;
    ASSERT_TRUE(lib.Load(KX_TW2200_PLUGIN));
    auto create = Bind<PFN_CreateInstance>(lib, kEntryCreateInstance);
    auto page = Bind<PFN_CreateConnectWnd>(lib, kEntryCreateConnectWnd);
    ASSERT_TRUE(create && page);
    CDevice* dev = create(nullptr, nullptr);
    ASSERT_NE(dev, nullptr);
    dev->Destroy();
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // call.
    int error = 7;
    dev = create(nullptr, &error);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dev->GetDevSetupInfSize(), 256);
    dev->Destroy();
    EXPECT_EQ(page(nullptr), nullptr);
}

TEST(Plugin2200, TheLoaderLoadsBothAndEachConvertsItsOwnFiles)
{
    TempIniFolder ini;
    // Written before LoadPlugin, which is to find its folder through this entry. The TW8400
    // plug-in has to lie in the same folder, or seen[1] stays false.
    ini.Write("Plugin", "PluginDir", std::filesystem::path(KX_TW2200_PLUGIN).parent_path().string());
    ASSERT_GE(LoadPlugin(), 2);
    bool seen[2] = {};
    // Looks for the plug-ins by series code, as neither their order nor the absence of others in
    // the folder is assumed.
    for (int i = 0; i < GetPluginNum(); ++i) {
        const tPluginInf* inf = GetPluginInfPtr(i);
        for (size_t k = 0; k < 2; ++k)
            if (inf && inf->series.GetSeriesCode() == kPlugins[k].seriesCode)
                seen[k] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // A device for each series code.
    for (const PluginRow& row : kPlugins) {
        DevConnectBlock request;
        request.SetI32(devconnect::kSeriesOffset, row.seriesCode);
        request.SetI32(devconnect::kSubIdOffset, row.subId);
        int32_t error = -1;
        CDevice* dev = CreateDevice(&request, &error);
        ASSERT_NE(dev, nullptr) << row.model;
        EXPECT_EQ(dev->GetDeviceCode(), row.deviceCode);
        // Released before FreePlugin, since the device's code lives in the plug-in's library.
        dev->Destroy();
    }
    // A TW2200 recording file goes to the TW2200 plug-in.
    tw2200test::InstFile file;
    file.rows = {{0, 0, {1, 2}}, {0, 1, {3, 4}}};
    const std::string source = WriteFile(ini.Dir() / "DATA0001.DAT", file.Bytes());
    const std::string out = (ini.Dir() / "DATA0001.smf").string();
    EXPECT_EQ(ConvToSmf(source.c_str(), out.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    FreePlugin();
}

// Each plug-in's ConvToSmfFile refuses a destination that is its source,
// under whatever name: the converted file would replace the instrument's own.
// The source stays as it was and nothing else is left beside it.
TEST(Plugin2200, AConversionOntoItsOwnSourceIsRefused)
{
    TempIniFolder ini;
    tw2200test::InstFile tw2200;
    tw2200.rows = {{0, 0, {1, 2}}, {0, 1, {3, 4}}};
    testing_support::TW8400DataFile tw8400;
    tw8400.channels = {{.number = 1, .kind = 1, .selector = 1}};
    tw8400.presentUnits = {1};
    tw8400.records = {{0, {5}}, {10, {6}}};
    // In the order of kPlugins, whose index picks the file for each library.
    const std::vector<uint8_t> files[2] = {tw2200.Bytes(), tw8400.Build()};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(kPlugins[i].model);
        platform::Library lib;
        std::string error;
        ASSERT_TRUE(lib.Load(kPlugins[i].path, &error)) << error;
        auto check = Bind<PFN_ChkConvFile>(lib, kEntryChkConvFile);
        auto convert = Bind<PFN_ConvToSmfFile>(lib, kEntryConvToSmfFile);
        ASSERT_NE(convert, nullptr);
        const std::filesystem::path folder = ini.Dir() / kPlugins[i].model;
        // The sub-folder must exist for the destination spelled through "sub/.." to resolve to the
        // source.
        std::filesystem::create_directories(folder / "sub");
        const std::string source = WriteFile(folder / "DATA0001.DAT", files[i]);
        // Shows that the plug-in accepts this source, so the refusals below come from the
        // destination and not from a bad file.
        ASSERT_EQ(check(source.c_str()), 1);
        // A hard link is a second name of the same file with a path of its own: comparing paths,
        // even resolved ones, does not reveal it, only the file's identity does. The symbolic link
        // below is revealed by following it.
        std::filesystem::create_hard_link(source, folder / "hard.DAT");
        std::filesystem::create_symlink(source, folder / "soft.DAT");
        for (const std::string destination :
             {source, (folder / "sub" / ".." / "DATA0001.DAT").string(), (folder / "hard.DAT").string(),
              (folder / "soft.DAT").string()}) {
            SCOPED_TRACE(destination);
            EXPECT_NE(convert(source.c_str(), destination.c_str(), 0), 0);
            std::ifstream in(source, std::ios::binary);
            // The braces still pick the iterator-range constructor, because stream iterators do
            // not convert to bytes.
            const std::vector<uint8_t> now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(now == files[i]) << "the instrument file is kept";
            // Renaming a finished file over the link would leave the source's bytes intact but
            // turn the link into a plain file, which the comparison above would miss.
            EXPECT_TRUE(std::filesystem::is_symlink(folder / "soft.DAT"));
            size_t entries = 0;
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
                ++entries;
            // A temporary file left by a refused conversion would make it five.
            EXPECT_EQ(entries, 4u) << "the source, its two links and the sub-folder";
        }
        // Another destination converts.
        const std::string out = (folder / "DATA0001.smf").string();
        // Comes after the loop because its output is a further entry in the folder and would upset
        // the count.
        EXPECT_EQ(convert(source.c_str(), out.c_str(), 0), 0);
        EXPECT_TRUE(std::filesystem::exists(out));
    }
}

// What a plug-in has to tell of a file it converted otherwise than it
// stands crosses the entry point to the caller of ConvToSmf.
TEST(Plugin2200, APluginsNoticesReachTheCallerOfTheLoader)
{
    TempIniFolder ini;
    ini.Write("Plugin", "PluginDir", std::filesystem::path(KX_TW2200_PLUGIN).parent_path().string());
    ASSERT_GE(LoadPlugin(), 2);
    tw2200test::InstFile tw2200;
    // The second numbers run 0, 10, 5, so the third row steps back, which is the notice expected
    // at sample 3. The header's claim of 5 against 3 rows gives the other one.
    tw2200.rows = {{0, 0, {1, 2}}, {0, 10, {3, 4}}, {0, 5, {5, 6}}};
    tw2200.claimedRecords = 5;
    testing_support::TW8400DataFile tw8400;
    tw8400.channels = {{.number = 1, .kind = 1, .selector = 1}};
    tw8400.presentUnits = {1};
    // The times run 0, 10, 20, 3: the step back is at the fourth record.
    tw8400.records = {{0, {5}}, {10, {6}}, {20, {7}}, {3, {8}}};
    const struct {
        std::vector<uint8_t> bytes;
        std::vector<const char*> told;
    } cases[] = {
        {tw2200.Bytes(), {"its header claims 5 records, but the file holds only 3 whole records", "at sample 3 of"}},
        {tw8400.Build(), {"at sample 4 of"}},
    };
    for (const auto& c : cases) {
        // Both cases use the same source and output names, so the name cannot tell the loader
        // which plug-in to use, and the second conversion has to replace the first one's output.
        const std::string source = WriteFile(ini.Dir() / "DATA0001.DAT", c.bytes);
        const std::string out = (ini.Dir() / "DATA0001.smf").string();
        // A notice is no failure: the conversion still returns 0, and the text is fetched
        // separately, before the next case converts.
        ASSERT_EQ(ConvToSmf(source.c_str(), out.c_str(), 0), 0);
        const std::string notice = TakeConvNotice();
        for (const char* text : c.told)
            EXPECT_NE(notice.find(text), std::string::npos) << notice;
    }
    FreePlugin();
}

} // namespace
