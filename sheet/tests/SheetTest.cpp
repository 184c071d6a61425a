// The sheet base: its record, the device lists and the selection, the
// channels and their numbers, the settings dialog's life and notices, and
// OnDraw's frame, title bar and client rectangle on a rendered image.
#include "sheet/Sheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetChannel.h"
#include "sheet/SheetDrawInfo.h"
#include "sheet/SheetSetDlg.h"
#include "testing/fakes/FakeDevice.h"

namespace {

// The message number handed to Init and to a channel's ShowSetting; the owner's queue receives the
// notices under it.
constexpr uint32_t kNotice = platform::WM_USER + 105;

// Carries the answer LoggingSheet gives for it in IsUsableDevice. The flag is public and not
// const, so a test can change it after the fixture has built the device.
class NamedDevice : public FakeDevice {
public:
    explicit NamedDevice(bool usable) : usable(usable) {}
    bool usable;
};

// A sheet that uses only the devices marked usable and logs what it is told.
class LoggingSheet : public CSheet {
public:
    using CSheet::AddChannel;
    // Calls in the order they came: "change(old,new)" with "-" for no device, and "list" for a
    // changed device list.
    std::vector<std::string> log;
    // Holds copies of the rectangles, one for each OnClientDraw, so a later draw leaves earlier
    // entries as they were.
    std::vector<platform::Rect> clients;
    int dialogsMade = 0;

protected:
    // The cast is unchecked: a device given to this sheet must be a NamedDevice.
    bool IsUsableDevice(CDevice* device) override { return static_cast<NamedDevice*>(device)->usable; }
    void OnChangeDevice(CDevice* oldDevice, CDevice* newDevice) override
    {
        log.push_back("change(" + Name(oldDevice) + "," + Name(newDevice) + ")");
    }
    void OnChangeDeviceList() override { log.push_back("list"); }
    void OnClientDraw(CSheetDrawInfo*, platform::Rect* client) override { clients.push_back(*client); }
    CSheetSetDlg* CreateSheetSetDlg(platform::MessageTarget* parent) override
    {
        // Counts the request, then lets the base class make the real dialog, so the tests see its
        // genuine behaviour.
        ++dialogsMade;
        return CSheet::CreateSheetSetDlg(parent);
    }

private:
    static std::string Name(CDevice* d) { return d ? d->GetDevComment() : "-"; }
};

// Gives each test four devices, of which A, C and D are usable and B is not, and a sheet numbered
// 3 that starts without a record or devices. B's place in the middle makes the full and usable
// indexes differ: D is 3 in one and 2 in the other.
class SheetBase : public ::testing::Test {
protected:
    SheetBase()
    {
        const char* names[] = {"A", "B", "C", "D"};
        const bool usable[] = {true, false, true, true};
        for (int i = 0; i < 4; ++i) {
            devices.push_back(std::make_unique<NamedDevice>(usable[i]));
            devices.back()->SetDevComment(names[i]);
        }
        sheet.Init(nullptr, &owner, kNotice, nullptr, 3);
    }
    CDevice* Dev(int i) { return devices[size_t(i)].get(); }
    std::vector<CDevice*> All() { return {Dev(0), Dev(1), Dev(2), Dev(3)}; }
    // Joins the device names of one list in order, so that a whole list compares as a short string
    // such as "ACD". It reads through the sheet's count and index getters, which checks those as
    // well.
    std::string Names(bool usable)
    {
        std::string out;
        const int n = usable ? sheet.GetUsableDeviceCount() : sheet.GetDeviceCount();
        for (int i = 0; i < n; ++i)
            out += (usable ? sheet.GetUsableDevice(i) : sheet.GetDevice(i))->GetDevComment();
        return out;
    }

    // Members are destroyed in reverse order: the sheet goes first, while the owner and the
    // devices it was given still exist.
    std::vector<std::unique_ptr<NamedDevice>> devices;
    platform::QueueTarget owner;
    LoggingSheet sheet;
};

} // namespace

TEST_F(SheetBase, InitWithoutARecordNamesTheSheetAfterItsNumber)
{
    EXPECT_EQ(sheet.GetInfoPtr()->GetName(), "Sheet3");
    EXPECT_EQ(sheet.GetInfo().GetSetting1(), 100);
    EXPECT_EQ(sheet.GetInfo().GetSetting2(), 0);
    EXPECT_EQ(sheet.GetInfo().GetSetting3(), 0);
    EXPECT_EQ(sheet.GetSheetID(), 0);
    EXPECT_EQ(sheet.GetSettingChannel(), 0);

    // A record is taken whole, bytes the sheet does not know included.
    SHEET_INFO stored;
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a lost or shifted
    // byte shows. The cast wraps: i = 37 gives 260, stored as 4.
    for (size_t i = 0; i < stored.size(); ++i)
        stored.SetU8(i, uint8_t(i * 7 + 1));
    LoggingSheet other;
    other.Init(nullptr, nullptr, 0, &stored, 9);
    EXPECT_EQ(other.GetInfo(), stored);
}

TEST_F(SheetBase, UsableListsFollowAddsAndDeletes)
{
    // Each step: the action, then the full list, the usable list, the selection.
    for (int i = 0; i < 4; ++i)
        sheet.AddDevice(Dev(i));
    // A null device is ignored without a notice: the log below holds four "list" entries for the
    // four real devices.
    sheet.AddDevice(nullptr);
    EXPECT_EQ(Names(false), "ABCD");
    EXPECT_EQ(Names(true), "ACD");
    EXPECT_EQ(sheet.GetSelectedDevice(), Dev(0));
    // The first usable device is selected at once, and its change is told before the list's.
    // Adding the unusable B still reports a changed list.
    EXPECT_EQ(sheet.log, (std::vector<std::string>{"change(-,A)", "list", "list", "list", "list"}));

    struct Step {
        int index;
        const char* all;
        const char* usable;
        const char* selected;
        int selectedIndex;
    } steps[] = {
        {1, "ACD", "ACD", "A", 0}, // an unusable device goes from the full list only
        {1, "AD", "AD", "A", 0},   // a usable one from both
        {0, "D", "D", "D", 0},     // the selected one: the first usable is selected
        {0, "", "", "-", -1},
    };
    // The steps build on one another, and an index counts in the list the previous step left.
    // Index 1 therefore removes B from "ABCD" first and then C from "ACD".
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        sheet.DeleteDevice(s.index);
        EXPECT_EQ(Names(false), s.all);
        EXPECT_EQ(Names(true), s.usable);
        EXPECT_EQ(sheet.GetSelectedDevice() ? sheet.GetSelectedDevice()->GetDevComment() : "-", s.selected);
        EXPECT_EQ(sheet.GetSelectedDeviceIndex(), s.selectedIndex);
    }
    EXPECT_EQ(sheet.GetDevice(0), nullptr);
    EXPECT_EQ(sheet.GetUsableDevice(-1), nullptr);
}

TEST_F(SheetBase, DeletingOutsideTheListEmptiesBothListsAndTheSelection)
{
    const std::vector<CDevice*> all = All();
    sheet.SetDeviceList(all.data(), 4);
    ASSERT_EQ(sheet.GetUsableDeviceCount(), 3);
    // Drops what SetDeviceList logged, leaving only the effects of the deletion.
    sheet.log.clear();
    // An index outside the list clears everything instead of being ignored.
    sheet.DeleteDevice(-1);
    EXPECT_EQ(sheet.GetDeviceCount(), 0);
    EXPECT_EQ(sheet.GetUsableDeviceCount(), 0) << "no usable device the program no longer has";
    EXPECT_EQ(sheet.GetSelectedDevice(), nullptr);
    EXPECT_EQ(sheet.GetSelectedDeviceIndex(), -1);
    // One change to no device and one list notice, although four devices went.
    EXPECT_EQ(sheet.log, (std::vector<std::string>{"change(A,-)", "list"}));
}

TEST_F(SheetBase, ADeviceListedTwiceStaysUsableWhileTheFullListHoldsIt)
{
    sheet.AddDevice(Dev(0));
    sheet.AddDevice(Dev(2));
    sheet.AddDevice(Dev(0));
    // The usable list keeps duplicates too, in the order of the full list.
    ASSERT_EQ(Names(true), "ACA");
    // Takes the second A. The first is still listed, so the selection has no reason to move.
    sheet.DeleteDevice(2);
    EXPECT_EQ(Names(true), "AC");
    EXPECT_EQ(sheet.GetSelectedDevice(), Dev(0));
    // Now the last A goes, and the selection passes to C, the first usable device left.
    sheet.DeleteDevice(0);
    EXPECT_EQ(Names(true), "C");
    EXPECT_EQ(sheet.GetSelectedDevice(), Dev(2));
}

TEST_F(SheetBase, SetDeviceListKeepsASelectionThatStaysUsable)
{
    const std::vector<CDevice*> all = All();
    sheet.SetDeviceList(all.data(), 4);
    // The index counts in the usable list "ACD", not in the full list, where 2 would be C.
    ASSERT_NE(sheet.SelectDevice(2), nullptr); // D
    sheet.log.clear();
    sheet.SetDeviceList(all.data(), 4);
    EXPECT_EQ(sheet.GetSelectedDevice(), Dev(3));
    EXPECT_EQ(sheet.log, std::vector<std::string>{"list"}) << "the same devices: no change of device";

    const std::vector<CDevice*> fewer = {Dev(1), Dev(2)};
    // D is no longer listed and B is unusable, so the selection falls to C.
    sheet.SetDeviceList(fewer.data(), 2);
    EXPECT_EQ(sheet.GetSelectedDevice(), Dev(2));
    EXPECT_EQ(sheet.log.back(), "list");
    // Entry 0 is the "list" of the earlier call; this call added the change first and its own
    // "list" after it.
    EXPECT_EQ(sheet.log[1], "change(D,C)");
}

TEST_F(SheetBase, SelectingTheSelectedDeviceStillTellsTheSheet)
{
    sheet.AddDevice(Dev(0));
    sheet.log.clear();
    EXPECT_EQ(sheet.SelectDevice(0), Dev(0));
    // Selecting has no shortcut for the same device, unlike SetDeviceList, which reports no change
    // when the selection stays.
    EXPECT_EQ(sheet.log, std::vector<std::string>{"change(A,A)"});
    EXPECT_EQ(sheet.SelectDevice(1), nullptr);
    EXPECT_EQ(sheet.SelectDevice(-1), nullptr);
    EXPECT_EQ(sheet.log.size(), 1u) << "an index outside the usable list changes nothing";
}

TEST_F(SheetBase, ASheetThatUsesNoDeviceHasNoSelection)
{
    // Cleared before the list is set, so the sheet finds no usable device when it first receives
    // them.
    for (auto& d : devices)
        d->usable = false;
    const std::vector<CDevice*> all = All();
    sheet.SetDeviceList(all.data(), 4);
    // Unusable devices stay in the full list; only the usable list and the selection are empty.
    EXPECT_EQ(sheet.GetDeviceCount(), 4);
    EXPECT_EQ(sheet.GetUsableDeviceCount(), 0);
    EXPECT_EQ(sheet.GetSelectedDevice(), nullptr);
    EXPECT_EQ(sheet.GetDevice(), nullptr);
}

TEST_F(SheetBase, ChannelNumbersNameHolderPositionsFromOne)
{
    SHEET_CHANNEL_INF a, b;
    // The first byte marks each record, so a channel can be recognised after its position has
    // changed.
    a.SetU8(0, 0xA);
    b.SetU8(0, 0xB);
    sheet.AddChannel(&a);
    sheet.AddChannel(&b);
    // A null record still adds a channel; its first byte reads 0 below.
    sheet.AddChannel(nullptr);
    ASSERT_EQ(sheet.GetChannelCount(), 3);
    EXPECT_EQ(sheet.GetChannelInfo(0)->U8(0), 0xA);
    EXPECT_EQ(sheet.GetChannelInfo(1)->U8(0), 0xB);
    EXPECT_EQ(sheet.GetChannelInfo(2)->U8(0), 0);
    // Positions count from zero, so with three channels 3 is already past the end, while
    // ShowSetting's numbers run from 1 to 3.
    EXPECT_EQ(sheet.GetChannelInfo(3), nullptr);
    EXPECT_EQ(sheet.QueryDeleteChannel(0), 0);

    // Number 2 is the second channel; numbers outside 1..count show nothing.
    owner.Clear();
    EXPECT_EQ(sheet.ShowSetting(2, nullptr), 1);
    EXPECT_EQ(sheet.GetSettingChannel(), 2);
    // The channel's dialog is applied as it shows (event 4), then the sheet
    // says which channel's settings are shown.
    const auto applied = owner.Pop();
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(applied->wParam, 4u);
    const auto shown = owner.Pop();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->msg, kNotice);
    EXPECT_EQ(shown->wParam, 1u);
    // The second value is the channel's number, counted from 1, not its position.
    EXPECT_EQ(shown->lParam, 2);
    EXPECT_EQ(sheet.ShowSetting(2, nullptr), 0) << "shown already";
    EXPECT_EQ(sheet.ShowSetting(0, nullptr), 0);
    // One more than the count of three, so it names no channel.
    EXPECT_EQ(sheet.ShowSetting(4, nullptr), 0);
    EXPECT_EQ(sheet.HideSetting(), 1);
    // Hiding sets the shown channel to -1, which is why number 2 can be shown anew after the
    // deletion below.
    EXPECT_EQ(sheet.GetSettingChannel(), -1);

    // Deleting the first renumbers the others after their places.
    sheet.DeleteChannel(0);
    ASSERT_EQ(sheet.GetChannelCount(), 2);
    EXPECT_EQ(sheet.GetChannelInfo(0)->U8(0), 0xB);
    // Number 2 now means the channel added with a null record; before the deletion it meant the
    // one marked 0xB.
    EXPECT_EQ(sheet.ShowSetting(2, nullptr), 1);
    // A position outside the holder is ignored here, whereas DeleteDevice empties the device
    // lists.
    sheet.DeleteChannel(7); // nothing there
    EXPECT_EQ(sheet.GetChannelCount(), 2);
}

TEST_F(SheetBase, AChannelCopyDoesNotShareItsDialog)
{
    CSheetChannel channel;
    SHEET_CHANNEL_INF inf;
    inf.SetU8(5, 9);
    channel.Init(&sheet, inf);
    channel.SetChannel(4);
    channel.SetItemData(77);
    // The dialog must exist before the copies are made, or there would be nothing for them to
    // share wrongly.
    channel.ShowSetting(nullptr, kNotice, &owner);
    {
        CSheetChannel copy(channel);
        EXPECT_EQ(copy.GetChannel(), 4);
        EXPECT_EQ(copy.GetItemData(), 77u);
        EXPECT_EQ(copy.GetChannelInfo()->U8(5), 9);
        EXPECT_EQ(copy.GetSheet(), &sheet);
        CSheetChannel assigned;
        assigned = channel;
        EXPECT_EQ(assigned.GetChannel(), 4);
    } // the copies go without taking the channel's dialog with them
    // A result of 1 means there was still a shown dialog to hide, so destroying the copies left it
    // alone.
    EXPECT_EQ(channel.HideSetting(), 1);
}

TEST_F(SheetBase, TheSettingsDialogIsMadeOnceAndItsStartPostsEventOneOnce)
{
    owner.Clear();
    // The number -1 asks for the sheet's own settings rather than a channel's.
    EXPECT_EQ(sheet.ShowSetting(-1, nullptr), 1);
    ASSERT_NE(sheet.GetSettingDialog(), nullptr);
    EXPECT_TRUE(sheet.GetSettingDialog()->IsWindow());
    EXPECT_EQ(sheet.GetSettingChannel(), -1);
    CSize size;
    EXPECT_EQ(sheet.GetSettingSize(size), 1);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(sheet.HideSetting(), 1);
    EXPECT_EQ(sheet.ShowSetting(-1, nullptr), 1);
    // Shown twice but created once: hiding keeps the dialog for the next show.
    EXPECT_EQ(sheet.dialogsMade, 1);

    // The dialog's start: (1, 0) once; each show: (1, -1). The base dialog
    // moves no value, so hiding it tells nobody of a change.
    std::vector<std::pair<uintptr_t, intptr_t>> notices;
    // Empties the queue as well as collecting it, so later pops see only what follows.
    while (auto m = owner.Pop())
        notices.emplace_back(m->wParam, m->lParam);
    EXPECT_EQ(notices, (std::vector<std::pair<uintptr_t, intptr_t>>{{1, 0}, {1, -1}, {1, -1}}));

    // Its OK neither closes nor hides it; event 2 through the sheet adds a channel.
    sheet.GetSettingDialog()->Fire(platform::IDOK, platform::Notify::Clicked);
    EXPECT_TRUE(sheet.GetSettingDialog()->IsVisible());
    // Passes an event to the sheet as the dialog would: the sheet adds the channel itself and
    // hands both values on to the owner.
    sheet.GetSettingDialog()->DoCallBackFunc(2, 5);
    EXPECT_EQ(sheet.GetChannelCount(), 1);
    // The queue was drained before the OK click, so finding event 2 first also shows that the
    // click posted nothing.
    const auto added = owner.Pop();
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->wParam, 2u);
    EXPECT_EQ(added->lParam, 5);
}

// OnDraw on a rendered image: the background, the sunken frame, the title
// bar with its name, and the client rectangle handed on.
TEST_F(SheetBase, OnDrawPaintsTheFrameAndTitleBarAndHandsOnTheRest)
{
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(300, 200));
    platform::DrawContext dc(bitmap);
    // Green appears in none of the colours set below, so a pixel that is still green was not
    // painted.
    dc.FillSolidRect(platform::Rect{0, 0, 300, 200}, 0x00FF00);
    platform::Font medium;
    medium.height = 14;
    // Six wide letters leave enough text pixels for the count further down.
    sheet.GetInfoPtr()->SetName("WWWWWW");

    CSheetDrawInfo info;
    info.SetDC(&dc);
    info.SetSheetRect(platform::Rect{10, 20, 210, 170});
    info.SetBackColor(0x402010);
    info.SetTitleBarBackColor(0x404040);
    info.SetTitleBarFontColor(0xFFFFFF);
    info.SetMediumFont(&medium);
    info.SetTitleBarHeight(20);
    info.SetBorderLineSize(1);

    // Neither frame nor title bar: the sheet less one pixel right and bottom.
    sheet.OnDraw(&info);
    ASSERT_EQ(sheet.clients.size(), 1u);
    // Right is 210 - 1 = 209 and bottom is 170 - 1 = 169; left and top stay as given.
    EXPECT_EQ(sheet.clients.back(), (platform::Rect{10, 20, 209, 169}));
    EXPECT_EQ(bitmap.GetPixel(100, 100), 0x402010u);
    EXPECT_EQ(bitmap.GetPixel(209, 100), 0x00FF00u) << "the last column is left alone";

    info.SetFrameLineVisible(1);
    info.SetTitleBarVisible(1);
    sheet.OnDraw(&info);
    // Frame: one pixel in, then a title bar of 20 and one pixel more.
    EXPECT_EQ(sheet.clients.back(), (platform::Rect{11, 21 + 20 + 1, 208, 168}));
    // The sheet remembers the whole rectangle it was given, not the reduced one.
    EXPECT_EQ(sheet.GetSheetRect(), (platform::Rect{10, 20, 210, 170}));
    EXPECT_EQ(bitmap.GetPixel(100, 20), 0x000000u) << "dark top edge";
    EXPECT_EQ(bitmap.GetPixel(10, 100), 0x000000u) << "dark left edge";
    EXPECT_EQ(bitmap.GetPixel(100, 169), 0xFFFFFFu) << "light bottom edge";
    // The same pixel was still green after the first draw: the column left free there is where the
    // frame's edge goes.
    EXPECT_EQ(bitmap.GetPixel(209, 100), 0xFFFFFFu) << "light right edge";
    EXPECT_EQ(bitmap.GetPixel(200, 30), 0x404040u) << "the title bar";
    EXPECT_EQ(bitmap.GetPixel(100, 100), 0x402010u) << "the client keeps the back colour";
    int named = 0;
    // The scanned area lies inside the title bar, clear of the frame and of the line below, so a
    // pixel of another colour belongs to the name.
    for (int y = 22; y < 40; ++y)
        for (int x = 12; x < 110; ++x)
            named += bitmap.GetPixel(x, y) != 0x404040u ? 1 : 0;
    EXPECT_GT(named, 40) << "the name written in the title bar";
    // The bar fills rows 21 to 40, so its line is on row 41 and the client begins at 42.
    EXPECT_EQ(bitmap.GetPixel(150, 41), 0xFFFFFFu) << "the line under the title bar";
}
