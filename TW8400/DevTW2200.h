#pragma once
// CDevTW2200: the device object of the instrument library. It talks to one
// instrument through a driver over serial, TCP or USB, keeps the
// instrument's settings in DEVICE_COMMON and its extension record, and
// records into its own record file. Opened from a measurement file it reads
// the recording back through a driver that talks to no hardware.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include <string>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DataList.h"
#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200SettingsData.h"
#include "TW8400/ScannerInfo.h"
#include "TW8400/StepLevelCnd.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DevSysSetDlg.h"
#include "TW8400/dialogs/DevTriSetDlg.h"
#include "TW8400/DeviceExtTW2200.h"
#include "TW8400/DriverRecords.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/ScanLossLedger.h"
#include "framework/Device.h"

class CAmp;
class CDriverTW2200;
class CFileEx;
class CFileTW2200;
class CRecordSettings;
class CRingBuffer;
class CScanClock;
class IReceptionSink;
struct ReceptionPlan;

// The device is also what its channels ask about their units.
class CDevTW2200 : public CDevice, public CAmpTW2200General::Host {
public:
    static constexpr int32_t kDeviceCode = 401;
    static constexpr int kMaxChannels = 300;
    static constexpr int kDefaultTcpPort = 6100;

    // Makes the device's channel objects; the default makes the
    // instrument's channel on the device's driver.
    using ChannelFactory = CAmp* (*)(int type, int ch, CDevTW2200* device);
    static void SetChannelFactory(ChannelFactory factory);

    explicit CDevTW2200(const CInstrumentModel& model = CInstrumentModel::TW8400());
    ~CDevTW2200() override;

    void Destroy() override;
    uint32_t IsDeviceRecordable() override { return 3; }
    int Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg) override;
    int Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
             int64_t start, int64_t end) override;
    // Repair mode: one of the device's own temporary record files, left by a
    // recording that was never saved, for Save to copy into a measurement
    // file (DevTW2200TempFiles.cpp).
    int Open(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate) override;
    using CDevice::Open;
    int Close() override;
    int Connect() override;
    using CDevice::Connect;
    int Disconnect() override;
    int OpenDataFile(const char* path) override;
    void CloseDataFile() override;
    int ReopenDataFile(const char*, int64_t) override { return 1; }

    std::string GetDevAddrStr() override;
    int SetRecordMode(int mode) override;
    int IsTriggerDevice() override { return 1; }
    int GetDeviceDataType() override { return 1; }
    int SendTrigger() override { return 0; }
    int UpdateData() override;
    int GetDevSetupInfSize() override { return m_model.deviceExtSize; }
    int GetDevSetupInf(void* setup) override;
    int64_t GetSampleCount() override;
    // A recording's span by its samples' times: a gap counts the samples it left out.
    int64_t GetSpannedSampleCount() override;
    uint32_t GetMaxSamplingRate() override;
    // The shortest interval for the fixed-interval flag and the A/D time code.
    uint32_t ShortestInterval(int32_t fixed, int32_t adTime) const;
    uint32_t GetMinSamplingRate() override { return 300000000u; }
    int SetSamplingRate(uint32_t rate) override;
    uint32_t GetGeneralSampleRate() override { return m_generalSampleTime; }
    // The interval a recording by the PC asked for rate records at: the
    // instrument is set to scan at it, or at the nearest interval it can.
    uint32_t ChkSamplingRate(uint32_t rate) override;

    int Read(int64_t pos, int count, int16_t* out, int mode) override;
    int ReadMeasuredFlags(int64_t pos, int count, uint8_t* measured) override;
    int ReadPhysical(const int16_t* raw, float* out, int mode) override;
    int ReadPhysical(int64_t pos, int count, float* out, int mode) override;
    using CDevice::Calc;
    double Calc(int ch, int32_t raw, int* status) override;
    // Samples convert through the base device's Calc (const void* form),
    // which leaves the form above aside: by the channel's amplifier.
    void CalcRaws(int ch, int32_t first, int count, double* values, int* statuses) override
    {
        CalcRawsByAmp(ch, first, count, values, statuses);
    }
    int Save(CFileEx& file, int64_t start, int64_t end, int32_t index) override;

    void GetDeviceSamplingTime(MONITOR_SAMPLING& sampling) override;
    void ClearRecordStatus() override;

    virtual int Init() { return 1; }

    // Record mode and status.
    int IsStatusMeasure();
    int IsStatusEditable();
    // Neither a device status nor a recording is under way: settings may
    // go to the instrument.
    bool IsSettingIdle() { return GetDeviceStatus() == 0 && GetRecState() == 0; }
    // Settings of the extension record.
    int32_t GetMemoryFileSize() const { return m_ext.I32(DEVICE_EXT_TW2200::kMemoryFileSize); }
    void SetMemoryFileSize(int32_t v);
    void SetMemoryFileSizeByByte() { SetMemoryFileSize(5); }
    // Interval in use in ms.
    int32_t GetUseScanInterval(bool multi);
    void SetScanInterval_TW8(int32_t v);
    // The TW2200 series' interval, in tenths of a second.
    void SetScanInterval(int32_t v);
    // The general sample time in seconds, in the series' steps (0.1 s on the
    // TW2200 series, 0.01 s on the TW8400 series), within what the A/D time
    // code and the series allow.
    double GetScanIntervalForApplication(int32_t code) const;
    double ScanIntervalForRate(uint32_t rateUs, int32_t code) const;
    // The shortest scan interval of an A/D time code, in seconds.
    double GetScanIntervalMin(int32_t code) const;
    int32_t IsInternalFile() const { return m_ext.I32(DEVICE_EXT_TW2200::kInternalFile); }
    virtual void SetDeviceComment(const char* text);
    // The settings the device settings dialog edits. A setter that changes
    // what the instrument is sent clears the settings-sent flag.
    void SetScanIntervalKind(int32_t code);
    // The individual scan interval of PC recording: on, and its value.
    int32_t GetScanIntervalCheck() const { return m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval); }
    void SetScanIntervalCheck(int32_t on) { m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, on ? 1 : 0); }
    int32_t GetScanIntervalTenths() const { return m_ext.I32(DEVICE_EXT_TW2200::kScanInterval2200); }
    int32_t GetRepeatCount() const { return m_ext.I32(DEVICE_EXT_TW2200::kRepeatCount); }
    void SetRepeatCount(int32_t n) { m_ext.SetI32(DEVICE_EXT_TW2200::kRepeatCount, n); }
    // Storage 1 main unit, 2 memory card; write mode 0 keep, 1 overwrite.
    int16_t GetOutDevice() const { return m_ext.I16(DEVICE_EXT_TW2200::kOutputDevice); }
    void SetOutDevice(int16_t v) { m_ext.SetI16(DEVICE_EXT_TW2200::kOutputDevice, v); }
    int16_t GetAddMode() const { return m_ext.I16(DEVICE_EXT_TW2200::kAddMode); }
    void SetAddMode(int16_t v) { m_ext.SetI16(DEVICE_EXT_TW2200::kAddMode, v); }
    // The instrument's record mode: 2 PC-realtime recording, 1 otherwise.
    uint8_t GetRecMode() const { return m_ext.U8(DEVICE_EXT_TW2200::kRecordMode); }
    void SetRecMode(uint8_t v) { m_ext.SetU8(DEVICE_EXT_TW2200::kRecordMode, v); }
    // The memory-recording file name, cut to the family's field (never
    // inside a double-byte character).
    void SetBodyFileName(const std::string& name);
    // The multi-scan option; switching it on turns multiple record
    // intervals (mode 2) into one.
    int32_t GetMScanIntervalCheck() const { return GetScanMode(); }
    void SetMScanIntervalCheck(int32_t on);
    // A multi-scan group's A/D integral time code.
    int32_t GetMScanAdTime(int group) const;
    void SetMScanAdTime(int group, int32_t code);
    // Units whose values can be read.
    virtual int32_t GetEnableScannerCount() const;
    uint32_t GetDeviceScanTime() const { return m_deviceScanTime; }
    // Samples a channel fits in a memory file of size (in KB, above 4).
    static int64_t CalcMaxLengthPerCH(int64_t size, int64_t channels);
    // Trims and upper-cases a body recording file name into out: 1 changed,
    // 0 unchanged, 254 a character the instrument refuses, 255 a bad length
    // (out then holds the stored name). The TW8 form lets double-byte
    // characters pass.
    int CheckRDFileName(const std::string& name, std::string& out) const;
    int CheckRDFileNameTW8(const std::string& name, std::string& out) const;
    std::string GetBodyFileName() const;

    // The record files of the device, filled by the reception (writer) and
    // read by Read and the views (reader).
    CFileTW2200* GetWriterFile() const { return m_writer.get(); }
    CFileTW2200* GetReaderFile() const { return m_reader.get(); }
    CDriverTW2200* GetDriver() const { return m_driver.get(); }
    const std::string& GetTempFile() const { return m_tmpRecFileName; }
    // The one-line text file that remembers an index's temporary record
    // file name ("tw2200.temp<index>" in the temporary folder). Set gives 1
    // when written, 0 without a temporary folder or on a write error; Get
    // fills text only while it is empty, with the first line when the file
    // exists and holds a line of sane length.
    int SetTempFile(const std::string& text, int index);
    void GetTempFile(std::string& text, int index);
    void RemoveTempFile(int index);
    static std::string TempTextPath(int index);
    // Copies source's channels and records into a new temporary record file
    // of the index, which the reader then reads and Save saves from. 0 done;
    // 1 failed, with the device still reading what it read before.
    int CopyTemporary(int index, CFileTW2200* source);
    // A temporary record file and the settings file beside it.
    static void RemoveTempRecordFile(const std::string& name);
    DEVICE_EXT_TW2200& GetExt() { return m_ext; }
    const CInstrumentModel& GetModel() const { return m_model; }
    // A time in microseconds as the model's ticks (fractions kept).
    double TicksOfUs(double us) const { return us / (1e6 / m_model.ticksPerSecond); }

    // count samples on an even time grid from a record file of unevenly
    // spaced samples; start below 0 reads the latest ones. The samples copied.
    int ReadFileSamples(CFileTW2200* file, int64_t start, int count, int16_t* buffer, uint32_t interval);
    // The grid points ReadFileSamples reads, each with the index (among the
    // samples the walk read) and the values of the sample it shows:
    // visit(point, index, sample). The points visited.
    template <typename Visit>
    int WalkFileGrid(CFileTW2200* file, int64_t start, int count, uint32_t interval, Visit&& visit);

    static void InitDeviceCommon(const char* comment, DEVICE_COMMON* common,
                                 const CInstrumentModel& model = CInstrumentModel::TW8400());
    static void InitDeviceExt(DEVICE_EXT_TW2200* ext);
    // TCP_PORT of section TW8400; 6100 when unset or outside 1..65535.
    static int GetTcpPortNo();
    // 1 when destination was written from the instrument file source.
    static int ConvToSmfFile(const char* source, const char* destination);

    // ---- Channels: creation, reading, sending, enabling (worker side marked) ----
    // The longest the user-interface thread waits for the worker.
    static constexpr int kCommandDoneWaitMs = 24000;
    // Worker: recreates the channel objects of mask (bit 0 channel 1, the top
    // bit standing for every channel beyond the 64th) and reads them; 0, or -1.
    int AmpReadProc(int64_t mask, int64_t mask2);
    virtual int LoadAmpSetting(const char* text);
    int SetAmpInf(int ch, AMP_INF& inf) override;
    // 1 when the record's input type suits the channel's unit; else the
    // channel becomes None and its record is copied over inf, 0.
    virtual int SetAmpInf_Check(int ch, AMP_INF* inf);
    void ChangeAmpList();
    void ChangeAmp();
    // Worker: sends one channel's settings; 0, or -1 (error 5).
    int AmpSettingApplyProc(int ch);
    int SendAmpSetCmd(int ch);
    int SetAmpEnable(int ch, int on) override;
    // Worker: "1<ch>" enables, "0<ch>" disables (and sends) a channel; 0 or -1.
    virtual int AmpEnableProc(const char* text, int length);
    int GetEnableAmpCount();
    // Worker: a live value of the channel in value / 65536 for its dialog.
    int AmpSettingApplyCmdSendReq(int32_t value);
    // Live values of a unit (RRB).
    void DMY_InitInstantVal();
    int DMY_GetInstantVal(int32_t unit, int32_t values[kUnitChannels]);
    int DMY_GetInstantVal(int32_t unit);
    int DMY_ReqRealTimeInput(int32_t unit, int32_t values[kUnitChannels]);
    virtual bool DMY_OpenDevice() { return true; }
    bool DMY_CloseDevice();
    virtual int DMY_IsRecording() { return m_driver ? 1 : 0; }
    // The unit's values the worker read last, by place in the unit.
    int32_t GetInstantValue(int place) const;
    // The last channel value a window asked for, converted on the caller's thread.
    double GetLastInstantValue();
    // Channel texts.
    CAmpTW2200General* GetAmp(int ch);
    std::string GetAmpTypeStr(int type) override;
    int32_t GetRange(int ch);
    std::string GetRangeStr(int ch);
    int32_t GetIsScale(int ch);
    std::string GetUnitStr(int ch);

    // The extremes of a channel's raw values since it was made, and the
    // values of the last line read handed to the channels: their extremes
    // widened and, with valueCallBack, each value checked against the
    // channel's alarms. A line holds the record file's channels in order.
    int32_t GetMaxVal(int ch) override;
    int32_t GetMinVal(int ch) override;
    void DoRelatedAmp(const int16_t* sample, bool valueCallBack);
    // A raw sample checked against the channel's alarms as the physical
    // value the channel makes of it (the framework's generic form would
    // compare the raw count).
    int CheckAlarmCondition(int ch, int16_t raw) override;
    using CDevice::CheckAlarmCondition;

    // ---- What the instrument told of itself (system information window) ----
    // The device type name, the main program's version and the product id:
    // empty before the instrument was read; an analysed recording's from
    // its stored record.
    std::string GetProductType() const;
    std::string GetROMVersion() const;
    std::string GetSerial() const;
    // 1 for the TW2200 series, 3 for the TW8400 series.
    int32_t GetDeviceSeries() const { return m_model.deviceSeries; }
    // 3 while the step-level switch is on, else the interval mode.
    int32_t GetRecordIntervalTypeValue() const { return m_settings.forceStepLevel ? 3 : m_settings.intervalKind; }

    // ---- Units (scanners) ----
    CScannerInfo& GetScannerInfo() { return m_scanner; }
    const CScannerInfo& GetScannerInfo() const { return m_scanner; }
    // A unit's type name and version text; empty beyond the unit table.
    std::string GetScannerTypeName(int32_t unit) const { return m_scanner.GetUnitName(unit); }
    std::string GetScannerROMVersion(int32_t unit) const { return m_scanner.GetUnitVersion(unit); }
    virtual int32_t GetDeviceType() const;
    int32_t GetScannerNo(int channel) const override;
    int32_t GetChannelNoInUnit(int channel) const override { return GetChannelNo(channel); }
    int32_t GetChannelNo(int channel) const;
    int32_t GetScannerType(int32_t unit) const override;
    bool IsScannerUsable(int32_t unit) const override;
    bool IsGageRateSupport(int32_t unit) const override;
    bool IsBalanceSupport(int32_t unit) const;
    bool IsPulsePeriodSupport(int32_t unit) const { return GetScannerType(unit) == 4; }
    bool IsValidBurnOut(int32_t unit) const;
    // The burn-out setting where the unit has burn-out detection, else 0.
    virtual int32_t GetBarnout(int32_t unit) const;
    int IsSamplingRateSupport(int32_t code) const;
    int IsSaveMultiScan() const;
    // 0 .. 3; anything else is stored as 1.
    void SetIntervalMode(int32_t mode) { m_intervalMode = mode < 0 || mode > 3 ? 1 : mode; }
    int32_t GetIntervalMode() const { return m_intervalMode; }
    // Raises each enabled interval to the scan interval (+1) and rounds it
    // down to a multiple of it (+2); 0 .. 3.
    virtual int CorrectInterval(TW2DRV_INF_RECORD_INTERVAL* interval) const;
    // A recording interval typed by the user (the family's ticks) brought
    // onto one the instrument takes; true when it changed. 0 stays 0.
    virtual bool SnapRecordInterval(int32_t& ticks) const;
    void GetChannelType(int32_t unit, TW2DRV_INF_CHANNELINPUT out[kUnitChannels]) const override;
    void GetChannelGauge(int32_t unit, double out[kUnitChannels]) const override;
    void GetChannelBalance(int32_t unit, int32_t out[kUnitChannels]) const override;
    const CAmpTW2200General::UnitReadout* GetUnitReadout(int32_t unit) const override;
    bool IsCurrentSettingChannel(int channel) const override { return channel >= 1 && m_settingTarget == channel; }
    // Settings wait while a recording, monitoring or status 3 runs.
    bool IsSettingApplyLocked() const override;
    bool IsRecordingNow() const override { return const_cast<CDevTW2200*>(this)->GetRecState() != 0; }
    void SetAmpListValueDisplay(bool on) override { SetAmpListDispValue(on ? 1 : 0); }
    int GetExtendDispItemNum() override;
    void GetExtendDispItem(int i, tExtDispItemInf& item) override;
    int32_t GetScannerNum() const;
    int32_t GetMaxModule() const;
    int32_t GetMaxConnectUnit() const;
    int32_t GetChNumPerUnit() const;
    int32_t Get1stChOnUnit(int32_t unit) const;
    int SetPulsePeriodValue(int32_t unit, int32_t v);
    int32_t GetPulsePeriodValue(int32_t unit) const;
    bool IsExtendModule() const;
    int32_t CheckScanInterval(int32_t flag, int32_t v) const;
    void SetUpdateValueEnableSuspend() { m_valueSuspend = 1; }
    void SetUpdateValueEnableResume() { m_valueSuspend = 0; }
    int GetUpdateValueEnableSuspend() const { return m_valueSuspend; }

    // ---- Instrument-wide settings (worker side) ----
    // What a set command gave: 0 accepted, 1 refused, 100 transport failure.
    int LastSettingResult() const;
    // True when the caller must stop (transport failure, reported to the owner).
    bool CheckCommandReturn(int result);
    virtual int DoSettingDevice();
    // After the instrument refused the scan interval: the user is told, and
    // the device takes the interval the instrument reports (ISI), for the
    // record's period and the samples' times.
    void FollowInstrumentScanInterval();
    virtual bool DoGettingDevice();
    int TW8400_DoCorrectInterval() const { return GetScanMode() != 1 ? 1 : 0; }
    bool DoGettingSystemInformation();
    bool DoGettingDeviceStatus();
    virtual int DoGettingDeviceStatusEx();
    bool DoGettingBurnOut();
    int DoSettingBurnOut();
    int DoSettingCountClear(int32_t unit, int32_t value);
    int DoSettingPulsePeriod();
    int DoSettingScanGroup();
    virtual int DoSettingEvenInterval(int on);
    virtual int DoSettingBRInterval() { return SetIntervalInf_TW8400(); }
    bool GetIntervalInf_TW8400();
    int SetIntervalInf_TW8400();
    virtual bool DoSettingInternalRecordProc();
    virtual bool DoGettingInternalRecordProc();
    bool DoSettingPreTrigger();
    bool DoSettingStartTrig();
    virtual void InitTriggerInf_Dev();
    void InitTriggerInf_Amp(int ch);
    virtual int GetTriggerInf_TW(int progress);
    virtual int SetTriggerInf_TW(int progress);
    bool GetTriggerInf_TW8400(int progress);
    bool SetTriggerInf_TW8400(int progress);
    // The units that answer (the trigger transfers' progress counts their channels).
    int CountUsableScanners();
    // Settings held by the device.
    TW8400_DEVICE_SETTINGS& Settings() { return m_settings; }
    int32_t GetScanMode() const { return m_ext.I8(DEVICE_EXT_TW2200::kMultiScan) != 0 ? 1 : 0; }
    void SetScanMode(int32_t mode);
    int32_t GetScanIntervalKind() const { return m_ext.I32(DEVICE_EXT_TW2200::kAdTimeCode); }
    int32_t GetScanInterval100() const { return m_ext.I32(DEVICE_EXT_TW2200::kScanInterval8400); }
    int32_t GetMScanInterval(int group) const;
    void SetMScanInterval(int group, int32_t v, bool apply, bool force);
    int GetDeviceAlreadySet() const { return m_deviceAlreadySet; }
    // Tells the owner that the device's sampling interval changed (26).
    void SendMessageChangeSamplingRate();
    void ClearDeviceAlreadySet() { m_deviceAlreadySet = 0; }
    int GetTriggerState() const { return m_triggerSetState; }
    void SetTriggerState(int state) { m_triggerSetState = state; }
    int64_t GetMIntervalRecTimes() const { return m_settings.groupCount < 0 ? 0 : m_settings.groupCount; }
    void SetMIntervalRecTimes(int64_t n) { m_settings.groupCount = n; }
    // The alarms of the instrument's own recording: how often a level must
    // be passed (SAP) and the alarm output (SAM).
    int32_t GetAlarmPassCount() const { return m_settings.alarmValue; }
    void SetAlarmPassCount(int32_t n) { m_settings.alarmValue = n; }
    int32_t GetAlarmOutputCode() const { return m_settings.alarmByte[0]; }
    void SetAlarmOutputCode(int32_t code) { m_settings.alarmByte[0] = uint8_t(code); }
    int GetPreTriggerAlarm() const { return m_settings.preTriggerAlarm; }
    int SetPreTriggerAlarm(int on);
    int GetPreTriggerLevelTrigger() const { return m_settings.preTriggerMode; }
    int SetPreTriggerLevelTrigger(int mode);
    int GetPreTriggerLevel() const { return m_settings.preTriggerLevel > 100 ? 0 : m_settings.preTriggerLevel; }
    // Multi-scan group recording times (hundredths) and the analysed group.
    int32_t GetMIntervalRecPeriod(int group) const;
    void SetMIntervalRecPeriod(int group, int32_t v);
    int32_t GetMScanIntervalGroup();
    // Record-interval kind and blocks.
    int GetIntervalInf();
    int32_t GetIntervalType() const { return m_settings.intervalKind; }
    int SetIntervalType(int32_t kind);
    void GetIntervalVal(TW2DRV_INF_RECORD_INTERVAL* out) const { if (out) *out = m_settings.interval; }
    int SetIntervalParam(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL* levels);
    // Step-level trigger (steps 1..15; 0 outside).
    int32_t GetStepLevelChannel() const;
    double GetStepLevelTriggerLevel(int n) const;
    double GetStepLevelAcceptableRange(int n) const;
    int64_t GetStepLevelStoredCount(int n) const;
    int32_t GetStepLevelEnable(int n) const;
    // The step-level conditions whole, and each field of them: a setter
    // answers 1 when it took the value, 0 for a step outside 1..15 or a
    // channel outside the device's.
    STEP_LEVEL_CND GetStepLevelCnd() const { return STEP_LEVEL_CND::FromDriver(m_settings.stepLevel); }
    void SetStepLevelCnd(const STEP_LEVEL_CND& cnd) { m_settings.stepLevel = cnd.ToDriver(); }
    int SetStepLevelChannel(int32_t ch);
    int SetStepLevelTriggerLevel(int n, double v);
    int SetStepLevelAcceptableRange(int n, double v);
    int SetStepLevelStoredCount(int n, int64_t v);
    int SetStepLevelEnable(int n, int32_t on);
    // The conditions of the instrument's own recording as the setup block
    // holds them (Put) and from a block into the device (Take).
    void PutBodyConditions(DEVICE_EXT_TW2200& block) const;
    void TakeBodyConditions(const DEVICE_EXT_TW2200& block);
    int SetPreTriggerLevel(int level);
    int GetBurnOutSetting() const { return m_ext.I32(DEVICE_EXT_TW2200::kBurnOut); }
    void SetBurnOutSetting(int on) { m_ext.SetI32(DEVICE_EXT_TW2200::kBurnOut, on ? 1 : 0); }
    // Takes a 1,024-byte settings record and sends what changed, then the
    // trigger settings (DevTW2200SettingsSetup.cpp).
    int SetDevSetupInf(void* setup, int size, int flags) override;
    virtual int SetDevSetupInf2(const void* setup, int size, int flags);

    // ---- Settings windows (DevTW2200ChannelSettingsWindows.cpp) ----
    // Selectors: -1 device, -2 trigger, -3 system, -4 and below -99 a
    // channel list, 1 .. channels a channel's own window.
    int ShowSetting(int selector, platform::MessageTarget* parent) override;
    int ShowSettingEx(int selector, platform::MessageTarget* parent, int page) override;
    int ShowSettingOfDoMode(int selector, platform::MessageTarget* parent, int id) override;
    int HideSetting(int apply) override;
    int HideSetting_TW(int selector, int apply);
    int GetSettingSize(CSize& size) override;
    void EnableDevSetDlg(int on) override;
    void EnableSetting(int on) override;
    void SetAmpListDispValue(int on);
    // What the settings windows shown hold and the user has not applied
    // goes to the instrument before a run starts: the channel window, the
    // device settings window, the channel list (an open editor of it too).
    // False when the instrument refused one of them: the last error is
    // kErrSettingRefused, whose text names it (user-interface thread).
    bool ApplyShownSettings();
    // The owner hears that channels changed (a balance from a window).
    void TellChannelsChanged() { SendMessageToApp(6, 0); }
    // Closing: the open channel window and channel-list page stop showing
    // live values (user-interface thread).
    void SwitchOffLiveValues();
    void DelDlg();
    // Pages of the channel list: one a module.
    static constexpr int kAmpListPages = 6;
    CAmpListDlgBase* GetAmpListDlg(int listNo) const;
    // The channel list the device shows now (the modal one while it runs);
    // null when the settings view is not a list.
    CAmpListDlgBase* CurrentAmpList() const;
    void SetModalAmpList(CAmpListDlgBase* list);
    // Worker: a unit's live values for the channel list shown.
    void HandValuesToList(const int32_t values[kUnitChannels]);
    int GetAmpListNo() const { return m_ampListNo; }
    CDevSetTW2200Dlg* GetDeviceDlg() const { return m_devDlg.get(); }
    CDevSysSetDlg* GetSystemDlg() const { return m_sysDlg.get(); }

    // ---- Recording, monitoring, the worker's dispatcher and procedures
    // (DevTW2200Worker.cpp) and the reception loop (DevTW2200Reception.cpp).
    // Notice to the owner in place of a message box on the worker thread:
    // lParam is the id of the string to show.
    static constexpr uint32_t kNoticeShowMessage = 1525;
    // A stop returns within a second whatever the instrument does: it waits
    // this long for the worker to leave its run, and asks the instrument
    // nothing more once this long has passed since it began.
    static constexpr int64_t kStopWorkerWaitMs = 600;
    static constexpr int64_t kStopBudgetMs = 700;
    static constexpr int kMaxBalanceRequests = 65535;
    static constexpr int kUnitSlots = 30;

    int MeasureStart(const char* fileName, int64_t limit) override;
    int MeasureGo() override;
    int MeasureStop() override;
    int MonitorStart(const char* fileName, int mode) override;
    int MonitorStart(const char* fileName) override;
    int MonitorStop() override;
    int GetMeasureStatus(int& detail) override;
    bool GetWaitingValues(std::vector<double>& values, int64_t& taken) override;
    // The texts of the errors that end a run which did not record every
    // scan name what it did not record, by cause.
    int GetLastErrorStr(int code, std::string& text) override;
    static constexpr int kErrOverrun = 31;
    // A setting the instrument refused as a run was starting; its text
    // names the setting.
    static constexpr int kErrSettingRefused = 41;
    // The instrument at the address answered the first question of the
    // opening with a refusal: it is of another series than the one chosen.
    static constexpr int kErrNotThisSeries = 42;
    // The texts of the errors of an opening that name more than the code:
    // kErrNotThisSeries (the address, the series, the question) and a
    // connection that could not be made (the transport's reason, such as a
    // USB access library that is missing). 0 for any other code.
    int OpeningErrorText(int code, std::string& text);
    // The library's own errors: a run whose data answers could not be used
    // (too short, or of the other answer form than the one set), and one
    // that did not record every scan for causes other than an overflow.
    static constexpr int kErrAnswersTooShort = 37;
    static constexpr int kErrAnswersOtherForm = 38;
    static constexpr int kErrScansNotRecorded = 40;
    // The answers of the units take longer than the scan interval: the
    // instrument drops scans the PC has not read.
    static constexpr int kErrAnswersTooSlow = 43;
    int DoInitialBalance(int unit, int arg);
    int DoAllInitialBalance(int arg);
    bool IsReceiving() const { return m_receiving.load() != 0; }
    // Scans of the last run that no sample holds, by cause.
    ScanLosses GetScanLosses() const override { return m_losses.Totals(); }
    int64_t GetLostScanCount() const override { return m_losses.Totals().Lost(); }
    int64_t GetFlaggedScanCount() const override { return m_losses.Totals().flagged; }
    // While a run receives: the instrument has not answered its last
    // questions (the run goes on, asking again).
    bool IsNotAnswering() const { return m_notAnswering.load() != 0; }
    // The notice of a text for the window's message area alone: the
    // parameter is the error whose text it shows.
    static constexpr uint32_t kNoticeStatusText = 16384;
    // For the message line too: the instrument answers again after a
    // silence the status text told of; the parameter is the silence's
    // length in tenths of a second (at most 32767).
    static constexpr uint32_t kNoticeAnswersAgain = 16385;
    int GetRecordingKind() const { return m_recKind.load(); }
    int GetStartedKind() const { return m_startedKind.load(); }
    bool IsInternalMonitor() const { return m_internalMonitor.load() != 0; }
    int GetStartError() const { return m_startError.load(); }

    // The reception's helpers, public for their tests.
    static void ClearDataGetStatus(int32_t status[kUnitSlots]);
    static void SetDataGetStatus(int unit, int32_t status[kUnitSlots]);
    int CheckDataGetStatus(const int32_t status[kUnitSlots]) const;
    // Position i takes the value of enabled channel i, in place.
    void ConvertEnableData(int16_t* sample) const;
    static void RemoveFile(const std::string& name);
    // The sleep after a pass that took elapsed ms, with t ms the interval in use.
    static uint32_t PaceSleepMs(int32_t t, uint32_t elapsed);
    // The counter's step from one scan to the next at an interval of ms.
    int64_t IntervalTicks(int32_t intervalMs) const;
    // A data read waits at most this long for its answer while a run
    // receives (less under a short silence limit: it is asked again at
    // least twice before a new connection is made); then the instrument
    // counts as silent and is asked again.
    static constexpr uint32_t kReceptionAnswerWaitMs = 3000;
    // An instrument silent this long ends the run: the receive time-out of
    // the INI (NETWORK/RECV_TIMEOUT) when it is set, else a minute, and at
    // least a second.
    static constexpr int64_t kSilenceLimitMs = 60000;
    static int64_t SilenceLimitMs();
    // An instrument that does not answer is asked again on the same
    // connection (one made anew may drop what the instrument holds); the
    // connection is made anew only when it went, or when the instrument has
    // not answered for this share of the silence limit.
    static constexpr int kReconnectShareOfLimit = 3;
    // A stop of a recording first reads what the instrument still holds,
    // for at most this long.
    static constexpr int64_t kStopReadMs = 300;
    // Slots of the pre-trigger ring for p samples before the start.
    static int32_t PreTriggerSlots(int32_t p, int32_t t, uint32_t deviceScanTime, uint32_t viewRate);

protected:
    int OnCommandEvent(int code, const char* text, int length) override;
    // The windows' thread writes the device's last error too: a request of
    // its own that a busy worker refuses (a live value asked while a run
    // records) sets it. The worker's procedures judge their outcome by the
    // errors they met themselves, kept apart here.
    void SetLastError(int code) override;
    int WorkerError() const { return m_workerError.load(); }
    // A start the instrument did not take: the log names the command it
    // ended on, which the user is pointed to.
    void LogStartFailure(const char* procedure);

    // What a family does differently is taken over by its own device: the
    // procedures and state below are its to use.
    struct MEM_REC_COND_TW {
        int32_t field0 = 0;
        int32_t devState = 0; // the instrument's last device state
        int32_t rest[4] = {};
    };
    virtual int DevSettingApplyProc(int32_t value);
    // The live values of a channel's unit for the window that asked (1001).
    virtual void ServeLiveValues(int ch);
    virtual bool InitialProc();
    // Instrument logging statuses that mean it records by itself already.
    virtual bool IsRecordingStatus(int32_t status) const { return status == 10 || status == 82; }
    // The start-up read of the recording intervals; false ends the read.
    virtual bool ReadRecordIntervals() { return GetIntervalInf_TW8400(); }
    // The record period in both record files when the start follows the
    // instrument, the scan settings and "ELR"; false when ELR failed.
    bool SendScanSettings();
    // Without the individual scan interval (or with multi-scan saving) the
    // instrument scans at the general sample time: it goes into the scan
    // interval of the series.
    void TakeApplicationScanInterval();
    // A recording by the PC takes its samples at the recording's interval:
    // the instrument scans at it, its individual scan interval (on, and its
    // value) set aside until the run ends.
    void SetAsideIndividualScan();
    void RestoreIndividualScan();
    // A run that set the instrument to the run's interval owes it its
    // individual one until the instrument has it back: at the run's end when
    // it answers, else at the next monitoring or run. The owed interval is
    // also kept in the INI file (by family and address) from the run's start
    // on, so that one the program could not send (the connection lost, the
    // program ended or killed) is sent at the next connect.
    // GiveBackScanInterval: true when nothing is owed any more.
    bool GiveBackScanInterval();
    void GiveBackOwedScanIntervalAtConnect();
    void KeepOwedScanInterval(bool owed);
    // At the end of a run that ended by itself (its time, an error) on an
    // instrument that answers.
    void GiveBackAtRunEnd();
    // Whether the instrument answered the last question asked of it (and
    // did not fall silent in the last run): one that did not is not kept
    // waiting for.
    bool InstrumentAnswersLately() const;
    std::string OwedScanIntervalKey();
    int MeasureProc();
    int MonitorProc();
    int MeasureStopProc();
    int MonitorStopProc();
    virtual int ReceiveProc(int);
    bool DoCheckDeviceStatus(MEM_REC_COND_TW* cond);
    virtual void SendWaitCommand();
    // The reception's writes of what the record file's batch holds: after a
    // pass without a new sample, and before the trigger's position is taken
    // (its sample may still wait in the batch). False when the write failed.
    bool FlushIdleBatch(CFileTW2200* writer);
    // A received sample, its disabled channels cleared, into the batch; false
    // when the record file reports a failed write.
    bool AppendReceivedSample(CFileTW2200* writer, const std::vector<int16_t>& received, std::vector<int16_t>& work,
                              const DATE_TIME& time);
    bool TakeTriggerPosition(CFileTW2200* writer);
    // True while the worker runs a command (a start, a run) or receives.
    bool IsWorkerInRun();
    // A start waits (bounded) until the worker has left the last run and
    // the command its stop queued; false, with the last error 34, when it
    // does not.
    bool WaitForLastRunToEnd();
    // A stop's end of the run in progress: the reception is asked to stop,
    // the exchange it waits in is cancelled, the worker is waited for
    // (bounded, from begun on), and the exchanges are open again once it has
    // left (not while the device closes).
    void EndRunExchanges(int64_t begun);
    // The reception of a run (DevTW2200Reception.cpp): the device's side of
    // it, fed by CReceptionCore.
    class ReceptionRun;
    friend class ReceptionRun;
    // What a family's reception reads and how it times its samples, and
    // whether it follows the instrument's own state every pass.
    virtual void PlanReception(ReceptionPlan& plan, bool& statusCheck);
    // The instrument's state of a pass where the run follows it: false when
    // the pass's samples are not recorded (started is the run's state).
    virtual bool TakeInstrumentState(const MEM_REC_COND_TW& cond, CFileTW2200& writer, bool& started);
    // The slots of the pre-trigger ring.
    virtual int32_t RingSlots(int32_t p, int32_t t, uint32_t viewRate) const;
    // The instrument began counting its scans anew during a run.
    virtual void OnCountRestarted() {}
    // The error a run that ended as asked reports for what it did not
    // record (0 when it recorded every scan): the answers it could not use,
    // an overflow, or the other causes.
    int RunEndError() const;
    void LogScanLoss();
    // Gaps logged one by one; the totals are logged at the end of the run.
    static constexpr int kScanGapLogLimit = 20;
    // The error whose text tells that the instrument does not answer.
    static constexpr int kErrAnswerTimeout = 9;
    // Balances one channel of a unit (channelInUnit 0: the whole unit; all:
    // every unit) and stores the values read back into the unit's channels.
    virtual int BalanceUnit(int unit, int channelInUnit, bool all);
    // At the end of a start in a record mode other than 2: the interval or
    // trigger settings of the instrument's own recording.
    virtual void SendRecordSettingsAtStart();
    int QueueBalance(int32_t code, int32_t unit, int32_t arg);
    int WriteRingToRecord(CRingBuffer& ring);
    // A complete sample before the recording has started: it goes to the
    // pre-trigger ring; once the start comes (measure go, or the start
    // trigger with triggerState 2) the ring goes to the record file and
    // started is set. preResult receives the ring's write result (0, -1).
    // A scan taken while the run waits for its start: kept for the windows
    // (GetWaitingValues); values holds channels 1 .. channels in order.
    void KeepWaitingSample(const int16_t* values, int channels);
    // A run's start forgets what an earlier run's wait kept.
    void ForgetWaitingSample();
    void TakeSampleBeforeStart(std::unique_ptr<CRingBuffer>& ring, bool& started, int& preResult, int triggerState,
                               const DATE_TIME& sampleTime, const int16_t* current, int16_t* work);
    void PostShowMessage(uint32_t stringId);
    void SendMessageDeviceComment();
    void WriteRecordFileHeader(uint32_t intervalUs);
    // The settings file beside the temporary record file holds what a save
    // needs that the record file does not: Take (user-interface thread, as a
    // run starts) takes the channels' settings and writes the file; Write
    // (either thread) writes it again with the device's records as they are
    // now (the interval the start settled on, the trigger's position). A
    // file that cannot be written is logged; the recording goes on.
    void TakeRunSettings();
    void WriteRunSettings();
    // Repair open: the settings file of a left-over record file, checked
    // against the record file; false (why in the log) when it is missing or
    // does not fit, and the channels then get their default settings.
    bool AdoptRunSettings(const std::string& recordFile);
    // A channel object for a stored channel record, over the record's input type.
    CAmp* MakeChannelOfRecord(int ch, const AMP_INF& inf);
    // The fields of the extension record that a record file keeps (record
    // count, times, ring state) from the one read with the file.
    void TakeRecordFileFields(const DEVICE_EXT_TW2200& fromFile);
    // The sampling period of what the device records or reads, in every
    // place it is kept (the record's header and the framework's copies that
    // a save writes).
    void SetRecordPeriod(uint32_t us);

    // Flags the user-interface thread and the worker share.
    std::atomic<int> m_stopRequest{0};
    std::atomic<int> m_receiving{0};
    std::atomic<int> m_measureStopFlag{0};
    std::atomic<int> m_startError{0};
    std::atomic<int> m_startRunning{0};
    std::atomic<int> m_recKind{-1};
    std::atomic<int> m_startedKind{-1};
    std::atomic<int> m_followFlag{0};
    std::atomic<int> m_monitoring{0};
    std::atomic<int> m_internalMonitor{0};
    // The reception ended because the instrument stopped answering: the
    // stop does not ask it for anything (each question would wait a whole
    // time-out). A new start clears it.
    std::atomic<int> m_instrumentSilent{0};
    // Data reads the last reception left unanswered: their answers may
    // still come on the line before the next reception's first.
    int m_answersLeftOnLine = 0;
    int64_t m_answerTimeOnLineUs = 0; // how long its slowest unit's answers took
    bool m_counterOnLineKnown = false; // the counter of the last scan it read
    uint32_t m_counterOnLine = 0;
    // The channel whose settings the instrument refused last (the worker
    // sets it), and what the start that failed on a refusal names.
    std::atomic<int> m_refusedChannel{0};
    std::string m_refusedSetting;
    // ApplyShownSettings is sending: a refusal is the start's to report.
    std::atomic<bool> m_applyingForStart{false};
    // The last error the worker set in the command it runs (WorkerError).
    std::atomic<int> m_workerError{0};
    CScanLossLedger m_losses;
    std::atomic<int> m_notAnswering{0};
    // Why the last opening could not connect, as the transport told it.
    std::string m_connectError;
    // The reception's newest scan while a run waits for its start trigger,
    // for the windows (GetWaitingValues); written by the reception, read by
    // the window thread.
    mutable std::mutex m_waitingLock;
    std::vector<int16_t> m_waitingSample;
    int64_t m_waitingTaken = 0;
    // The instrument gave no answer at all to the opening's first question.
    bool m_notThisSeriesSilent = false;
    // A stop of a recording: the reception reads what the instrument still
    // holds before it ends; the PC ticks the run ended at (the stop), and
    // those of the go (the recording's start when no sample came).
    std::atomic<int> m_readOnStop{0};
    std::atomic<int64_t> m_stopTicks{0};
    std::atomic<int64_t> m_stopUs{0}; // the steady clock's microseconds of the stop
    std::atomic<int64_t> m_goTicks{0};
    // The error that says why the last run's data answers could not be used,
    // and whether they still could not when last read (else some could not).
    std::atomic<int> m_unusableError{0};
    std::atomic<bool> m_unusableAtEnd{false};
    int64_t m_silenceLimitMs = kSilenceLimitMs;
    // Whether the last run's answers were too slow for its interval.
    std::atomic<bool> m_answersTooSlow{false};
    // Close has begun: the exchanges it cancelled stay cancelled.
    std::atomic<int> m_closing{0};
    // The PC time (ticks since the first day) just before the instrument was
    // told to start scanning; unknown when it was scanning already.
    bool m_scanStartKnown = false;
    int64_t m_scanStartTicks = 0;
    int64_t m_scanStartUs = 0; // the steady clock's microseconds then
    // Initial-balance requests, served by the reception in order of arrival.
    struct BalanceRequest {
        int32_t code = 0;
        int32_t unit = 0;
        int32_t arg = 0;
    };
    std::mutex m_requestLock;
    // The writer (worker) and the reader (windows) of the record file share
    // its header records; appending and reading take this lock.
    mutable std::mutex m_recordFileLock;
    // The individual scan interval set aside for a recording by the PC.
    // Read by the windows' thread under m_recordFileLock.
    bool m_individualSetAside = false;
    int32_t m_individualOn = 0;
    int32_t m_individualValue = 0;
    // The instrument scans at a run's interval, not at its own.
    std::atomic<bool> m_scanIntervalOwed{false};
    std::vector<BalanceRequest> m_requests;
    std::atomic<int64_t> m_requestsTaken{0};
    CRingBuffer* m_preRing = nullptr; // the reception's ring while it runs (worker only)

protected:
    void CancelExchange() override;
    CAmp* CreateAmp(int type, int ch) override;
    int AmpCallBackProc(int channel, uint32_t code, int32_t value) override;
    // The settings windows' callback: a live-value request (code 5) is
    // announced to the owner, then handled as DevCallBackProc does.
    virtual int CallBackProc(uint32_t code, int32_t value);
    // Worker procedures a device built on this one may take over: the
    // instrument-internal recording (onlyState: read its state only) and
    // the initial read after opening.
    virtual int InternalRecordProc(int onlyState);
    virtual int InitReadProc();
    // The connection that reached the instrument goes into its family's
    // history, for the connection page to offer next time.
    void RememberConnection();
    static int CallBackFunc(uint32_t code, int32_t value, void* device);
    // The driver of a connection: kind 0 LAN (address, TCP port as number),
    // 1 serial (COM number, baud rate), 2 USB (device number), any other
    // the driver without hardware of an analysed recording.
    virtual std::unique_ptr<CDriverTW2200> NewDriver(int kind, const std::string& address, int number,
                                                     uint32_t baud);
    int DevCallBackProc(uint32_t code, int32_t value) override;
    // Queues a worker command and waits (bounded) for the command-done
    // event: 1 done, 0 not queued, -1 timed out (last error 34).
    int QueueAndWait(int code, const char* text);
    int ListNoOfSelector(int selector) const;
    int SettingEnableValue();
    CDevSetTW2200Dlg* DeviceDlg(platform::MessageTarget* parent);
    int ShowSettingWindow(int selector, platform::MessageTarget* parent, int page, bool ex);
    // Has the channel list shown re-read its data.
    void ReloadCurrentAmpList();
    void SetChDataIndex() override;

    bool OpenAnalyzeReader(CMeasureFile& file, int index);
    int SaveSection(CFileEx& out, CFileTW2200& source, DEVICE_COMMON& work, int64_t start, int64_t end,
                    int32_t index);
    // A sample's time stamp as the framework's calendar time.
    DEVICE_TIME DeviceTimeOf(const DATE_TIME& t) const;
    void CloseRecordFiles();
    int CheckFileName(const std::string& name, std::string& out, bool doubleByte) const;

    const CInstrumentModel& m_model;
    tConnectInf m_connectInf;
    int m_kind = -1;           // 0 LAN, 1 serial, 2 USB
    uint32_t m_addressNo = 0;  // IPv4 address, COM port or USB device number
    std::string m_address;
    std::unique_ptr<CDriverTW2200> m_driver;
    DEVICE_EXT_TW2200 m_ext;
    std::unique_ptr<CFileTW2200> m_writer;
    std::unique_ptr<CFileTW2200> m_reader;
    std::unique_ptr<CFileEx> m_analyzeFile; // the measurement file an analysed device reads
    int64_t m_analyzeSection = -1;          // its data section's records base
    CDataList m_list;
    // The recording's interval: the windows set it (the recording page
    // refreshes it whenever it shows the run's state) while the worker reads
    // it for a run's start.
    std::atomic<uint32_t> m_generalSampleTime{0};
    std::atomic<uint32_t> m_deviceScanTime{0}; // set by the worker at a run's start and end

    // Channel and device settings state (see DevTW2200ChannelSettings.cpp,
    // DevTW2200Settings.cpp). Flags the worker and the user-interface thread
    // share are atomic.
    CScannerInfo m_scanner{m_model};
    std::vector<CAmpTW2200General::UnitReadout> m_unitReadout; // by unit
    std::vector<uint8_t> m_unitReadoutValid;
    int64_t m_readMask2 = 0;
    // The unit's last values: written by the worker, cleared by the windows.
    mutable std::mutex m_instantLock;
    int32_t m_instantVal[kUnitChannels] = {};
    void KeepInstantValues(const int32_t values[kUnitChannels]);
    std::atomic<int32_t> m_lastInstantCount{0};
    std::atomic<int> m_lastInstantChannel{0};
    std::atomic<int> m_valueSuspend{0};
    // The settings-sent flag: the device settings were sent; every setter
    // that changes one, and the end of a recording or monitoring, clear it.
    std::atomic<int> m_deviceAlreadySet{0};
    std::atomic<int> m_triggerSetState{0};
    TW8400_DEVICE_SETTINGS m_settings;
    // The worker holds this lock while it reads the instrument's settings
    // into m_settings and m_ext (the initial read). The setup block is only
    // made while no such read runs; meanwhile a caller gets the last block
    // made before it, and never waits for the instrument.
    std::mutex m_setupLock;
    std::mutex m_lastSetupLock;
    std::vector<uint8_t> m_lastSetup;
    std::atomic<uint32_t> m_lastMaxSamplingRate{0}; // as the last GetMaxSamplingRate found it
    // Settings windows, made on first use.
    std::unique_ptr<CDevSetTW2200Dlg> m_devDlg;
    std::unique_ptr<CDevTriSetDlg> m_triDlg;
    std::unique_ptr<CDevSysSetDlg> m_sysDlg;
    std::vector<std::unique_ptr<CAmpListDlgBase>> m_ampListDlg =
        std::vector<std::unique_ptr<CAmpListDlgBase>>(kAmpListPages);
    std::atomic<int> m_ampListNo{0};
    // The modal channel list while it runs; the lock keeps the worker from
    // reaching one that is ending.
    mutable std::mutex m_modalListLock;
    CAmpListDlgBase* m_modalAmpList = nullptr;
    int32_t m_intervalMode = 0;
    int m_tempTextIndex = -1; // the index whose text file this device wrote
    // The settings of the run that records now and where they are kept.
    std::mutex m_runSettingsLock;
    std::unique_ptr<CRecordSettings> m_runSettings;
    std::string m_runSettingsPath;
};
