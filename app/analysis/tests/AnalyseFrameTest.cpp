// The analysis frame: the texts its device and calculation notices put on
// the message line, the channel nodes it makes from a device (their kinds by
// amplifier type, the groups of extended display items), the settings pages'
// requests, the periodic alarm stop with tick counts that wrap, the display
// modes, and one frame's timer outliving another's.
#include "AnalyseViewFixture.h"

#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/AnalyseIds.h"
#include "app/draw/AlarmCheck.h"
#include "framework/AmpInf.h"

#include <cstring>

namespace {

using namespace anatest;

// A device with amplifier types, extended display items and alarm outputs.
class AlarmDevice : public RangedDevice {
public:
    using RangedDevice::RangedDevice;
    // Channels count from 1, so channel 1 reads types[0]. A channel outside the list gets 0 and
    // inf is left untouched.
    int GetAmpInf(int ch, AMP_INF& inf) override
    {
        if (ch < 1 || ch > int(types.size()))
            return 0;
        inf = AMP_INF{};
        inf.SetAmpType(types[size_t(ch) - 1]);
        return 1;
    }
    void SetAmpDecPoint(int ch, int n) override { decimalsSet.emplace_back(ch, n); }
    int GetExtendDispItemNum() override { return int(items.size()); }
    // The item is laid out by byte offset: kind at 0, count at 4, name from 8. The name is copied
    // without its terminating zero, so its end rests on the bytes of the fresh item made first.
    void GetExtendDispItem(int i, tExtDispItemInf& item) override
    {
        item = tExtDispItemInf{};
        item.SetI32(0, items[size_t(i)].kind);
        item.SetI32(4, items[size_t(i)].count);
        std::memcpy(item.data() + 8, items[size_t(i)].name, std::strlen(items[size_t(i)].name));
    }
    // Counts the resets so that a test can tell one stop from none or two. The using line below
    // keeps the base's other overloads callable, which this override would otherwise hide.
    int ResetAlarmConditin(int) override
    {
        ++resets;
        return 1;
    }
    using CDevice::ResetAlarmConditin;
    // Keeps the arguments in call order, with the value cut to an int, so that a test can compare
    // a whole call as one array.
    int OutputData(int ch, double value, int a, int b, int c) override
    {
        outputs.push_back({ch, int(value), a, b, c});
        return 1;
    }
    using CDevice::OutputData;
    struct Item {
        int32_t kind;
        int32_t count;
        const char* name;
    };
    // One type for each channel, channel 1 first. NewDevice fills it with zeros, so GetAmpInf
    // answers for every channel until a test sets other types.
    std::vector<int32_t> types;
    std::vector<Item> items;
    int resets = 0;
    std::vector<std::pair<int, int>> decimalsSet; // SetAmpDecPoint's calls
    std::vector<std::array<int, 5>> outputs;
};

struct FrameCase : ViewCase {
    // The device NewDevice made last. A device that a test creates itself and hands to the
    // document does not change it.
    AlarmDevice* alarmDevice = nullptr;
    std::unique_ptr<CAnalyseFrame> frame;
    CAnalyseDispView* frameView = nullptr;

    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        alarmDevice = new AlarmDevice(channels, samples, std::move(value));
        alarmDevice->types.assign(size_t(channels), 0);
        return alarmDevice;
    }
    // The order matters: frameView is taken and the view attached while the fixture still holds
    // the view, because SetView then moves it into the frame. After Open, tests reach the view
    // through frameView.
    void Open(int channels = 3)
    {
        Make(1000, [](int, int64_t i) { return double(i); }, channels);
        frame = std::make_unique<CAnalyseFrame>();
        frameView = view.get();
        view->Attach(doc.get(), frame.get());
        frame->SetView(std::move(view));
        doc->SetOwnerWnd(frame.get());
    }
    // The frame, and the view it was given, go before the base's destructor runs, so the document
    // they were attached to is still there.
    ~FrameCase() override
    {
        frame.reset();
    }
    // Packs a notice's parameter: index in the low 16 bits, value in the high 16. A negative value
    // keeps its 16-bit pattern, so Param(3, -1) is 0xFFFF0003 and the receiver has to extend the
    // sign to report -1. The index is not masked and must fit 16 bits.
    static intptr_t Param(int index, int value) { return intptr_t(uint32_t(uint16_t(value)) << 16 | uint32_t(index)); }
    std::string LastMessage() { return host.Messages().empty() ? std::string("<none>") : host.Messages().back(); }
};

TEST_F(FrameCase, DeviceNoticesSayWhatHappenedOnTheMessageLine)
{
    Open();
    // The reasons are asked of the device itself, so the expected texts follow its wording.
    std::string reason3;
    alarmDevice->GetLastErrorStr(3, reason3);
    std::string reason5;
    alarmDevice->GetLastErrorStr(5, reason5);
    const struct {
        int32_t code;
        int value;
        std::string text; // empty: nothing said
    } cases[] = {
        {-2, 0, "Device 1: File Error"},
        {16384, 3, "Device 1: (3)" + reason3},
        {-7, 5, "Device 1: (5)" + reason5},
        {-6, 1, ""},
        {25, 1, ""},
        {16383, 2, ""},
        {19, 0, ""},
    };
    for (const auto& c : cases) {
        // Silence shows only in the number of messages, since the last text stays the same when
        // nothing is added.
        const size_t before = host.Messages().size();
        frame->OnDeviceNotice(c.code, Param(0, c.value));
        if (c.text.empty()) {
            EXPECT_EQ(host.Messages().size(), before) << c.code << ": " << LastMessage();
        } else {
            EXPECT_EQ(LastMessage(), c.text) << c.code;
            // Red is the low byte of the colour, so 0x0000FFFF is full red and green: yellow.
            EXPECT_EQ(host.lastBackground, 0x0000FFFFu) << c.code;
        }
    }
    // "Opened" once: a second notice of an opened device changes nothing.
    CTreeData* node = doc->GetDeviceNode(0);
    const int children = node->CountChildren();
    frame->OnDeviceNotice(1, Param(0, 0));
    EXPECT_EQ(node->CountChildren(), children);
    EXPECT_EQ(node->Record().I32(CTreeRecord::kOpened), 2);

    // A second device that calls itself the first: said, and opened all the same.
    ASSERT_EQ(doc->AddReaderDevice(new RangedDevice(2, 500, [](int, int64_t) { return 0.0; }), 1234), 1);
    ASSERT_FALSE(doc->IsDeviceOpened(1));
    // The notice comes for index 1 while its value says 0. Indexes count from 0 and the texts from
    // 1, hence "Device 2" below.
    frame->OnDeviceNotice(1, Param(1, 0));
    // Searched for among the messages, because "Opened" follows it and is the last one.
    EXPECT_TRUE(host.Said("Index Error"));
    EXPECT_EQ(LastMessage(), "Device 2: Opened");
    EXPECT_TRUE(doc->IsDeviceOpened(1));
    EXPECT_EQ(doc->GetDeviceNode(1)->CountChildren(), 2);
}

TEST_F(FrameCase, CalculationResultsAreReportedInYellowSuccessIncluded)
{
    Open();
    const std::pair<int, std::string> cases[] = {
        {0, "CH3:CALC_OK(0)"},
        {-1, "CH3:CALC_ERROR_SYNTAX(-1)"},
        {-2, "CH3:CALC_ERROR_RECURSIVE(-2)"},
        {-3, "CH3:CALC_ERROR_DEVICE(-3)"},
        {-4, "CH3:CALC_ERROR_CHANNEL(-4)"},
        {-5, "CH3:CALC_ERROR_SAMPLE(-5)"},
        {-6, "CH3:CALC_ERROR_FUNCCH(-6)"},
        {-7, ""},
        {1, ""},
    };
    // Unlike a device notice, a status without a text still writes to the line: -7 and 1 leave an
    // empty message on yellow. The channel is shown as passed, 3 as CH3, with no step from 0 to 1.
    for (const auto& [status, text] : cases) {
        frame->OnCalcNotice(6, Param(3, status));
        EXPECT_EQ(LastMessage(), text) << status;
        EXPECT_EQ(host.lastBackground, 0x0000FFFFu) << status;
    }
}

TEST_F(FrameCase, ChannelNodesTakeTheirKindFromTheAmplifierType)
{
    Open(8);
    alarmDevice->types = {0, 5, 11, 12, -1, -2, 13, -9};
    // The types are read when the nodes are made, so the new ones show only after a rebuild.
    doc->RebuildChannelNodes(0);
    std::vector<int32_t> kinds;
    std::vector<std::string> names;
    for (CTreeData* c = doc->GetDeviceNode(0)->FirstChild(); c; c = c->Next()) {
        kinds.push_back(c->Kind());
        names.push_back(c->Name().substr(0, 4));
    }
    // 13 and -9 have no kind of their own here and both end as 0x1231F.
    EXPECT_EQ(kinds, (std::vector<int32_t>{0x12311, 0x12316, 0x1231C, 0x12321, 0x1231D, 0x1231E, 0x1231F, 0x1231F}));
    EXPECT_EQ(names.front(), "CH1:");
    EXPECT_EQ(names.back(), "CH8:");
}

// The channels of a recording keep their own decimal places when their
// nodes are made: the program's default (2) would hide what a finer
// channel resolves.
TEST_F(FrameCase, ChannelNodesLeaveTheChannelsDecimalsAsRecorded)
{
    Open(4);
    // Drops calls made while opening, so that only the rebuild is judged.
    alarmDevice->decimalsSet.clear();
    doc->RebuildChannelNodes(0);
    EXPECT_TRUE(alarmDevice->decimalsSet.empty());
}

TEST_F(FrameCase, ExtendedDisplayItemsGroupTheChannels)
{
    Open(6);
    // Six channels are shared out in item order: "Trigger" takes none, "Pair" its count of 2, -5
    // makes no node, and -4 takes the remaining 4.
    alarmDevice->items = {{-2, 0, "Trigger"}, {-100, 2, "Pair"}, {-5, 0, "Ignored"}, {-4, 0, "Rest"}};
    doc->RebuildChannelNodes(0);
    CTreeData* device = doc->GetDeviceNode(0);
    ASSERT_EQ(ChildNames(device), (std::vector<std::string>{"Trigger", "Pair", "Rest"}));
    EXPECT_EQ(device->GetChild(0)->Kind(), TreeKind::kDeviceItem2);
    EXPECT_EQ(device->GetChild(1)->CountChildren(), 2);
    EXPECT_EQ(device->GetChild(2)->CountChildren(), 4) << "all the channels left";
    // A count beyond the channels is believed up to what is left; a last item of kind 0 leaves the rest direct.
    alarmDevice->items = {{-100, 99, "All"}};
    doc->RebuildChannelNodes(0);
    EXPECT_EQ(device->GetChild(0)->CountChildren(), 6);
    alarmDevice->items = {{-100, 2, "Two"}, {0, 0, "End"}};
    doc->RebuildChannelNodes(0);
    // "Two" is one node with two channels under it. The other four stand directly under the
    // device, and "End" makes no node.
    EXPECT_EQ(device->CountChildren(), 1 + 4);
}

TEST_F(FrameCase, ThePeriodicAlarmStopFiresAfterItsPeriodAcrossTheWrap)
{
    Open();
    CTreeData* alarms = doc->GetAlarmNode();
    ASSERT_NE(alarms, nullptr);
    CTreeRecord rec;
    rec.SetKind(TreeKind::kAlarm);
    rec.SetI32(AlarmField::kDevice, 0);
    rec.SetI32(AlarmField::kChannel, 1);
    rec.SetI32(AlarmField::kAction, 3);
    rec.SetI32(AlarmField::kOutputDevice, 0);
    rec.SetI32(AlarmField::kOutputChannel, 2);
    rec.SetI32(AlarmField::kOutputLevel, 1);
    // The node is made under the alarms node, which is where the stop finds the output to send.
    new CTreeData(alarms, &rec, nullptr);
    const struct {
        int32_t period, upper, lower;
        // Ticks are 32-bit milliseconds, the period is in seconds. The elapsed time is the
        // unsigned difference, which survives the wrap: 0x400 - 0xFFFFF000 is 0x1400, or 5,120,
        // and fires, while 0x100 gives 0x1100, or 4,352, and does not. Exactly 5,000 is not yet
        // enough.
        uint32_t last, now;
        bool fires;
    } cases[] = {
        {5, 1, 0, 1000, 6000, false},              // 5,000 ms: not yet
        {5, 1, 0, 1000, 6001, true},
        {5, 0, 1, 1000, 6001, true},
        {5, 0, 0, 1000, 999999, false},            // no alarm enabled
        {0, 1, 1, 1000, 999999, false},            // no period
        {5, 1, 0, 0xFFFFF000u, 0x00000400u, true}, // wrapped: 5,120 ms
        {5, 1, 0, 0xFFFFF000u, 0x00000100u, false},
    };
    for (const auto& c : cases) {
        CTreeRecord& g = alarms->Record();
        g.SetI32(268, c.period);
        g.SetI32(260, c.upper);
        g.SetI32(264, c.lower);
        // The last stop is held in 64 bits, so 0xFFFFF000 is stored as a positive number. The
        // check below cuts it back to 32 bits before comparing.
        g.SetI64(272, c.last);
        alarmDevice->resets = 0;
        alarmDevice->outputs.clear();
        frame->RunAutomaticAlarmStop(c.now);
        EXPECT_EQ(alarmDevice->resets, c.fires ? 1 : 0) << c.period << " s from " << c.last << " at " << c.now;
        // The start time moves to now when the stop fires, and also while it is switched off by a
        // zero period or by both alarms being disabled. Time spent switched off therefore does not
        // count towards the next period. Only a running period that is not yet over keeps its
        // start.
        const bool renewed = c.fires || c.period == 0 || (c.upper == 0 && c.lower == 0);
        EXPECT_EQ(uint32_t(g.I64(272)), renewed ? c.now : c.last);
        if (c.fires) {
            EXPECT_EQ(alarmDevice->outputs, (std::vector<std::array<int, 5>>{{3, 1, 1, 2, -1}}));
        }
    }
    // The menu's alarm stop does the same at once.
    alarmDevice->resets = 0;
    // The last case left its period unfinished, so this reset can come only from the command.
    ASSERT_TRUE(frame->OnCmdMsg(ID_ANA_ALARM_STOP));
    EXPECT_EQ(alarmDevice->resets, 1);
}

TEST_F(FrameCase, SettingsPagesRequestsAddObjectsAndOpenAdvancedPages)
{
    Open();
    CTreeData* report = Group(TreeKind::kReport);
    const int before = report->CountChildren();
    // Request 3 takes the address of two values, the parent node and the kind to add. The array
    // has to live until the call returns.
    const intptr_t addComment[2] = {reinterpret_cast<intptr_t>(report), TreeKind::kComment};
    EXPECT_EQ(frame->OnTreeRequest(3, reinterpret_cast<intptr_t>(addComment)), 0);
    EXPECT_EQ(report->CountChildren(), before + 1);
    EXPECT_EQ(doc->GetCurrentNode(), report);
    // Request 0 carries only a kind and adds to the current node, so it relies on the request
    // before having made the report current.
    frame->OnMessage(WM_ANA_TREE_REQUEST, 0, TreeKind::kLine);
    EXPECT_EQ(report->CountChildren(), before + 2);
    CAnalyseDoc::AdvancedRequest none{0, 0, nullptr};
    EXPECT_EQ(frame->OnTreeRequest(2, reinterpret_cast<intptr_t>(&none)), -1);
}

TEST_F(FrameCase, DisplayModesCycleAndEachFrameKeepsItsOwnTimer)
{
    Open();
    EXPECT_TRUE(frame->HasTimer(CAnalyseFrame::kTimer));
    // The modes run 0, 1, 2, 3 and back to 0. From a mode outside that range, such as 7 or -1, the
    // next is 1, just as from 0.
    const std::pair<int, int> cycle[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 1}, {-1, 1}};
    for (const auto& [from, to] : cycle) {
        frame->SetDispMode(from);
        ASSERT_TRUE(frame->OnCmdMsg(ID_ANA_CYCLE_MODE));
        EXPECT_EQ(frame->GetDispMode(), to) << from;
    }
    ASSERT_TRUE(frame->OnCmdMsg(ID_ANA_MODE_FULL));
    EXPECT_EQ(frame->GetDispMode(), 3);
    // A frame has its timer from construction, without view or document. Both frames use the same
    // timer id, so closing this one must end only its own.
    auto other = std::make_unique<CAnalyseFrame>();
    EXPECT_TRUE(other->HasTimer(CAnalyseFrame::kTimer));
    other.reset();
    EXPECT_TRUE(frame->HasTimer(CAnalyseFrame::kTimer)) << "closing one window leaves the other's tick";
}

} // namespace
