// The plug-in as the framework sees it: loaded by path, its eight entry
// points bound by name.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DriverTestSupport.h"
#include "framework/Device.h"
#include "framework/PluginLoader.h"
#include "framework/PluginRecords.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "platform/ui/Dialog.h"
#include "platform/core/Bytes.h"
#include "platform/core/Library.h"

using namespace tw8400test;

namespace {

// Loads the plug-in library by path and checks the entry points it exports, first each by name and
// at the end through the framework's own loader. The fixture loads the library before each test,
// and a test binds the functions it needs by name and then calls them directly. Record tests
// compare the bytes the plug-in writes with a layout built by hand, while conversion tests write a
// small instrument file into the fixture's folder and look at both the return code and the output
// file. Devices and pages made by the plug-in are released by the test that asked for them.
class EntryPoints : public ::testing::Test {
protected:
    // A fatal assertion here makes the framework skip the test body, so no test binds a symbol of
    // a library that did not load.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_lib.Load(KX_TW8400_PLUGIN, &error)) << error;
    }
    // A missing symbol is only a non-fatal failure and gives a null pointer, so a test must assert
    // on the result before calling through it. The cast checks nothing: F has to be the exact
    // function type that belongs to the name.
    template <typename F>
    F Bind(const char* name)
    {
        void* p = m_lib.Symbol(name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F>(p);
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are flushed
    // before the path is handed to a converter.
    std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (m_ini.Dir() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }

    TempIniFolder m_ini;
    platform::Library m_lib;
};

// A minimal instrument file: one voltage channel, two records 10 ms apart.
std::vector<uint8_t> InstrumentFile()
{
    // The data begin at byte 2060 and hold two records of 8 bytes, so the file is 2076 bytes long.
    // Whatever is not set below stays zero.
    const int64_t dataStart = 732 + 428 + 900;
    std::vector<uint8_t> f(size_t(dataStart + 2 * 8), 0);
    uint8_t* h = f.data();
    std::memcpy(h, "//TW8400DAT", 11);
    platform::PutI32BE(h + 132, int32_t(dataStart));
    platform::PutI32BE(h + 136, 2);
    platform::PutI16BE(h + 144, 1);
    platform::PutI16BE(h + 148, 1);
    platform::PutI32BE(h + 212, 10000);
    h[272] = 1;
    platform::PutI32BE(h + 304, 1);
    platform::PutI32BE(h + 308, 1);
    const uint8_t start[7] = {25, 12, 31, 0, 23, 59, 59};
    std::memcpy(h + 316, start, 7);
    platform::PutI32BE(h + 592, 1);
    h[672] = 1;
    // The second record starts at 2068, so this value fills bytes 2070 to 2073, big-endian with
    // the 1 in the last. The first record stays all zero.
    platform::PutI32BE(h + dataStart + 8 + 2, 1);
    return f;
}

TEST_F(EntryPoints, SeriesInformation)
{
    auto getSeries = Bind<PFN_GetDevSeriesInf>(kEntryGetDevSeriesInf);
    ASSERT_NE(getSeries, nullptr);
    EXPECT_EQ(getSeries(nullptr), 0);
    tDevSeriesInf inf;
    // The fill tells a zero the plug-in wrote from a byte it left alone: byte 36 must come back 0,
    // byte 37 still 0xAA.
    inf.bytes.fill(0xAA);
    ASSERT_EQ(getSeries(&inf), 1);
    EXPECT_EQ(inf.GetSeriesCode(), 64);
    EXPECT_EQ(inf.GetSeriesName(), "TW8400 Series");
    EXPECT_EQ(inf.U8(36), 0);
    EXPECT_EQ(inf.U8(37), 0xAA); // padding, not written
    EXPECT_EQ(inf.GetFlags(), 9);
    EXPECT_EQ(inf.GetSubId(), 1);
    // Byte for byte: code, the name and its zeros, the flag word and sub-id.
    uint8_t want[44] = {};
    platform::PutI32LE(want, 64);
    std::memcpy(want + 4, "TW8400 Series", 13);
    want[37] = 0xAA;
    platform::PutU16LE(want + 38, 9);
    platform::PutI32LE(want + 40, 1);
    EXPECT_EQ(std::memcmp(inf.data(), want, sizeof want), 0);
}

TEST_F(EntryPoints, DeviceInformation)
{
    auto getNum = Bind<PFN_GetDeviceNum>(kEntryGetDeviceNum);
    auto getInf = Bind<PFN_GetDevInf>(kEntryGetDevInf);
    ASSERT_TRUE(getNum && getInf);
    EXPECT_EQ(getNum(), 1);
    // With one device the only valid index is 0, so 1 is the first past the end.
    for (int index : {1, -1, 5}) {
        tPluginDevInf inf;
        inf.bytes.fill(0x55);
        EXPECT_EQ(getInf(&inf, index), 0) << index;
        EXPECT_EQ(inf.U8(0), 0x55) << index; // nothing written
    }
    tPluginDevInf inf;
    ASSERT_EQ(getInf(&inf, 0), 1);
    EXPECT_EQ(inf.GetDeviceCode(), 401);
    EXPECT_EQ(inf.GetModelName(), "TW8400");
    EXPECT_EQ(inf.GetFlags(), 9);
    uint8_t want[40] = {};
    platform::PutI32LE(want, 401);
    std::memcpy(want + 4, "TW8400", 6);
    platform::PutU16LE(want + 38, 9);
    EXPECT_EQ(std::memcmp(inf.data(), want, sizeof want), 0);
}

TEST_F(EntryPoints, CreatesDevicesOfItsCodesOnly)
{
    auto byType = Bind<PFN_CreateInstanceByType>(kEntryCreateInstanceByType);
    auto create = Bind<PFN_CreateInstance>(kEntryCreateInstance);
    ASSERT_TRUE(byType && create);
    EXPECT_EQ(byType(402), nullptr);
    EXPECT_EQ(byType(0), nullptr);
    // Both codes are accepted, yet the device made for 400 also reports 401.
    for (int code : {400, 401}) {
        CDevice* dev = byType(code);
        ASSERT_NE(dev, nullptr) << code;
        EXPECT_EQ(dev->GetDeviceCode(), 401);
        dev->Destroy();
    }
    CDevice* dev = create(nullptr, nullptr);
    ASSERT_NE(dev, nullptr);
    dev->Destroy();
    // Starts at a value other than 0, so that the 0 expected below proves the plug-in wrote it.
    int error = 7;
    dev = create(nullptr, &error);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(error, 0);
    dev->Destroy();
}

TEST_F(EntryPoints, ChecksAndConvertsInstrumentFiles)
{
    auto check = Bind<PFN_ChkConvFile>(kEntryChkConvFile);
    auto convert = Bind<PFN_ConvToSmfFile>(kEntryConvToSmfFile);
    ASSERT_TRUE(check && convert);
    const std::string good = WriteFile("good.dat", InstrumentFile());
    std::vector<uint8_t> cut = InstrumentFile();
    // The header still names byte 2060 as the start of the data, far past the new end at 600,
    // while the tag in the first 11 bytes is whole.
    cut.resize(600); // inside the header: nothing to convert
    const std::string bad = WriteFile("bad.dat", cut);
    const std::string other = WriteFile("other.csv", {'a', ',', 'b', '\n'});
    EXPECT_EQ(check(good.c_str()), 1);
    EXPECT_EQ(check(bad.c_str()), 1); // the tag is right; the conversion refuses it
    EXPECT_EQ(check(other.c_str()), 0);

    const std::string out = (m_ini.Dir() / "good.smf").string();
    EXPECT_EQ(convert(good.c_str(), out.c_str(), 0), 0); // 0 is success
    EXPECT_TRUE(std::filesystem::exists(out));
    const std::string outBad = (m_ini.Dir() / "bad.smf").string();
    EXPECT_EQ(convert(bad.c_str(), outBad.c_str(), 0), 1);
    // A refused conversion must not leave an output file behind that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(outBad));
}

TEST_F(EntryPoints, TheConnectionPageIsMadeForItsParent)
{
    auto make = Bind<PFN_CreateConnectWnd>(kEntryCreateConnectWnd);
    ASSERT_NE(make, nullptr);
    platform::Dialog parent("connect");
    parent.Create();
    CConnectDevPage* page = make(&parent);
    ASSERT_NE(page, nullptr);
    // The page is asked without any input, so this pins its default kind of connection.
    tConnectInf inf;
    EXPECT_EQ(page->GetData(&inf), 1);
    EXPECT_EQ(inf.GetKind(), tConnectInf::kLan);
    // The caller owns the page and deletes it while the parent, a local of this test, still
    // exists.
    delete page;
}

TEST_F(EntryPoints, TheFrameworkLoaderBindsAndConvertsThroughIt)
{
    // The loader is given the folder, not the library's path, and the setting must be in place
    // before LoadPlugin runs.
    m_ini.Write("Plugin", "PluginDir", std::filesystem::path(KX_TW8400_PLUGIN).parent_path().string());
    ASSERT_GE(LoadPlugin(), 1);
    // The plug-in is looked up by its series code, as the folder may hold others and its index is
    // not fixed.
    int found = -1;
    for (int i = 0; i < GetPluginNum(); ++i) {
        const tPluginInf* inf = GetPluginInfPtr(i);
        if (inf && inf->series.GetSeriesCode() == 64)
            found = i;
    }
    ASSERT_GE(found, 0);
    const tPluginInf* inf = GetPluginInfPtr(found);
    EXPECT_NE(inf->pCreateInstanceByType, nullptr);
    EXPECT_NE(inf->pCreateInstance, nullptr);
    EXPECT_NE(inf->pChkConvFile, nullptr);
    EXPECT_NE(inf->pConvToSmfFile, nullptr);
    EXPECT_NE(inf->pCreateConnectWnd, nullptr);
    const std::string good = WriteFile("loader.dat", InstrumentFile());
    const std::string out = (m_ini.Dir() / "loader.smf").string();
    EXPECT_EQ(ConvToSmf(good.c_str(), out.c_str(), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    CDevice* dev = CreateProc(401);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->GetDeviceCode(), 401);
    // The device's code lives in the plug-in, so it has to be destroyed before FreePlugin.
    dev->Destroy();
    FreePlugin();
}

} // namespace
