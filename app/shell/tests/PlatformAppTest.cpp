/*
 * Runs the shell application from start-up through its commands to exit, with scripted user
 * answers and fake services in place of dialogs and hardware, and checks the traces this leaves.
 * Those traces are the list of start steps, the service log, the open documents, the global
 * settings and the ini file. Start-up reads its input as it goes, so a test writes ini values,
 * project files, plug-ins and scripted answers before it starts the app. Shutting down means
 * destroying the main frame and then calling ExitInstance, which is also where the connection
 * record may be written back. A second group of tests leaves recordings behind before the start
 * and follows the questions asked about them.
 */
#include "ShellAppFixture.h"

#include "app/shell/AboutDlg.h"
#include "app/shell/ShellIds.h"
#include "framework/MeasureFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Printing.h"
#include "testing/fakes/FakeDevice.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::MB_OK;
using platform::MB_YESNO;

// The steps a start goes through before it has a project; the tests append the one that ends it.
// The comparison is exact, so a step added, dropped or moved in start-up has to be changed here
// too.
const std::vector<std::string> kStepsBeforeProject = {
    "locale", "versions", "language", "plugins", "templates", "settings", "connection", "main frame", "placement",
    "rescue",
};

// The vector is taken by value, so appending the last step changes a copy and leaves the shared
// constant as it is for the next test.
std::vector<std::string> With(std::vector<std::string> steps, const std::string& last)
{
    steps.push_back(last);
    return steps;
}

// An unknown template also counts as 0, so a count of 0 does not prove that the template exists.
// Tests assert a count of 1 before they call GetDocument(0).
size_t DocumentCount(CPlatformApp& app, uint32_t templateId)
{
    platform::DocTemplate* t = app.Docs().FindTemplateById(templateId);
    return t ? t->GetDocumentCount() : 0;
}

TEST_F(ShellAppTest, StartsInOrderAndMakesANewProjectWithoutDefaultProject)
{
    CPlatformApp& a = Start();
    EXPECT_EQ(a.StartSteps(), With(kStepsBeforeProject, "new project"));
    // The log holds the calls made on the fakes so far, and exit appends more to it, so the whole
    // list has to be compared before the shutdown below.
    EXPECT_EQ(log, (std::vector<std::string>{"InitCom", "LoadPlugin", "IsMapSheetSetup", "MakeDocument 117"}));
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
    // The new project has no file of its own yet, although the default project path already names
    // Measure.smp in the work folder.
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetPathName(), "");
    EXPECT_EQ(a.GetDefaultProjectPath(), workDir + "/Measure.smp");
    EXPECT_EQ(SysData().m_szProjectPath, workDir + "/Measure.smp");
    EXPECT_EQ(a.Docs().Templates().size(), 7u); // the project and six kinds of analysed files
    EXPECT_EQ(SysData().m_nRecordTarget, 2);
    EXPECT_TRUE(Frame().IsTimerRunning());
    // First start: the connection defaults, which nobody chose.
    EXPECT_EQ(a.GetConnectMode(), 1);
    EXPECT_EQ(a.GetMaxChannelCount(), 300);
    EXPECT_FALSE(a.IsConnectionChosen());

    // The frame goes before ExitInstance, as in a real shutdown. ExitInstance hands back the code
    // it was given, here 3.
    a.DestroyMainFrame();
    EXPECT_EQ(a.ExitInstance(3), 3);
    // Read from the end of the log: plug-ins are freed first and COM is closed last, the reverse
    // of the order in which start-up brought them up.
    EXPECT_EQ(log.back(), "UninitCom");
    EXPECT_EQ(log[log.size() - 2], "FreePlugin");
    // Defaults nobody chose are not stored: the next start asks again.
    EXPECT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty());
}

TEST_F(ShellAppTest, AConnectionChosenAtTheFirstStartIsStored)
{
    // The user confirms exactly the default values. The record's content is then no different from
    // an untouched one, so the test shows that confirming makes it chosen, not a change of value.
    services.connection = tDevConnectInf::Defaults();
    CPlatformApp& a = Start();
    EXPECT_FALSE(a.IsConnectionChosen());
    EXPECT_EQ(a.EditConnectInf(1), 1);
    // One request in all, counted after the edit: the start itself did not ask for a connection.
    EXPECT_EQ(services.connectionsAsked, 1);
    EXPECT_TRUE(a.IsConnectionChosen());
    a.DestroyMainFrame();
    EXPECT_EQ(a.ExitInstance(3), 3);
    // Names and order are both compared, so a key added to the record or written at another place
    // fails here.
    EXPECT_EQ(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()),
              (std::vector<std::string>{"DEV_CODE", "PLUG_ID", "N_VERSION", "DRV_CODE_IDX", "IFTYPE", "TCP_SZ_ADDR",
                                        "MANUAL_CONNECT"}));
    // The fallback is an empty string, which none of the expected values equals, so a missing key
    // cannot pass for a stored one.
    auto get = [&](const char* key) { return platform::ProfileGetString("DEV_CONNECT_INFO", key, "", folder.Ini()); };
    // The series code is stored in decimal: 64 is the 0x40 that other tests pass to SetSeriesCode.
    EXPECT_EQ(get("PLUG_ID"), "64");
    EXPECT_EQ(get("DEV_CODE"), "401");
    EXPECT_EQ(get("IFTYPE"), "1");
    EXPECT_EQ(get("TCP_SZ_ADDR"), "127.0.0.1");
    EXPECT_EQ(get("N_VERSION"), "1");
    EXPECT_EQ(get("DRV_CODE_IDX"), "1");
    EXPECT_EQ(get("MANUAL_CONNECT"), "0");
}

TEST_F(ShellAppTest, OpensTheDefaultProjectOfTheWorkFolder)
{
    const std::string project = workDir + "/Measure.smp";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before start-up looks for it.
    std::ofstream(project) << "project";
    CPlatformApp& a = Start();
    EXPECT_EQ(a.StartSteps(), With(kStepsBeforeProject, "default project"));
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetPathName(), project);
    EXPECT_EQ(SysData().m_szProjectPath, project);
    // Both sides go through FullPath, so two spellings of the same folder compare equal.
    EXPECT_EQ(platform::FullPath(GetProjectDir()), platform::FullPath(workDir));
}

TEST_F(ShellAppTest, ComFailureEndsStartUpWithoutTouchingStoredSettings)
{
    // 4 differs from the default series code 64, so a record overwritten with defaults would show
    // up at the end of the test.
    platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 4, folder.Ini());
    services.comWorks = false;
    CPlatformApp& a = Start(false);
    EXPECT_EQ(a.StartSteps().back(), "com failed");
    EXPECT_EQ(a.GetMainFrame(), nullptr);
    EXPECT_EQ(a.ExitInstance(1), 1);
    // Only the attempt is logged. COM never came up, so exit must not close it, and no plug-ins
    // were loaded that would need freeing.
    EXPECT_EQ(log, (std::vector<std::string>{"InitCom"}));
    // The record was never read, so it must not be written back as defaults.
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, folder.Ini()), 4);
    // The ini held no device code before the start. A value here, such as the default 401, would
    // mean that exit had written the record.
    EXPECT_EQ(platform::ProfileGetString("DEV_CONNECT_INFO", "DEV_CODE", "", folder.Ini()), "");
}

// An application whose main frame cannot be created. It inherits the constructors and replaces
// only the factory method, so the start-up steps before the frame run unchanged and the null
// result takes the failure path.
class NoFrameApp : public CPlatformApp {
public:
    using CPlatformApp::CPlatformApp;

protected:
    std::unique_ptr<CMainFrame> CreateMainFrame() override { return nullptr; }
};

TEST_F(ShellAppTest, MainFrameFailureEndsStartUpAndStillShutsDownInOrder)
{
    platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 4, folder.Ini());
    // The app is built here and InitInstance called directly, so that start-up runs on the derived
    // class and its result can be checked.
    app = std::make_unique<NoFrameApp>(services, loader);
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->StartSteps().back(), "main frame failed");
    EXPECT_EQ(app->ExitInstance(1), 1);
    // Unlike after a COM failure, plug-ins and COM were already up when the frame failed, so exit
    // has to release both, plug-ins first.
    EXPECT_EQ(log, (std::vector<std::string>{"InitCom", "LoadPlugin", "IsMapSheetSetup", "FreePlugin", "UninitCom"}));
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, folder.Ini()), 4);
    // The connection step was passed before the frame failed, so exit stores the record: the
    // series code 4 that was read, and the device code 401 that the ini did not have.
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "DEV_CODE", 0, folder.Ini()), 401);
}

TEST_F(ShellAppTest, ConnectionRecordFromTheIniFile)
{
    // The inputs are strings so that a row can hold values the typed setters could not write.
    // Series 4 gives mode 2, 7 gives mode 0 and 64 gives mode 1, the last with 300 channels in
    // place of 32. The interface type is a 16-bit field: 70000 cut to 16 bits would become 4464,
    // so the range has to be checked before the value is narrowed. A refused value leaves the
    // default, 1 or 127.0.0.1.
    const struct {
        const char* plugId;
        const char* ifType;
        const char* address;
        int mode;
        int channels;
        int16_t ifTypeAfter;
        const char* addressAfter;
    } cases[] = {
        {"4", "0", "192.168.0.10", 2, 32, 0, "192.168.0.10"},
        {"7", "2", "10.0.0.1", 0, 32, 2, "10.0.0.1"},
        {"64", "70000", "300.1.1.1", 1, 300, 1, "127.0.0.1"},   // out of range: defaults kept
        {"64", "-1", "1.2.3.4.5", 1, 300, 1, "127.0.0.1"},
        {"64", "1", "192.168.100.100junk", 1, 300, 1, "127.0.0.1"},
    };
    // Each row writes all three keys, so nothing is left over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        platform::ProfileWriteString("DEV_CONNECT_INFO", "PLUG_ID", std::string_view(c.plugId), folder.Ini());
        platform::ProfileWriteString("DEV_CONNECT_INFO", "IFTYPE", std::string_view(c.ifType), folder.Ini());
        platform::ProfileWriteString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", std::string_view(c.address), folder.Ini());
        // A new app for each row: a refused value leaves the record as it was, so a reused app
        // would still show the previous row's address.
        CPlatformApp a(services, loader);
        a.LoadConnectInf();
        EXPECT_EQ(a.GetConnectMode(), c.mode);
        EXPECT_EQ(a.GetMaxChannelCount(), c.channels);
        EXPECT_EQ(a.ConnectInf().GetIfType(), c.ifTypeAfter);
        EXPECT_EQ(a.ConnectInf().GetAddressText(), c.addressAfter);
        // The record gives the address as text and as bytes, and both have to agree. The expected
        // texts all parse, so the optional can be dereferenced.
        EXPECT_EQ(a.ConnectInf().GetAddressBytes(), *tDevConnectInf::ParseAddress(c.addressAfter));
    }
}

// An instrument reached over a serial line is stored with its port's name
// in the address key: the next start takes it back as that port (its name
// and number), not as the default address, whose digits named another port.
TEST_F(ShellAppTest, ASerialConnectionFromTheIniFileKeepsItsPort)
{
    // A numberAfter of -1 marks a row whose port is refused and picks the check made in the loop.
    // The same name COM40 is taken with interface type 2 and refused with type 1, so the type
    // decides how the address key is read.
    const struct {
        const char* ifType;
        const char* port;
        const char* textAfter;
        int32_t numberAfter;
    } cases[] = {
        {"2", "COM40", "COM40", 40},
        {"2", "COM1", "COM1", 1},
        {"2", "COM", "127.0.0.1", -1},          // no number: defaults kept
        {"2", "COM4x", "127.0.0.1", -1},
        {"2", "COM1234567890123", "127.0.0.1", -1}, // longer than its field
        {"1", "COM40", "127.0.0.1", -1},        // a LAN connection has no port
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ifType) + " " + c.port);
        // 1024 is the series code 0x400 that the second half of this test sets directly.
        platform::ProfileWriteString("DEV_CONNECT_INFO", "PLUG_ID", "1024", folder.Ini());
        platform::ProfileWriteString("DEV_CONNECT_INFO", "IFTYPE", std::string_view(c.ifType), folder.Ini());
        platform::ProfileWriteString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", std::string_view(c.port), folder.Ini());
        CPlatformApp a(services, loader);
        a.LoadConnectInf();
        EXPECT_EQ(a.ConnectInf().GetAddressText(), c.textAfter);
        // An accepted port is held as a 32-bit number at kAddressOffset, so COM40 reads back as
        // 40. For a refused one the address bytes must be those of the default address.
        if (c.numberAfter >= 0)
            EXPECT_EQ(a.ConnectInf().I32(tDevConnectInf::kAddressOffset), c.numberAfter);
        else
            EXPECT_EQ(a.ConnectInf().GetAddressBytes(), *tDevConnectInf::ParseAddress("127.0.0.1"));
    }
    // What is stored at exit is read back the same.
    CPlatformApp a(services, loader);
    a.ConnectInf().SetSeriesCode(0x400);
    a.ConnectInf().SetIfType(2);
    ASSERT_TRUE(a.ConnectInf().SetPortName("COM7"));
    ASSERT_TRUE(a.SaveConnectInf());
    // The record is read by a second app, so the comparison goes through the ini file and not
    // through what the first one still holds in memory.
    CPlatformApp b(services, loader);
    b.LoadConnectInf();
    EXPECT_EQ(b.ConnectInf(), a.ConnectInf());
}

TEST_F(ShellAppTest, ConnectionRecordRoundTrip)
{
    CPlatformApp a(services, loader);
    // Series 4, device 222 and interface type 2 differ from the defaults 64, 401 and 1. A field
    // lost in saving or loading would fall back to its default and break the comparison.
    a.ConnectInf().SetSeriesCode(4);
    a.ConnectInf().SetDeviceCode(222);
    a.ConnectInf().SetIfType(2);
    ASSERT_TRUE(a.ConnectInf().SetAddress("172.16.5.9"));
    a.ConnectInf().SetSubId(3);
    ASSERT_TRUE(a.SaveConnectInf());
    CPlatformApp b(services, loader);
    b.LoadConnectInf();
    EXPECT_EQ(b.ConnectInf(), a.ConnectInf());
    // The mode is not set in this test; it follows from the loaded series code 4.
    EXPECT_EQ(b.GetConnectMode(), 2);
}

TEST_F(ShellAppTest, EditConnectionKeepsTheConfirmedRecord)
{
    CPlatformApp a(services, loader);
    // No connection has been put into the services yet. An argument of 0 still returns 1, while an
    // argument of 1 returns 0 because nothing was confirmed.
    EXPECT_EQ(a.EditConnectInf(0), 1);
    EXPECT_EQ(a.EditConnectInf(1), 0);
    EXPECT_FALSE(services.lastShowGiven) << "a connection asked for the first time shows the pages' own";
    tDevConnectInf chosen = tDevConnectInf::Defaults();
    chosen.SetSeriesCode(4);
    services.connection = chosen;
    // With a record to confirm, the same call returns 1 and the app takes the record over.
    EXPECT_EQ(a.EditConnectInf(1), 1);
    EXPECT_EQ(a.ConnectInf().GetSeriesCode(), 4);
}

TEST(ShellVersions, EveryModuleIsTheProgramVersionAndVersionsCompareAsNumbers)
{
    // The loop runs over the app's own list, so a module added there is checked without a change
    // here.
    for (const char* module : CPlatformApp::kModuleNames) {
        tagVerInfo info{};
        ReadModuleVersion(module, info);
        EXPECT_EQ(info.nMajor, 2) << module;
        EXPECT_EQ(info.nMinor, 5) << module;
        EXPECT_EQ(info.nBuild, 0) << module;
    }
    // The 9 is a marker: for a name that is not one of the modules the structure must stay as the
    // caller filled it.
    tagVerInfo unknown{};
    unknown.nMajor = 9;
    ReadModuleVersion("NotOurs.dll", unknown);
    EXPECT_EQ(unknown.nMajor, 9);

    tagVerInfo v25{}, v210{}, v30{};
    v25.nMajor = 2;
    v25.nMinor = 5;
    v210.nMajor = 2;
    v210.nMinor = 10;
    v30.nMajor = 3;
    // Compared as number pairs, 2.5 comes before 2.10 because 5 is less than 10. As decimals the
    // order would be reversed, since 2.10 equals 2.1.
    EXPECT_LT(VersionOf(v25), VersionOf(v210));
    EXPECT_LT(VersionOf(v210), VersionOf(v30));
    EXPECT_EQ(VersionOf(v25), (ProgramVersion{2, 5}));
    // The number form is for showing only: it cannot tell 2.10 from 2.1.
    EXPECT_DOUBLE_EQ(VersionToDouble(v25), 2.5);
    EXPECT_DOUBLE_EQ(VersionToDouble(v210), 2.1);
}

TEST_F(ShellAppTest, AboutBoxListsEveryLibraryAndPlugin)
{
    PluginAbout plugin;
    plugin.fileName = "TW8400.so";
    plugin.version.nMajor = 3;
    plugin.version.nMinor = 12;
    plugin.version.nBuild = 2; // build letter B
    std::snprintf(plugin.version.szPrivateBuild, sizeof plugin.version.szPrivateBuild, "r42");
    // Set before the start, because plug-ins are loaded during start-up.
    loader.plugins = {plugin};
    Start();
    // The handler fills these while the box is open and the checks follow after it has closed. Its
    // PressEnter closes the box, so that SendCommand can return.
    std::string program, modules, title;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            title = d.Title();
            program = d.GetText(CAboutDlg::IDC_ABOUT_PROGRAM);
            modules = d.GetText(CAboutDlg::IDC_ABOUT_MODULES);
            d.PressEnter();
        },
        "About");
    EXPECT_TRUE(Frame().SendCommand(ID_APP_ABOUT));
    EXPECT_EQ(title, "About Korundex");
    EXPECT_EQ(program, "Korundex Version 2.5");
    // Build-high 0 gives a blank in place of the letter.
    EXPECT_EQ(modules, "libGaugeworks.so Version 2.5  (build )\n"
                       "libCalculate.so  Version 2.5  (build )\n"
                       "libAnalysis.so   Version 2.5  (build )\n"
                       "libGraph.so      Version 2.5  (build )\n"
                       "libSheet.so      Version 2.5  (build )\n"
                       "libMappanel.so   Version 2.5  (build )\n"
                       "TW8400.so Version 3.12B (build r42)\n");
}

TEST(AboutBox, BuildLetterAndAFullLengthBuildText)
{
    tagVerInfo v{};
    // Builds 1 to 26 map to A to Z. The rows take both ends and the first value beyond each, and
    // these must give a blank rather than a character next to the alphabet.
    for (const auto& [build, letter] : {std::pair{0, ' '}, {1, 'A'}, {26, 'Z'}, {27, ' '}, {-1, ' '}}) {
        v.nBuild = build;
        EXPECT_EQ(CAboutDlg::BuildLetter(v), letter) << build;
    }
    // A private-build text that fills its field without a terminator is
    // shown whole and nothing beyond it.
    std::memset(v.szPrivateBuild, 'x', sizeof v.szPrivateBuild);
    v.nMajor = 2;
    v.nMinor = 5;
    v.nBuild = 1;
    std::array<tagVerInfo, CAboutDlg::kLibraryCount> libraries{};
    libraries.fill(v);
    // A name of 300 characters would be cut short if a line were put together in a small fixed
    // buffer.
    PluginAbout plugin{std::string(300, 'p') + ".so", v, 0, {}};
    CAboutDlg dialog(v, libraries, {plugin});
    const std::string text = dialog.ModulesText();
    const std::string build = "(build " + std::string(sizeof v.szPrivateBuild, 'x') + ")\n";
    // Position 0 fixes this as the first line of the text; the plug-in's line may stand anywhere
    // after it.
    EXPECT_EQ(text.find("libGaugeworks.so Version 2.5A " + build), 0u);
    EXPECT_NE(text.find(std::string(300, 'p') + ".so Version 2.5A " + build), std::string::npos);
    // With a build text present the program line does get its brackets, unlike in the test above
    // where the text was empty.
    EXPECT_EQ(dialog.ProgramText(), "Korundex Version 2.5A (build " + std::string(sizeof v.szPrivateBuild, 'x') + ")");
}

TEST_F(ShellAppTest, PrinterSettingsChangeOnlyWhenConfirmed)
{
    Start();
    EXPECT_TRUE(Frame().QueryCommand(ID_FILE_PRINT_SETUP).enabled);
    // A reference to the app's own setup, so the checks after each dialog see the current values
    // without fetching it again.
    platform::PrinterSetup& setup = app->GetPrinterSetup();
    EXPECT_EQ(setup.paper, platform::PaperSize::A4);
    EXPECT_FALSE(setup.landscape);

    // The handler plays the user: it gets the current setup, changes it and returns true to
    // confirm.
    ui.ExpectPrinter([](platform::PrinterSetup& s) {
        EXPECT_EQ(s.paper, platform::PaperSize::A4);
        s.paper = platform::PaperSize::A3;
        s.landscape = true;
        s.printerName = "Office";
        return true;
    });
    EXPECT_TRUE(Frame().SendCommand(ID_FILE_PRINT_SETUP));
    EXPECT_EQ(setup.paper, platform::PaperSize::A3);
    EXPECT_TRUE(setup.landscape);
    EXPECT_EQ(setup.printerName, "Office");

    // The second run starts from the first choice; a cancel keeps it.
    ui.ExpectPrinter([](platform::PrinterSetup& s) {
        EXPECT_EQ(s.printerName, "Office");
        s.paper = platform::PaperSize::Letter;
        s.landscape = false;
        // Returning false is a cancel. The Letter size and portrait set just before must not reach
        // the app's setup.
        return false;
    });
    Frame().SendCommand(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(setup.paper, platform::PaperSize::A3);
    EXPECT_TRUE(setup.landscape);
}

// --- rescue of left-over recordings -------------------------------------------

class ShellRescueTest : public ShellAppTest {
protected:
    // The files are written before a test starts the app, because the rescue step runs inside
    // start-up.
    void SetUp() override
    {
        first = WriteDeviceTempFile(1, 401);
        second = WriteDeviceTempFile(2, 402);
        decoy = WriteDeviceTempFile(3, 403, false); // no device tag: not a record file
        saved = workDir + "/Rescued.smf";
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    std::string first, second, decoy, saved;
};

TEST_F(ShellRescueTest, ListsOnlyTaggedRecordFiles)
{
    std::vector<std::string> names;
    std::vector<int32_t> codes;
    // The two lists are filled in parallel, so the code at an index belongs to the name at the
    // same index.
    EXPECT_EQ(CMeasureFile().CheckDeviceTempFile(&names, &codes), 2);
    EXPECT_EQ(names, (std::vector<std::string>{first, second}));
    EXPECT_EQ(codes, (std::vector<int32_t>{401, 402}));
    // A header cut short is not a record file either.
    std::filesystem::resize_file(second, 100);
    // Both lists may be null when only the count is wanted. Of the two tagged files only the first
    // still has a whole header.
    EXPECT_EQ(CMeasureFile().CheckDeviceTempFile(nullptr, nullptr), 1);
}

TEST_F(ShellRescueTest, SaveThenKeepClosed)
{
    // The script is queued before the start and used up in order: whether to save, under which
    // name, and whether to open the result.
    ui.ExpectMessage("not preserved remains", IDYES, MB_YESNO)
        .ExpectFile(saved)
        .ExpectMessage("Does preserved measuring file open?", IDNO, MB_YESNO);
    CPlatformApp& a = Start();
    // Both recordings go into one save request, oldest number first, and end up in the single file
    // the user named.
    EXPECT_EQ(services.savedFiles, (std::vector<std::string>{first, second}));
    EXPECT_TRUE(Exists(saved));
    EXPECT_EQ(a.CountAnalyseDocs(), 0);
    // Start-up does not itself remove a recording once the save has succeeded.
    EXPECT_TRUE(Exists(first));
    EXPECT_EQ(ui.FileRequests().front(), "Analyse Data(*.smf)|*.smf|");
}

TEST_F(ShellRescueTest, SaveThenOpen)
{
    ui.ExpectMessage("not preserved remains", IDYES, MB_YESNO)
        .ExpectFile(saved)
        .ExpectMessage("Does preserved measuring file open?", IDYES, MB_YESNO);
    CPlatformApp& a = Start();
    EXPECT_EQ(a.CountAnalyseDocs(), 1);
    EXPECT_EQ(a.IsAnalyseDocOpen(saved), 1);
    ASSERT_EQ(DocumentCount(a, IDR_ANALYSE), 1u);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_ANALYSE)->GetDocument(0)->GetPathName(), saved);
}

TEST_F(ShellRescueTest, FailedSaveOffersToDelete)
{
    // Set before the start, since the save is tried while start-up is still running.
    services.saveWorks = false;
    // After a failed save the third question is about deleting, so a Yes here means delete, while
    // after a good save it means open.
    ui.ExpectMessage("not preserved remains", IDYES, MB_YESNO)
        .ExpectFile(saved)
        .ExpectMessage("was not able to be preserved", IDYES, MB_YESNO);
    Start();
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    // Deletion goes by the tagged files that were found and not by everything in the folder.
    EXPECT_TRUE(Exists(decoy));
}

TEST_F(ShellRescueTest, FailedSaveKeepsTheFilesWhenTheUserSaysNo)
{
    services.saveWorks = false;
    // The same failure with the opposite last answer. The recordings are then the only copy of the
    // data, so a No has to leave both on disk.
    ui.ExpectMessage("not preserved remains", IDYES, MB_YESNO)
        .ExpectFile(saved)
        .ExpectMessage("was not able to be preserved", IDNO, MB_YESNO);
    Start();
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
}

TEST_F(ShellRescueTest, DeleteWithoutSaving)
{
    // Declining to save is not yet consent to delete. A second question follows, and only a Yes to
    // that one removes the files.
    ui.ExpectMessage("not preserved remains", IDNO, MB_YESNO).ExpectMessage("Is the measuring data deleted?", IDYES,
                                                                             MB_YESNO);
    Start();
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(decoy));
    EXPECT_TRUE(services.savedFiles.empty());
}

TEST_F(ShellRescueTest, NeitherSaveNorDeleteKeepsTheFiles)
{
    ui.ExpectMessage("not preserved remains", IDNO, MB_YESNO).ExpectMessage("Is the measuring data deleted?", IDNO,
                                                                             MB_YESNO);
    Start();
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
}

TEST_F(ShellRescueTest, CancelledSaveDialogKeepsTheFiles)
{
    // An empty optional is a cancelled file dialog. No third answer is scripted: a cancel is not a
    // failed save, so the offer to delete must not appear.
    ui.ExpectMessage("not preserved remains", IDYES, MB_YESNO).ExpectFile(std::nullopt);
    CPlatformApp& a = Start();
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_TRUE(services.savedFiles.empty());
    // Start-up still ends with a project.
    EXPECT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
}

TEST_F(ShellAppTest, NoLeftOversAsksNothing)
{
    Start();
    EXPECT_TRUE(ui.Asked().empty());
}

// --- commands ---------------------------------------------------------------

TEST_F(ShellAppTest, OpenProjectChecksTheFileType)
{
    CPlatformApp& a = Start();
    const std::string wrong = workDir + "/notes.txt";
    const std::string upper = workDir + "/PLANT.SMP";
    std::ofstream(wrong) << "x";
    std::ofstream(upper) << "x";
    // The old message is cleared first, so the text checked below must come from the refused file.
    SysData().SetLastErrorText("", kMessageNoticeBack);

    // The filter of the file dialog does not prevent a name of another type, so the command has to
    // check the extension of what comes back.
    ui.ExpectFile(wrong);
    Frame().SendCommand(ID_OPEN_PROJECT);
    EXPECT_EQ(SysData().GetMessageText(), "File Type Error");
    EXPECT_EQ(SysData().GetMessageBack(), 0x0000FFFFu);
    EXPECT_EQ(ui.FileRequests().back(), "Measure Project(*.smp)|*.smp|");

    // The capital extension must pass, so the check has to ignore case.
    ui.ExpectFile(upper);
    Frame().SendCommand(ID_OPEN_PROJECT);
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u); // the new project was replaced
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetPathName(), upper);
    EXPECT_EQ(a.GetDefaultProjectPath(), upper);
    EXPECT_EQ(SysData().m_szProjectPath, upper);
}

TEST_F(ShellAppTest, ProjectCommandsAreRefusedWhileThePcRecords)
{
    CPlatformApp& a = Start();
    // The pointer is kept so that the test can tell the same document from a new one put in its
    // place.
    platform::Document* project = a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0);
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    // One message for each of the three commands below; none of them may get as far as a file
    // dialog or close the project.
    ui.ExpectMessage("Stop recording", IDOK, MB_OK)
        .ExpectMessage("Stop recording", IDOK, MB_OK)
        .ExpectMessage("Stop recording", IDOK, MB_OK);
    Frame().SendCommand(ID_NEW_PROJECT);
    Frame().SendCommand(ID_OPEN_PROJECT);
    Frame().SendCommand(ID_CLOSE_ALL);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0), project);
    EXPECT_EQ(project->GetTitle(), "Measure1");
    // The run state is global and has to be idle again, or the next command would be refused as
    // well.
    SysData().m_nRunState = RUNSTATE_IDLE;

    Frame().SendCommand(ID_NEW_PROJECT);
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
    // The title shows that the document is new, which a pointer would not prove, as a new document
    // may get the old one's address. The number 2 also shows that the refused commands used up no
    // number.
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetTitle(), "Measure2");
}

TEST_F(ShellAppTest, OpenDataByConnectionModeAndAtMostFourWindows)
{
    CPlatformApp& a = Start(); // mode 1: smf and dat
    std::vector<std::string> files;
    for (const char* name : {"a.smf", "b.dat", "c.SMF", "d.smf", "e.smf", "f.fsd"}) {
        files.push_back(workDir + "/" + name);
        std::ofstream(files.back()) << "x";
    }
    // The .fsd file is refused in mode 1, before any of the four windows is open.
    ui.ExpectFile(files[5]);
    Frame().SendCommand(ID_OPEN_DATA);
    EXPECT_EQ(SysData().GetMessageText(), "File Type Error");
    EXPECT_EQ(ui.FileRequests().back(),
              "Analyse Data(*.smf;*.dat;*.csv)|*.smf;*.dat;*.csv|Analyse Data(*.smf)|*.smf|Analyse Data(*.dat)|*.dat|"
              "CSV File(*.csv)|*.csv|");
    // Even turns use one open command and odd turns the other, so both are covered. The files are
    // a.smf, b.dat, c.SMF and d.smf, which is why exactly one document lands in the .dat template.
    for (int i = 0; i < 4; ++i) {
        ui.ExpectFile(files[i]);
        Frame().SendCommand(i % 2 ? ID_TB_OPEN_DATA : ID_OPEN_DATA);
    }
    EXPECT_EQ(a.CountAnalyseDocs(), 4);
    EXPECT_EQ(DocumentCount(a, IDR_ANALYSE_DAT), 1u);
    EXPECT_EQ(platform::FullPath(GetDataDir()), platform::FullPath(workDir));
    // Every analysis window counts for the open check, not only the .smf ones.
    EXPECT_EQ(a.IsAnalyseDocOpen(files[1]), 1);
    EXPECT_EQ(a.IsAnalyseDocOpen(files[0]), 1);
    EXPECT_EQ(a.IsAnalyseDocOpen(files[4]), 0);

    // The limit is checked before a file is asked for, so no file answer is scripted. The second
    // command gives no message at all, hence the single expectation.
    ui.ExpectMessage("Only 4 replay projects can be opened at once.", IDOK, MB_OK);
    Frame().SendCommand(ID_OPEN_DATA);
    Frame().SendCommand(ID_OPEN_DATA_LIMITED); // quietly nothing
    EXPECT_EQ(a.CountAnalyseDocs(), 4);

    Frame().SendCommand(ID_CLOSE_ALL);
    EXPECT_EQ(a.CountAnalyseDocs(), 0);
    // Closing everything includes the project, not only the analysis windows.
    EXPECT_EQ(DocumentCount(a, IDR_MEASURE), 0u);
}

TEST_F(ShellAppTest, OpenDataInModeTwoAndModeZero)
{
    // Series 4 puts the app into mode 2, where .fpp files are accepted and the filter also lists
    // .fsd.
    platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 4, folder.Ini());
    CPlatformApp& a = Start();
    const std::string fpp = workDir + "/x.fpp";
    std::ofstream(fpp) << "x";
    ui.ExpectFile(fpp);
    Frame().SendCommand(ID_OPEN_DATA);
    EXPECT_EQ(DocumentCount(a, IDR_ANALYSE_FPP), 1u);
    EXPECT_NE(ui.FileRequests().back().find("Analyse Data(*.fsd)|*.fsd|"), std::string::npos);
    // The first app is shut down completely before the next ini write. Its exit stores the
    // connection record, so a series code written earlier would be replaced by the 4 it had
    // loaded.
    a.DestroyMainFrame();
    a.ExitInstance();
    app.reset();

    // Mode 0 (a TW2200 connection) still opens its recordings and instrument files.
    platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 0x400, folder.Ini());
    CPlatformApp& b = Start();
    ASSERT_EQ(b.GetConnectMode(), 0);
    const std::string smf = workDir + "/y.smf";
    std::ofstream(smf) << "x";
    ui.ExpectFile(smf);
    Frame().SendCommand(ID_OPEN_DATA);
    EXPECT_EQ(ui.FileRequests().back(),
              "Analyse Data(*.smf;*.dat;*.csv)|*.smf;*.dat;*.csv|Analyse Data(*.smf)|*.smf|Analyse Data(*.dat)|*.dat|"
              "CSV File(*.csv)|*.csv|");
    EXPECT_EQ(b.CountAnalyseDocs(), 1);
    // The same .fpp file that opened in mode 2 is refused in mode 0, and the recording opened
    // before stays the only window.
    ui.ExpectFile(fpp);
    Frame().SendCommand(ID_OPEN_DATA);
    EXPECT_EQ(SysData().GetMessageText(), "File Type Error");
    EXPECT_EQ(b.CountAnalyseDocs(), 1);
}

TEST_F(ShellAppTest, SetProjectBringsBackOrReopensTheProject)
{
    const std::string project = workDir + "/Measure.smp";
    std::ofstream(project) << "project";
    CPlatformApp& a = Start();
    platform::Document* open = a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0);
    // With the project still open the command must bring back that same document and not load the
    // file a second time.
    Frame().SendCommand(ID_SET_PROJECT);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0), open);

    // With no document open the command falls back on the remembered project path and opens that
    // file again.
    a.Docs().CloseAllDocuments();
    Frame().SendCommand(ID_SET_PROJECT);
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetPathName(), project);

    a.Docs().CloseAllDocuments();
    // Now the remembered path leads nowhere, so the command has to make a new project without a
    // path instead of failing.
    std::filesystem::remove(project);
    Frame().SendCommand(ID_SET_PROJECT);
    ASSERT_EQ(DocumentCount(a, IDR_MEASURE), 1u);
    EXPECT_EQ(a.Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0)->GetPathName(), "");
}

TEST_F(ShellAppTest, EnvironmentSettingsReachTheGlobalSettings)
{
    Start();
    Frame().SendCommand(ID_ENVIRONMENT); // cancelled: nothing changes
    EXPECT_EQ(SysData().m_nArrowSize, 2);
    EnvSettings env;
    env.arrowSize = 7;
    env.autoMakeSheetNum = 0;
    env.saveDevSetPC = 0;
    env.printOutline = 1;
    env.printAuto = 1;
    env.printThumbnail = 0;
    env.printHeader = 0;
    // Until now the services had no settings to return, which stood for a cancel. With them set,
    // the next command is confirmed.
    services.environment = env;
    Frame().SendCommand(ID_ENVIRONMENT);
    const GLBL_SYSDATA& sys = SysData();
    EXPECT_EQ(sys.m_nArrowSize, 7);
    EXPECT_EQ(sys.m_nAutoMakeSheetNum, 0);
    EXPECT_EQ(sys.m_nSaveDevSetPC, 0);
    EXPECT_EQ(sys.m_bPrintOutline, 1);
    EXPECT_EQ(sys.m_bPrintAuto, 1);
    EXPECT_EQ(sys.m_bPrintThumbnail, 0);
    EXPECT_EQ(sys.m_bPrintHeader, 0);
}

// A device whose code, open state and connected state a test can set one by one. The methods read
// the fields at each call, so a change takes effect without registering the device again.
class CodeDevice : public FakeDevice {
public:
    int32_t GetDeviceCode() override { return code; }
    int IsOpen() override { return open; }
    int IsConnect() override { return connected; }
    int32_t code = 777;
    int open = 0;
    int connected = 0;
};

TEST_F(ShellAppTest, CurrentDeviceCodeOnlyWhileConnected)
{
    CPlatformApp a(services, loader);
    CodeDevice device;
    EXPECT_EQ(a.SetCurrentDevice(&device), 0);
    // The connection takes the device's code as soon as the device is set, even though it is
    // neither open nor connected.
    EXPECT_EQ(a.ConnectInf().GetDeviceCode(), 777);
    EXPECT_EQ(a.GetCurrentDeviceCode(), 0);
    device.open = 1;
    // Open alone is not enough; the code is reported only when the device is connected too.
    EXPECT_EQ(a.GetCurrentDeviceCode(), 0);
    device.connected = 1;
    EXPECT_EQ(a.GetCurrentDeviceCode(), 777);
    // Clearing the device ends the reported code but leaves the code in the connection record. It
    // also drops the app's pointer before the local device is destroyed, which happens before the
    // app goes.
    a.SetCurrentDevice(nullptr);
    EXPECT_EQ(a.GetCurrentDeviceCode(), 0);
    EXPECT_EQ(a.ConnectInf().GetDeviceCode(), 777);
}

// A device of the other family (its project opened in this session) does
// not give its code to this family's connection; one of this family does.
TEST_F(ShellAppTest, ADeviceOfAnotherSeriesLeavesTheConnectionsDeviceCode)
{
    // Each plug-in names its series and the device codes it serves: 401 belongs to 0x40 and 400 to
    // 0x400.
    loader.plugins = {{"TW8400.so", {}, 0x40, {401}}, {"TW2200.so", {}, 0x400, {400}}};
    CPlatformApp a(services, loader);
    a.ConnectInf().SetSeriesCode(0x40);
    a.ConnectInf().SetDeviceCode(401);
    struct Case {
        int32_t code;
        int32_t kept;
    } cases[] = {{400, 401}, {401, 401}, {777, 777}};
    for (const Case& c : cases) {
        CodeDevice device;
        device.code = c.code;
        a.SetCurrentDevice(&device);
        EXPECT_EQ(a.ConnectInf().GetDeviceCode(), c.kept) << c.code;
        // The device lives only for this turn of the loop, so the app must let go of it before it
        // is destroyed.
        a.SetCurrentDevice(nullptr);
    }
    // With the series changed to 0x400 the code 400 refused above is accepted, so the connection's
    // series decides and not the code alone.
    a.ConnectInf().SetSeriesCode(0x400);
    CodeDevice tw2200;
    tw2200.code = 400;
    a.SetCurrentDevice(&tw2200);
    EXPECT_EQ(a.ConnectInf().GetDeviceCode(), 400);
    a.SetCurrentDevice(nullptr);
}

} // namespace
