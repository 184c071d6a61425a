// The device object's identity, channels, opening and closing, settings
// windows and the recently used connections.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <thread>

#include "TempIni.h"
#include "framework/Amp.h"
#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Socket.h"
#include "testing/fakes/FakeDevice.h"
#include "testing/fakes/FakeSettingDlg.h"

namespace {

// Gives a test its own ini and working folder, and a queue that collects the notices a device
// posts. As members of the fixture they outlive the devices declared in a test body, so a device
// can still use both while it is being destroyed.
class DeviceTest : public ::testing::Test {
protected:
    // Written before any device exists, so that temporary recordings go to the test's folder.
    void SetUp() override { m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string()); }
    TempIni m_ini;
    platform::QueueTarget m_queue;
};

// A device whose settings windows are test windows.
class WindowedDevice : public FakeDevice {
public:
    using CDevice::SetDevSetDlg;
};

} // namespace

// Minus one stands for no index, no status and no setting channel, because 0 is a real value for
// all three: a device can be opened as index 0, an open device has status 0, and channel 0 is a
// valid setting target.
TEST_F(DeviceTest, FreshDeviceIsClosed)
{
    FakeDevice dev;
    EXPECT_EQ(dev.GetIndex(), -1);
    EXPECT_EQ(dev.GetOpenMode(), 0);
    EXPECT_EQ(dev.GetDeviceStatus(), -1);
    EXPECT_EQ(dev.GetMaxAmpNum(), 1);
    EXPECT_EQ(dev.GetAmpNum(), 0);
    EXPECT_EQ(dev.GetSamplingRate(), 100000u);
    EXPECT_EQ(dev.GetSettingChannel(), -1);
    EXPECT_EQ(dev.GetCmdWaitTimeout(), 10000);
    EXPECT_EQ(dev.Close(), 1); // safe on a device never opened
}

TEST_F(DeviceTest, CommandWaitTimeOutComesFromTheIni)
{
    m_ini.Write("SYSTEM", "SET_CMD_WAIT_TIMEOUT", "2500");
    // A new device is made for each check, so the result does not depend on whether the ini is
    // read at construction or later. Zero and negative values fall back to 10000 instead of giving
    // a wait that ends at once.
    EXPECT_EQ(FakeDevice().GetCmdWaitTimeout(), 2500);
    m_ini.Write("SYSTEM", "SET_CMD_WAIT_TIMEOUT", "0");
    EXPECT_EQ(FakeDevice().GetCmdWaitTimeout(), 10000);
    m_ini.Write("SYSTEM", "SET_CMD_WAIT_TIMEOUT", "-5");
    EXPECT_EQ(FakeDevice().GetCmdWaitTimeout(), 10000);
}

TEST_F(DeviceTest, ChannelNumbersOutsideTheTableGiveNeutralValues)
{
    FakeDevice dev;
    dev.AddChannel(1, 5);
    dev.AddChannel(3, 8); // channel 2 stays empty
    // These are the four ways to miss a channel: negative, zero (channels count from one), a gap
    // in the table, and one past the last channel.
    for (int ch : {-1, 0, 2, 4}) {
        SCOPED_TRACE(ch);
        AMP_INF inf;
        DISP_RANGE range;
        EXPECT_EQ(dev.IsAmpExist(ch), 0);
        EXPECT_EQ(dev.GetAmpType(ch), 0);
        EXPECT_EQ(dev.GetAmpInf(ch, inf), 0);
        EXPECT_EQ(dev.GetAmpInfPtr(ch), nullptr);
        EXPECT_EQ(dev.GetAmpPtr(ch), nullptr);
        EXPECT_EQ(dev.GetAmpDecPoint(ch), -1);
        EXPECT_EQ(dev.GetAmpEnable(ch), 0);
        EXPECT_EQ(dev.SetAmpEnable(ch, 1), 0);
        EXPECT_EQ(dev.GetAmpDispInf(ch, range), 0);
        EXPECT_EQ(dev.GetChComment(ch), "");
        EXPECT_EQ(dev.GetItemData(ch), 0xFFFFFFFFu);
        EXPECT_EQ(dev.GetAlarmCount(ch), -1);
        // Without a channel there is no scaling to apply, so the raw value comes back as it is.
        // The cast selects the 32-bit integer overload among those taking a double or a pointer.
        EXPECT_DOUBLE_EQ(dev.Calc(ch, int32_t(7)), 7.0);
    }
    EXPECT_EQ(dev.GetChDataIndex(0), -1);
    EXPECT_EQ(dev.GetChDataIndex(4), -1);
    EXPECT_EQ(dev.GetAmpType(3), 8);
}

TEST_F(DeviceTest, SetAmpInfNeedsTheSameAmplifierType)
{
    FakeDevice dev;
    dev.AddChannel(1, 5);
    AMP_INF inf;
    dev.GetAmpInf(1, inf);
    inf.SetComment("Inlet");
    // The device has type 5 here, so the record is refused as a whole: the comment it carries must
    // not get through either.
    inf.SetAmpType(6);
    EXPECT_EQ(dev.SetAmpInf(1, inf), 0);
    EXPECT_EQ(dev.GetChComment(1), "");
    inf.SetAmpType(5);
    EXPECT_EQ(dev.SetAmpInf(1, inf), 1);
    EXPECT_EQ(dev.GetChComment(1), "Inlet");
}

TEST_F(DeviceTest, DataChannelIndexFollowsEnabledChannels)
{
    FakeDevice dev;
    for (int ch = 1; ch <= 5; ++ch)
        dev.AddChannel(ch, 1);
    for (int ch : {1, 3, 4})
        dev.GetAmpPtr(ch)->SetAmpEnable(1);
    // The channels were enabled through their own objects, not through the device, so the data
    // positions are worked out anew before they are read.
    dev.SetChDataIndex();
    EXPECT_EQ(dev.GetDataChannelCount(), 3);
    EXPECT_EQ(dev.GetDataChannel(0), 1);
    EXPECT_EQ(dev.GetDataChannel(1), 3);
    EXPECT_EQ(dev.GetDataChannel(2), 4);
    // Only positions 0 to 2 are filled. The 0 given past them is no channel number, so it cannot
    // be taken for a channel.
    EXPECT_EQ(dev.GetDataChannel(3), 0);
    // Channels 1, 3 and 4 get positions 0, 1 and 2. The disabled channels 2 and 5 also answer 0,
    // the same as channel 1, so a caller has to check separately that a channel is enabled.
    const int expected[] = {0, 0, 1, 2, 0};
    for (int ch = 1; ch <= 5; ++ch)
        EXPECT_EQ(dev.GetChDataIndex(ch), expected[ch - 1]) << ch;
    EXPECT_EQ(dev.CountEnableAmp(), 3);
    EXPECT_EQ(dev.Common().GetRecordedChannels(), 3);
    // In this format a channel takes two places in a line. Channel 4 has position 2, so its values
    // stand at 2 * 2 = 4 and 2 * 2 + 1 = 5.
    dev.Common().SetDataFormat(1);
    EXPECT_EQ(dev.GetChDataIndex(4, 1), 5);
    EXPECT_EQ(dev.GetChDataIndex(4, 0), 4);
}

TEST_F(DeviceTest, SamplingRateAndTimeRevision)
{
    FakeDevice dev;
    EXPECT_EQ(dev.SetSamplingRate(0), 0);
    EXPECT_EQ(dev.SetSamplingRate(1), 1);
    // The largest unsigned rate must not be mistaken for a negative one and refused along with
    // zero.
    EXPECT_EQ(dev.SetSamplingRate(0xFFFFFFFFu), 1);
    EXPECT_EQ(dev.GetSamplingRate(), 0xFFFFFFFFu);
    dev.SetTimeRevisionValue(40);
    // The revision value is kept in either mode but takes effect only in open mode 2; in mode 1 it
    // reads as 0.
    dev.SetOpenModeForTest(1);
    EXPECT_EQ(dev.GetTimeRevisionValue(), 0);
    dev.SetOpenModeForTest(2);
    EXPECT_EQ(dev.GetTimeRevisionValue(), 40);
    dev.SetSampleCount(100);
    // The revision of 40 samples shortens the recording, 100 - 40 = 60, and moves the cursor on, 5
    // + 40 = 45.
    EXPECT_EQ(dev.GetTimeAdjustedSampleCount(), 60);
    dev.SetCursorPos(5);
    EXPECT_EQ(dev.GetCursorPos(), 45);
}

TEST_F(DeviceTest, DataSizeAndCalcByDataType)
{
    FakeDevice dev;
    struct Case {
        int type;
        int dataSize;
        int sizeOfData;
    };
    // The unknown type 9 shows that the two size methods differ: GetDataSize falls back to 1 byte
    // and SizeOfData to 2. They cannot be swapped without checking the type.
    for (Case c : {Case{0, 1, 1}, Case{1, 2, 2}, Case{2, 4, 4}, Case{3, 4, 4}, Case{4, 8, 8}, Case{9, 1, 2}}) {
        dev.Common().SetDataType(c.type);
        EXPECT_EQ(dev.GetDataSize(), c.dataSize) << c.type;
        EXPECT_EQ(dev.SizeOfData(), c.sizeOfData) << c.type;
    }
    dev.AddChannel(1, 1);
    // The same bytes are read under two types. As a signed 16-bit value, FE FF is -2; as one
    // unsigned byte, FE is 254. Eight bytes are supplied so that even the widest type would stay
    // inside the array.
    const uint8_t word[] = {0xFE, 0xFF, 0, 0, 0, 0, 0, 0}; // -2 as int16
    dev.Common().SetDataType(1);
    EXPECT_DOUBLE_EQ(dev.Calc(1, static_cast<const void*>(word)), -2.0);
    dev.Common().SetDataType(0);
    EXPECT_DOUBLE_EQ(dev.Calc(1, static_cast<const void*>(word)), 254.0);
    // Starts at a value other than 0, so the check below proves that Calc writes it.
    int err = 5;
    EXPECT_DOUBLE_EQ(dev.Calc(1, 2.5, &err), 2.5);
    EXPECT_EQ(err, 0);
}

TEST_F(DeviceTest, LastErrorTexts)
{
    FakeDevice dev;
    // Filled beforehand to show that the text is cleared. Code 0 is a known code with an empty
    // text, so it answers 1, unlike the unknown codes below.
    std::string text = "x";
    EXPECT_EQ(dev.GetLastErrorStr(0, text), 1);
    EXPECT_EQ(text, "");
    struct Case {
        int code;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "Connecting error"},
        {2, 1, "BUSY:FMachine is running"},
        {16, 1, "Temporary file open error"},
        {27, 0, ""},
        {28, 1, "Application error"},
        {30, 1, "The error occurred when measuring."},
        {34, 1, "Command transmission request time-out."},
        {35, 1, "The command transmission request was refused because of other command "},
        {36, 0, ""},
        {37, 0, ""},
        {-1, 0, ""},
    };
    // The text variable is carried from case to case, so a code without a text must empty it;
    // otherwise the message of the case before would remain.
    for (const Case& c : cases) {
        EXPECT_EQ(dev.GetLastErrorStr(c.code, text), c.result) << c.code;
        EXPECT_EQ(text, c.text) << c.code;
    }
}

TEST_F(DeviceTest, DefaultChannelColours)
{
    // The table has 34 colours, 0 to 33, and higher numbers wrap round to the start.
    EXPECT_EQ(CDevice::GetDefaultChannelColor(34), CDevice::GetDefaultChannelColor(0));
    EXPECT_EQ(CDevice::GetDefaultChannelColor(0), 0x808080u);
    EXPECT_EQ(CDevice::GetDefaultChannelColor(1), 0x0000FFu);
    EXPECT_EQ(CDevice::GetDefaultChannelColor(32), 0xC7FFB1u);
    EXPECT_EQ(CDevice::GetDefaultChannelColor(33), 0xA0C8C8u);
    // A negative number is taken as unsigned before the remainder: 4294967295 % 34 is 17. A signed
    // remainder would give -1, an index in front of the table.
    EXPECT_EQ(CDevice::GetDefaultChannelColor(-1), CDevice::GetDefaultChannelColor(int(0xFFFFFFFFu % 34u)));
}

TEST_F(DeviceTest, WorkBuffers)
{
    FakeDevice dev;
    dev.SetMaxChannels(10);
    dev.Common().SetDataType(1);
    ASSERT_EQ(dev.InitWorkBuffer(0), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dev.WorkBufferSize(i), 40);
    // Initialising again replaces the buffers and may make them smaller, here from 40 to 22 bytes,
    // whereas ExpandWorkBuffer only lets them grow.
    ASSERT_EQ(dev.InitWorkBuffer(5), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dev.WorkBufferSize(i), 22);

    dev.SetLineBytes(20);
    dev.SetBlockBufSize(100);
    // The argument and the answer are numbers of lines, not bytes: 4 lines of 20 bytes make 80.
    // The caller must go by the answer, as it can differ from what was asked.
    EXPECT_EQ(dev.ExpandWorkBuffer(0, 4), 4);
    EXPECT_EQ(dev.WorkBufferSize(0), 80);
    EXPECT_EQ(dev.ExpandWorkBuffer(0, 2), 4);   // never shrinks
    // 50 lines would need 1000 bytes, but the limit of 100 holds only 100 / 20 = 5.
    EXPECT_EQ(dev.ExpandWorkBuffer(1, 50), 5);  // cut to the block buffer limit
    EXPECT_EQ(dev.WorkBufferSize(1), 100);
    EXPECT_EQ(dev.ExpandWorkBuffer(2, 50), 0);  // the third buffer does not grow
    EXPECT_EQ(dev.WorkBufferSize(2), 22);
}

TEST_F(DeviceTest, AddressTextByInterfaceType)
{
    FakeDevice dev;
    struct Case {
        int type;
        uint32_t addr;
        const char* text;
    };
    for (Case c : {Case{0, 0x0100007F, "127.0.0.1"}, Case{1, 12, "COM12"}, Case{2, 5, ""}, Case{3, 0, "IEEE1394"},
                   Case{4, 0, "PCI"}, Case{5, 0, "PCMCIA"}, Case{6, 0, ""}}) {
        dev.Common().SetInterfaceType(c.type);
        dev.Common().SetInterfaceAddress(c.addr);
        EXPECT_EQ(dev.GetDevAddrStr(), c.text) << c.type;
    }
}

TEST_F(DeviceTest, OpenByConnectionRecordOfOtherKindsChangesNothing)
{
    FakeDevice dev;
    // One device goes through all the kinds, so anything left behind by a refused open would show
    // in the next round as well.
    for (int16_t kind : {int16_t(0), tConnectInf::kUsb, int16_t(7)}) {
        tConnectInf inf;
        inf.SetKind(kind);
        EXPECT_EQ(dev.Open(inf, 0, &m_queue, CDevice::kNoticeMessage), 0);
        EXPECT_EQ(dev.IsOpen(), 0);
        EXPECT_EQ(dev.GetOpenMode(), 0);
    }
}

TEST_F(DeviceTest, MeasureOpenFillsTheCommonRecordAndPostsNothing)
{
    FakeDevice dev;
    // Set before opening, since the open device then reports this number of amplifiers.
    dev.SetMaxChannels(4);
    ASSERT_EQ(dev.Open(3, &m_queue, CDevice::kNoticeMessage, true), 1);
    EXPECT_EQ(dev.IsOpen(), 1);
    EXPECT_EQ(dev.IsConnect(), 1);
    EXPECT_EQ(dev.IsMeasureMode(), 1);
    EXPECT_EQ(dev.GetDeviceStatus(), 0);
    EXPECT_EQ(dev.GetAmpNum(), 4);
    const DEVICE_COMMON& c = *dev.GetDeviceCommonInf();
    EXPECT_EQ(c.GetTag(), "//PRIV-0004");
    EXPECT_EQ(c.GetLength(), 2320);
    EXPECT_EQ(c.GetIndex(), 3);
    EXPECT_EQ(c.GetInterfaceType(), 2);
    EXPECT_EQ(c.GetDataType(), 1);
    EXPECT_EQ(c.GetWord128(), 1);
    // The name is taken while the device is open, because the file has to be looked for again
    // after closing.
    const std::string tmp = dev.TmpRecFileName();
    EXPECT_TRUE(std::filesystem::exists(tmp));
    // Success is told by the return value alone. Only failed opens post a notice, as the failure
    // tests below show.
    EXPECT_EQ(m_queue.Count(), 0u);
    // Nothing was marked as modified, so closing also deletes the temporary recording.
    dev.Close();
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_EQ(dev.IsOpen(), 0);
    EXPECT_EQ(dev.IsConnect(), 0);
    EXPECT_EQ(dev.GetDeviceStatus(), -1);

    // A closed device can be opened again, with a new worker; so can an open one.
    ASSERT_EQ(dev.Open(3, &m_queue, CDevice::kNoticeMessage), 1);
    // Opened on purpose without closing first. The command below then proves that the worker of
    // this last open is really serving its queue, not merely running.
    ASSERT_EQ(dev.Open(3, &m_queue, CDevice::kNoticeMessage), 1);
    EXPECT_TRUE(dev.WorkerRunning());
    EXPECT_EQ(dev.SetCommand(12, "1", 1, 5000), 1);
    EXPECT_TRUE(dev.WaitForCommands(1, 5000));
    dev.Close();
    EXPECT_FALSE(dev.WorkerRunning());
}

TEST_F(DeviceTest, CloseKeepsATemporaryFileMarkedModified)
{
    FakeDevice dev;
    ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1);
    const std::string tmp = dev.TmpRecFileName();
    // Marks the recording as not yet saved. Closing must then leave the file on disk, or the
    // measured data would be lost.
    dev.SetModified(1);
    dev.Close();
    EXPECT_TRUE(std::filesystem::exists(tmp));
}

TEST_F(DeviceTest, OpenFailsWhenTheRecordFileCannotBeMade)
{
    FakeDevice dev;
    dev.failDataFile = true;
    EXPECT_EQ(dev.Open(1, &m_queue, CDevice::kNoticeMessage), 0);
    EXPECT_EQ(dev.GetLastError(), 16);
    EXPECT_EQ(dev.IsOpen(), 0);
    EXPECT_FALSE(dev.WorkerRunning());
    // A failure is also posted, for callers that do not look at the return value. The wait has a
    // time limit, so a missing notice fails the test rather than hanging it.
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 5000);
    ASSERT_TRUE(m);
    // This is -4 seen as an unsigned 32-bit number.
    EXPECT_EQ(m->wParam, 0xFFFFFFFCu);
    // The error code stands in the upper 16 bits and the device index in the lower: error 16 on
    // device 1 gives 1048577.
    EXPECT_EQ(m->lParam, (16 << 16) | 1);
}

TEST_F(DeviceTest, SerialOpenStoresThePortNumberEvenWhenThePortFails)
{
    FakeDevice dev;
    // The ini maps the port name to a path that does not exist in the test's folder, so the open
    // fails on any machine, whatever ports it has.
    m_ini.Write("SERIAL_PORTS", "COM12", (m_ini.Dir() / "no-such-tty").string());
    EXPECT_EQ(dev.Open("COM12", 0, &m_queue, CDevice::kNoticeMessage), 0);
    EXPECT_EQ(dev.Common().GetInterfaceType(), 1);
    EXPECT_EQ(dev.Common().GetInterfaceAddress(), 12u);
    EXPECT_EQ(dev.GetDevAddrStr(), "COM12");
    EXPECT_EQ(dev.GetLastError(), 1);
    EXPECT_EQ(dev.IsOpen(), 1); // left open, as the failure table says
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 5000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lParam, (1 << 16) | 0);
    // Needed here because a failed port leaves the device open, unlike a failed record file, after
    // which the device is closed.
    dev.Close();
}

TEST_F(DeviceTest, SecondConnectDoesNotOpenAgain)
{
    FakeDevice dev;
    // Connecting without an address opens no transport but still marks the device as connected,
    // which is enough to make the next call return early.
    EXPECT_EQ(dev.Connect(), 1);
    EXPECT_EQ(dev.Connect("COM99"), 1); // already connected: no transport is opened
    EXPECT_EQ(dev.IsConnect(), 1);
    dev.Disconnect();
    EXPECT_EQ(dev.IsConnect(), 0);
    EXPECT_EQ(dev.GetDeviceStatus(), -1);
}

TEST_F(DeviceTest, RecentAddressesMostRecentFirstWithoutDuplicates)
{
    CDevice::SetLastConnectAddr("10.0.0.1", nullptr);
    CDevice::SetLastConnectAddr("10.0.0.2", nullptr);
    // Using an address again moves it to the front rather than adding it twice. Null and an empty
    // type name lead to the same general list.
    CDevice::SetLastConnectAddr("10.0.0.1", "");
    std::vector<std::string> list;
    EXPECT_EQ(CDevice::GetRecentAddrList(list, nullptr), 2);
    EXPECT_EQ(list, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(CDevice::GetLastConnectAddr(nullptr), "10.0.0.1");
    EXPECT_EQ(m_ini.Read("NETWORK", "DEVICE_ADDRESS_1"), "10.0.0.1");

    // A type name selects a separate history, so this address does not displace the general ones.
    CDevice::SetLastConnectAddr("host-a", "TW8400");
    EXPECT_EQ(CDevice::GetLastConnectAddr("TW8400"), "host-a");
    CDevice::SetLastConnectComPort("COM4", nullptr);
    EXPECT_EQ(CDevice::GetLastConnectComPort(""), "COM4");
    EXPECT_EQ(m_ini.Read("SERIAL", "COM_PORT"), "COM4");
}

TEST_F(DeviceTest, RecentAddressCountOutsideItsRangeBehavesAsTwenty)
{
    for (const char* n : {"0", "150"}) {
        // There are 25 entries, more than the fallback of 20, so the list shows whether the count
        // was really cut. The entries are written again for each setting.
        for (int i = 1; i <= 25; ++i)
            m_ini.Write("NETWORK", ("DEVICE_ADDRESS_" + std::to_string(i)).c_str(), "h" + std::to_string(i));
        m_ini.Write("NETWORK", "RECENT_ADDR_NUM", n);
        std::vector<std::string> list;
        EXPECT_EQ(CDevice::GetRecentAddrList(list, nullptr), 20) << n;
    }
    m_ini.Write("NETWORK", "RECENT_ADDR_NUM", "3");
    // With a count of 3 the new address goes to place 1 and h1 to h3 move down to places 2 to 4.
    // Four entries are therefore stored, although the list read back stops at three.
    CDevice::SetLastConnectAddr("new", nullptr);
    std::vector<std::string> list;
    EXPECT_EQ(CDevice::GetRecentAddrList(list, nullptr), 3);
    EXPECT_EQ(list[0], "new");
    EXPECT_EQ(m_ini.Read("NETWORK", "DEVICE_ADDRESS_4"), "h3"); // the address and n older entries
}

TEST_F(DeviceTest, HideSettingWithAFailingApplyKeepsTheWindow)
{
    WindowedDevice dev;
    ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1);
    // As the device does not delete this window, the test does so at the end, after Close, when
    // the device has finished with it.
    auto* window = new FakeDevSetDlg; // the first window is not owned by the device
    dev.SetDevSetDlg(0, window);
    dev.SetSettingTarget(-1);
    // Hiding first asks the window to apply its settings. If that fails, the window stays visible
    // and the target stays as it was, so the user's input is not lost; only a successful apply
    // hides it and moves the target to 0.
    window->applyResult = 0;
    EXPECT_EQ(dev.HideSetting(1), 0);
    EXPECT_TRUE(window->state.visible);
    EXPECT_EQ(dev.GetSettingChannel(), -1);
    window->applyResult = 1;
    EXPECT_EQ(dev.HideSetting(1), 1);
    EXPECT_FALSE(window->state.visible);
    EXPECT_EQ(dev.GetSettingChannel(), 0);
    dev.Close();
    delete window;
}

TEST_F(DeviceTest, EnableSettingReachesTheWindowsOfTheTarget)
{
    WindowedDevice dev;
    FakeDevSetDlg first, second;
    dev.SetDevSetDlg(0, &first);
    dev.SetDevSetDlg(2, &second);
    // Target -1 belongs to the window in place 0. The window in place 2 must get no message while
    // this target is set.
    dev.SetSettingTarget(-1);
    dev.ShowSetting(-1, nullptr);
    ASSERT_EQ(first.state.posted.size(), 1u);
    EXPECT_EQ(first.state.posted[0].msg, 0x540u);
    EXPECT_EQ(first.state.posted[0].wParam, 1u);
    // The message carries the switch in wParam and the target in lParam.
    EXPECT_EQ(first.state.posted[0].lParam, -1);
    dev.EnableSetting(0);
    EXPECT_EQ(dev.IsSettingEnable(), 1);
    ASSERT_EQ(first.state.posted.size(), 2u);
    EXPECT_EQ(first.state.posted[1].wParam, 0u);
    EXPECT_TRUE(second.state.posted.empty());
    dev.EnableSetting(1);
    dev.EnableDevSetDlg(1);
    // EnableDevSetDlg posts to the same window but with lParam 0, where showing the setting sent
    // -1, so the receiver can tell the two apart.
    EXPECT_EQ(first.state.posted.back().lParam, 0);
    CSize size;
    EXPECT_EQ(dev.GetSettingSize(size), 1);
    EXPECT_EQ(size.cx, 320);
    // Both windows are local objects declared after the device and are destroyed before it. The
    // device has to forget them first, or its destructor would find dangling pointers.
    dev.SetDevSetDlg(0, nullptr);
    dev.SetDevSetDlg(2, nullptr);
}

TEST_F(DeviceTest, TreeImages)
{
    FakeDevice dev;
    // The types cover two that have a picture, one beyond the known ones (99) and a negative one.
    // Number 4 is left out to make a gap in the table.
    dev.AddChannel(1, 4);
    dev.AddChannel(2, 12);
    dev.AddChannel(3, 99);
    dev.AddChannel(5, -2);
    // Negative item numbers select pictures that belong to no channel. Those without a picture,
    // such as -5 and 0, answer -1.
    EXPECT_EQ(dev.GetTreeItemImage(-1, 1), 7);
    EXPECT_EQ(dev.GetTreeItemImage(-4, 0), 17);
    EXPECT_EQ(dev.GetTreeItemImage(-5, 0), -1);
    EXPECT_EQ(dev.GetTreeItemImage(0, 0), -1);
    EXPECT_EQ(dev.GetTreeItemImage(1, 0), 1);
    EXPECT_EQ(dev.GetTreeItemImage(2, 0), 3);
    EXPECT_EQ(dev.GetTreeItemImage(3, 0), -1);
    EXPECT_EQ(dev.GetTreeItemImage(4, 0), 10); // no channel object: amp type 0
    EXPECT_EQ(dev.GetTreeItemImage(5, 0), 6);
    // One past the last channel gives no picture, unlike the gap at 4, which is treated as
    // amplifier type 0.
    EXPECT_EQ(dev.GetTreeItemImage(6, 0), -1);
}

TEST_F(DeviceTest, SetAmpEnablePostsNoticeSix)
{
    FakeDevice dev;
    // The open gives the device the queue it posts to, so it must come before the change that is
    // to be reported.
    ASSERT_EQ(dev.Open(2, &m_queue, CDevice::kNoticeMessage), 1);
    dev.AddChannel(1, 1);
    EXPECT_EQ(dev.SetAmpEnable(1, 1), 1);
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 5000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, 6u);
    // The notice names the device, not the channel that changed: 2 is the index from the open.
    EXPECT_EQ(m->lParam, 2);
}

TEST_F(DeviceTest, ErrorLogLinesAreStampedWithTheDevice)
{
    // Set before the device is made and opened, so that the log name is known by the time the path
    // is built.
    m_ini.Write("FILE", "ERROR_LOG_FILE", "DevcoreTest.log");
    FakeDevice dev;
    ASSERT_EQ(dev.Open(7, &m_queue, CDevice::kNoticeMessage), 1);
    const std::string path = dev.ErrorLogPath();
    ASSERT_FALSE(path.empty());
    // The device index, padded to two digits, goes in front of the configured name, so devices
    // sharing one ini write to separate files.
    EXPECT_NE(path.find("Dev07_DevcoreTest.log"), std::string::npos);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), m_ini.Dir()) << "the test's own log folder";
    EXPECT_GT(dev.PutErrorLog("value %d\n", 42), 0);
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // The stamp in front of the text holds the time and then the device number, this time without
    // padding.
    EXPECT_NE(line.find("(Dev:7)value 42"), std::string::npos) << line;
    // A four-digit year followed by a slash puts the slash at position 4.
    EXPECT_EQ(line[4], '/');
    dev.Close();
    std::filesystem::remove(path);
}

TEST_F(DeviceTest, LanOpenConnectsAndRemembersTheAddress)
{
    platform::TcpSocket listener;
    // Port 0 lets the system pick a free port. No accept is needed: the system completes
    // connections to a listening socket by itself and keeps them in its backlog.
    ASSERT_TRUE(listener.Listen(0, 4, true));
    FakeDevice dev;
    ASSERT_EQ(dev.Open("127.0.0.1", listener.LocalPort(), 1, &m_queue, CDevice::kNoticeMessage), 1);
    EXPECT_EQ(dev.IsConnect(), 1);
    EXPECT_EQ(dev.Common().GetInterfaceType(), 0);
    EXPECT_EQ(dev.GetDevAddrStr(), "127.0.0.1");
    // Until the instrument supplies a comment of its own, the address serves as one.
    EXPECT_EQ(dev.GetDevComment(), "127.0.0.1");
    EXPECT_EQ(CDevice::GetLastConnectAddr(nullptr), "127.0.0.1");
    dev.Close();
    EXPECT_EQ(dev.IsConnect(), 0);
}

TEST_F(DeviceTest, LanOpenToAClosedPortFailsWithConnectingError)
{
    uint16_t port = 0;
    {
        // The port is taken from a listener that is closed again at the end of the block, so the
        // number is valid but nothing is likely to be listening on it.
        platform::TcpSocket listener;
        ASSERT_TRUE(listener.Listen(0, 1, true));
        port = listener.LocalPort();
    }
    FakeDevice dev;
    EXPECT_EQ(dev.Open("127.0.0.1", port, 2, &m_queue, CDevice::kNoticeMessage), 0);
    EXPECT_EQ(dev.GetLastError(), 1);
    EXPECT_EQ(dev.IsConnect(), 0);
    EXPECT_FALSE(dev.WorkerRunning());
    // An address is remembered only after a successful connection, so a mistyped one does not
    // enter the history.
    EXPECT_EQ(CDevice::GetLastConnectAddr(nullptr), "");
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 5000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lParam, (1 << 16) | 2);
}

TEST_F(DeviceTest, FailedRepairOpenKeepsTheRecordingFile)
{
    const auto file = m_ini.Dir() / "left-behind.tmp";
    { std::ofstream(file) << std::string(4000, 'r'); }
    FakeDevice dev;
    uint32_t rate = 7;
    // The base LoadHeader reads nothing, so the open fails after the file opened.
    EXPECT_EQ(dev.Open(file.string().c_str(), 0, &m_queue, CDevice::kNoticeMessage, &rate), 0);
    // A failed open must neither delete nor shorten the file, since it is the recording to be
    // repaired. An ordinary close removes an unmodified temporary file, so this path has to be
    // kept apart from it.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 4000u);
    EXPECT_EQ(dev.IsOpen(), 0);

    EXPECT_EQ(dev.Open((m_ini.Dir() / "none.tmp").string().c_str(), 0, &m_queue, CDevice::kNoticeMessage, &rate), 0);
}

TEST_F(DeviceTest, DeviceLevelAlarmsNeedAnalyseModeOrAnInitialisedDevice)
{
    FakeDevice dev;
    dev.AddChannel(1, 1);
    dev.AddChannel(2, 1);
    EXPECT_EQ(dev.SetAlarmInf(1, 1, 5.0, 0, 0.0, 0), 0); // neither mode
    // Being initialised is enough by itself; no analyse mode is set in this test.
    dev.SetInitedForTest(1);
    EXPECT_EQ(dev.SetAlarmInf(1, 1, 5.0, 0, 0.0, 0), 1); // adds alarm 1
    EXPECT_EQ(dev.GetAlarmCount(1), 1);
    // The form without an alarm number works on alarm 1: the first call adds it and a later one
    // changes its limits, so the count stays at 1.
    EXPECT_EQ(dev.SetAlarmInf(1, 1, 6.0, 0, 0.0, 0), 1); // replaces alarm 1
    int upOn = 0, loOn = 0;
    double up = 0, lo = 0;
    ASSERT_EQ(dev.GetAlarmInf(1, upOn, up, loOn, lo), 1);
    EXPECT_DOUBLE_EQ(up, 6.0);
    // The form with an alarm number changes existing alarms only. Number 3 is unknown, so nothing
    // is stored, yet the answer is still 1; a caller cannot tell from it whether an alarm was set.
    EXPECT_EQ(dev.SetAlarmInf(1, 3, 1, 1.0, 0, 0.0, 0), 1); // id not in use: nothing
    EXPECT_EQ(dev.GetAlarmCount(1), 1);
    EXPECT_EQ(dev.SetAlarmInf(3, 1, 1.0, 0, 0.0, 0), 0);   // beyond the channels

    // The upper limit is 6 by now and the value is 7, so the alarm goes off.
    EXPECT_EQ(dev.CheckAlarm(1, int32_t(7)), 1);
    int32_t us = 0, ul = 0, ls = 0, ll = 0;
    ASSERT_EQ(dev.GetAlarmConditin(1, us, ul, ls, ll), 1);
    EXPECT_EQ(us, 1);
    EXPECT_EQ(ul, 1);
    // Called with 0 instead of a channel number, the reset still reaches channel 1. Removing with
    // 0 below works the same way, while -1 is refused.
    EXPECT_EQ(dev.ResetAlarmConditin(0), 1);
    ASSERT_EQ(dev.GetAlarmConditin(1, us, ul, ls, ll), 1);
    EXPECT_EQ(ul, 0);
    EXPECT_EQ(dev.RemoveAlarmInf(0, 0), 1);
    EXPECT_EQ(dev.GetAlarmCount(1), 0);
    EXPECT_EQ(dev.RemoveAlarmInf(-1, 0), 0);
}

// The device's worker fills in the comment (the instrument's model) while a
// window reads it for the tree's label: every read sees one whole comment.
TEST_F(DeviceTest, TheCommentAWindowReadsWhileTheWorkerWritesItIsWhole)
{
    // The instrument's type and serial number come with the initial read too.
    struct IdentifiedDevice : FakeDevice {
        using CDevice::SetDevSerialNoStr;
        using CDevice::SetDevTypeStr;
    } dev;
    // The texts fill their fields up to the terminator: 31 of 32 bytes, 11 of 12 and 7 of 8. Each
    // is made of one repeated character, so a read that catches half of a change shows two
    // different ones.
    const std::string first(31, 'a'), second(31, 'b');
    const std::string types[2] = {std::string(11, 'T'), std::string(11, 't')};
    const std::string serials[2] = {std::string(7, '1'), std::string(7, '2')};
    // Set before the thread starts, so the first reads cannot meet empty texts, which would count
    // as mixed.
    dev.SetDevComment(first.c_str());
    dev.SetDevTypeStr(types[0]);
    dev.SetDevSerialNoStr(serials[0]);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000 && !stop; ++i) {
            dev.SetDevComment((i % 2 ? first : second).c_str());
            dev.SetTriggerAddr(i % 2 ? 1 : -1);
            dev.SetDevTypeStr(types[i % 2]);
            dev.SetDevSerialNoStr(serials[i % 2]);
        }
    });
    // Mixed reads are counted, not asserted, inside the loop: leaving the test early would destroy
    // a thread that has not been joined, which ends the program.
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string seen = dev.GetDevComment();
        if (seen != first && seen != second)
            ++mixed;
        const std::string type = dev.GetDeviceTypeStr(), serial = dev.GetDeviceSerialNoStr();
        if ((type != types[0] && type != types[1]) || (serial != serials[0] && serial != serials[1]))
            ++mixed;
        const int64_t trigger = dev.GetTriggerAddr();
        // 1 and -1 differ in both halves of the 64 bits, so a torn read would give something like
        // 4294967295. Zero is allowed because the worker may not have set a value yet.
        if (trigger != 1 && trigger != -1 && trigger != 0)
            ++mixed;
    }
    // Lets the worker leave before its 20000 rounds are over; the join must come before the device
    // and the texts go out of scope.
    stop = true;
    worker.join();
    EXPECT_EQ(mixed, 0);
}

// A device that records no positions answers the position operations with
// nothing: no record for a sample, an empty range, nothing read, Tokyo.
TEST_F(DeviceTest, TheBaseDeviceRecordsNoPositions)
{
    FakeDevice dev;
    EXPECT_EQ(dev.GetDeviceDataType() & CDevice::kPositionDataType, 0);
    EXPECT_EQ(dev.GetPositionRecordIndex(100), -1);
    // Starts away from zero, so the checks prove that both outputs are written even when there is
    // nothing to report.
    int64_t first = 77, count = 77;
    dev.GetPositionRecordRange(0, 5000, first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 0);
    // The first byte is a marker that a read of no records must leave alone.
    uint8_t record[CDevice::kPositionRecordSize] = {0x5A};
    EXPECT_EQ(dev.ReadPositionRecords(record, 0, 1), 0);
    EXPECT_EQ(record[0], 0x5A) << "nothing copied";
    EXPECT_EQ(dev.GetPositionDatum(), 0);
}
