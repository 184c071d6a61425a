#pragma once
// CDevice: the base of every instrument or data source. Everything outside a
// device library reaches a device only through the virtual operations below,
// whose order is part of the contract with the device libraries; device
// classes add their own after the last one.
//
// Threads: the opening, closing and settings operations run on the user
// interface thread; a device opened for measuring has one command worker
// that runs one command at a time from a single command slot. The state
// words each have a lock of their own, held for one read or write.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/ConnectInf.h"
#include "framework/DeviceCommon.h"
#include "framework/DeviceTime.h"
#include "framework/DevTriggerInf.h"
#include "platform/core/Event.h"
#include "platform/core/File.h"
#include "platform/core/Lock.h"
#include "platform/core/Thread.h"

class CAmp;
class CDevConnect;
class CDevSetDlg;
class CDeviceData;
class CFileEx;
class CMeasureFile;
class CRingRecBuff;
struct CSize;
struct DISP_RANGE;
struct tDevCopyParam;
namespace platform { class MessageTarget; }

// What a camera or infrared device tells of its current picture (an
// in-memory answer, never stored).
struct DEVICE_IMAGE_INFO {
    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
};

// Sampling times of monitoring: two 32-bit fields.
struct MONITOR_SAMPLING {
    int32_t time = 0;
    int32_t unit = 0;
};

// One extra item of the display list: a 256-byte record filled by device libraries.
struct tExtDispItemInf : platform::ByteRecord<256> {};

class CDevice {
public:
    using ProgressFunc = int (*)(int index, int percent, void* user);

    // Message number of device notices posted to the owner (acquisition frame).
    static constexpr uint32_t kNoticeMessage = 0x0400 + 100;
    static constexpr int kCommandTextCapacity = 1024;
    static constexpr int kAnswerCapacity = 1024;
    static constexpr int kDataBufferCapacity = 204800;

    CDevice();

    // 1
    virtual ~CDevice();
    // 2, 3
    virtual void Destroy() = 0;
    virtual uint32_t IsDeviceRecordable() = 0;
    // 4-11
    virtual int Open(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate);
    virtual int Open(CMeasureFile& file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t rate,
                     int64_t start, int64_t end);
    virtual int Open(int index, platform::MessageTarget* owner, uint32_t msg, bool usb);
    virtual int Open(int index, platform::MessageTarget* owner, uint32_t msg);
    virtual int Open(const char* port, int index, platform::MessageTarget* owner, uint32_t msg);
    virtual int Open(const char* address, int port, int index, platform::MessageTarget* owner, uint32_t msg);
    virtual int Open(tConnectInf inf, int index, platform::MessageTarget* owner, uint32_t msg);
    virtual int Close();
    // 12-24
    virtual void SetSaveDir(const char* dir);
    virtual int GetDataType(int ch);
    virtual int GetValue(void* line, int ch, uint16_t& raw, int second);
    virtual int GetValue(void* line, int ch, double& value, int second);
    virtual CDeviceData* CreateDeviceData();
    virtual void DeleteDeviceData(CDeviceData* data);
    virtual void ClearDeviceDataBuffer(int flag);
    virtual int RenameDataFile(const char* from, const char* to);
    virtual void SetFileName(const char* path);
    virtual std::string GetFileName();
    virtual int OpenDataFile(const char* path);
    virtual int ReopenDataFile(const char* path, int64_t position);
    virtual void CloseDataFile();
    // 25-33
    virtual int32_t GetDeviceCode();
    virtual std::string GetDeviceTypeStr();
    virtual std::string GetDeviceSerialNoStr();
    virtual int Connect();
    virtual int Connect(const char* port);
    virtual int Connect(const char* address, int port);
    virtual int Disconnect();
    virtual void SetDevComment(const char* comment);
    virtual std::string GetDevComment();
    // 34-48
    virtual DEVICE_TIME GetRecStartTime();
    virtual DEVICE_TIME GetRecEndTime();
    virtual int IsTriggerPos();
    virtual void SetTriggerAddr(int64_t addr);
    virtual int64_t GetTriggerAddr();
    virtual std::string GetDevAddrStr();
    virtual void SetIndex(int index);
    virtual int GetIndex();
    virtual int IsOpen();
    virtual int IsConnect();
    virtual int IsInited();
    virtual int GetOpenMode();
    virtual int IsAnalyzeMode();
    virtual int IsMeasureMode();
    virtual int IsRepairMode();
    // 49, 50
    virtual int GetDeviceStatus();
    virtual void SetDeviceStatus(int status);
    // 51-63
    virtual int GetMaxAmpNum();
    virtual int GetAmpNum();
    virtual int IsAmpExist(int ch);
    virtual int GetAmpType(int ch);
    virtual std::string GetAmpTypeStr(int ch);
    virtual void GetAmpPrintText(int ch, std::string& text, int a, int* b);
    virtual std::string GetChComment(int ch);
    virtual int GetAmpInf(int ch, AMP_INF& inf);
    virtual AMP_INF* GetAmpInfPtr(int ch);
    virtual int SetAmpInf(int ch, AMP_INF& inf);
    virtual CAmp* GetAmpPtr(int ch);
    virtual int GetAmpDecPoint(int ch);
    virtual void SetAmpDecPoint(int ch, int n);
    // 64-73
    virtual int GetSettingChannel();
    virtual int ShowSetting(int target, platform::MessageTarget* parent);
    virtual int ShowSettingOfDoMode(int target, platform::MessageTarget* parent, int mode);
    virtual int ShowSettingEx(int target, platform::MessageTarget* parent, int mode);
    virtual int HideSetting(int apply);
    virtual void EnableSetting(int on);
    virtual void EnableDevSetDlg(int on);
    virtual int IsSettingEnable();
    virtual int IsSettingExist(int target);
    virtual int GetSettingSize(CSize& size);
    // 74-78
    virtual int GetAmpDispInf(int ch, DISP_RANGE& range);
    virtual int GetAmpSetItemNum();
    virtual int GetExtendDispItemNum();
    virtual void GetExtendDispItem(int i, tExtDispItemInf& item);
    // The index of the tree image of a target (see the image table); -1 when
    // there is none. list selects the image list (non-zero: the first).
    virtual int GetTreeItemImage(int target, int list);
    // 79-91
    virtual int GetDataFormat();
    virtual int GetDataSize();
    virtual int SizeOfData();
    virtual int64_t GetSampleCount();
    virtual int64_t GetTimeAdjustedSampleCount();
    virtual void SetSampleCount(int64_t count);
    virtual int GetSampleChannelNum();
    virtual int CountEnableAmp();
    virtual int CalcLineBytes();
    virtual int GetAmpEnable(int ch);
    virtual int SetAmpEnable(int ch, int on);
    virtual int SetRecordMode(int mode);
    virtual int GetRecordMode();
    // 92-103
    virtual uint32_t GetMaxSamplingRate();
    virtual uint32_t GetMinSamplingRate();
    virtual uint32_t GetSamplingRatePitch();
    virtual int SetSamplingRate(uint32_t rate);
    virtual uint32_t GetSamplingRate();
    virtual uint32_t GetGeneralSampleRate();
    // The interval a recording by the PC asked for rate records at: rate,
    // unless the instrument scans at another (its own, or the nearest it can).
    virtual uint32_t ChkSamplingRate(uint32_t rate);
    virtual int ChgSamplingRateforPCRec(uint32_t rate);
    virtual int SetPCSamplingRate(uint32_t rate);
    virtual int SetAutoCopyDir(const char* dir);
    virtual void EnableRingRecord(int on);
    virtual int IsEnableRingRecord();
    // 104-117
    virtual int MeasureStart(const char* fileName, int64_t limit);
    virtual int MeasureGo();
    virtual int MeasureStop();
    virtual int MonitorStart(const char* fileName, int size);
    virtual int MonitorStart(const char* fileName);
    virtual int MonitorStop();
    virtual int UpdateData();
    virtual int ApplySetting();
    virtual int IsRecording();
    virtual int IsRecordWaiting();
    // Nonzero while a run has started measuring and waits for its start
    // trigger (with a pre-trigger and no level, for the manual trigger or
    // the go) before it records.
    int IsStartTriggerWaiting();
    // While a run waits for its start trigger, the newest scan its reception
    // took, which is no part of the recording (the windows show it, so the
    // user sees why the trigger has not come): the physical values of
    // channels 1 .. GetAmpNum into values, and into taken how many scans the
    // run has taken while it waits. False when it does not wait or has taken
    // none; a device that cannot tell answers false.
    virtual bool GetWaitingValues(std::vector<double>& /*values*/, int64_t& /*taken*/) { return false; }
    virtual int GetMeasureStatus(int& status);
    virtual int GetDevStateEx();
    virtual int GetTriggerCount();
    virtual int SendTrigger();
    // 118-128
    virtual int32_t GetMaxVal(int ch);
    virtual int32_t GetMinVal(int ch);
    virtual int64_t GetMaxValPos(int ch);
    virtual int64_t GetMinValPos(int ch);
    virtual int GetMaxMinInf(int ch, int32_t* max, int32_t* min, int64_t* maxPos, int64_t* minPos);
    virtual int GetDataChannelCount();
    virtual int GetDataChannel(int i);
    virtual int GetChDataIndex(int ch, int second);
    virtual int GetChDataIndex(int ch);
    virtual int GetReadLineBytes(int mode);
    virtual int GetLineBytes();
    // 129-133
    virtual void SetTimeAdjustOffset(int32_t offset);
    virtual void SetTimeRevisionUnit(int32_t unit);
    virtual int32_t GetTimeRevisionUnit();
    virtual int32_t GetTimeRevisionValue();
    virtual void SetTimeRevisionValue(int32_t value);
    // 134-136
    virtual int Read(int64_t pos, int count, int16_t* out, int mode) = 0;
    virtual int ReadPhysical(const int16_t* raw, float* out, int count) = 0;
    virtual int ReadPhysical(int64_t pos, int count, float* out, int mode) = 0;
    // Which of count samples from pos were measured (1) and which only hold
    // the sample before a gap of the recording, where scans were lost (0):
    // the number of samples answered. 0: the device keeps no gaps, every
    // sample it reads was measured.
    virtual int ReadMeasuredFlags(int64_t /*pos*/, int /*count*/, uint8_t* /*measured*/) { return 0; }
    // 137-145
    virtual int64_t SearchTriggerPos(int64_t pos, int a, int b, uint32_t c);
    virtual void SetCursorPos(int64_t pos);
    virtual int64_t GetCursorPos();
    virtual double Calc(int ch, const void* value, int* err);
    virtual double Calc(int ch, const void* value);
    virtual double Calc(int ch, double value, int* err);
    virtual double Calc(int ch, double value);
    virtual double Calc(int ch, int32_t raw, int* err);
    virtual double Calc(int ch, int32_t raw);
    // The conversions of the raw sample values first .. first + count - 1
    // of channel ch, each with its status: what Calc (const void* form)
    // answers for a sample holding that value, in the device's data type.
    // The readers convert whole runs of raw values at once through it. This
    // one asks Calc for each value; a device whose Calc is the base device's
    // own answers through CalcRawsByAmp, without the calls between.
    virtual void CalcRaws(int ch, int32_t first, int count, double* values, int* statuses);
    // 146-151
    virtual int CopySetting(CDevice* const* devices, int count, tDevCopyParam* param);
    virtual int SetTimeAdjustAll(CDevice* const* devices, int count);
    virtual int GetCopySettingParamFlag();
    virtual void SetProgressMsgWnd(platform::MessageTarget* wnd);
    virtual void SetProgressMsgID(uint32_t msg);
    virtual void SetProgressFunc(ProgressFunc func, void* user);
    // 152-161
    virtual int SaveHeader(platform::FileHandle file, DEVICE_COMMON* common, int64_t notRead, int64_t lineCount,
                           int32_t index, void* setup, int setupSize);
    virtual int LoadHeader(platform::FileHandle file, int32_t index);
    virtual int LoadDevSetupInf(platform::FileHandle file, int32_t size);
    virtual int Save(CFileEx& file, int64_t start, int64_t end, int32_t index) = 0;
    virtual int IsModified();
    virtual void SetModified(int modified);
    virtual int SaveCommonInf(CFileEx& file);
    virtual int SaveCommonInf(platform::FileHandle file);
    virtual int SaveRecordHeader(void* setup, int setupSize);
    virtual int SaveRecordResult();
    // 162-169
    virtual int GetLastError();
    virtual int GetLastErrorStr(int code, std::string& text);
    virtual int32_t MakeErrorMsgPatam(int a, int b);
    virtual void SetCurrentTime(DEVICE_TIME& time);
    virtual uint32_t SetItemData(int ch, uint32_t value);
    virtual uint32_t SetItemData(uint32_t value);
    virtual uint32_t GetItemData(int ch);
    virtual uint32_t GetItemData();
    // 170-179
    virtual void SetMonitorFlag(int flag);
    virtual int GetMonitorFlag();
    virtual int IsDeviceBusy();
    virtual void SetCmdId(int id);
    virtual int GetCmdId();
    virtual int IsWaitCursorRequier();
    virtual const DEVICE_COMMON* GetDeviceCommonInf();
    virtual void GetDeviceCommonInf(DEVICE_COMMON& common);
    virtual void GetMonitorSamplingTime(MONITOR_SAMPLING& sampling);
    virtual void GetDeviceSamplingTime(MONITOR_SAMPLING& sampling);
    // 180, 181: printf-style; the number of characters written, 0 for none.
    virtual int PutLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual int PutErrorLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 182-193
    virtual int GetDevSetupInfSize();
    virtual int GetDevSetupInf(void* setup);
    virtual int SetDevSetupInf(void* setup, int size, int flag);
    virtual int GetSettingText(std::vector<std::string>& lines, int kind);
    virtual int GetDeviceDataType();
    virtual int GetImageInfo(DEVICE_IMAGE_INFO* info);
    // dc and rect are the drawing layer's; the base draws nothing.
    virtual int DrawImage(void* dc, void* rect, int64_t pos, void* param);
    virtual int IsOutputDevice();
    virtual int GetOutputChannelCount();
    virtual int GetOutputRange(int ch, double& a, double& b, double& c);
    virtual int OutputData(int ch, double value, int a, int b, int c);
    virtual int OutputData(int ch, double value);
    // 194-206
    virtual int GetAlarmCount(int ch);
    virtual int GetAlarmId(int ch, int n);
    virtual int AddAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay);
    virtual int RemoveAlarmInf(int ch, int id);
    virtual int SetAlarmInf(int ch, int id, int upperOn, double upper, int lowerOn, double lower, int32_t delay);
    virtual int SetAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay);
    virtual int GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower);
    virtual int GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay);
    virtual int GetAlarmInf(int ch, int id, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay);
    virtual int GetAlarmConditin(int ch, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                                 int32_t& lowerLatched);
    virtual int GetAlarmConditin(int ch, int id, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                                 int32_t& lowerLatched);
    virtual int ResetAlarmConditin(int ch);
    virtual int ResetAlarmConditin(int ch, int id);
    // 207-211
    virtual int IsTriggerDevice();
    virtual int SetTriggerInf(tDevTriggerInf& inf);
    virtual void GetTriggerInf(tDevTriggerInf& inf);
    virtual int64_t CalcPriTriggerBuffSize(int64_t lines);
    virtual int IsAnalyzeTmpFileUse();
    // The byte offset in a read line at which GetValue finds channel ch's
    // sample (second: the second value of a pair), encoded by the data type
    // of the device's DEVICE_COMMON; -1 when there is none. For an enabled
    // channel GetValue's answer is that of Calc (const void* form) on the
    // sample there. The readers decode samples in bulk from it, so a device
    // whose GetValue reads its lines another way answers -1 for every
    // channel.
    virtual int GetSampleOffset(int ch, int second);
    // What the last run of an instrument did not record, by cause: every
    // scan lost left a gap in time in the recording or lies after its last
    // sample. A device that cannot lose scans answers none.
    struct ScanLosses {
        int64_t overflowed = 0; // the instrument's buffer overflowed: the PC read more slowly than it scanned
        int64_t silent = 0;     // the instrument did not answer (or dropped what it held on a new connection)
        int64_t silentMs = 0;   // how long the silences that lost scans lasted
        int64_t unread = 0;     // still in the instrument when the run ended
        int64_t unusable = 0;   // its answers could not be used (too short, the other answer form)
        int64_t flagged = 0;    // flagged invalid by the instrument
        // Handed out whole by every unit, but read too far apart for a
        // sample to hold them.
        int64_t tooSlow = 0;
        int64_t Lost() const { return overflowed + silent + unread + unusable + tooSlow; }
    };
    virtual ScanLosses GetScanLosses() const { return {}; }
    // The scans lost for any cause, and those flagged invalid.
    virtual int64_t GetLostScanCount() const { return 0; }
    virtual int64_t GetFlaggedScanCount() const { return 0; }
    // The sampling periods the recorded samples span, from the first to the
    // last: the sample count, and the samples a gap left out. A saved
    // file's measuring time is this many periods.
    virtual int64_t GetSpannedSampleCount() { return GetSampleCount(); }
    // What GetMeasureStatus answers while a run receives and the instrument
    // does not answer (the run goes on, asking again).
    static constexpr int kMeasureStatusNoAnswer = 6;
    // Positions of a device that records them (data type bit 8): the
    // 208-byte position records, each covering some samples. The base device
    // records none: no record holds a sample (-1), no record covers a range
    // (count 0), reading copies nothing (0), and its datum is Tokyo (0).
    static constexpr int kPositionRecordSize = 208;
    static constexpr int kPositionDataType = 8;
    // The record that holds the sample.
    virtual int64_t GetPositionRecordIndex(int64_t sample);
    // The records that cover count samples from first.
    virtual void GetPositionRecordRange(int64_t firstSample, int64_t sampleCount, int64_t& firstRecord,
                                        int64_t& recordCount);
    // Copies count records from first into buffer (count x 208 bytes);
    // how many it copied, 0 or less for none.
    virtual int64_t ReadPositionRecords(uint8_t* buffer, int64_t first, int64_t count);
    // 0 Tokyo, 1 WGS84, 2 JGD2000.
    virtual int GetPositionDatum();

    // Non-virtual members.
    // The device's error log (empty when it has none): what went wrong, and
    // where a run lost scans, one line each.
    const std::string& GetErrorLogPath() const { return m_errorLogPath; }
    int ResizeMaxAmpNum(int count);
    int GetDlgStartMode();
    void SetDlgStartMode(int mode);
    void SetAmpEvent();
    static uint32_t GetDefaultChannelColor(int channel);
    static int DevCallBackFunc(uint32_t code, int32_t param, void* device);
    static int AmpCallBackFunc(int channel, uint32_t code, int32_t param, void* device);

    // An analysed recording's own records, as its file holds them. A window
    // changes its channels' records for showing (decimal places, a unit code
    // read back); a save writes a channel's record as the file had it unless
    // the user applied that channel's settings in the window.
    void KeepRecordsAsRead();
    // The user changed the recording in the window: applied a channel's
    // settings or gave the device another comment. Counts every change.
    uint32_t GetRecordChangeCount();

    // Recently used connections, kept in the INI file. A null or empty section
    // means NETWORK for addresses and SERIAL for the port.
    static void SetLastConnectAddr(const char* address, const char* section);
    static std::string GetLastConnectAddr(const char* section);
    static int GetRecentAddrList(std::vector<std::string>& list, const char* section);
    static void SetLastConnectComPort(const char* port, const char* section);
    static std::string GetLastConnectComPort(const char* section);

    // The worker's entry point.
    static uint32_t SendRecvThreadProc(void* device);

    // The temporary record file of a device number: "$Korundex_Device_<n>_"
    // and the local time, extension "tmp", in the work folder.
    static std::string GetTmpRecFIleName(int number);
    // 1 when a path names such a file (any case), else 0.
    static int IsRecTmpFileName(const char* path);
    // Once the recording of the device's last run is saved, its temporary
    // record file and the settings beside it go: a later start offers no
    // rescue of what is saved. The device's open handles read the run's
    // samples on until its next run or its close.
    void DropSavedRecordFile();

    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

protected:
    // CalcRaws of a device that leaves Calc (const void*, int32_t forms) and
    // IsAmpExist as the base device has them: the channel's amplifier
    // converts each value, no status. Samples other than 8- or 16-bit ones
    // go through Calc.
    void CalcRawsByAmp(int ch, int32_t first, int count, double* values, int* statuses);
    // The instrument's type and serial number as an initial read finds them
    // on the device's worker; windows may read them meanwhile.
    void SetDevTypeStr(const std::string& type);
    void SetDevSerialNoStr(const std::string& serial);
    // The settings window follows the recording state.
    friend class CDevSetDlg;

    // 212-232
    virtual int CheckAlarmCondition(int ch, int16_t raw);
    virtual int CheckAlarmCondition(int ch, int32_t raw);
    virtual int CheckAlarmCondition(int ch, double raw);
    virtual int CheckAlarmCondition(int ch, const void* sample);
    virtual int CreatePriTriggerRingBuf(tDevTriggerInf inf);
    virtual void InitCheckTrigger();
    virtual int CheckTrigger(int ch, double raw, int noCheck);
    // The physical value of a raw sample of channel ch that a check holds as
    // a double: a device whose samples are integers converts it through the
    // raw (integer) form of Calc, as its records are converted, so that its
    // channels' range conversion applies; float samples (and values that
    // are no integer sample) through the double form.
    double PhysicalOfRaw(int ch, double raw);
    virtual int CheckTriggerVal(int ch, double value, int which);
    virtual int CheckStopTriggerCount();
    virtual int CheckStopTriggerSampleCount();
    virtual int CheckTriggerStatus(int state);
    virtual void SendMessageToApp(uint32_t notice, int32_t value);
    virtual void SendStartTriggerMessage();
    virtual void SendMeasureReadyMessage();
    virtual void SendMonitorDataArrivalMessage();
    virtual int WritePriTrigger();
    virtual int WriteRecordData(uint8_t* lines, int count);
    virtual void ReadConfig(int index);
    // The logs of a device opened on a file (analyse and repair opens).
    void OpenLogsForFile(int index);
    virtual int InitWorkBuffer(int size);
    virtual void FreeWorkBuffer();
    virtual int ExpandWorkBuffer(int which, int lines);
    // 233-242
    virtual int PreOpen(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate);
    virtual int PostOpen(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate);
    virtual CAmp* CreateAmp(AMP_INF* inf, int ch);
    virtual CAmp* CreateAmp(int type, int ch) = 0;
    virtual void SetLastError(int code);
    virtual void SetChDataIndex();
    virtual int SendInitPhaseMsg(int phase, int step);
    virtual int SendProgressMsg(int64_t done, int64_t total);
    virtual int SaveData(CFileEx* file, int64_t start, int64_t end);
    // The bytes of the data behind the file's position (line size x lines),
    // which the caller skips; 64-bit, as a recording easily exceeds 2 GB.
    virtual int64_t LoadData(CFileEx* file, int64_t start, int64_t end);
    // 243-262
    virtual int BusyWait(int timeoutMs);
    virtual int CommandBusyWait(int timeoutMs);
    virtual int SetCommand(int code, const char* text, int length, int timeoutMs);
    virtual int GetCommand(int& code, char* buffer, int size);
    virtual int CheckAndGetCommand(int& code, char* buffer, int& size, uint32_t timeoutMs, int reset);
    virtual int CheckMeasureStopCommand();
    virtual void SetDataRecType(int type);
    virtual int GetDataRecType();
    virtual void SetRecState(int state);
    virtual int GetRecState();
    virtual void ClearRecordStatus();
    virtual int SetWaitStatus(int status);
    virtual int GetWaitStatus();
    virtual void SetDevStateEx(int state);
    virtual void SetTriggerCount(int count);
    virtual int SetCommandState(int state, int timeoutMs);
    virtual int GetCommandState();
    virtual void SetCancelFlg(int flag);
    virtual int GetCancelFlg();
    virtual void BusyCancel(int timeoutMs);
    // 263-270
    virtual int TruncateRecFile();
    virtual int CalcRingReadCount(int64_t position, int64_t count, int64_t& filePosition, int64_t& rest);
    virtual int64_t GetTopSample();
    virtual int OnCommandEvent(int code, const char* text, int length);
    virtual int CommandProc();
    virtual int DevCallBackProc(uint32_t code, int32_t value);
    virtual int AmpCallBackProc(int channel, uint32_t code, int32_t value);
    virtual void LockDeviceSet(int lock);
    // Closing: ends the worker's exchange with the instrument that is in
    // progress, so that the worker ends at once instead of after the
    // exchange's time-out. Called from the closing thread; the base cancels
    // a blocking reception of the connection.
    virtual void CancelExchange();

    // True while the worker thread runs (a Close whose wait for it ran out
    // leaves it running and keeps everything it uses).
    bool IsWorkerRunning() const { return m_worker.IsRunning(); }
    // For destructors of device classes: waits until the worker has ended,
    // however long (the object cannot go while it runs), logging each
    // bounded wait that runs out.
    void WaitForWorkerEnd();

    void SetManualTriggerFlag(int flag);
    int GetManualTriggerFlag();
    // A start given from outside (another device, the application): the
    // recording stops waiting for its own start condition.
    void WaitStartTrigCancel();
    // Fits the start and end times and the trigger position of a record
    // (null: the device's own) to lines [first, first + count) of the
    // recording; first below 0 means the last count lines.
    void AdjustRecTime(DEVICE_COMMON* common, int64_t first, int64_t count);
    // The effective bound of a caller's wait on the worker: the time-out
    // given, or the command wait time-out when none is given.
    int BoundedWait(int timeoutMs) const;
    // The settings windows: 0 and 1 the device window in start modes 0 and 1,
    // 2 and 3 the target -4 window in the same modes.
    CDevSetDlg* GetDevSetDlg(int which) const { return m_devSetDlg[which]; }
    void SetDevSetDlg(int which, CDevSetDlg* dlg) { m_devSetDlg[which] = dlg; }

    // Object fields (see the class comment for the threads that use them).
    int m_keepTmpFile = 0;
    std::string m_text1;
    std::string m_text2;
    std::string m_errorLogPath;
    std::string m_portName;
    int m_maxAmpNum = 1;
    int m_index = -1;
    int m_openMode = 0;
    int m_open = 0;
    std::atomic<int> m_connected{0}; // set by the worker when it has read the instrument
    int m_inited = 0;
    int m_recordMode = 0;
    std::unique_ptr<DEVICE_COMMON> m_common;
    std::vector<CAmp*> m_amps; // owned; entry i is channel i + 1, may be null
    // Which settings window is current; the worker reads it to find where
    // live values go.
    std::atomic<int> m_settingTarget{-1};
    // Device windows of start modes 0 and 1, then the target -4 windows of
    // start modes 0 and 1. The second device window is owned (Close deletes it).
    CDevSetDlg* m_devSetDlg[4] = {nullptr, nullptr, nullptr, nullptr};
    platform::MessageTarget* m_settingParent = nullptr;
    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_noticeMsg = 0;
    platform::MessageTarget* m_progressWnd = nullptr;
    uint32_t m_progressMsg = 0;
    ProgressFunc m_progressFunc = nullptr;
    void* m_progressUser = nullptr;
    uint32_t m_samplingRate = 100000;
    uint32_t m_headerSamplingRate = 0;
    int64_t m_lineLimit = 0;
    int64_t m_sampleCount = 0;
    int m_lineBytes = 0;
    std::vector<int32_t> m_ampArray;
    std::vector<int32_t> m_ampArray2;
    std::vector<int32_t> m_chDataIndex;
    std::vector<int32_t> m_dataChannels;
    int m_dataRecType = 0;
    std::string m_tmpRecFileName;
    platform::FileHandle m_recWriteFile = platform::kInvalidFile;
    platform::FileHandle m_recReadFile = platform::kInvalidFile;
    int64_t m_recStartPos = 0;
    int m_ringRecord = 0;
    int64_t m_ringPosition = 0;
    int m_analyzeTmpFileUse = 0;
    CFileEx* m_analyzeDataFile = nullptr; // not owned
    std::unique_ptr<CDevConnect> m_connect;
    platform::Thread m_worker;
    std::unique_ptr<platform::Event> m_cmdEvent;
    std::unique_ptr<platform::Event> m_event2;
    std::unique_ptr<platform::Event> m_ampEvent;
    std::unique_ptr<platform::Event> m_endEvent;
    int m_recvTimeout = 12000;
    int m_cmdWaitTimeout = 10000;
    std::unique_ptr<char[]> m_cmdText;   // capacity + 1
    std::unique_ptr<char[]> m_answer;    // capacity + 1
    std::unique_ptr<char[]> m_dataBuffer; // capacity + 1
    std::atomic<int> m_lastError{0}; // set by the worker and the caller alike
    uint32_t m_itemData = 0;
    struct WorkBuffer {
        std::unique_ptr<uint8_t[]> data;
        int size = 0;
        int expandable = 0;
    };
    WorkBuffer m_work[3];
    int m_blockBufSize = 0;
    std::string m_text3;
    std::string m_fileName;
    int64_t m_cursorPos = 0;
    std::atomic<int> m_modified{0}; // set by the recording thread, read by the user interface
    int m_settingEnabled = 1;
    tDevTriggerInf m_triggerInf;
    std::unique_ptr<CRingRecBuff> m_priTrigRing;
    std::string m_saveDir;
    std::string m_autoCopyDir;
    std::vector<CDeviceData*> m_deviceData; // owned
    int m_monitorBufSize = 16384;
    int m_monitorTimeout = 10000;
    uint32_t m_pcSamplingRate = 500000;

    // The command slot, under m_cmdLock.
    int m_cmdCode = 0;
    int m_cmdLength = 0;
    // State words, each under its own lock.
    int m_commandState = 0;
    int m_recState = 0;
    int m_waitStatus = 0;
    int m_deviceStatus = -1;
    int m_devStateEx = 0;
    int m_triggerCount = 0;
    int m_cancelFlag = 0;
    int m_cmdId = 0;
    int m_monitorFlag = 0;
    int m_manualTrigger = 0;
    int m_dlgStartMode = 0;
    int m_deviceLockCount = 0;
    int m_workerCounters[3] = {0, 0, 0};

    // Trigger state (InitCheckTrigger resets it). The reception thread runs
    // the checks; the flags and the state are atomic because a start given
    // from outside (WaitStartTrigCancel) may come from another thread.
    std::atomic<int> m_triggerFlags{0}; // bit 0 waiting for start, bit 1 for stop
    std::atomic<int> m_triggerState{0}; // 0 none, 1 waiting, 2 running, 4 stopped
    double m_prevStartValue = 0.0;
    double m_prevStopValue = 0.0;
    int64_t m_triggerLineCount = 0; // lines since the start, for stop mode 2
    int64_t m_repeatCounter = 0;

    mutable platform::CriticalSection m_sampleLock;
    mutable platform::CriticalSection m_cmdLock;
    mutable platform::CriticalSection m_commandStateLock;
    mutable platform::CriticalSection m_recStateLock;
    mutable platform::CriticalSection m_waitStatusLock;
    mutable platform::CriticalSection m_deviceStatusLock;
    mutable platform::CriticalSection m_devStateExLock;
    mutable platform::CriticalSection m_triggerCountLock;
    mutable platform::CriticalSection m_cancelLock;
    mutable platform::CriticalSection m_cmdIdLock;
    mutable platform::CriticalSection m_monitorLock;
    mutable platform::CriticalSection m_manualTriggerLock;
    mutable platform::CriticalSection m_deviceLock;
    mutable platform::CriticalSection m_alarmLock;
    // The fields of the common record that the worker writes while a window
    // reads them (the comment the initial read fills in, the trigger
    // address): held around one access only, never while taking another lock.
    mutable platform::CriticalSection m_commonLock;
    // KeepRecordsAsRead: the records, the channels the user applied since
    // and how often the user changed a channel.
    std::vector<AMP_INF> m_recordsAsRead;
    std::vector<uint8_t> m_channelApplied;
    std::string m_commentAsRead;
    std::atomic<uint32_t> m_channelChanges{0};

private:
    void CloseBase();
    int OpenMeasure(int index, platform::MessageTarget* owner, uint32_t msg, int interfaceType);
    int ConnectForOpen(int interfaceType, const char* address, int port);
    // fresh: a measure-mode open starts the device's error log anew; a
    // device opened on a recording adds to it.
    void OpenLogs(int index, bool fresh);
    int OpenAnalyzeData(CMeasureFile& file, int index);
    int RecordLineBytes();
    void FailRepairOpen();
    void StopWorker();
    void DeleteAllDeviceData();
    int PutLogLine(const std::string& path, const char* format, va_list args);
    bool IsChannel(int ch) const { return ch >= 1 && size_t(ch) <= m_amps.size() && m_amps[size_t(ch) - 1]; }
};
