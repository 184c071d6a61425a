// The device and channel settings base dialogs and the generic device's
// windows: Escape reloads, Enter never closes, enabling, the callback, live
// value requests, and applying only what the controls changed.

#include <gtest/gtest.h>

#include <QWidget>

#include <clocale>
#include <cstring>
#include <vector>

#include "../../tests/SmfBuilder.h"
#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/Amp.h"
#include "framework/AmpGeneric.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/AmpDispDataDlg.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "framework/dialogs/AmpSetGenericDlg.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/DevSetGenericDlg.h"
#include "framework/dialogs/Input.h"
#include "framework/dialogs/PhysConvABDlg.h"
#include "testing/fakes/FakeDevice.h"

using platform::ControlKind;

namespace {

constexpr int IDC_COMMENT = 3000;
constexpr int IDC_OTHER = 3001;

// A device settings window with one field: the device's comment.
struct CommentDlg : CDevSetDlg {
    CommentDlg() : CDevSetDlg(4000, nullptr) {}
    std::string comment;
    int loads = 0;
    void OnCreateControls() override
    {
        AddControl(IDC_COMMENT, ControlKind::Edit);
        AddControl(IDC_OTHER, ControlKind::Button, "x");
        AddControl(platform::IDCANCEL, ControlKind::Button, "Cancel");
    }
    // A nonzero save reads the field into comment; 0 refills the field from the device, or with an
    // empty text when there is none. That refill is what the reload test sees.
    int UpdateDlgData(int save) override
    {
        if (save) {
            comment = GetText(IDC_COMMENT);
        } else {
            ++loads;
            comment = m_device ? m_device->GetDevComment() : "";
            SetText(IDC_COMMENT, comment);
        }
        return 1;
    }
};

TEST(DevSetDlg, EscapeReloadsFromTheDeviceAndEnterDoesNothing)
{
    FakeDevice device;
    device.SetDevComment("Line 3");
    CommentDlg dlg;
    ASSERT_EQ(dlg.Create(&device, nullptr, 0, nullptr), 1);
    dlg.UpdateDlgData(0);
    dlg.SetText(IDC_COMMENT, "typed over");
    dlg.PressEnter();
    EXPECT_EQ(dlg.GetText(IDC_COMMENT), "typed over");
    EXPECT_FALSE(dlg.IsEnded());
    dlg.Fire(platform::IDCANCEL, platform::Notify::Clicked); // Escape's button
    EXPECT_EQ(dlg.GetText(IDC_COMMENT), "Line 3");
    EXPECT_TRUE(dlg.IsWindow());
    // The reload message does the same.
    dlg.SetText(IDC_COMMENT, "again");
    // Post queues the message, so the event loop has to run until the field changes.
    ASSERT_TRUE(dlg.Post(kMsgReloadSetting, 0, 0));
    EXPECT_TRUE(dialogtest::WaitFor([&] { return dlg.GetText(IDC_COMMENT) == "Line 3"; }));
}

TEST(DevSetDlg, EnableMessagesTheWholeWindowOrItsControls)
{
    FakeDevice device;
    CommentDlg dlg;
    ASSERT_EQ(dlg.Create(&device, nullptr, 0, nullptr), 1);
    dlg.EnableSetting(0);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !dlg.Widget()->isEnabled(); }));
    dlg.EnableSetting(1);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return dlg.Widget()->isEnabled(); }));
    EXPECT_TRUE(dlg.IsEnabled(IDC_COMMENT));
    // Any other lParam: only the controls, by the recording state.
    dlg.Post(kMsgEnableSetting, 0, 0);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !dlg.IsEnabled(IDC_COMMENT); }));
    // A disabled Qt parent also reports its children as disabled, so the window itself must still
    // be enabled here to show that the controls were switched singly.
    EXPECT_TRUE(dlg.Widget()->isEnabled());
    EXPECT_FALSE(dlg.IsEnabled(IDC_OTHER));
}

TEST(DevSetDlg, CallbackDefaultsToSuccessAndOtherwiseAnswersForTheDevice)
{
    CDevSetDlg dlg;
    EXPECT_EQ(dlg.DoCallBackFunc(23, 0), 1);
    // Static storage lets the lambda use the list without capturing it, as a plain function
    // pointer needs; the list outlives the test, hence the clear.
    static std::vector<std::pair<uint32_t, int32_t>> calls;
    calls.clear();
    int user = 0;
    dlg.SetCallBackFunc([](uint32_t code, int32_t value, void* u) {
        calls.push_back({code, value});
        return *static_cast<int*>(u);
    }, &user);
    // The callback returns what user points to, here 0, so the default answer of 1 can't pass for
    // a forwarded one.
    EXPECT_EQ(dlg.DoCallBackFunc(5, 9), 0);
    EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, int32_t>>{{5, 9}}));
    // No template: no window, as for a device library's window not built yet.
    EXPECT_EQ(dlg.Create(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(DevSetGenericDlg, AccessPointIsTheAddressAndTheDeviceType)
{
    struct Row {
        int32_t type;
        uint32_t address;
        const char* text;
    };
    // Type 1 shows the address as a port number, 3 becoming COM3. Type 0 shows it as dotted parts,
    // lowest byte first: 0xC0 is 192, the first part, and 0x14 is 20, the last.
    const Row rows[] = {{1, 3, "COM3 [GENERIC]"}, {0, 0x1401A8C0, "192.168.1.20 [GENERIC]"}};
    for (const Row& r : rows) {
        FakeDevice device;
        device.Common().SetInterfaceType(r.type);
        device.Common().SetInterfaceAddress(r.address);
        device.Common().SetDeviceType("GENERIC");
        device.Common().SetComment("pump hall");
        CDevSetGenericDlg dlg;
        ASSERT_EQ(dlg.Create(&device, nullptr, 0, nullptr), 1);
        dlg.UpdateDlgData(0);
        EXPECT_EQ(dlg.GetText(CDevSetGenericDlg::IDC_ACCESS_POINT), r.text);
        EXPECT_EQ(dlg.GetText(CDevSetGenericDlg::IDC_COMMENT), "pump hall");
        EXPECT_EQ(dlg.Apply(), 0);
        dialogtest::Shot(dlg.Widget(), "devset_generic");
    }
}

// A channel window with a comment field and a live value display.
struct ChannelDlg : CAmpSetDlg {
    ChannelDlg() : CAmpSetDlg(4100, nullptr) {}
    CAmpDispDataDlg display{this};
    bool OnInitDialog() override
    {
        // The base runs first, then the display is created, then SetDisplay links it; linked
        // earlier, it would be a display that has not been created yet.
        CAmpSetDlg::OnInitDialog();
        display.Create(this);
        SetDisplay(&display);
        return false;
    }
    void OnCreateControls() override { AddControl(IDC_COMMENT, ControlKind::Edit); }
    int UpdateDlgData(int save) override
    {
        // With a channel, save stores the field in the channel's record and load fills the field
        // from it; without one both are skipped and the answer is still 1.
        CAmpSetDlg::UpdateDlgData(save);
        if (save && m_channel)
            m_channel->GetAmpInfPtr()->SetComment(GetText(IDC_COMMENT));
        else if (m_channel)
            SetText(IDC_COMMENT, m_channel->GetAmpInfPtr()->GetComment());
        return 1;
    }
};

struct Requests {
    // Shared by the tests because the callback is a static function without an object; each test
    // that counts calls clears the list first.
    static inline std::vector<std::pair<uint32_t, int32_t>> calls;
    static int CallBack(int, uint32_t code, int32_t value, void*)
    {
        calls.push_back({code, value});
        return 1;
    }
    static int Count(uint32_t code)
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.first == code ? 1 : 0;
        return n;
    }
};

TEST(AmpSetDlg, ValueRequestsOnlyForAnEnabledChannel)
{
    Requests::calls.clear();
    CAmp channel(3);
    channel.SetCallBackFunc(&Requests::CallBack, nullptr);
    channel.SetAmpEnable(1);
    ChannelDlg dlg;
    ASSERT_EQ(dlg.Create(&channel, 3, nullptr, 0, nullptr), 1);
    // Two requests show that the asking repeats and isn't a single question at Create.
    ASSERT_TRUE(dialogtest::WaitFor([] { return Requests::Count(7) >= 2; }));
    for (const auto& call : Requests::calls) {
        if (call.first == 7) {
            EXPECT_EQ(call.second, 5);
        }
    }
    // A disabled channel is not asked; its display shows the value it holds.
    channel.SetAmpEnable(0);
    // The condition is never true, so this runs out the whole wait of 300 and lets requests
    // already under way arrive before the list is cleared.
    dialogtest::WaitFor([] { return false; }, 300);
    Requests::calls.clear();
    dlg.DispValue(1.5);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return dlg.display.GetShownValue() == 1.5; }));
    // Gives a wrongly sent request time to show up in the count below.
    dialogtest::WaitFor([] { return false; }, 600);
    EXPECT_EQ(Requests::Count(7), 0);
    EXPECT_EQ(dlg.display.GetShownValue(), 1.5);
}

// Enter is passed on to the linked display as WM_CHAR with VK_RETURN. The display's override notes
// each message before the base handles it, which makes the hand-over visible.
TEST(AmpSetDlg, EnterConfirmsTheDisplaysValueAndNeverCloses)
{
    struct Display : CAmpDispDataDlg {
        using CAmpDispDataDlg::CAmpDispDataDlg;
        std::vector<std::pair<uint32_t, uintptr_t>> heard;
        void OnMessage(uint32_t msg, uintptr_t w, intptr_t l) override
        {
            heard.push_back({msg, w});
            CAmpDispDataDlg::OnMessage(msg, w, l);
        }
    };
    struct Dlg : CAmpSetDlg {
        Dlg() : CAmpSetDlg(4100, nullptr) {}
        Display display{this};
        bool OnInitDialog() override
        {
            CAmpSetDlg::OnInitDialog();
            display.Create(this);
            SetDisplay(&display);
            return false;
        }
        void OnCreateControls() override { AddControl(IDC_COMMENT, ControlKind::Edit); }
    } dlg;
    CAmp channel(1);
    ASSERT_EQ(dlg.Create(&channel, 1, nullptr, 0, nullptr), 1);
    dlg.PressEnter();
    EXPECT_TRUE(dlg.IsWindow());
    ASSERT_FALSE(dlg.display.heard.empty());
    EXPECT_EQ(dlg.display.heard.back(), (std::pair<uint32_t, uintptr_t>{WM_CHAR, VK_RETURN}));
}

// Apply must compare the comment as text: bytes behind its NUL are not a change, a different
// letter is. Code 6 in the call list marks a reported change.
TEST(AmpSetDlg, ApplyComparesTextsUpToTheirEnd)
{
    Requests::calls.clear();
    CAmp channel(2);
    channel.SetCallBackFunc(&Requests::CallBack, nullptr);
    // The comment as an old file may hold it: bytes behind the terminating NUL.
    AMP_INF inf;
    channel.GetAmpInf(inf);
    // The eight bytes are a, b, c, NUL and junk, so junk starts four bytes into the comment field.
    std::memcpy(inf.data() + AMP_INF::kCommentOffset, "abc\0junk", 8);
    *channel.GetAmpInfPtr() = inf;
    ChannelDlg dlg;
    ASSERT_EQ(dlg.Create(&channel, 2, nullptr, 0, nullptr), 1);
    dlg.UpdateDlgData(0);
    EXPECT_EQ(dlg.Apply(), 1); // writes "abc" again, clearing what lay behind
    EXPECT_EQ(Requests::Count(6), 0);
    EXPECT_NE(std::memcmp(channel.GetAmpInfPtr()->data() + 20, "junk", 4), 0);
    dlg.SetText(IDC_COMMENT, "abd");
    EXPECT_EQ(dlg.Apply(), 1);
    // "abd" differs from "abc" in its third letter, so one code 6 goes out, with value 0;
    // AmpApplyAll sends the same code with value 1.
    ASSERT_EQ(Requests::Count(6), 1);
    EXPECT_EQ(Requests::calls.back(), (std::pair<uint32_t, int32_t>{6, 0}));
    dlg.AmpApplyAll();
    EXPECT_EQ(Requests::calls.back(), (std::pair<uint32_t, int32_t>{6, 1}));
}

// The save must be all or nothing: one bad field leaves the record equal to its old state, even
// where other fields hold good new values.
TEST(AmpSetGenericDlg, EveryFieldIsCheckedBeforeAnyIsStored)
{
    CAmpGeneric channel(1);
    AMP_INF inf;
    channel.GetAmpInf(inf);
    inf.SetDispUpper(10.0);
    inf.SetDispLower(-10.0);
    inf.SetCoeffA(2.0);
    inf.SetComment("old");
    *channel.GetAmpInfPtr() = inf;
    CAmpSetGenericDlg dlg;
    ASSERT_EQ(dlg.Create(&channel, 1, nullptr, 0, nullptr), 1);
    // Keyboard focus needs a shown and active window, and the focus check on the refused field
    // below depends on it.
    dlg.Widget()->show();
    dlg.Widget()->activateWindow();
    EXPECT_EQ(dlg.GetText(CAmpSetGenericDlg::IDC_CHANNEL_LABEL), "CH1:");
    dlg.SetText(CAmpSetGenericDlg::IDC_NAME, "new name");
    // 1e3 is a valid number, 1000, and is saved together with the unreadable abc: the good value
    // must not get through alone.
    dlg.SetText(CAmpSetGenericDlg::IDC_MAX, "1e3");
    dlg.SetText(CAmpSetGenericDlg::IDC_MIN, "abc");
    EXPECT_EQ(dlg.UpdateDlgData(1), 0);
    // Nothing of it was stored: no half-updated record.
    EXPECT_TRUE(*channel.GetAmpInfPtr() == inf);
    EXPECT_EQ(dlg.GetFocusId(), CAmpSetGenericDlg::IDC_MIN);
    // Blanks around a number are accepted, so this reads as -5.
    dlg.SetText(CAmpSetGenericDlg::IDC_MIN, " -5 ");
    ASSERT_EQ(dlg.UpdateDlgData(1), 1);
    EXPECT_EQ(channel.GetAmpInfPtr()->GetDispUpper(), 1000.0);
    EXPECT_EQ(channel.GetAmpInfPtr()->GetDispLower(), -5.0);
    EXPECT_EQ(channel.GetAmpInfPtr()->GetComment(), "new name");
    // A refused scaling field refuses the whole save as well.
    dlg.GetScalingPage()->SetText(CPhysConvABDlg::IDC_A, "1.5x");
    // 1.5x starts with a number, but the text left behind it refuses the field. The valid name set
    // next must then stay unstored.
    const AMP_INF before = *channel.GetAmpInfPtr();
    dlg.SetText(CAmpSetGenericDlg::IDC_NAME, "other");
    EXPECT_EQ(dlg.UpdateDlgData(1), 0);
    EXPECT_TRUE(*channel.GetAmpInfPtr() == before);
    dialogtest::Shot(dlg.Widget(), "ampset_generic");
}

// An entry's index is its number of decimals: 0 gives "#", 1 gives "#,#" and 2 gives "#,##".
TEST(AmpSetGenericDlg, DecimalFormsUseTheLocalesMark)
{
    if (!std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no locale with a decimal comma here";
    CAmpGeneric channel(1);
    CAmpSetGenericDlg dlg;
    ASSERT_EQ(dlg.Create(&channel, 1, nullptr, 0, nullptr), 1);
    // The locale is global to the process, so it goes back once the window has been created; the
    // entries checked below must have kept their comma.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(dlg.GetCount(CAmpSetGenericDlg::IDC_DECIMAL), 5);
    EXPECT_EQ(dlg.GetItemText(CAmpSetGenericDlg::IDC_DECIMAL, 1), "#,#");
    EXPECT_EQ(dlg.GetItemText(CAmpSetGenericDlg::IDC_DECIMAL, 2), "#,##");
    EXPECT_EQ(dlg.GetItemText(CAmpSetGenericDlg::IDC_DECIMAL, 0), "#");
}

// EnableDialog(0) is selective: the name is locked, while Cancel, the unit, the limits and the
// scaling stay usable.
TEST(AmpSetGenericDlg, DisabledWindowKeepsTheDisplayFieldsEditable)
{
    CAmpGeneric channel(1);
    CAmpSetGenericDlg dlg;
    ASSERT_EQ(dlg.Create(&channel, 1, nullptr, 0, nullptr), 1);
    dlg.EnableDialog(0);
    EXPECT_FALSE(dlg.IsEnabled(CAmpSetGenericDlg::IDC_NAME));
    EXPECT_TRUE(dlg.IsEnabled(platform::IDCANCEL));
    for (int id : {CAmpSetGenericDlg::IDC_UNIT, CAmpSetGenericDlg::IDC_MAX, CAmpSetGenericDlg::IDC_MIN})
        EXPECT_TRUE(dlg.IsEnabled(id)) << id;
    EXPECT_TRUE(dlg.GetScalingPage()->IsEnabled(CPhysConvABDlg::IDC_A));
}

// The type is ignored, so whatever device the file names is made as a generic one.
CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// Builds a small recording, opens it to get a device, and shows two windows through the same call:
// ShowSetting takes -1 for the device's own window and 1 for that of channel 1.
TEST(DevGeneric, ShowsItsOwnWindowAndItsChannelsWindows)
{
    TempIni ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    CMeasureFile::SetDeviceFactory(&MakeGeneric);
    smftest::DeviceSpec d;
    d.samples = 4;
    d.data = smftest::Lines16(4, 2, 100);
    smftest::FileSpec layout;
    layout.devices = {d};
    const std::string path = (ini.Dir() / "g.smf").string();
    smftest::WriteBytes(path, smftest::BuildSmf(layout));
    CDevice* devices[8] = {};
    {
        // The file object ends with this block, yet the device it delivered is used afterwards and
        // so must outlive it.
        CMeasureFile file;
        ASSERT_EQ(file.Open(path.c_str(), devices, 8, 0, 0, nullptr, 0), 1) << file.GetErrorText();
    }
    // The factory is a static setting and would reach later tests if it stayed.
    CMeasureFile::SetDeviceFactory(nullptr);
    CDevice* device = devices[0];
    platform::Dialog host("host");
    host.Create();
    EXPECT_EQ(device->ShowSetting(-1, &host), 1);
    EXPECT_EQ(device->GetSettingChannel(), -1);
    EXPECT_EQ(device->ShowSetting(1, &host), 1);
    EXPECT_EQ(device->GetSettingChannel(), 1);
    CAmp* amp = device->GetAmpPtr(1);
    ASSERT_NE(amp->GetSettingDlg(), nullptr);
    EXPECT_TRUE(amp->GetSettingDlg()->IsWindow());
    EXPECT_EQ(amp->IsSettingShow(), 1);
    // An analysed recording's window edits the display only.
    EXPECT_FALSE(amp->GetSettingDlg()->IsEnabled(CAmpSetGenericDlg::IDC_NAME));
    EXPECT_TRUE(amp->GetSettingDlg()->IsEnabled(CAmpSetGenericDlg::IDC_MAX));
    // The device is the test's to end, and it goes while host, the parent given for its windows,
    // still exists.
    device->Destroy();
}

} // namespace
