// The spreadsheet transfer of a running recording, against a transfer that
// the test controls, and the objects that follow the window's devices.

#include "AcquisitionFixture.h"

#include "app/export/DDETransferThread.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ValueTexts.h"

#include <cstring>

namespace {

// State shared between a test and the FakeTransfer the window works with. It lives in the fixture
// and not in the fake, so a test can set the answers beforehand and read the records afterwards
// without holding the fake itself.
struct TransferLog {
    bool transferring = false;
    bool disconnected = true;
    bool connectOnStart = true;
    int pushResult = 0;
    int flushes = 0;
    uint32_t interval = 0;
    std::vector<std::string> records;
};

class FakeTransfer : public CDDETransferThread {
public:
    explicit FakeTransfer(TransferLog& log) : m_log(log) {}
    bool IsTransferring() const override { return m_log.transferring; }
    bool IsDisconnected() const override { return m_log.disconnected; }
    int PushRecord(const char* record) override
    {
        // The length is given because a record is a row of fixed-size fields that may hold NULs;
        // copying it as a C string would stop at the first one. The record is logged even when
        // pushResult reports a failure.
        m_log.records.emplace_back(record, size_t(kRecordSize));
        return m_log.pushResult;
    }
    int RequestFlush() override { return ++m_log.flushes, 0; }
    void SetReloadSettings(int) override {}
    bool PostSetup(const void*, uint32_t intervalUs) override
    {
        m_log.interval = intervalUs;
        return true;
    }
    bool PostStart() override
    {
        // The request itself succeeds either way. With connectOnStart false the two state flags
        // stay as they were, so a caller learns of a failed connection only by asking for them.
        if (m_log.connectOnStart) {
            m_log.disconnected = false;
            m_log.transferring = true;
        }
        return true;
    }
    void Quit() override {}

private:
    TransferLog& m_log;
};

class Transfer : public AcquisitionTest {
protected:
    Transfer()
    {
        platform::ProfileWriteInt("DDE_EXCEL", "EXCEL_CHECKBOX_FLAG", 1, folder.Ini());
        CPlatformApp::s_bExcelSettingsChanged = 1;
        CMeasureFrame::SetTransferFactory([this] { return std::make_unique<FakeTransfer>(log); });
    }
    ~Transfer() override
    {
        // The factory captures this fixture, so it must be gone before the fixture and its log are
        // destroyed.
        CMeasureFrame::SetTransferFactory(nullptr);
        CPlatformApp::s_bExcelSettingsChanged = 1;
    }
    // Channels count from 1: channel 2 starts at kTransferFieldSize. The text ends at the field's
    // first NUL, or fills the field when there is none.
    static std::string Field(const std::string& record, int channel)
    {
        const std::string field = record.substr(size_t(channel - 1) * CMeasureFrame::kTransferFieldSize,
                                                CMeasureFrame::kTransferFieldSize);
        return field.substr(0, field.find('\0'));
    }
    TransferLog log;
};

TEST_F(Transfer, EveryNewSampleGoesOutAsOneRecordOfChannelTexts)
{
    NewProject();
    SetUpRuns(1, 0, 500);
    frame->OnRunStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    // The 500 ms sampling interval reaches the transfer in microseconds.
    EXPECT_EQ(log.interval, 500000u);
    RunDevice& dev = Dev(0);
    dev.SetEnabled(3, false);
    dev.Produce(4);
    Tick();
    ASSERT_EQ(log.records.size(), 4u) << "one record a new sample, oldest first";
    std::string expected;
    // Samples count from 0, so the fourth record holds sample 3, which is 2003 on channel 2.
    // FormatAmpValue takes the channel from 0, hence 1 here and 2 in Field.
    FormatAmpValue(expected, 2003.0, &dev, 1, 0);
    EXPECT_EQ(Field(log.records[3], 2), expected);
    EXPECT_EQ(Field(log.records[3], 3), "") << "a channel that is off keeps its field";
    dev.Produce(2);
    Tick();
    ASSERT_EQ(log.records.size(), 6u);
    FormatAmpValue(expected, 1005.0, &dev, 0, 0);
    EXPECT_EQ(Field(log.records[5], 1), expected);

    // A ring that stays full while the transfer leaves its transfer state
    // ends the run state.
    log.pushResult = -1;
    dev.Produce(1);
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
}

TEST_F(Transfer, WordsGoOutAsBitStrings)
{
    host.configure = [](RunDevice& d) { d.channelDataType = 1; };
    NewProject();
    SetUpRuns(1, 0, 500);
    frame->OnRunStart();
    Dev(0).Produce(6);
    Tick();
    ASSERT_EQ(log.records.size(), 6u);
    // Sample 5 of channel 1 is the word 1005 = 0b1111101101; its low 8 bits
    // from bit 0 on.
    EXPECT_EQ(Field(log.records[5], 1), "10110111");
}

TEST_F(Transfer, AStartTheTransferCannotFollowIsRefused)
{
    NewProject();
    SetUpRuns(1, 0, 10);
    // 10 ms is too fast for the transfer. The message must be expected before the start that
    // raises it.
    ui.ExpectMessage("Maximum sampling speed is less than 500ms!", platform::IDOK);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_TRUE(Dev(0).starts.empty());

    // At 500 ms the speed check passes, as in the tests above, which leaves the missing connection
    // as the reason for the refusal.
    SetUpRuns(1, 0, 500);
    log.connectOnStart = false;
    ui.ExpectMessage("Excel conversion is failed and this process is interrupted.", platform::IDOK);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_TRUE(Dev(0).starts.empty());
    EXPECT_GE(log.flushes, 1);
}

TEST_F(AcquisitionTest, TheCalculationObjectsFollowTheWindowsDevices)
{
    NewProject();
    SelectAndAddDevice();
    SelectAndAddDevice();
    Pump();
    // The devices open in reverse order, so the log shows whether slot order or opening order
    // decides.
    host.devices[2]->Notify(1);
    Pump();
    EXPECT_EQ(host.calcLog, std::vector<std::string>{"add 0"}) << "device 2 waits for device 1 to open";
    host.devices[1]->Notify(1);
    Pump();
    const std::vector<std::string> opened{"add 0", "add 1", "add 2"};
    EXPECT_EQ(host.calcLog, opened) << "then both, in slot order";
    doc->RemoveDevice(1);
    EXPECT_EQ(host.calcLog.back(), "remove 1");
    SetUpRuns(1, 0, 20);
    frame->OnRunStart();
    // The 20 ms interval is told in microseconds.
    EXPECT_EQ(host.calcLog.back(), "rate 20000");
    frame->OnRunStop();
    for (RunDevice* d : host.devices)
        d->recording = false;
    Tick();
}

} // namespace
