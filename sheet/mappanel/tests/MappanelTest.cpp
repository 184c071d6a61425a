// The map sheet on a recording map control: its default record, the plain
// sheet that says the product is not installed, the control's start, the
// track and marker for the live and the analysis range, when the track is
// rebuilt, the work bitmap, printing, the devices it offers and keeps, and
// the conversion of recorded coordinates.
#include "sheet/mappanel/Mappanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "platform/core/Strings.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetDrawInfo.h"
#include "sheet/mappanel/MapPosition.h"
#include "sheet/mappanel/MappanelExports.h"

using namespace maptest;

namespace {

// The message number handed to Init. The sheet posts to its owner under this number and puts the
// event's code in wParam, which is what the tests read back.
constexpr uint32_t kNotice = platform::WM_USER + 105;

// Draws sheets into a bitmap of its own, without frame or title bar unless
// asked, so that the client is the sheet less its last column and row.
struct Canvas {
    explicit Canvas(int width = 1300, int height = 800)
    {
        bitmap.Create(width, height);
        dc = std::make_unique<platform::DrawContext>(bitmap);
        // Green marks the pixels that no sheet has painted, so a test can tell the sheet's black
        // background and the map's own colour from untouched canvas beside the sheet.
        dc->FillSolidRect(platform::Rect{0, 0, width, height}, 0x00FF00);
        medium.height = 13;
    }
    // Paints one sheet with a fresh CSheetDrawInfo, so nothing carries over from the draw before.
    // The info stays in the canvas afterwards because OnDraw writes the range it settled on back
    // into it, and tests read start and count from there.
    void Draw(CSheet& sheet, platform::Rect rect, E_SHEET_DISPMODE mode = SHEET_DISP_RECORD, int64_t start = 0,
              int64_t count = 0, int64_t cursor = 0, bool printer = false)
    {
        info = std::make_unique<CSheetDrawInfo>();
        info->SetDC(dc.get());
        info->SetSheetRect(rect);
        info->SetMediumFont(&medium);
        info->SetLabelFontColor(0xFFFFFF);
        info->SetBackColor(0x000000);
        info->SetTitleBarVisible(title ? 1 : 0);
        info->SetFrameLineVisible(title ? 1 : 0);
        info->SetDispMode(mode);
        info->SetDispStartPosition(start);
        info->SetDispCount(count);
        info->SetDCursolPosition(cursor);
        info->SetPrinterMode(printer ? 1 : 0);
        sheet.OnDraw(info.get());
    }
    platform::Bitmap bitmap;
    std::unique_ptr<platform::DrawContext> dc;
    std::unique_ptr<CSheetDrawInfo> info;
    platform::Font medium;
    bool title = false;
};

// The engine is a fixture member while the sheets are locals of the test bodies. A sheet logs into
// the engine when it is destroyed, so it has to go first, and this arrangement sees to that.
class MapSheet : public ::testing::Test {
protected:
    // A map sheet started on the engine, showing device (when given).
    std::unique_ptr<CMappanel> Make(PositionDevice* device = nullptr, const SHEET_INFO* info = nullptr)
    {
        auto map = std::make_unique<CMappanel>();
        map->Init(nullptr, &owner, kNotice, info, 1);
        if (device)
            map->AddDevice(device);
        // Starting the control and adding the device both leave calls behind. Clearing the logs
        // here lets a test count from zero what its own draws and events cause. The owner's queue
        // is not cleared, so tests that look at posted codes clear it themselves.
        engine.log.clear();
        if (device)
            device->calls.clear();
        return map;
    }
    // The calls of the log that start with one of the names.
    std::vector<std::string> Calls(std::initializer_list<const char*> names) const
    {
        // The result keeps the order of the log, whatever the order of the names, so a comparison
        // also checks which call came first. The opening bracket is part of the match, which keeps
        // a name from matching a longer one that begins with it.
        std::vector<std::string> out;
        for (const std::string& line : engine.log)
            for (const char* n : names)
                if (line.rfind(std::string(n) + "(", 0) == 0)
                    out.push_back(line);
        return out;
    }
    size_t Count(const char* name) const { return Calls({name}).size(); }

    FakeMapEngine engine;
    platform::QueueTarget owner;
    Canvas canvas;
};

// Records 0..n-1 at distinct places: record i at 35 degrees i minutes north,
// 139 degrees 45.5 minutes east.
void Walk(PositionDevice& device, int n)
{
    // The minutes wrap at 60 to stay valid in the ddmm form: record 59 lies at 3559 and record 60
    // at 3500 again. Neighbouring records still differ, so with two or more records none is
    // dropped from the track as a repeat.
    device.positions.clear();
    for (int i = 0; i < n; ++i)
        device.positions.push_back({3500.0f + float(i % 60), 13945.5f});
}

} // namespace

TEST(MapSheetRecord, ANewSheetHasTheDefaultBytes)
{
    CMapEngine::Set(nullptr);
    CMappanel map;
    map.Init(nullptr, nullptr, 0, nullptr, 2);
    SHEET_INFO want;
    // The expected record is written by raw offset and not through CMapSheetInfo. A setter and
    // getter that moved together would still agree with each other, but stored records would no
    // longer be read correctly, and this comparison would show it. Bytes not set here must be as a
    // fresh SHEET_INFO has them.
    want.SetI32(0, 100);
    want.SetI32(4, 1);
    want.SetI32(8, 0);
    const char name[] = "MAP 2";
    // One less than sizeof leaves out the terminator, so five bytes are written from offset 12.
    // The field runs up to offset 56, which is 44 bytes: 43 for the name and one for the closing
    // zero.
    want.SetBytes(12, name, sizeof name - 1);
    want.SetI32(56, 0);
    want.SetI32(60, 0);
    want.SetI32(64, 70000);
    want.SetI32(68, 1);
    want.SetF64(72, 1.0);
    want.SetU8(80, 1);
    want.SetU8(81, 1);
    want.SetI32(84, 0);
    // Twelve flags are set of the sixteen bytes from 88 to 103; the layer count follows at 104.
    for (int i = 0; i < 12; ++i)
        want.SetU8(88 + size_t(i), 1);
    want.SetI32(104, 12);
    EXPECT_EQ(map.GetInfo(), want);
    EXPECT_EQ(map.GetSheetID(), 1);
    EXPECT_EQ(map.GetDatumName(), "tokyo");
}

TEST(MapSheetRecord, TheDefaultNameFollowsTheLanguageAndFitsItsField)
{
    CMapEngine::Set(nullptr);
    // The language is global to the process. It has to be Japanese while Init makes the default
    // name, and it goes back to English at once so that later tests find it so. The name checked
    // below therefore comes from the record, not from a fresh look at the language.
    platform::SetLanguage(platform::Language::Japanese);
    CMappanel map;
    map.Init(nullptr, nullptr, 0, nullptr, 12);
    platform::SetLanguage(platform::Language::English);
    EXPECT_EQ(map.GetInfoPtr()->GetName(), "地図 12");
    EXPECT_EQ(map.GetInfoPtr()->GetRawName(), platform::Utf8ToCp932("地図 12"));

    // A name never takes more than 43 bytes, and never half a character.
    SHEET_INFO info;
    // The last character takes two bytes in code page 932, so the whole would need 44. It is
    // dropped entirely, leaving 42 bytes and a zero at position 42, where its first half would
    // otherwise stand.
    info.SetName(std::string(42, 'a') + "図");
    EXPECT_EQ(info.GetRawName().size(), 42u);
    EXPECT_EQ(info.U8(SHEET_INFO::kNameOffset + 42), 0);
}

TEST(MapSheetRecord, TheZoomFactorInUseIsHeldToAQuarterToSixteen)
{
    struct Case {
        double stored;
        double used;
    } cases[] = {{1.0, 1.0}, {2.0, 2.0}, {0.0, 0.25}, {-3.0, 0.25}, {0.1, 0.25}, {100.0, 16.0},
                 {std::numeric_limits<double>::infinity(), 16.0}, {std::nan(""), 1.0}};
    for (const Case& c : cases) {
        SHEET_INFO info;
        // CMapSheetInfo is a view that writes through to info. That is why the copy taken after
        // SetZoom holds the stored factor, and why comparing info with it shows whether
        // GetZoomFactor wrote its limited value back.
        CMapSheetInfo record(info);
        record.SetZoom(c.stored);
        const SHEET_INFO before = info;
        EXPECT_EQ(record.GetZoomFactor(), c.used) << c.stored;
        EXPECT_EQ(info, before) << "reading leaves the record as it is";
    }
}

TEST(MapPosition, DdmmCoordinatesBecomeMillisecondsOfArc)
{
    // The last two digits before the point, with the fraction, are minutes and the rest are
    // degrees. A degree is 3600000 ms and a minute 60000, so 3541.5 gives 35 * 3600000 + 41.5 *
    // 60000 = 126000000 + 2490000 = 128490000. The limit of 180 degrees is itself still a
    // coordinate.
    struct Case {
        double ddmm;
        std::optional<int32_t> ms;
    } cases[] = {
        {3541.5, 128490000},     // 35 degrees 41.5 minutes
        {-3541.5, -128490000},   // south keeps its sign
        {3540.0, 128400000},     // whole minutes
        {13946.25, 503175000},   // 139 degrees 46 minutes 15 seconds
        {-13946.25, -503175000}, // west
        {0.5, 30000},            // half a minute
        {18000.0, 648000000},    // 180 degrees
        {18000.5, std::nullopt}, // beyond 180 degrees: no coordinate
        {1e30, std::nullopt},
        {std::nan(""), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DdmmToMilliArcSeconds(c.ddmm), c.ms) << c.ddmm;

    EXPECT_EQ(ToMapCoordinates(3541.5f, 13946.25f), (MapCoordinates{128490000, 503175000}));
    EXPECT_EQ(ToMapCoordinates(0.0f, 13946.25f), std::nullopt) << "a zero coordinate is no position";
    EXPECT_EQ(ToMapCoordinates(3541.5f, 0.0f), std::nullopt);
    // 99999 would be 999 degrees, so one coordinate out of range discards the pair.
    EXPECT_EQ(ToMapCoordinates(3541.5f, 99999.0f), std::nullopt);
}

// Without the mapping product the sheet is plain and says so; no control is
// made and no device is asked for positions.
TEST_F(MapSheet, WithoutTheProductItIsAPlainSheetThatSaysSo)
{
    PositionDevice device;
    device.samples = 100;
    Walk(device, 10);
    // The first pass has no engine at all, the second an engine that reports the product as not
    // installed. Both must end in the same plain sheet, and IsSetup must answer 0 for both.
    for (bool engineThere : {false, true}) {
        SCOPED_TRACE(engineThere);
        engine.installed = false;
        if (!engineThere)
            CMapEngine::Set(nullptr);
        EXPECT_EQ(IsSetup(), 0);
        auto map = Make(&device);
        EXPECT_TRUE(map->IsNotInstalled());
        EXPECT_FALSE(map->IsMapAvailable());
        canvas.Draw(*map, {20, 20, 620, 420});
        EXPECT_EQ(engine.made, 0);
        // Make has already cleared the device's calls, so this covers the drawing: the paint must
        // not ask for positions it cannot show.
        EXPECT_TRUE(device.calls.empty());
        // The text in the label colour (white, smoothed) on the black sheet,
        // across the middle of the sheet.
        int text = 0, left = 620, right = 0, top = 420, bottom = 0;
        // The scan stops short of row 419 and column 619, the sheet's last ones, which are not
        // part of the client. Looking at the low byte alone finds white and the lighter greys of
        // smoothed letters, while black and the canvas green have nothing there.
        for (int y = 20; y < 419; ++y)
            for (int x = 20; x < 619; ++x)
                if (const auto p = canvas.bitmap.GetPixel(x, y); (p & 0xFF) > 0x80 && p != 0x00FF00u) {
                    ++text;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_GT(text, 100) << "the not-installed text in the label colour";
        // The sheet runs from 20 to 620 across and 20 to 420 down, so its middle is (320, 220).
        // The ten pixels allowed leave room for the shape of the letters.
        EXPECT_LT(std::abs((left + right) / 2 - 320), 10) << "centred";
        EXPECT_LT(std::abs((top + bottom) / 2 - 220), 10);
        // Setting KX_SHOTS to a directory keeps a picture of the sheet to look at. Just the second
        // pass saves one, and the test's result does not depend on it.
        if (const char* dir = std::getenv("KX_SHOTS"); dir && *dir && engineThere)
            canvas.bitmap.Save(std::string(dir) + "/map-sheet-not-installed.png");
        EXPECT_EQ(canvas.bitmap.GetPixel(22, 22), 0x000000u) << "the sheet's background";
        // Puts the engine back after the pass without one, since the next pass needs it.
        CMapEngine::Set(&engine);
    }
}

// The product installed but its control not starting: a plain sheet, without
// the not-installed text.
TEST_F(MapSheet, AControlThatDoesNotStartLeavesAPlainSheet)
{
    // IsSetup asks about the product and not about a control, so it still answers 1 when the start
    // fails. The sheet then has no map, yet must not claim that the product is missing.
    engine.initResult = 0;
    EXPECT_EQ(IsSetup(), 1);
    auto map = Make();
    EXPECT_FALSE(map->IsNotInstalled());
    EXPECT_FALSE(map->IsMapAvailable());
    canvas.Draw(*map, {20, 20, 620, 420});
    EXPECT_EQ(canvas.bitmap.GetPixel(300, 220), 0x000000u);
    EXPECT_TRUE(engine.log.empty());
}

TEST_F(MapSheet, StartingTheControlRegistersTheMarkerAndAppliesTheRecord)
{
    // Built by hand because Make would clear the very calls checked here. The whole log is
    // compared, so the order counts: the marker's symbol is registered before it is set on the
    // layer, and the record's settings follow.
    auto map = std::make_unique<CMappanel>();
    map->Init(nullptr, &owner, kNotice, nullptr, 1);
    ASSERT_TRUE(map->IsMapAvailable());
    std::vector<std::string> want = {
        "Initialize(Korundex)", "AddLayer()", "AttachLineBuilder()", "GetSymbolNames()",
        "AddSymbol(" + platform::JoinPath(platform::ExecutableDir(), "GPS_MARKER.ico") + ")",
        "SetMarkerSymbol(Layer1,Registered)", "SetScale(70000)", "SetZoom(1)", "GetStyleNames()",
        "SetStyle(Standard)", "GetLayerNames()", "SetLayerVisible(Road,1)"};
    // Road already appears once at the end of the list above and comes again here, so twelve
    // layers give thirteen SetLayerVisible calls. Tests that count or index these calls depend on
    // that.
    for (const char* layer : {"Road", "Rail", "Pref", "City", "Town", "Nature", "Shape", "Name", "Signal", "Border",
                              "Contour", "Back"})
        want.push_back("SetLayerVisible(" + std::string(layer) + ",1)");
    EXPECT_EQ(engine.log, want);
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{500, 500}));

    // A symbol of the marker's file that the map already has is taken as it is.
    engine.log.clear();
    // Names and files belong together by index. The match is on the file's name without its
    // folder, so Car is taken for the marker, and no AddSymbol appears among the calls.
    engine.symbolNames = {"Pin", "Car"};
    engine.symbolFiles = {"C:\\Pin.ico", "C:\\Map\\GPS_MARKER.ico"};
    auto second = std::make_unique<CMappanel>();
    second->Init(nullptr, nullptr, 0, nullptr, 2);
    const std::vector<std::string> head(engine.log.begin(), engine.log.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"Initialize(Korundex)", "AddLayer()", "AttachLineBuilder()",
                                              "GetSymbolNames()", "GetSymbolFile(Pin)", "GetSymbolFile(Car)",
                                              "SetMarkerSymbol(Layer1,Car)"}));
    second.reset();
    EXPECT_EQ(engine.log.back(), "RemoveAllObjects(Layer1)") << "the sheet's objects go with it";
}

// The range of samples the sheet shows, and the records asked for it.
TEST_F(MapSheet, TheTrackCoversTheShownSamples)
{
    // The device keeps one record for ten samples. For 5000 samples the range starts at 5000 -
    // 1024 = 3976, so the track reads records 397 to 499, 103 of them, and the marker reads 499
    // once more. Analysis keeps the range it is given and asks the device which record belongs to
    // the cursor: sample 150 gives record 15. Monitoring replaces the 7 and 9 passed in.
    struct Case {
        const char* what;
        E_SHEET_DISPMODE mode;
        int64_t samples, start, count, cursor;
        int64_t wantStart, wantCount;
        std::vector<std::string> wantCalls;
    } cases[] = {
        {"recording 5000 samples shows the last 1024", SHEET_DISP_RECORD, 5000, 0, 0, 0, 3976, 1024,
         {"Range(3976,1024)", "Read(397,103)", "Read(499,1)"}},
        {"monitoring 300 samples shows them all", SHEET_DISP_MONITOR, 300, 7, 9, 0, 0, 300,
         {"Range(0,300)", "Read(0,30)", "Read(29,1)"}},
        {"idle without samples shows nothing", SHEET_DISP_IDLE, 0, 0, 0, 0, 0, 0, {"Range(0,0)"}},
        {"analysis shows the window's range with its cursor", SHEET_DISP_ANALYSIS, 5000, 100, 100, 150, 100,
         100, {"Range(100,100)", "Index(150)", "Read(10,10)", "Read(15,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PositionDevice device;
        device.samples = c.samples;
        Walk(device, 600);
        auto map = Make(&device);
        canvas.Draw(*map, {0, 0, 400, 300}, c.mode, c.start, c.count, c.cursor);
        EXPECT_EQ(canvas.info->GetDispStartPosition(), c.wantStart);
        EXPECT_EQ(canvas.info->GetDispCount(), c.wantCount);
        EXPECT_EQ(device.calls, c.wantCalls);
        const std::vector<std::string> marker = Calls({"AddMarker"});
        if (c.wantCount > 0) {
            ASSERT_EQ(marker.size(), 1u);
            // The marker stands at the cursor in analysis and at the last shown sample otherwise.
            // For 300 samples that is sample 299, so record 29.
            const int64_t current = c.mode == SHEET_DISP_ANALYSIS ? c.cursor / 10 : (c.wantStart + c.wantCount - 1) / 10;
            const auto at = ToMapCoordinates(device.positions[size_t(current)].latitude,
                                             device.positions[size_t(current)].longitude);
            EXPECT_EQ(marker[0], "AddMarker(Layer1," + std::to_string(at->latitude) + "," +
                                     std::to_string(at->longitude) + ",tokyo)");
            EXPECT_EQ(Count("AddTrack"), 1u);
        } else {
            EXPECT_TRUE(marker.empty());
            EXPECT_EQ(Count("AddTrack"), 0u);
            EXPECT_EQ(Count("AddLinePoint"), 0u);
        }
    }
}

TEST_F(MapSheet, RepeatedAndEmptyPositionsAreLeftOutOfTheTrack)
{
    PositionDevice device;
    device.samples = 60;
    // Records 0 and 3 have a zero coordinate and are skipped, and record 2 repeats record 1.
    // Record 4 follows an empty record but equals the last point kept, so it is dropped too;
    // comparing it with its direct neighbour alone would let it in. Records 1 and 5 remain.
    device.positions = {{0.0f, 13945.5f}, {3541.5f, 13946.25f}, {3541.5f, 13946.25f}, {3541.5f, 0.0f},
                        {3541.5f, 13946.25f}, {3542.0f, 13946.25f}};
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Calls({"AddLinePoint"}), (std::vector<std::string>{"AddLinePoint(128490000,503175000,tokyo)",
                                                                  "AddLinePoint(128520000,503175000,tokyo)"}));
    EXPECT_EQ(Calls({"AddTrack", "StyleTrack"}),
              (std::vector<std::string>{"AddTrack(Layer1)", "StyleTrack(Layer1,Track1,FF0000FF,0)"}));
    EXPECT_EQ(map->GetTrackName(), "Track1");
}

TEST_F(MapSheet, ASinglePositionShowsTheMarkerWithoutATrack)
{
    PositionDevice device;
    device.samples = 50;
    // Five equal records collapse into one line point, and one point makes no line. The sheet then
    // adds no track and its track name stays empty, while centring and the marker work from the
    // position alone.
    device.positions.assign(5, {3541.5f, 13946.25f});
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("AddLinePoint"), 1u);
    EXPECT_EQ(Count("AddTrack"), 0u);
    EXPECT_EQ(Calls({"CenterOn", "AddMarker"}),
              (std::vector<std::string>{"CenterOn(128490000,503175000,tokyo)",
                                        "AddMarker(Layer1,128490000,503175000,tokyo)"}));
    EXPECT_TRUE(map->GetTrackName().empty());
}

TEST_F(MapSheet, AnUnchangedRangeKeepsTheTrackAndADatumChangeRebuildsIt)
{
    PositionDevice device;
    device.samples = 100;
    Walk(device, 10);
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("AddLinePoint"), 10u);
    EXPECT_EQ(map->GetCachedFirstRecord(), 0);
    // The end is one past the last record: 100 samples are records 0 to 9.
    EXPECT_EQ(map->GetCachedEndRecord(), 10);

    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("ClearLine"), 0u);
    EXPECT_EQ(Count("AddLinePoint"), 0u);
    EXPECT_EQ(Count("RemoveObject"), 1u) << "only the marker moves";
    // Tracks and markers share one running number in the fake map, so the first draw made Track1
    // and Marker2. This draw removes Marker2 and adds Marker3, the one the third draw removes.
    EXPECT_EQ(Calls({"RemoveObject"})[0], "RemoveObject(Layer1,Marker2)");

    // Tokyo to WGS84 from the settings: the next paint builds the track anew.
    map->Record().SetDatum(MAP_DATUM_WGS84);
    map->CallBackProc(SHEET_EVENT_APPLIED, 0);
    EXPECT_EQ(map->GetDatumName(), "wgs840");
    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Calls({"RemoveObject", "ClearLine"}),
              (std::vector<std::string>{"RemoveObject(Layer1,Track1)", "ClearLine()", "RemoveObject(Layer1,Marker3)"}));
    const std::vector<std::string> points = Calls({"AddLinePoint"});
    ASSERT_EQ(points.size(), 10u);
    EXPECT_NE(points[0].find(",wgs840)"), std::string::npos);

    // More samples, another range: rebuilt too.
    device.samples = 120;
    Walk(device, 12);
    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("AddLinePoint"), 12u);
}

// A track switched off and on again with the same data comes back.
TEST_F(MapSheet, ATrackShownAgainIsBuiltAgain)
{
    PositionDevice device;
    device.samples = 100;
    Walk(device, 10);
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 400, 300});
    ASSERT_EQ(map->GetTrackName(), "Track1");
    // Written straight into the record without the apply event, because the paint reads this flag
    // itself. Hiding the track must also make the sheet forget the range it was built for.
    // Otherwise the last draw, with the same data, would find the range unchanged and add nothing.
    map->Record().SetTrackShown(false);
    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Calls({"RemoveObject", "AddTrack"}),
              (std::vector<std::string>{"RemoveObject(Layer1,Track1)", "RemoveObject(Layer1,Marker2)"}));
    map->Record().SetTrackShown(true);
    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("AddLinePoint"), 10u);
    EXPECT_EQ(Count("AddTrack"), 1u);
}

TEST_F(MapSheet, CentringFollowsThePositionAndAutoscaleFitsTheTrack)
{
    PositionDevice device;
    device.samples = 100;
    Walk(device, 10);
    auto map = Make(&device);
    map->Record().SetScale(25000);
    canvas.Draw(*map, {0, 0, 400, 300});
    // The centre is the newest record, number 9 at 3509.0 north: 126000000 + 9 * 60000 =
    // 126540000. Centring sets the record's scale at the paint, while autoscale leaves centre and
    // scale to FitToLayer.
    EXPECT_EQ(Calls({"CenterOn", "SetScale", "FitToLayer"}),
              (std::vector<std::string>{"CenterOn(126540000,503130000,tokyo)", "SetScale(25000)"}));
    map->Record().SetCentering(false);
    map->Record().SetMarkerShown(false);
    engine.log.clear();
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Calls({"CenterOn", "SetScale", "FitToLayer", "AddMarker"}),
              std::vector<std::string>{"FitToLayer(Layer1)"});
}

TEST_F(MapSheet, TheWorkBitmapGrowsInStepsOfFiveHundredAndNeverShrinks)
{
    PositionDevice device;
    auto map = Make(&device);
    canvas.Draw(*map, {10, 10, 1211, 311}); // a client of 1200 x 300
    // Each side is rounded up to a multiple of 500 and grows by itself: 1200 x 300 needs 1500 x
    // 500. The next client of 400 x 700 raises the height to 1000 and keeps the width, although
    // 500 would do for it.
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{1500, 500}));
    EXPECT_EQ(Calls({"Render"}), std::vector<std::string>{"Render(1200x300)"});
    EXPECT_EQ(canvas.bitmap.GetPixel(10, 10), 0x00C0FFu) << "the map copied into the client";
    EXPECT_EQ(canvas.bitmap.GetPixel(1209, 309), 0x00C0FFu);
    // Column 1209 is the client's last one. Column 1211 lies outside the sheet and must still show
    // the canvas's green.
    EXPECT_EQ(canvas.bitmap.GetPixel(1211, 309), 0x00FF00u);
    canvas.Draw(*map, {0, 0, 401, 701});
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{1500, 1000}));
    canvas.Draw(*map, {0, 0, 101, 101});
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{1500, 1000}));
    map->remakeWorkBMP(500, 0);
    EXPECT_EQ(map->GetWorkBitmapSize(), (platform::Size{1500, 1000}));
}

TEST_F(MapSheet, PrintingStretchesTheMapLastShownOnScreen)
{
    PositionDevice device;
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 200, 100}, SHEET_DISP_RECORD, 0, 0, 0, true);
    EXPECT_EQ(Count("Render"), 0u);
    EXPECT_EQ(canvas.bitmap.GetPixel(50, 50), 0x000000u) << "nothing shown yet, nothing printed";
    // This draw on the screen fills the work bitmap with a map of 100 x 50, the source for the
    // print that follows.
    canvas.Draw(*map, {0, 0, 101, 51});
    engine.log.clear();
    canvas.Draw(*map, {300, 300, 701, 501}, SHEET_DISP_RECORD, 0, 0, 0, true);
    EXPECT_EQ(Count("Render"), 0u) << "a printer cannot show the map anew";
    // The printed client is 400 x 200 from (300, 300). This pixel lies 350 across and 150 down in
    // it, beyond what an unstretched copy of 100 x 50 would cover.
    EXPECT_EQ(canvas.bitmap.GetPixel(650, 450), 0x00C0FFu);
}

TEST_F(MapSheet, OnlyDevicesThatRecordPositionsAreOffered)
{
    PositionDevice plain("Logger", 0, false);
    PositionDevice gps("GPS", 2);
    auto map = Make();
    map->AddDevice(&plain);
    EXPECT_EQ(map->GetUsableDeviceCount(), 0);
    EXPECT_EQ(map->GetSelectedDevice(), nullptr);
    // The first usable device is selected as it is added, and its datum goes into the record
    // without SelectDevice being called.
    map->AddDevice(&gps);
    EXPECT_EQ(map->GetUsableDeviceCount(), 1);
    EXPECT_EQ(map->GetSelectedDevice(), &gps);
    EXPECT_EQ(map->Record().GetDatum(), MAP_DATUM_JGD2000) << "the device's datum";
    EXPECT_EQ(map->GetDatumName(), "jgd2000");
}

// The sheet keeps the device it shows while others come and go; a project's
// stored index chooses the device only when the sheet gets its devices.
TEST_F(MapSheet, TheChosenDeviceIsKeptByIdentity)
{
    PositionDevice a("A"), b("B"), c("C"), logger("L", 0, false);
    auto map = Make();
    std::vector<CDevice*> list = {&a, &logger, &b, &c};
    map->SetDeviceList(list.data(), 4);
    // SelectDevice and the record's index count usable devices only, so 1 is B although the logger
    // stands before it. DeleteDevice below counts the whole list, logger included. After each
    // removal the stored index has to be worked out again from the device kept.
    ASSERT_EQ(map->SelectDevice(1), &b);
    EXPECT_EQ(map->Record().GetDeviceIndex(), 1);

    map->DeleteDevice(0); // A goes: B is now the first usable device
    EXPECT_EQ(map->GetSelectedDevice(), &b);
    EXPECT_EQ(map->Record().GetDeviceIndex(), 0);
    map->DeleteDevice(0); // the logger goes
    EXPECT_EQ(map->GetSelectedDevice(), &b);
    map->DeleteDevice(0); // B itself goes: the first usable one is shown, and kept
    EXPECT_EQ(map->GetSelectedDevice(), &c);
    EXPECT_EQ(map->Record().GetDeviceIndex(), 0);
    // A lands behind C in the list. Adding a device must not move the selection, even to one that
    // was offered earlier.
    map->AddDevice(&a);
    EXPECT_EQ(map->GetSelectedDevice(), &c);

    // Given back from a project with index 1: the second usable device.
    SHEET_INFO stored = map->GetInfo();
    CMapSheetInfo(stored).SetDeviceIndex(1);
    auto restored = Make(nullptr, &stored);
    std::vector<CDevice*> again = {&a, &b};
    restored->SetDeviceList(again.data(), 2);
    EXPECT_EQ(restored->GetSelectedDevice(), &b);
    // Choosing by the stored index is reading, not editing: the record must come through byte for
    // byte, or opening a project would already alter it.
    EXPECT_EQ(restored->GetInfo(), stored) << "the record as it was stored";
}

TEST_F(MapSheet, AppliedSettingsReachTheMap)
{
    auto map = Make();
    // The copy is still a view of the sheet's own record, so these setters change the sheet. They
    // do not reach the map until the apply event is handled.
    CMapSheetInfo record = map->Record();
    record.SetScale(10000);
    record.SetZoom(0.0); // a damaged record
    record.SetStyle(3);
    record.SetLayerShown(1, false);
    owner.Clear();
    map->CallBackProc(SHEET_EVENT_APPLIED, 0);
    const std::vector<std::string> head(engine.log.begin(), engine.log.begin() + 5);
    // The stored zoom of 0 is raised to 0.25 on its way to the map.
    EXPECT_EQ(head, (std::vector<std::string>{"SetScale(10000)", "SetZoom(0.25)", "GetStyleNames()",
                                              "SetStyle(Midnight)", "GetLayerNames()"}));
    EXPECT_EQ(Count("SetLayerVisible"), 13u);
    // Road takes the first two places, so index 2 is Rail, the layer switched off above.
    EXPECT_EQ(Calls({"SetLayerVisible"})[2], "SetLayerVisible(Rail,0)");
    const auto posted = owner.Pop();
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->msg, kNotice);
    EXPECT_EQ(posted->wParam, 4u);

    // Autoscale zooms by 1; a style the map does not have is not asked for.
    record.SetCentering(false);
    record.SetStyle(9);
    engine.log.clear();
    // Called directly, this passes the record to the map without going through the event. The zoom
    // of 1 replaces the limited 0.25 because the map is fitted to the track instead.
    map->setupMapSettings();
    EXPECT_EQ(Calls({"SetZoom", "SetStyle"}), std::vector<std::string>{"SetZoom(1)"});
}

// The record flags 16 layers: a map of more layers has its count kept and
// its further layers left alone.
TEST_F(MapSheet, LayersBeyondTheRecordsFlagsAreLeftAlone)
{
    auto map = Make();
    engine.last->layers.clear();
    for (int i = 0; i < 20; ++i)
        engine.last->layers.push_back("L" + std::to_string(i));
    map->setupMapSettings();
    EXPECT_EQ(map->Record().GetLayerCount(), 20);
    // One call for the first layer ahead of the pass, then one for each of the sixteen flags. L15
    // is off because a default record sets just the first twelve.
    EXPECT_EQ(Count("SetLayerVisible"), 17u);
    EXPECT_EQ(Calls({"SetLayerVisible"}).back(), "SetLayerVisible(L15,0)");
}

// A device that claims to have copied more than it was asked for is not
// believed beyond what was asked.
TEST_F(MapSheet, ADeviceThatClaimsTooMuchIsHeldToWhatWasAsked)
{
    PositionDevice device;
    device.samples = 100;
    Walk(device, 10);
    // The device adds this to the number it reports as copied. The ten records asked for must
    // still give ten points; going by the answer would run past the records that were requested.
    device.extraAnswered = 1000;
    auto map = Make(&device);
    canvas.Draw(*map, {0, 0, 400, 300});
    EXPECT_EQ(Count("AddLinePoint"), 10u);
}

TEST_F(MapSheet, SheetDeleteAndAddChannelGoToTheOwner)
{
    auto map = Make();
    owner.Clear();
    map->CallBackProc(CMappanel::kEventDeleteSheet, 0);
    // Adding a channel changes the sheet's own count and then tells the owner. The queue gives the
    // codes back in posting order, so 7 for the deletion comes before 2.
    map->CallBackProc(SHEET_EVENT_ADD_CHANNEL, 0);
    EXPECT_EQ(map->GetChannelCount(), 1);
    EXPECT_EQ(owner.Pop()->wParam, 7u);
    EXPECT_EQ(owner.Pop()->wParam, 2u);
    EXPECT_TRUE(engine.log.empty()) << "only the apply event touches the map";
}
