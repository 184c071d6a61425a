// The device root page: the recording conditions as a user sets them, and
// what the page hands to the devices, the calculation manager and the
// spectrum-analysis object.

#include "PageFixture.h"

#include "app/settings/DevRootRules.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/SettingsStrings.h"
#include "framework/dialogs/CopyDevSetDlg.h"
#include "platform/core/Text.h"

#include <QLabel>
#include <QTest>

#include <climits>

namespace {

using namespace pagetest;
using namespace DevRootRules;
namespace F = DevRootField;
using D = CDlgDevRoot;

// The tree starts with one four-channel device and known conditions: 100 ms, one run, and the file
// Run in /data. Tests drive the page and then compare the node's record, its trigger payload and
// what the fake device and host were handed. The date is fixed because it becomes part of the
// destination path, and the run state is set to idle because it is global and decides which
// controls are enabled.
struct DevRoot : ::testing::Test {
    ScriptedUser user;
    PageTree tree;
    PageDevice* device = nullptr;
    RequestWindow window;

    DevRoot()
    {
        device = tree.AddDevice(4, "No1:TW8400");
        CTreeRecord& r = tree.deviceRoot->Record();
        r.SetU32(F::kInterval, 100);
        r.SetI32(F::kIntervalUnit, kUnitMilli);
        r.SetU32(F::kRepeatCount, 1);
        platform::PutCp932Field(r.data() + F::kFolder, F::kFolderSize, "/data");
        platform::PutCp932Field(r.data() + F::kFileName, F::kFileNameSize, "Run");
        SysData().m_nRunState = RUNSTATE_IDLE;
        SysData().m_strToday = "20240307";
    }
    CTreeRecord& Rec() { return tree.deviceRoot->Record(); }
    // Builds and shows the page as it stands in the pane; the modal tests pass false as the last
    // argument instead. A test that needs other record values or device limits sets them before
    // calling this, since the page reads them on opening.
    std::unique_ptr<CDlgDevRoot> Page()
    {
        auto page = std::make_unique<CDlgDevRoot>(*tree.deviceRoot, &window, true);
        ShowPage(*page);
        return page;
    }
};

TEST(DevRootRules, TheIntervalIsKeptWithinWhatTheUnitAndTheDevicesAllow)
{
    EXPECT_EQ(ClampInterval(0, kUnitSecond), 1u);
    EXPECT_EQ(ClampInterval(5000, kUnitSecond), 3600u);
    // The ceiling depends on the unit: 3600 for seconds, but 999 for milliseconds and
    // microseconds. The same 3600 is therefore kept in one unit and cut in another.
    EXPECT_EQ(ClampInterval(3600, kUnitMilli), 999u);
    EXPECT_EQ(ClampInterval(5000, kUnitMicro), 999u);
    // One hour in microseconds still fits an unsigned 32-bit number, whose largest value is
    // 4'294'967'295, but not a signed one.
    EXPECT_EQ(IntervalUs(3600, kUnitSecond), 3'600'000'000u);

    // Shortest, longest and step, all in microseconds. 1750 holds three whole steps of 500, which
    // gives the 1500 expected below.
    const SamplingLimits limits{1000, 60'000'000, 500};
    EXPECT_EQ(FitInterval(200, limits), 1000u);           // raised to the shortest
    EXPECT_EQ(FitInterval(3'600'000'000u, limits), 60'000'000u); // cut to the longest
    EXPECT_EQ(FitInterval(1750, limits), 1500u);          // down to the step
    // A device that gives no step or no longest interval.
    EXPECT_EQ(FitInterval(1750, SamplingLimits{1, 3'600'000'000u, 1}), 1750u);

    uint32_t value = 0;
    int32_t unit = 0;
    // The unit is chosen so that the number stays small: 250'000 becomes 250 ms and 7'000'000
    // becomes 7 s instead of 7000 ms, which would pass the limit of 999.
    SplitInterval(500, value, unit);
    EXPECT_EQ(std::pair(value, unit), std::pair(500u, kUnitMicro));
    SplitInterval(250'000, value, unit);
    EXPECT_EQ(std::pair(value, unit), std::pair(250u, kUnitMilli));
    SplitInterval(7'000'000, value, unit);
    EXPECT_EQ(std::pair(value, unit), std::pair(7u, kUnitSecond));
    EXPECT_EQ(IntervalText(1000), "1( ms )");
    EXPECT_EQ(IntervalText(3'600'000'000u), "3600( s )");
}

TEST(DevRootRules, LimitsOfTheDevicesAndAStepOfZero)
{
    // Declared before the devices, which hold its address, so it is destroyed after them.
    FakeAlarmTimers timers;
    PageDevice a(1, &timers), b(1, &timers);
    a.shortest = 2000;
    a.longest = 10'000'000;
    a.step = 0; // a device that names no step
    b.shortest = 500;
    b.longest = 0; // no longest interval
    b.step = 0;
    // The combined range must suit both devices. The larger of the two shortest intervals wins,
    // 2000 over 500. The longest is 10 s, because a 0 means no limit and must not be taken as the
    // smaller number.
    const SamplingLimits limits = LimitsOf({&a, &b});
    EXPECT_EQ(limits.lower, 2000u);
    EXPECT_EQ(limits.upper, 10'000'000u);
    EXPECT_EQ(limits.step, 1u) << "a step of 0 never divides";
    EXPECT_EQ(FitInterval(2500, limits), 2500u);

    a.shortest = b.shortest = 0; // nobody gives a lower limit: 1 ms and a 1 ms step
    EXPECT_EQ(LimitsOf({&a, &b}), (SamplingLimits{1000, 10'000'000, 1000}));
    // With no devices at all the full range up to one hour applies, from 1 ms in steps of 1 ms.
    EXPECT_EQ(LimitsOf({}), (SamplingLimits{1000, 3'600'000'000u, 1000}));
}

TEST(DevRootRules, TheLengthAsACountOrATime)
{
    // The flag in Length tells which of count and time leads; the other is worked out from it. N
    // samples span N - 1 intervals: one day at 1 s is 86401 samples, and 100 samples at 10 ms last
    // 99 intervals. A ring raises a short length to 50000 samples below 1 ms and to 16384 at 10 ms
    // or 1 s, unless the count was typed. In the row beyond 999 days the division comes first, so
    // the time is cut to whole intervals.
    struct Case {
        Length in;
        uint64_t interval;
        bool ring;
        bool typed;
        Length out;
    } cases[] = {
        {{false, 0, 999}, 1'000'000, false, false, {false, 0, 0}},                 // until stopped
        {{false, 0x80000000ll, 0}, 1000, false, false, {false, 0x7FFFFFFF, 0x7FFFFFFEll * 1000}},
        {{true, 0, 86'400'000'000ll}, 1'000'000, false, false, {true, 86401, 86'400'000'000ll}},
        {{false, 100, 0}, 500, true, false, {false, 50000, 49999ll * 500}},         // ring below 1 ms
        {{false, 100, 0}, 10'000, true, false, {false, 16384, 16383ll * 10'000}},  // ring
        {{false, 100, 0}, 10'000, true, true, {false, 100, 99ll * 10'000}},        // typed: kept
        {{false, 0x7FFFFFFF, 0}, 3'600'000'000ll, false, false,                    // beyond 999 days
         {false, kMaxTimeUs / 3'600'000'000ll + 1, (kMaxTimeUs / 3'600'000'000ll) * 3'600'000'000ll}},
        {{true, 0, 1000}, 1'000'000, true, false, {true, 16384, 16383ll * 1'000'000}},
    };
    for (const Case& c : cases) {
        // Worked on as a copy, because ReconcileLength changes its argument and the messages below
        // still need the original input.
        Length l = c.in;
        ReconcileLength(l, c.interval, c.ring, c.typed);
        EXPECT_EQ(l.count, c.out.count) << c.in.count << " " << c.in.timeUs;
        EXPECT_EQ(l.timeUs, c.out.timeUs) << c.in.count << " " << c.in.timeUs;
    }
    // Six different numbers, so that two parts swapped on the way there or back would show.
    const TimeParts parts = SplitTime(JoinTime({3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(std::tuple(parts.days, parts.hours, parts.minutes, parts.seconds, parts.ms, parts.us),
              std::tuple(3u, 4u, 5u, 6u, 7u, 8u));
}

TEST(DevRootRules, SuffixesAndTheDestinationFolder)
{
    // Two or more runs put a three-digit number into both suffixes, but a ring drops it because it
    // records one run. The date goes into the data suffix and not the picture's.
    struct Case {
        uint32_t repeat;
        bool ring, date;
        const char* data;
        const char* picture;
    } cases[] = {
        {1, false, false, ".smf", ".svt"},
        {1, false, true, "_yyyymmdd-hhmmss.smf", ".svt"},
        {3, false, false, "001.smf", "001.svt"},
        {3, false, true, "001_yyyymmdd-hhmmss.smf", "001.svt"},
        {3, true, true, "_yyyymmdd-hhmmss.smf", ".svt"},
    };
    for (const Case& c : cases) {
        const Suffixes s = SuffixOf(c.repeat, c.ring, c.date);
        EXPECT_EQ(s.data, c.data);
        EXPECT_EQ(s.picture, c.picture);
    }
    // The slash at the end is not doubled, and "u" is ignored because its flag is off. With both
    // flags on, the user's folder comes before the day's.
    EXPECT_EQ(DestinationFolder("/data/", false, "u", false, "20240307"), "/data/");
    EXPECT_EQ(DestinationFolder("/data", true, "user", true, "20240307"), "/data/user/20240307/");
}

TEST_F(DevRoot, TheIntervalTypedIsKeptInItsUnitAndReachesEveryoneThatRecords)
{
    auto page = Page();
    EXPECT_TRUE(LayoutFaults(*page).empty()) << ::testing::PrintToString(LayoutFaults(*page));
    PageDevice* idle = tree.AddDevice(2, "No2:TW8400");
    idle->recording = 1; // a device that records keeps its interval
    // Forgets what the device was given when the page opened, so the intervals checked later come
    // from this test's typing.
    device->intervals.clear();

    Click(*page, D::IDC_UNIT_S);
    EXPECT_EQ(Rec().I32(F::kIntervalUnit), kUnitSecond);
    Type(*page, D::IDC_INTERVAL, "0");
    EXPECT_EQ(Rec().U32(F::kInterval), 1u);
    Type(*page, D::IDC_INTERVAL, "5000");
    EXPECT_EQ(Rec().U32(F::kInterval), 3600u);
    EXPECT_EQ(page->GetText(D::IDC_INTERVAL), "3600");
    Click(*page, D::IDC_UNIT_MS);
    // Changing the unit keeps the number and does not convert it: 3600 s becomes 3600 ms, which is
    // then cut to 999.
    EXPECT_EQ(Rec().U32(F::kInterval), 999u);
    EXPECT_EQ(Rec().I32(F::kIntervalUnit), kUnitMilli);
    Type(*page, D::IDC_INTERVAL, "250");
    EXPECT_EQ(Rec().U32(F::kInterval), 250u);
    // Each of them was given the interval in microseconds.
    ASSERT_FALSE(device->intervals.empty());
    // The record keeps 250 with its unit, while the device, the calculation and the analysis are
    // each given 250'000 microseconds.
    EXPECT_EQ(device->intervals.back(), 250'000u);
    ASSERT_FALSE(tree.host.calcIntervals.empty());
    EXPECT_EQ(tree.host.calcIntervals.back(), 250'000u);
    ASSERT_FALSE(tree.host.analysisIntervals.empty());
    EXPECT_EQ(tree.host.analysisIntervals.back(), 250'000u);
    EXPECT_TRUE(idle->intervals.empty());
    EXPECT_GT(tree.doc.modified, 0);
    // The destination follows the file name rule and goes to the devices.
    EXPECT_EQ(device->fileName, "/data/Run.smf");
}

TEST_F(DevRoot, AnIntervalTheDevicesCannotTakeIsSnappedWithTheirRange)
{
    // The device takes 2 ms to 60 s in steps of 2 ms. The typed 5 ms holds two whole steps, so 4
    // ms is stored and 4000 microseconds are sent. The limits are set before the page opens.
    device->shortest = 2000;
    device->step = 2000;
    device->longest = 60'000'000;
    auto page = Page();
    user.ExpectMessage("------- Sampling Rate ----\n 2( ms ) - 60( s )", platform::IDOK);
    Type(*page, D::IDC_INTERVAL, "5");
    EXPECT_EQ(Rec().U32(F::kInterval), 4u);
    EXPECT_EQ(Rec().I32(F::kIntervalUnit), kUnitMilli);
    EXPECT_EQ(page->GetText(D::IDC_INTERVAL), "4");
    EXPECT_EQ(device->intervals.back(), 4000u);
}

TEST_F(DevRoot, AnIntervalShorterThanTheInstrumentsOwnIsToldButKept)
{
    // The instrument samples every 500 ms by itself, and 200 ms is shorter. The user is told, but
    // the value is not snapped, unlike one outside the device's range.
    device->own = 500'000;
    auto page = Page();
    user.ExpectMessage("As for sampling speed of PC real time", platform::IDOK);
    Type(*page, D::IDC_INTERVAL, "200");
    EXPECT_EQ(Rec().U32(F::kInterval), 200u);
}

TEST_F(DevRoot, TextsThatAreNotNumbersAreRefusedAndTheRecordKeepsItsValue)
{
    auto page = Page();
    // The whole record is kept for the last check, so a refused text that disturbs some other
    // field is noticed too.
    const std::vector<uint8_t> before = Bytes(*tree.deviceRoot);
    // While typing, a text that is not a number changes nothing.
    TypeOnly(*page, D::IDC_INTERVAL, "x12");
    EXPECT_EQ(Rec().U32(F::kInterval), 100u);
    user.ExpectMessage("\"x12\" is not a number", platform::IDOK);
    // The message belongs to leaving the edit, not to typing: a half-typed number must not bring
    // one up. Afterwards the edit shows the stored 100 again.
    Leave(*page, D::IDC_INTERVAL);
    EXPECT_EQ(page->GetText(D::IDC_INTERVAL), "100");
    // A negative count is a number, out of the count's range.
    user.ExpectMessage("\"-3\" is out of range: enter a whole number from 1 to 999.", platform::IDOK);
    Type(*page, D::IDC_REPEAT, "-3");
    EXPECT_EQ(Rec().U32(F::kRepeatCount), 1u);
    // Two refusals in a row, one for a text and one for a number out of range, have left every
    // byte of the record as it was.
    EXPECT_EQ(Bytes(*tree.deviceRoot), before);
}

TEST_F(DevRoot, AFileNameLongerThanItsFieldIsRefusedWhole)
{
    auto page = Page();
    user.ExpectMessage("longer than 255 bytes", platform::IDOK);
    // 300 bytes do not fit the limit of 255. The name is not cut to fit, because a shortened name
    // would send the recording to a file the user did not name, so the old one stays.
    Paste(*page, D::IDC_FILE_NAME, std::string(300, 'a'));
    Leave(*page, D::IDC_FILE_NAME);
    EXPECT_EQ(platform::GetCp932Field(Rec().data() + F::kFileName, F::kFileNameSize), "Run");
    EXPECT_EQ(page->GetText(D::IDC_FILE_NAME), "Run") << "the edit shows what the record keeps";
    // A double-byte name that fits is kept whole.
    Type(*page, D::IDC_FILE_NAME, "測定");
    // The field holds CP932, where these two characters take four bytes, and reading it back must
    // give the same text.
    EXPECT_EQ(platform::GetCp932Field(Rec().data() + F::kFileName, F::kFileNameSize), "測定");
    EXPECT_EQ(page->GetText(D::IDC_DESTINATION), "/data/測定.smf");
}

TEST_F(DevRoot, RingLengthFoldersAndTheSuffixAsTheUserSetsThem)
{
    // The record and the device's limits are set before the page opens. The device must allow 100
    // microsecond steps, or an interval of 500 would be raised to its shortest one.
    Rec().SetU32(F::kInterval, 500);
    Rec().SetI32(F::kIntervalUnit, kUnitMicro);
    device->shortest = 100;
    device->step = 100;
    Rec().SetI64(F::kLengthCount, 100);
    auto page = Page();
    Click(*page, D::IDC_RING);
    EXPECT_EQ(Rec().I32(F::kRing), 1);
    // At 500 microseconds, below 1 ms, a ring needs 50000 samples, so the stored 100 is raised.
    // The caption names the same number.
    EXPECT_EQ(Rec().I64(F::kLengthCount), 50000);
    EXPECT_EQ(page->GetText(D::IDC_RING),
              "Ring(If you select ring.Please adjust the data length to 50000 or more)");
    EXPECT_FALSE(page->IsEnabled(D::IDC_REPEAT)) << "a ring records one run";
    Click(*page, D::IDC_UNIT_MS);
    Type(*page, D::IDC_INTERVAL, "10");
    // The interval is now 10 ms, so the caption's minimum drops to 16384. It has to follow the
    // interval, not stay as it was when the ring was switched on.
    EXPECT_EQ(page->GetText(D::IDC_RING),
              "Ring(If you select ring.Please adjust the data length to 16384 or more)");

    // Switches the ring off again. While it is on, the repeat count is closed and the file name
    // gets no run number.
    Click(*page, D::IDC_RING);
    Type(*page, D::IDC_REPEAT, "3");
    Click(*page, D::IDC_DATE_IN_NAME);
    Click(*page, D::IDC_USER_FOLDER_ON);
    Type(*page, D::IDC_USER_FOLDER, "user");
    Click(*page, D::IDC_DAY_FOLDER);
    EXPECT_EQ(page->GetText(D::IDC_SUFFIX), "001_yyyymmdd-hhmmss.smf");
    // The whole rule in one path: folder, user folder, day folder from the fixed date, file name,
    // run number and date pattern.
    EXPECT_EQ(page->GetText(D::IDC_DESTINATION), "/data/user/20240307/Run001_yyyymmdd-hhmmss.smf");

    // One day at 1 s: 86401 samples.
    Click(*page, D::IDC_UNIT_S);
    Type(*page, D::IDC_INTERVAL, "1");
    Click(*page, D::IDC_BY_TIME);
    EXPECT_EQ(Rec().I32(F::kLengthByTime), 1);
    // All the smaller parts are set to zero first, so that the one day typed next is the entire
    // length.
    for (int id : {D::IDC_HOURS, D::IDC_MINUTES, D::IDC_SECONDS, D::IDC_MS, D::IDC_US})
        Type(*page, id, "0");
    Type(*page, D::IDC_DAYS, "1");
    // A day is 86'400'000'000 microseconds, too many for 32 bits, hence the 64-bit field. The
    // count is one more than the 86400 intervals, as both ends are sampled.
    EXPECT_EQ(Rec().I64(F::kLengthTime), 86'400'000'000);
    EXPECT_EQ(Rec().I64(F::kLengthCount), 86401);
    Click(*page, D::IDC_BY_COUNT);
    Type(*page, D::IDC_COUNT, "0");
    // A count of 0 means recording until stopped, so the time must become 0 as well and not keep
    // the earlier day.
    EXPECT_EQ(Rec().I64(F::kLengthTime), 0);
    // 2^31 samples at 1 ms (within 999 days): cut to 0x7FFFFFFF.
    Click(*page, D::IDC_UNIT_MS);
    Type(*page, D::IDC_COUNT, "2147483648");
    EXPECT_EQ(Rec().I64(F::kLengthCount), 0x7FFFFFFF);
}

TEST_F(DevRoot, TriggersAreStoredInTheTriggerBlockAndATooLongPreTriggerIsCut)
{
    // The limit comes from the document, so it is set there before the page reads it.
    tree.doc.preTriggerLimit = 5000;
    auto page = Page();
    Click(*page, D::IDC_PRE_ON);
    Type(*page, D::IDC_PRE_COUNT, "20000");
    // Triggers are stored in the node's payload and not in its record. The data pointer is fetched
    // anew at each call, so the lambda stays valid even if the page replaces the payload between
    // two checks.
    const auto block = [this](size_t off) {
        return platform::GetI32LE(tree.deviceRoot->Payload().data() + off);
    };
    EXPECT_EQ(block(TriggerField::kPreOn), 1);
    // 20000 is above the document's 5000, so the count is cut to it, and the edit has to show the
    // cut number as well.
    EXPECT_EQ(block(TriggerField::kPreCount), 5000);
    EXPECT_EQ(page->GetText(D::IDC_PRE_COUNT), "5000");

    Click(*page, D::IDC_START_RISING);
    // The level can be edited once its trigger is on, which is why the click comes before the
    // typing.
    EXPECT_TRUE(page->IsEnabled(D::IDC_START_RISING_LEVEL));
    Type(*page, D::IDC_START_RISING_LEVEL, "1.25");
    EXPECT_DOUBLE_EQ(platform::GetF64LE(tree.deviceRoot->Payload().data() + TriggerField::kStartRisingLevel), 1.25);
    // The trigger-capable devices, their channels, and the channel's unit.
    ASSERT_EQ(page->GetCount(D::IDC_START_DEVICE), 1);
    EXPECT_EQ(page->GetItemText(D::IDC_START_DEVICE, 0), "No1:TW8400");
    Choose(*page, D::IDC_START_CHANNEL, 2);
    // The channel is stored as its row, counted from 0.
    EXPECT_EQ(block(TriggerField::kStartChannel), 2);
}

// The pre-trigger count takes digits only: no input method composes into it
// while it has the focus, and leaving it gives the input method back.
TEST_F(DevRoot, ThePreTriggerCountHasNoInputMethodWhileItHasTheFocus)
{
    auto page = Page();
    Click(*page, D::IDC_PRE_ON);
    QWidget* count = page->Control(D::IDC_PRE_COUNT);
    QWidget* name = page->Control(D::IDC_FILE_NAME);
    ASSERT_TRUE(count && name);
    page->Widget()->activateWindow();
    // A widget gets the focus only in an active window, so the test waits for that before asking
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->Widget()));
    // The starting state: with the focus elsewhere the attribute is set, so the change seen next
    // is due to the focus.
    EXPECT_TRUE(count->testAttribute(Qt::WA_InputMethodEnabled));
    count->setFocus();
    // The focus may move only after events have been handled, so it is waited for and not read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->hasFocus(); }));
    EXPECT_FALSE(count->testAttribute(Qt::WA_InputMethodEnabled));
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
    EXPECT_TRUE(count->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(name->testAttribute(Qt::WA_InputMethodEnabled)) << "the other fields keep theirs";
}

TEST_F(DevRoot, AnAnalysisWindowAndARunningRecordingOnlyShowTheSettings)
{
    // A tree built with 1 is the analysis window's. It is separate from the fixture's tree, which
    // serves the second half of the test as the live window.
    PageTree analysis(1);
    analysis.AddDevice(2, "No1:TW8400");
    CDlgDevRoot page(*analysis.deviceRoot, &window, true);
    ShowPage(page);
    EXPECT_FALSE(page.IsPageEnabled());
    for (int id : {D::IDC_INTERVAL, D::IDC_FILE_NAME, D::IDC_FOLDER, D::IDC_RING, D::IDC_ADD_EQUIPMENT})
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_TRUE(page.IsEnabled(D::IDC_CANCEL)) << "a page shown only to be read still closes";

    auto live = Page();
    EXPECT_TRUE(live->IsEnabled(D::IDC_INTERVAL));
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    // The run state is a plain global and tells the page nothing when it changes; the controls
    // follow at the next Refresh, in both directions.
    live->Refresh();
    EXPECT_FALSE(live->IsEnabled(D::IDC_INTERVAL));
    SysData().m_nRunState = RUNSTATE_IDLE;
    live->Refresh();
    EXPECT_TRUE(live->IsEnabled(D::IDC_INTERVAL));
}

TEST_F(DevRoot, TheRecordingModeNamesTheNodeAndGoesToTheDevices)
{
    auto page = Page();
    Choose(*page, D::IDC_RECORD_MODE, 0);
    // The first row is stored as 1, so the row and the stored mode are not the same number. The
    // device is given the stored one.
    EXPECT_EQ(Rec().I32(F::kRecordMode), 1);
    EXPECT_EQ(tree.deviceRoot->Name(), "Instrument Recording");
    EXPECT_EQ(device->modes.back(), 1);
    EXPECT_FALSE(page->IsVisible(D::IDC_INTERVAL)) << "the instrument samples itself";
    EXPECT_TRUE(page->IsVisible(D::IDC_AUTO_TRANSFER));
    Click(*page, D::IDC_AUTO_TRANSFER);
    // Switching the transfer on hands the device the full destination, file name included, as the
    // place to copy to.
    EXPECT_EQ(device->copyDir, "/data/Run.smf");
    // Going back to the other mode must undo both visible effects, the node's name and the hidden
    // interval.
    Choose(*page, D::IDC_RECORD_MODE, 1);
    EXPECT_EQ(tree.deviceRoot->Name(), "PC real-time Recording");
    EXPECT_TRUE(page->IsVisible(D::IDC_INTERVAL));
}

TEST_F(DevRoot, EquipmentAdditionPresetsTheConnectionAndACancelAddsNothing)
{
    auto page = Page();
    // The dialog comes up inside the click below, so its answer is scripted first.
    user.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); });
    Click(*page, D::IDC_ADD_EQUIPMENT);
    const uint8_t* block = Rec().data() + F::kConnectBlock;
    // The connection block is preset before the dialog is answered, so it is filled even though
    // the user cancels. It has a 16-bit number at offset 8 and a text field of 16 bytes at offset
    // 12.
    EXPECT_EQ(platform::GetU16LE(block + 8), 1);
    EXPECT_EQ(platform::GetCp932Field(block + 12, 16), "192.168.0.1");
    // A cancel must not ask the window to add anything.
    EXPECT_TRUE(window.requests.empty());
}

TEST_F(DevRoot, ModalCancelGivesTheRecordBackAndOkKeepsIt)
{
    const std::vector<uint8_t> before = Bytes(*tree.deviceRoot);
    // The triggers live in the payload, so a copy of the record alone would miss the pre-trigger
    // click made below.
    const std::vector<uint8_t> trigger = tree.deviceRoot->Payload();
    user.ExpectDialog([](platform::Dialog& d) {
        d.Widget()->show();
        Type(d, D::IDC_INTERVAL, "20");
        Type(d, D::IDC_FILE_NAME, "Other");
        Click(d, D::IDC_PRE_ON);
        Click(d, D::IDC_CANCEL);
    });
    {
        // Modal form of the page. It sits in its own block so that it is gone before the second
        // page opens on the same node.
        CDlgDevRoot page(*tree.deviceRoot, &window, false);
        EXPECT_EQ(page.DoModal(), platform::IDCANCEL);
    }
    EXPECT_EQ(Bytes(*tree.deviceRoot), before);
    EXPECT_EQ(tree.deviceRoot->Payload(), trigger);
    // Typing 20 has already sent the devices 20 ms. Giving the record back is not enough, so
    // Cancel also sends the old 100 ms again; otherwise they would sample at a rate that no record
    // shows.
    EXPECT_EQ(device->intervals.back(), 100'000u) << "the devices take the interval back";

    user.ExpectDialog([](platform::Dialog& d) {
        d.Widget()->show();
        Type(d, D::IDC_FILE_NAME, "Other");
        Click(d, D::IDC_OK);
    });
    CDlgDevRoot page(*tree.deviceRoot, &window, false);
    EXPECT_EQ(page.DoModal(), platform::IDOK);
    EXPECT_EQ(platform::GetCp932Field(Rec().data() + F::kFileName, F::kFileNameSize), "Other");
}

} // namespace

namespace {

using namespace pagetest;
using D = CDlgDevRoot;

TEST_F(DevRoot, APageShowsWhatAnotherWindowChangedUnlessTheUserIsTyping)
{
    auto page = Page();
    // A modal page of the same node (the recording settings command) stores
    // another interval and file name while this page is open.
    Rec().SetU32(F::kInterval, 300);
    platform::PutCp932Field(Rec().data() + F::kFileName, F::kFileNameSize, "Elsewhere");
    page->Refresh();
    EXPECT_EQ(page->GetText(D::IDC_INTERVAL), "300");
    EXPECT_EQ(page->GetText(D::IDC_FILE_NAME), "Elsewhere");
    // Enter on the page keeps the newer values: nothing stale goes back.
    page->PressEnter();
    // Enter stores what the edits hold. Had the refresh left the old 100 and Run in them, they
    // would overwrite the newer values here.
    EXPECT_EQ(Rec().U32(F::kInterval), 300u);
    EXPECT_EQ(platform::GetCp932Field(Rec().data() + F::kFileName, F::kFileNameSize), "Elsewhere");

    // While the user types, the page leaves the edits alone.
    TypeOnly(*page, D::IDC_FILE_NAME, "Mine");
    // Another field is changed on purpose, so the refresh has something new to show while the
    // typed name is not yet finished. Filling the edits now would wipe out "Mine".
    platform::PutCp932Field(Rec().data() + F::kUserFolder, F::kUserFolderSize, "other");
    page->Refresh();
    EXPECT_EQ(page->GetText(D::IDC_FILE_NAME), "Mine");
}

} // namespace

namespace {

TEST_F(DevRoot, AllCopiesSettingsBetweenTheConnectedDevices)
{
    PageDevice* other = tree.AddDevice(2, "No2:TW8400");
    PageDevice* gone = tree.AddDevice(2, "No3:TW8400");
    // Three devices are in the tree, but this one is not connected, so the dialog must offer two
    // sources.
    gone->connected = 0;
    auto page = Page();
    user.ExpectDialog(
        [](platform::Dialog& d) {
            // The devices offered: the two that are connected.
            EXPECT_EQ(d.GetCount(CCopyDevSetDlg::IDC_SOURCE), 2);
            d.PressEscape();
        },
        "Copy setting");
    pagetest::Click(*page, CDlgDevRoot::IDC_COPY_ALL);
    (void)other;
}

} // namespace
