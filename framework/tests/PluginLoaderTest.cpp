/*
 * Runs the plug-in loader on real shared libraries: the fixture names a temporary plug-in folder
 * in a temporary INI, a test copies built test plug-ins into it and calls LoadPlugin, then looks
 * at the resulting table and at the ModuleN keys written back. The order of that table is the
 * common thread, as it decides which plug-in is asked first and changes when a device is made. The
 * table, the generic device factory and the file converter belong to the process, so they have to
 * be put back after a test. The last two tests load no library and check how the folder is
 * resolved and how a series name is cut.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/fakes/FakeDevice.h"
#include "framework/ConvNotice.h"
#include "framework/DevGeneric.h"
#include "framework/PluginLoader.h"
#include "platform/core/Paths.h"
#include "TempIni.h"

namespace fs = std::filesystem;

namespace {

// Whether the process has a file of that path mapped, i.e. a library that
// is still loaded.
bool IsMapped(const fs::path& path)
{
    // Linux names the file behind each mapping in this list. The match is by substring, so a path
    // that begins another mapped path would count as well.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path.string()) != std::string::npos)
            return true;
    }
    return false;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls of MakeGeneric since SetUp; a zero shows that the fallback was not taken.
int g_genericMade = 0;
CDevice* MakeGeneric()
{
    ++g_genericMade;
    return new FakeDevice;
}

// The strings are copies, so a test may compare them after the converter's arguments are gone.
struct ConvCall {
    std::string source, destination;
    uint32_t option = 0;
};
// An empty source means that ConvertGeneric has not run since SetUp.
ConvCall g_lastConv;
int ConvertGeneric(const char* source, const char* destination, uint32_t option)
{
    g_lastConv = {source, destination, option};
    // Differs from the 11 and 12 of the test plug-ins and from the -1 of a failure, so the result
    // alone tells who converted.
    return 0;
}

// A request as CreateDevice takes it. The device code 77 only marks the field: the tests see it
// become 1001 on success, 0 on a refusal, or stay when no plug-in matches.
DevConnectBlock Request(int32_t series, int32_t subId)
{
    DevConnectBlock request;
    request.SetI32(devconnect::kSeriesOffset, series);
    request.SetI32(devconnect::kDeviceCodeOffset, 77);
    request.SetI32(devconnect::kSubIdOffset, subId);
    return request;
}

// LoadPlugin takes no arguments, so the folder must stand in the INI before a test calls it.
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_plugins = m_ini.Dir() / "plugins";
        fs::create_directories(m_plugins);
        m_ini.Write("Plugin", "PluginDir", m_plugins.string());
        // These globals outlive a test, so counts and calls of the one before are wiped here.
        g_genericMade = 0;
        g_lastConv = {};
    }
    void TearDown() override
    {
        // Both the loaded table and the two hooks would otherwise reach into the next test, some
        // of which replace the factory or set it to null.
        FreePlugin();
        SetGenericDeviceFactory(&CDevGeneric::Create);
        SetGenericFileConverter(nullptr);
    }

    // Copies a built test plug-in into the plug-in folder under a name.
    void Install(const char* built, const std::string& as) const
    {
        fs::copy_file(fs::path(KX_LOADER_PLUGIN_DIR) / (std::string(built) + ".so"), m_plugins / as,
                      fs::copy_options::overwrite_existing);
    }
    void InstallABC() const
    {
        Install("LoaderPlugA", "A.so");
        Install("LoaderPlugB", "B.so");
        Install("LoaderPlugC", "C.so");
    }
    std::vector<std::string> TableNames() const
    {
        std::vector<std::string> names;
        // The rows come in table order, which is what the tests compare.
        for (int i = 0; i < GetPluginNum(); ++i)
            names.push_back(GetPluginInfPtr(i)->szFileName);
        return names;
    }
    std::vector<std::string> ModuleKeys() const
    {
        std::vector<std::string> values;
        // Does not stop at a missing number, so a key left standing behind a gap, such as Module7,
        // shows up in the result.
        for (int n = 1; n <= 8; ++n) {
            const std::string v = m_ini.Read("Plugin", ("Module" + std::to_string(n)).c_str());
            if (v != "<unset>")
                values.push_back("Module" + std::to_string(n) + "=" + v);
        }
        return values;
    }

    TempIni m_ini;
    fs::path m_plugins;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(PluginLoaderTest, ListedPluginsLoadFirstThenTheRestOfTheFolder)
{
    InstallABC();
    m_ini.Write("Plugin", "Module1", "B.so");
    m_ini.Write("Plugin", "Module2", "Gone.so"); // no such file: dropped
    m_ini.Write("Plugin", "Module3", "A.so");
    m_ini.Write("Plugin", "Module4", "../A.so"); // outside the folder: dropped
    m_ini.Write("Plugin", "Module7", "C.so");    // behind a gap: never read, removed
    // The same library as A.so, yet under its own file name it gets a row of its own.
    Install("LoaderPlugA", "D.SO");               // the extension in any case

    EXPECT_EQ(LoadPlugin(), 4);
    // Reading the keys ends at the missing Module5 with B and A kept. C and D are then found in
    // the folder, so C comes third because of the scan and not because of its key.
    EXPECT_EQ(TableNames(), (Names{"B.so", "A.so", "C.so", "D.SO"}));
    // The list is written back without gaps: A moves up from Module3 to Module2, and the old
    // Module4 and Module7 are replaced or removed.
    EXPECT_EQ(ModuleKeys(), (Names{"Module1=B.so", "Module2=A.so", "Module3=C.so", "Module4=D.SO"}));

    const tPluginInf* b = GetPluginInfPtr(0);
    EXPECT_EQ(b->series.GetSeriesCode(), 10);
    EXPECT_EQ(b->series.GetSubId(), 2);
    EXPECT_EQ(b->series.GetSeriesName(), "PlugB");
    EXPECT_NE(b->hModule, nullptr);
    EXPECT_NE(b->pCreateInstanceByType, nullptr);
    // The connect window and the converter are optional entries: a plug-in without them is loaded
    // all the same, and whoever uses the pointer has to expect null.
    EXPECT_EQ(b->pCreateConnectWnd, nullptr);
    EXPECT_EQ(GetPluginInfPtr(2)->pConvToSmfFile, nullptr);
}

TEST_F(PluginLoaderTest, LibrariesWithoutRequiredEntriesAreFreedAndForgotten)
{
    Install("LoaderPlugA", "A.so");
    Install("LoaderPlugNoDevInf", "NoDevInf.so");
    Install("LoaderPlugNoSeries", "NoSeries.so");
    std::ofstream(m_plugins / "Junk.so") << "not a library";
    // A folder with the right extension must not become a row either.
    fs::create_directory(m_plugins / "Folder.so");
    std::ofstream(m_plugins / "Readme.txt") << "text";
    m_ini.Write("Plugin", "Module1", "NoDevInf.so");
    m_ini.Write("Plugin", "Module2", "Junk.so");

    EXPECT_EQ(LoadPlugin(), 1);
    EXPECT_EQ(TableNames(), (Names{"A.so"}));
    // Both listed names failed to load, so their keys go, and A.so, which was not listed, takes
    // Module1.
    EXPECT_EQ(ModuleKeys(), (Names{"Module1=A.so"}));
    // A library must be opened before its entries can be looked up, so one that is turned down has
    // to be closed again. A.so is the counterpart that proves IsMapped does find a loaded library.
    EXPECT_FALSE(IsMapped(m_plugins / "NoDevInf.so"));
    EXPECT_FALSE(IsMapped(m_plugins / "NoSeries.so"));
    EXPECT_TRUE(IsMapped(m_plugins / "A.so"));
}

TEST_F(PluginLoaderTest, QueriesRefuseIndexesOutsideTheTable)
{
    Install("LoaderPlugA", "A.so");
    ASSERT_EQ(LoadPlugin(), 1);
    tPluginInf inf;
    tPluginDevInf dev;
    // With one row only index 0 is valid: -1 lies below it, 1 is just past the end, and 256 is
    // just past the capacity of the table.
    for (int bad : {-1, 1, 256}) {
        EXPECT_EQ(GetPluginInf(bad, &inf), 0) << bad;
        EXPECT_EQ(GetPluginInfPtr(bad), nullptr) << bad;
        EXPECT_EQ(GetPlauginDevNum(bad), 0) << bad;
        EXPECT_EQ(GetPluginDevInf(bad, &dev, 0), 0) << bad;
    }
    // A valid index does not help when there is nowhere to write the answer.
    EXPECT_EQ(GetPluginInf(0, nullptr), 0);
    EXPECT_EQ(GetPluginDevInf(0, nullptr, 0), 0);

    ASSERT_EQ(GetPluginInf(0, &inf), 1);
    EXPECT_STREQ(inf.szFileName, "A.so");
    // A has two device rows, so row 1 is the last one and row 2 below is refused.
    EXPECT_EQ(GetPlauginDevNum(0), 2);
    ASSERT_EQ(GetPluginDevInf(0, &dev, 1), 1);
    EXPECT_EQ(dev.GetDeviceCode(), 1001);
    EXPECT_EQ(dev.GetModelName(), "PlugA");
    EXPECT_EQ(GetPluginDevInf(0, &dev, 2), 0);
}

TEST_F(PluginLoaderTest, CreateDeviceMovesThePluginToTheHead)
{
    InstallABC();
    m_ini.Write("Plugin", "Module1", "B.so");
    m_ini.Write("Plugin", "Module2", "C.so");
    ASSERT_EQ(LoadPlugin(), 3);
    ASSERT_EQ(TableNames(), (Names{"B.so", "C.so", "A.so"}));

    DevConnectBlock request = Request(10, 1);
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // call.
    int32_t error = 99;
    CDevice* device = CreateDevice(&request, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceCode(), 1001);
    EXPECT_EQ(request.I32(devconnect::kDeviceCodeOffset), 1001);
    EXPECT_EQ(error, 0);
    // The plug-in wrote into the connection bytes of the request itself.
    EXPECT_EQ(request.I32(devconnect::kConnectOffset + 20), 1001);
    // Only the plug-in used moves: B, C, A becomes A, B, C, the others keeping their order. The
    // keys follow at once, so the next load starts with the same order.
    EXPECT_EQ(TableNames(), (Names{"A.so", "B.so", "C.so"}));
    EXPECT_EQ(ModuleKeys(), (Names{"Module1=A.so", "Module2=B.so", "Module3=C.so"}));
    // Done before TearDown frees the plug-ins, since the code of a device made by a plug-in can
    // lie in its library.
    device->Destroy();

    // A null error out is the plug-in's business; it still makes the device.
    DevConnectBlock second = Request(10, 2);
    device = CreateDevice(&second, nullptr);
    ASSERT_NE(device, nullptr);
    // A, B, C becomes B, A, C: the head is given up to the latest plug-in used.
    EXPECT_EQ(TableNames(), (Names{"B.so", "A.so", "C.so"}));
    device->Destroy();
}

TEST_F(PluginLoaderTest, CreateDeviceFailuresLeaveTheOrder)
{
    InstallABC();
    ASSERT_EQ(LoadPlugin(), 3);
    const Names order = TableNames();

    // The plug-in refuses: device code 0 and its error stand, no move.
    DevConnectBlock refused = Request(20, 1);
    int32_t error = 0;
    EXPECT_EQ(CreateDevice(&refused, &error), nullptr);
    EXPECT_EQ(refused.I32(devconnect::kDeviceCodeOffset), 0);
    EXPECT_EQ(error, -5);

    // No plug-in of that series and sub-id: request and error untouched.
    for (auto [series, subId] : {std::pair{10, 3}, std::pair{99, 1}}) {
        DevConnectBlock unknown = Request(series, subId);
        // The whole block is compared, so a write to any of its bytes would show.
        const DevConnectBlock before = unknown;
        error = 42;
        EXPECT_EQ(CreateDevice(&unknown, &error), nullptr);
        EXPECT_TRUE(unknown == before);
        EXPECT_EQ(error, 42);
    }
    EXPECT_EQ(CreateDevice(nullptr, &error), nullptr);
    // One look at the end covers the four failed calls above, the null request included.
    EXPECT_EQ(TableNames(), order);
}

TEST_F(PluginLoaderTest, TableStopsAtItsCapacity)
{
    // Four files more than the table has rows.
    for (int i = 0; i < kMaxPlugins + 4; ++i) {
        char name[16];
        // The zero padding makes the order by name the same as the order by number, which is what
        // lets P255.so be expected in the last row.
        std::snprintf(name, sizeof name, "P%03d.so", i);
        Install("LoaderPlugC", name); // the smallest of the test plug-ins
    }
    EXPECT_EQ(LoadPlugin(), kMaxPlugins);
    EXPECT_EQ(GetPluginNum(), kMaxPlugins);
    EXPECT_NE(GetPluginInfPtr(kMaxPlugins - 1), nullptr);
    EXPECT_EQ(GetPluginInfPtr(kMaxPlugins), nullptr);
    EXPECT_STREQ(GetPluginInfPtr(kMaxPlugins - 1)->szFileName, "P255.so");
    // Keys count from 1 and rows from 0, so row 255 is Module256 and no key follows it.
    EXPECT_EQ(m_ini.Read("Plugin", "Module256"), "P255.so");
    EXPECT_EQ(m_ini.Read("Plugin", "Module257"), "<unset>");
    // The first library beyond the capacity must not stay loaded without a row.
    EXPECT_FALSE(IsMapped(m_plugins / "P256.so"));
}

TEST_F(PluginLoaderTest, CreateProcFindsTheTypeOrFallsBackToTheGenericDevice)
{
    InstallABC();
    ASSERT_EQ(LoadPlugin(), 3);

    // The framework's own generic device stands in for unknown codes.
    CDevice* own = CreateProc(777);
    // An EXPECT does not end the test on a null device, hence the check before Destroy.
    EXPECT_NE(dynamic_cast<CDevGeneric*>(own), nullptr);
    if (own)
        own->Destroy();
    // Without a generic device an unknown code gives nothing.
    SetGenericDeviceFactory(nullptr);
    EXPECT_EQ(CreateProc(777), nullptr);

    SetGenericDeviceFactory(&MakeGeneric);
    CDevice* b = CreateProc(1002); // B's second device row
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetDeviceCode(), 1002);
    b->Destroy();
    // C offers 1003 but cannot create by type: no fallback either.
    EXPECT_EQ(CreateProc(1003), nullptr);
    // Still zero after both calls: 1002 was made by B, and 1003 is a code some plug-in offers, for
    // which the factory is not asked.
    EXPECT_EQ(g_genericMade, 0);

    CDevice* generic = CreateProc(777);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(g_genericMade, 1);
    generic->Destroy();
}

TEST_F(PluginLoaderTest, ConvToSmfGoesToTheFirstPluginThatClaimsAndConverts)
{
    InstallABC();
    m_ini.Write("Plugin", "Module1", "C.so");
    m_ini.Write("Plugin", "Module2", "B.so");
    ASSERT_EQ(LoadPlugin(), 3);
    SetGenericFileConverter(&ConvertGeneric);
    const std::string out = (m_ini.Dir() / "out.smf").string();

    struct Case {
        const char* source;
        int result;
        const char* written; // by the plug-in, empty when none wrote
    };
    // The plug-ins are asked in the order C, B, A. For run.shared C claims the file but has no
    // converter, so the search goes on and B answers 12. The 7 in the written text is the option
    // passed on. The last two rows show that only the end of the file name counts as its
    // extension.
    const Case cases[] = {
        {"/data/run.tpa", 11, "PlugA 7"},
        {"/data/run.tpb", 12, "PlugB 7"},
        {"/data/run.shared", 12, "PlugB 7"}, // C claims it first but cannot convert
        {"/data/run.tpc", -1, ""},           // only C claims it
        {"/data/run.txt", -1, ""},
        {"/data/run.csv.bak", -1, ""},
        {"/data/x.csv/run", -1, ""},
    };
    for (const Case& c : cases) {
        // A file left by the case before would pass for the output of this one.
        fs::remove(out);
        EXPECT_EQ(ConvToSmf(c.source, out.c_str(), 7), c.result) << c.source;
        EXPECT_EQ(fs::exists(out) ? ReadFile(out) : "", c.written) << c.source;
    }
    // The generic converter was set all along, yet none of these sources reached it: it is asked
    // for CSV files only.
    EXPECT_TRUE(g_lastConv.source.empty());

    // The extension is what follows the last dot, in upper or lower case, so a.b.Csv counts as
    // CSV.
    for (const char* csv : {"/data/run.csv", "/data/RUN.CSV", "/data/a.b.Csv"}) {
        EXPECT_EQ(ConvToSmf(csv, out.c_str(), 3), 0) << csv;
        EXPECT_EQ(g_lastConv.source, csv);
        EXPECT_EQ(g_lastConv.destination, out);
        EXPECT_EQ(g_lastConv.option, 3u);
    }
    // A null path is refused with -1 although a converter is set.
    EXPECT_EQ(ConvToSmf(nullptr, out.c_str(), 0), -1);
    EXPECT_EQ(ConvToSmf("/data/run.tpa", nullptr, 0), -1);

    SetGenericFileConverter(nullptr);
    EXPECT_EQ(ConvToSmf("/data/run.csv", out.c_str(), 0), -1);
}

// What a converter has to tell its user reaches the caller of ConvToSmf:
// the notices of that conversion alone, none left over from before, and
// none once they were taken.
TEST_F(PluginLoaderTest, ConvToSmfHandsOnTheNoticesOfItsConversionAlone)
{
    // Only a source with "cut" in its name leaves notices. The result is 0 either way, so notices
    // can go with a success.
    SetGenericFileConverter([](const char* source, const char*, uint32_t) {
        if (std::string(source).find("cut") != std::string::npos) {
            AddConvNotice("the file is cut short");
            AddConvNotice("its times run back");
        }
        return 0;
    });
    const std::string out = (m_ini.Dir() / "out.smf").string();
    // Planted before each conversion to prove that ConvToSmf clears what is waiting before it
    // starts.
    AddConvNotice("left over from a conversion before");
    ASSERT_EQ(ConvToSmf("/data/cut.csv", out.c_str(), 0), 0);
    // Several notices come out in the order they were added, parted by an empty line.
    EXPECT_EQ(TakeConvNotice(), "the file is cut short\n\nits times run back");
    EXPECT_EQ(TakeConvNotice(), "");

    AddConvNotice("left over from a conversion before");
    ASSERT_EQ(ConvToSmf("/data/whole.csv", out.c_str(), 0), 0);
    EXPECT_EQ(TakeConvNotice(), "");
    AddConvNotice("left over from a conversion before");
    ASSERT_EQ(ConvToSmf("/data/run.txt", out.c_str(), 0), -1) << "no converter takes it";
    // The reason, and nothing left over.
    EXPECT_EQ(TakeConvNotice(),
              "The file is no data file of an instrument this program knows: it does not begin as a TW8400 or TW2200 "
              "file does, and it is no CSV file.");
    const std::string empty = (m_ini.Dir() / "empty.dat").string();
    // Creates a real file of zero bytes, which gets a reason of its own instead of the one for an
    // unknown format.
    std::ofstream(empty, std::ios::binary).flush();
    ASSERT_EQ(ConvToSmf(empty.c_str(), out.c_str(), 0), -1);
    EXPECT_EQ(TakeConvNotice(), "The file is empty: it holds no data.");
}

TEST_F(PluginLoaderTest, FreePluginUnloadsAndEmptiesTheTable)
{
    InstallABC();
    ASSERT_EQ(LoadPlugin(), 3);
    EXPECT_EQ(FreePlugin(), 0);
    EXPECT_EQ(GetPluginNum(), 0);
    EXPECT_EQ(GetPluginInfPtr(0), nullptr);
    for (const char* name : {"A.so", "B.so", "C.so"})
        EXPECT_FALSE(IsMapped(m_plugins / name)) << name;
    // Nothing leads into the unloaded libraries any more.
    SetGenericDeviceFactory(&MakeGeneric);
    // A offers the code 1001, so a generic device here shows that the freed table is no longer
    // searched.
    CDevice* device = CreateProc(1001);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(g_genericMade, 1);
    device->Destroy();
    DevConnectBlock request = Request(10, 1);
    EXPECT_EQ(CreateDevice(&request, nullptr), nullptr);
    EXPECT_EQ(ConvToSmf("/data/run.tpa", "/tmp/never.smf", 0), -1);

    // A second load starts from an empty table and does not stack up.
    EXPECT_EQ(LoadPlugin(), 3);
    // Loaded again without FreePlugin between: the count stays 3 and does not become 6.
    EXPECT_EQ(LoadPlugin(), 3);
    EXPECT_EQ(GetPluginNum(), 3);
}

TEST_F(PluginLoaderTest, EmptyOrMissingFolderLoadsNothing)
{
    EXPECT_EQ(LoadPlugin(), 0);
    m_ini.Write("Plugin", "PluginDir", (m_ini.Dir() / "nowhere").string());
    m_ini.Write("Plugin", "Module1", "A.so");
    EXPECT_EQ(LoadPlugin(), 0);
    // A listed name that could not be loaded loses its key even when the table stays empty.
    EXPECT_EQ(m_ini.Read("Plugin", "Module1"), "<unset>");
}

TEST(PluginDirTest, ValueIsResolvedAgainstTheExecutableFolder)
{
    TempIni temp;
    const std::string exeDir = temp.Dir().string();
    fs::create_directories(temp.Dir() / "Devices");
    // Never created here, so the fallback is returned without having to exist.
    const std::string fallback = platform::JoinPath(exeDir, "Plugin");

    EXPECT_EQ(ResolvePluginDir("", exeDir), fallback);
    // Backslashes count as separators, and the leading dot and a trailing slash disappear from the
    // result.
    EXPECT_EQ(ResolvePluginDir(".\\Devices", exeDir), platform::JoinPath(exeDir, "Devices"));
    EXPECT_EQ(ResolvePluginDir("./Devices/", exeDir), platform::JoinPath(exeDir, "Devices"));
    EXPECT_EQ(ResolvePluginDir(".\\Missing", exeDir), fallback);
    // An absolute value stands by itself; the executable folder matters only for relative values
    // and for the fallback.
    EXPECT_EQ(ResolvePluginDir(exeDir + "/Devices", "/elsewhere"), platform::JoinPath(exeDir, "Devices"));
    EXPECT_EQ(ResolvePluginDir(exeDir + "/Missing", exeDir), fallback);
}

TEST(PluginRecordsTest, SeriesNameStaysWithinItsField)
{
    tDevSeriesInf series;
    EXPECT_TRUE(series.SetSeriesName("TW8400 Series"));
    EXPECT_EQ(series.GetSeriesName(), "TW8400 Series");
    // 32 bytes of CP932 at most; a double-byte character is never split.
    EXPECT_FALSE(series.SetSeriesName(std::string(31, 'x') + "シリーズ"));
    EXPECT_EQ(series.GetSeriesName(), std::string(31, 'x'));
    // The byte behind the 32 of the name stays 0, so even a full name is terminated.
    EXPECT_EQ(series.U8(tDevSeriesInf::kNameOffset + 32), 0);
}
