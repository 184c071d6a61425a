#pragma once
// CDev2200: the TW2200 family's device: one unit of ten channels, a
// 256-byte setup block, times in tenths of a second, its own command forms
// (CDriver2200), its start-up read, the start of a measurement, the
// reception loop and live values, and the interval and trigger set-up of
// the instrument's own recording. Everything else is the shared device's.

#include <cstdint>
#include <string>

#include "TW2200/Amp2200.h"
#include "TW2200/Ext2200.h"
#include "TW8400/DevTW2200.h"

class CDev2200 : public CDevTW2200, public CAmp2200::Device {
public:
    static constexpr int32_t kDeviceCode = 400;
    static constexpr int kChannels = 10;
    // The longest scan interval, in microseconds (an hour).
    static constexpr uint32_t kLongestSamplingUs = 3600000000u;

    CDev2200();

    // The family's defaults of the common record and the setup block.
    static void InitDeviceCommon(const char* comment, DEVICE_COMMON* common);
    static void InitDeviceExt(DEVICE_EXT_TW2200* ext);
    // The defaults of a new device: the name, the file name, the memory
    // file size and the repeat count of the library's string table.
    void InitData(const char* comment);
    // 1 when destination was written from the TW2200 instrument file source.
    static int ConvToSmfFile(const char* source, const char* destination);

    // ---- Identity, units, channels ----
    uint32_t GetMinSamplingRate() override { return kLongestSamplingUs; }
    int32_t GetDeviceType() const override;
    int32_t GetAdTime() const override { return GetScanIntervalKind(); }
    bool IsScannerUsable(int32_t unit) const override;
    bool IsGageRateSupport(int32_t unit) const override;
    // The burn-out switch, for every channel.
    int32_t GetBarnout(int32_t unit) const override { return GetBurnOutSetting(); }
    // Units whose type reads values.
    int32_t GetEnableScannerCount() const override;
    // A record whose input type the device type does not offer is refused:
    // the channel becomes None and its record is copied over inf.
    int SetAmpInf_Check(int ch, AMP_INF* inf) override;

    // ---- The setup block (256 bytes) ----
    int SetDevSetupInf(void* setup, int size, int flags) override;
    int SetDevSetupInf2(const void* setup, int size, int flags) override;
    bool SnapRecordInterval(int32_t& ticks) const override;
    void SetDeviceComment(const char* text) override;
    int64_t GetMemoryFileSizeByByte() const { return int64_t(GetMemoryFileSize()) * 1024; }
    // Whole kilobytes (rounded down), at least 5.
    void SetMemoryFileSizeByByte(int64_t bytes);
    // CheckRDFileName with this family's names of 1 to 8 characters.
    int CheckRDFileNameTW2(const std::string& name, std::string& out) const { return CheckRDFileName(name, out); }
    // The stored intervals: period in hundredths of a second, record-time count.
    int32_t GetIntervalPeriod(int i) const;
    void SetIntervalPeriod(int i, int32_t hundredths);
    int32_t GetIntervalRecTimes(int i) const;
    bool SetIntervalRecTimes(int i, int32_t n);
    // The stored intervals in the form sent (tenths of a second).
    void GetIntervalVal(TW2DRV_INF_RECORD_INTERVAL* out) const;

    // ---- Settings of the instrument (worker side) ----
    int DoSettingDevice() override;
    bool DoGettingDevice() override;
    int DoGettingDeviceStatusEx() override;
    int DoSettingEvenInterval(int on) override;
    int DoSettingBRInterval() override;
    bool DoSettingInternalRecordProc() override;
    bool DoGettingInternalRecordProc() override;
    void InitTriggerInf_Dev() override;
    int GetTriggerInf_TW(int progress) override;
    int SetTriggerInf_TW(int progress) override;
    int CorrectInterval(TW2DRV_INF_RECORD_INTERVAL* interval) const override;
    // The intervals of the instrument's own recording (SIG, SII); 1 when sent.
    int SetIntervalInf_TW2200();
    // The whole trigger and interval set-up, in order; 1 when every step was taken.
    int SetTriggerInf_TW2200();

    // ---- Live values ----
    int DMY_IsRecording() override;
    bool DMY_OpenDevice() override;

protected:
    CAmp* CreateAmp(int type, int ch) override;
    std::unique_ptr<CDriverTW2200> NewDriver(int kind, const std::string& address, int number,
                                             uint32_t baud) override;
    bool IsRecordingStatus(int32_t status) const override { return status == 1 || status == 2; }
    // The family reads its intervals with its scan settings: nothing more to read.
    bool ReadRecordIntervals() override { return true; }
    bool InitialProc() override;
    void PlanReception(ReceptionPlan& plan, bool& statusCheck) override;
    bool TakeInstrumentState(const MEM_REC_COND_TW& cond, CFileTW2200& writer, bool& started) override;
    int32_t RingSlots(int32_t p, int32_t t, uint32_t viewRate) const override;
    void OnCountRestarted() override;
    void SendWaitCommand() override;
    int BalanceUnit(int unit, int channelInUnit, bool all) override;
    void ServeLiveValues(int ch) override;
    void SendRecordSettingsAtStart() override;

private:
    // Whether the recording conditions of a setup block (bytes 193 on) are
    // ones the family's instrument can hold: every code within its values,
    // times within a day, dates within the years it takes, intervals within
    // an hour. The family cannot be asked for its conditions, so a block
    // kept with a project is all there is to take them from.
    bool ConditionsFit(const DEVICE_EXT_TW2200& block) const;
    // The record of the memory-recording settings (SRD) this family sends.
    TW2DRV_INF_INTERNAL_RECORD InternalRecord() const;
    // SIG with the recording mode; sends the record of the stored intervals
    // (entries = 1 for mode 1) and takes back what the instrument was sent.
    int SendIntervals(int entries, bool markInUse);
    // The recording mode of the interval settings: 3 when the even interval
    // is off (byte 250 set to 1), else byte 219.
    int32_t IntervalMode() const;
    bool SendTriggerLevels();
    // PC time (ticks since the first day) just before the instrument was
    // told to measure; -1 when unknown.
    int64_t m_measureStartTicks = -1;
};
