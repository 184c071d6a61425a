// The alarm group's page and an alarm's page, driven as a user does: alarms
// on one channel share their levels, an output without a device keeps no
// channel or level, adding while recording is refused, a rename to the same
// name changes nothing, and typed numbers are held inside their limits.

#include "PageFixture.h"

#include "app/draw/AlarmCheck.h"
#include "app/settings/DlgAlarm.h"
#include "app/settings/DlgAlarmDat.h"
#include "platform/core/Text.h"

#include <cstring>

namespace {

using namespace pagetest;
namespace AF = AlarmField;
using A = CDlgAlarm;
using AD = CDlgAlarmDat;

// Each test starts from one tree with two devices and an empty alarm group, and reads the results
// from the records after driving a page. The second device gets output = 1, which is what puts it
// in the output list. The run state lives in the global SysData(), not in the fixture, so both
// constructor and destructor set it to idle; a test that ends while recording would otherwise
// disable controls in the next one.
struct AlarmPages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{0};
    RequestWindow window;
    CTreeData* group = nullptr;
    PageDevice* output = nullptr;

    AlarmPages()
    {
        tree.AddDevice(4, "No1:TW8400");
        output = tree.AddDevice(2, "No2:TW8400");
        output->output = 1;
        group = tree.Add(tree.root.get(), TreeKind::kAlarmGroup, "Alarm");
        SysData().m_nRunState = RUNSTATE_IDLE;
    }
    ~AlarmPages() override { SysData().m_nRunState = RUNSTATE_IDLE; }
    // Fills the alarm's record directly, without a page, so a test begins with known values:
    // modes, action, output fields, time and both levels are zero. The name must fit in
    // kAlarmTextSize bytes, because it is copied at its full length.
    CTreeData* AddAlarm(const std::string& name, int32_t device, int32_t channel)
    {
        CTreeData* alarm = tree.Add(group, TreeKind::kAlarm, name);
        CTreeRecord& r = alarm->Record();
        // Clearing the whole field first leaves zero bytes behind the name, so a short name ends
        // where it should.
        std::memset(r.data() + CTreeRecord::kAlarmText, 0, CTreeRecord::kAlarmTextSize);
        std::memcpy(r.data() + CTreeRecord::kAlarmText, name.data(), name.size());
        r.SetI32(AF::kDevice, device);
        r.SetI32(AF::kChannel, channel);
        for (size_t f : {AF::kUpperMode, AF::kLowerMode, AF::kAction, AF::kOutputDevice, AF::kOutputChannel,
                         AF::kOutputLevel, AF::kTime})
            r.SetI32(f, 0);
        r.SetF64(AF::kUpper, 0);
        r.SetF64(AF::kLower, 0);
        // The labels are rebuilt last, once the text, device and channel they may draw on are in
        // the record.
        group->UpdateAlarmLabels();
        return alarm;
    }
};

TEST_F(AlarmPages, AlarmsOnOneChannelShareTheirLevels)
{
    CTreeData* first = AddAlarm("Hot", 0, 2);
    CTreeData* second = AddAlarm("Very hot", 0, 2);
    CTreeData* other = AddAlarm("Cold", 0, 1);
    AD page(*first, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    EXPECT_FALSE(page.IsEnabled(AD::IDC_UPPER));
    // One click turns the upper level on in both alarms of device 0, channel 2. The third alarm,
    // on channel 1, is the control that must stay at 0.
    Click(page, AD::IDC_UP);
    EXPECT_EQ(first->Record().I32(AF::kUpperMode), 1);
    EXPECT_EQ(second->Record().I32(AF::kUpperMode), 1);
    EXPECT_EQ(other->Record().I32(AF::kUpperMode), 0);
    ASSERT_TRUE(page.IsEnabled(AD::IDC_UPPER));
    Type(page, AD::IDC_UPPER, "1.5");
    EXPECT_EQ(second->Record().F64(AF::kUpper), 1.5);
    EXPECT_EQ(other->Record().F64(AF::kUpper), 0.0);
    // The other alarm's page opens on the shared levels.
    AD next(*other, &window);
    ShowPage(next);
    // An alarm that moves to a channel already in use takes over the levels found there: it had
    // mode 0 and level 0, and now has mode 1 and 1.5. The alarms already on the channel do not
    // take its zeros.
    Choose(next, AD::IDC_CHANNEL, 2);
    EXPECT_EQ(other->Record().I32(AF::kChannel), 2);
    EXPECT_EQ(other->Record().I32(AF::kUpperMode), 1);
    EXPECT_EQ(next.GetText(AD::IDC_UPPER), CDlgSettingsPage::FormatNumber(1.5, "%.03f"));
}

TEST_F(AlarmPages, BeepEmptiesTheOutputAndAnOutputDeviceIsListed)
{
    CTreeData* alarm = AddAlarm("Hot", 0, 0);
    // A channel and a level are planted here so that the zeros checked after row 1 is chosen prove
    // that the page cleared them.
    alarm->Record().SetI32(AF::kOutputChannel, 5);
    alarm->Record().SetI32(AF::kOutputLevel, 1);
    AD page(*alarm, &window);
    ShowPage(page);
    ASSERT_EQ(page.GetCount(AD::IDC_OUTPUT), 4);
    EXPECT_EQ(page.GetItemText(AD::IDC_OUTPUT, 3), "No2:TW8400");
    Choose(page, AD::IDC_OUTPUT, 1);
    const CTreeRecord& r = alarm->Record();
    EXPECT_EQ(r.I32(AF::kAction), 1);
    EXPECT_EQ(r.I32(AF::kOutputDevice), 0);
    EXPECT_EQ(r.I32(AF::kOutputChannel), 0);
    EXPECT_EQ(r.I32(AF::kOutputLevel), 0);
    EXPECT_EQ(page.GetCount(AD::IDC_OUTPUT_CHANNEL), 0);
    // Row 3 is stored as action 3, and the device as 1, since devices count from 0 and No2 is the
    // second.
    Choose(page, AD::IDC_OUTPUT, 3);
    EXPECT_EQ(r.I32(AF::kAction), 3);
    EXPECT_EQ(r.I32(AF::kOutputDevice), 1);
}

TEST_F(AlarmPages, AddingWhileRecordingIsRefusedOnTheGroupPage)
{
    A page(*group, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    Click(page, A::IDC_ADD);
    // Requests may still wait in the event queue after a click. Without this call the list could
    // look empty although the page had asked for an alarm.
    QApplication::processEvents();
    EXPECT_TRUE(window.requests.empty());
    SysData().m_nRunState = RUNSTATE_IDLE;
    // The same click in the idle state gives one request, so the earlier refusal came from the run
    // state and not from a dead button.
    Click(page, A::IDC_ADD);
    QApplication::processEvents();
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].lParam, TreeKind::kAlarm);
}

TEST_F(AlarmPages, RenamingToTheSameNameChangesNothing)
{
    CTreeData* alarm = AddAlarm("Hot", 0, 0);
    AD page(*alarm, &window);
    ShowPage(page);
    // Read after the page is shown, so that anything counted while it opens does not disturb the
    // comparison.
    const int before = tree.doc.modified;
    Type(page, AD::IDC_NAME, "Hot");
    EXPECT_EQ(tree.doc.modified, before);
    Type(page, AD::IDC_NAME, "Boiler");
    EXPECT_GT(tree.doc.modified, before);
    EXPECT_EQ(platform::GetCp932Field(alarm->Record().data() + CTreeRecord::kAlarmText, 64), "Boiler");
    // The node's name is searched and not compared, because the label may hold more than the
    // alarm's text.
    EXPECT_NE(alarm->Name().find("Boiler"), std::string::npos) << alarm->Name();
}

TEST_F(AlarmPages, DelayAndStopTimeAreHeldInsideTheirLimits)
{
    CTreeData* alarm = AddAlarm("Hot", 0, 0);
    AD page(*alarm, &window);
    ShowPage(page);
    // The limits are 0 and 3600: 5000 becomes 3600, -3 becomes 0 and 12 stays. The edit must show
    // the stored number too, not the typed one.
    for (auto [typed, stored] : {std::pair<const char*, int32_t>{"5000", 3600}, {"-3", 0}, {"12", 12}}) {
        Type(page, AD::IDC_DELAY, typed);
        EXPECT_EQ(alarm->Record().I32(AF::kTime), stored) << typed;
        EXPECT_EQ(page.GetText(AD::IDC_DELAY), std::to_string(stored)) << typed;
    }
    // The answer is scripted before typing because the message comes up inside Type. The record
    // then still holds 12 from the last row of the loop.
    user.ExpectMessage("x1", platform::IDOK);
    Type(page, AD::IDC_DELAY, "x1");
    EXPECT_EQ(alarm->Record().I32(AF::kTime), 12);

    A groupPage(*group, &window);
    ShowPage(groupPage);
    // 70000 is above 65535, so the message names the limit and the limit itself is stored, whereas
    // a text such as x1 leaves the old value.
    user.ExpectMessage("65535", platform::IDOK);
    Type(groupPage, A::IDC_STOP_TIME, "70000");
    EXPECT_EQ(group->Record().U32(AF::kStopTime), 65535u);
    EXPECT_EQ(groupPage.GetText(A::IDC_STOP_TIME), "65535");
    Choose(groupPage, A::IDC_BLINK, 1);
    EXPECT_EQ(group->Record().I32(AF::kCombineMode), 1);
}

TEST_F(AlarmPages, WhileRecordingTheChannelAndOutputAreFixed)
{
    CTreeData* alarm = AddAlarm("Hot", 0, 0);
    // Set before the page is built, so the page opens in the recording state without needing a
    // refresh.
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    AD page(*alarm, &window);
    ShowPage(page);
    for (int id : {AD::IDC_DEVICE, AD::IDC_CHANNEL, AD::IDC_OUTPUT, AD::IDC_DELETE, AD::IDC_UP})
        EXPECT_FALSE(page.IsEnabled(id)) << id;
    EXPECT_TRUE(page.IsEnabled(AD::IDC_NAME));
}

} // namespace
