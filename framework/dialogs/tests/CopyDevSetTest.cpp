// The copy settings dialog: what the source's capability flags enable, the
// refusals in their order, the copy request and the clock adjustment.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DialogTestSupport.h"
#include "framework/dialogs/CopyDevSetDlg.h"
#include "framework/dialogs/DevCopyParam.h"
#include "framework/dialogs/DialogStrings.h"
#include "testing/fakes/FakeDevice.h"

namespace {

// A fake device that can be the source or a destination of a copy. Its fields set what it answers,
// and it records the devices and parameters it was handed. The tests build a row of them with
// Devices(), pass the raw pointers from Pointers() to the dialog, work the controls by id and then
// read the records on device 0, since the source is the one asked to copy and to adjust the
// clocks.
struct CopyDevice : FakeDevice {
    // All units share this code unless a test changes it, so they count as one kind and can be
    // each other's destinations.
    int32_t code = 401;
    // All four capabilities: 1 measure, 2 amplifier, 4 trigger, 8 system.
    int flags = 0xF;
    int copyResult = 0;
    int adjustResult = 0;
    std::vector<CDevice*> copiedTo;
    tDevCopyParam param;
    std::vector<CDevice*> adjusted;
    int32_t GetDeviceCode() override { return code; }
    int GetCopySettingParamFlag() override { return flags; }
    int CopySetting(CDevice* const* devices, int count, tDevCopyParam* p) override
    {
        // The list and the parameters are copied, because the caller's array need not outlive the
        // call. They are stored whatever copyResult says, so a refused copy can be inspected too.
        copiedTo.assign(devices, devices + count);
        param = *p;
        return copyResult;
    }
    int SetTimeAdjustAll(CDevice* const* devices, int count) override
    {
        adjusted.assign(devices, devices + count);
        return adjustResult;
    }
};

// Names and channel numbers count from 1, so devices[0] is "unit 1". With channels set to 0 a unit
// has no channels at all.
std::vector<std::unique_ptr<CopyDevice>> Devices(int n, int channels = 2)
{
    std::vector<std::unique_ptr<CopyDevice>> devices;
    for (int i = 0; i < n; ++i) {
        auto d = std::make_unique<CopyDevice>();
        d->SetDevComment(("unit " + std::to_string(i + 1)).c_str());
        for (int c = 1; c <= channels; ++c)
            d->AddChannel(c, 1);
        devices.push_back(std::move(d));
    }
    return devices;
}

// The pointers own nothing and keep the order of the devices, so p[i] is devices[i]. The device
// vector has to outlive the dialog that gets them.
std::vector<CDevice*> Pointers(const std::vector<std::unique_ptr<CopyDevice>>& devices)
{
    std::vector<CDevice*> p;
    for (const auto& d : devices)
        p.push_back(d.get());
    return p;
}

TEST(CopyDevSetDlg, CapabilityFlagsEnableTheirBoxes)
{
    struct Row {
        int flags;
        bool measure, amplifier, trigger, system;
    };
    const Row rows[] = {{0, false, false, false, false}, {1, true, false, false, false}, {2, false, true, false, false},
                        {4, false, false, true, false},  {8, false, false, false, true},  {0xF, true, true, true, true}};
    for (const Row& r : rows) {
        auto devices = Devices(2);
        // Only the source is limited; the destination keeps 0xF. If its flags counted, the row
        // with 0 would find boxes enabled.
        devices[0]->flags = r.flags;
        const auto p = Pointers(devices);
        CCopyDevSetDlg dlg;
        dlg.SetData(p.data(), int(p.size()));
        dlg.Create();
        EXPECT_EQ(dlg.IsEnabled(CCopyDevSetDlg::IDC_MEASURE), r.measure) << r.flags;
        EXPECT_EQ(dlg.IsEnabled(CCopyDevSetDlg::IDC_AMPLIFIER), r.amplifier) << r.flags;
        EXPECT_EQ(dlg.IsEnabled(CCopyDevSetDlg::IDC_TRIGGER), r.trigger) << r.flags;
        EXPECT_EQ(dlg.IsEnabled(CCopyDevSetDlg::IDC_SYSTEM), r.system) << r.flags;
        // The channel list waits for "Amplifier setting".
        EXPECT_FALSE(dlg.IsEnabled(CCopyDevSetDlg::IDC_CHANNEL));
        // The numbers are places in the destination list, which leaves out the source, so 0 means
        // devices[1] here.
        dlg.SelectDestinations({0});
        dlg.Fire(CCopyDevSetDlg::IDC_MEASURE, platform::Notify::Clicked);
        dlg.Fire(CCopyDevSetDlg::IDC_TRIGGER, platform::Notify::Clicked);
        // 5 is measure (1) plus trigger (4), the two boxes clicked above. With flags 2 or 8
        // neither is offered, so a chosen destination alone does not enable OK.
        EXPECT_EQ(dlg.IsEnabled(platform::IDOK), (r.flags & 5) != 0) << r.flags;
    }
}

TEST(CopyDevSetDlg, DestinationsAreTheOtherDevicesOfTheSameKind)
{
    auto devices = Devices(4);
    // The third unit becomes another kind: it can still be picked as a source but drops out of the
    // destinations.
    devices[2]->code = 999;
    const auto p = Pointers(devices);
    CCopyDevSetDlg dlg;
    dlg.SetData(p.data(), int(p.size()));
    dlg.Create();
    ASSERT_EQ(dlg.GetCount(CCopyDevSetDlg::IDC_SOURCE), 4);
    EXPECT_EQ(dlg.GetItemText(CCopyDevSetDlg::IDC_SOURCE, 1), "No02:unit 2");
    ASSERT_EQ(dlg.GetCount(CCopyDevSetDlg::IDC_DESTINATIONS), 2);
    EXPECT_EQ(dlg.GetItemText(CCopyDevSetDlg::IDC_DESTINATIONS, 0), "No02:unit 2");
    // The number is the place among all devices, so the second destination is No04 and not No02 or
    // No03.
    EXPECT_EQ(dlg.GetItemText(CCopyDevSetDlg::IDC_DESTINATIONS, 1), "No04:unit 4");
    EXPECT_EQ(dlg.GetItemText(CCopyDevSetDlg::IDC_CHANNEL, 1), "Ch02");
    EXPECT_FALSE(dlg.IsEnabled(platform::IDOK));
    // Amplifier settings copy the chosen channel.
    dlg.Fire(CCopyDevSetDlg::IDC_AMPLIFIER, platform::Notify::Clicked);
    EXPECT_TRUE(dlg.IsEnabled(CCopyDevSetDlg::IDC_CHANNEL));
    dlg.SetCurSel(CCopyDevSetDlg::IDC_CHANNEL, 1);
    // Place 1 in the destination list is unit 4, because the source and the odd unit 3 are
    // skipped; hence p[3] below.
    dlg.SelectDestinations({1});
    ASSERT_TRUE(dlg.IsEnabled(platform::IDOK));
    dlg.Fire(platform::IDOK, platform::Notify::Clicked);
    EXPECT_EQ(devices[0]->copiedTo, std::vector<CDevice*>{p[3]});
    // The channel is the list place plus 1: entry 1, "Ch02", is sent as 2.
    EXPECT_EQ(devices[0]->param.channel, 2);
    EXPECT_EQ(devices[0]->param.measure, 0);
    EXPECT_FALSE(dlg.IsEnded()); // Close ends it
}

TEST(CopyDevSetDlg, RefusalsInTheirOrder)
{
    auto ui = dialogtest::Script();
    // The messages are expected in this order, and each is answered with OK. The check of
    // Remaining() at the end makes sure that none was left out.
    ui->ExpectMessage(DlgString(IDS_COPY_NO_SOURCE), platform::IDOK, platform::MB_OK)
        .ExpectMessage(DlgString(IDS_COPY_NO_DESTINATIONS), platform::IDOK, platform::MB_OK)
        .ExpectMessage(DlgString(IDS_COPY_NONE_SELECTED), platform::IDOK, platform::MB_OK)
        .ExpectMessage(DlgString(IDS_COPY_TOO_MANY), platform::IDOK, platform::MB_OK);
    {
        // SetData is never called, so this dialog has no source.
        CCopyDevSetDlg none;
        none.Create();
        none.Fire(platform::IDOK, platform::Notify::Clicked);
    }
    auto one = Devices(1);
    {
        const auto p = Pointers(one);
        CCopyDevSetDlg dlg;
        dlg.SetData(p.data(), 1);
        dlg.Create();
        EXPECT_FALSE(dlg.IsEnabled(platform::IDOK)); // a single device of its kind
        // Fire reaches the handler although the button is disabled, which is how the refusal
        // behind a grey OK can be tested.
        dlg.Fire(platform::IDOK, platform::Notify::Clicked);
    }
    // One source and 1025 destinations. No channels also means no amplifier box, though the flag
    // for it is set.
    auto many = Devices(1026, 0);
    const auto p = Pointers(many);
    CCopyDevSetDlg dlg;
    dlg.SetData(p.data(), int(p.size()));
    dlg.Create();
    EXPECT_FALSE(dlg.IsEnabled(CCopyDevSetDlg::IDC_AMPLIFIER)); // no channels
    // Nothing is selected in the list yet, so this press meets the "none selected" refusal and the
    // next one the "too many" refusal.
    dlg.Fire(platform::IDOK, platform::Notify::Clicked);
    std::vector<int> all;
    for (int i = 0; i < 1025; ++i)
        all.push_back(i);
    dlg.SelectDestinations(all);
    dlg.Fire(platform::IDOK, platform::Notify::Clicked);
    EXPECT_TRUE(many[0]->copiedTo.empty());
    EXPECT_EQ(ui->Remaining(), 0u);
}

TEST(CopyDevSetDlg, AFailedCopySaysSoAndTheClocksOfAllAreAdjusted)
{
    auto ui = dialogtest::Script();
    auto devices = Devices(3);
    // Any result other than 0 would do if it counts as a failure; 5 is just such a value.
    devices[0]->copyResult = 5;
    const auto p = Pointers(devices);
    CCopyDevSetDlg dlg;
    dlg.SetData(p.data(), int(p.size()));
    dlg.Create();
    dlg.Fire(CCopyDevSetDlg::IDC_SYSTEM, platform::Notify::Clicked);
    dlg.SelectDestinations({0});
    // The answer has to be scripted before the click, since the message comes up inside Fire.
    ui->ExpectMessage(DlgString(IDS_COPY_FAILED), platform::IDOK, platform::MB_OK);
    dlg.Fire(platform::IDOK, platform::Notify::Clicked);
    EXPECT_EQ(devices[0]->param.system, 1);
    // The clocks: every destination, chosen or not, then the source.
    ui->ExpectMessage(DlgString(IDS_TIME_SYNC_CONFIRM), platform::IDOK, platform::MB_OK)
        .ExpectMessage(DlgString(IDS_TIME_SYNC_DONE), platform::IDOK, platform::MB_OK);
    dlg.Fire(CCopyDevSetDlg::IDC_ADJUST_TIME, platform::Notify::Clicked);
    // Only p[1] was selected for the copy, yet p[2] is here as well: the adjustment ignores the
    // selection.
    EXPECT_EQ(devices[0]->adjusted, (std::vector<CDevice*>{p[1], p[2], p[0]}));
    // The question is asked again, but a result of 1 turns the closing message from done to
    // failed.
    devices[0]->adjustResult = 1;
    ui->ExpectMessage(DlgString(IDS_TIME_SYNC_CONFIRM), platform::IDOK, platform::MB_OK)
        .ExpectMessage(DlgString(IDS_TIME_SYNC_FAILED), platform::IDOK, platform::MB_OK);
    dlg.Fire(CCopyDevSetDlg::IDC_ADJUST_TIME, platform::Notify::Clicked);
    dialogtest::Shot(dlg.Widget(), "copy_settings");
}

} // namespace
