#pragma once
// CAnalysisDevice: the spectrum-analysis object of a project-tree node. It
// holds the analysis settings, the measuring devices whose samples it reads
// and up to 65535 analysis channels; DoProcess reads a block of samples
// around a position from every device and lets each channel compute its
// spectrum, which the spectrum display and the CSV writer read back.
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnaChannelInf.h"
#include "analysis/AnaInf.h"

class CAnalysisSetDlg;
class CAnalysisSpectrum;
class CDevice;
class CDeviceData;
class CWave;
struct CSize;
namespace platform { class MessageTarget; }

class CAnalysisDevice {
public:
    static constexpr int kMaxChannels = 65535;
    // The position that repeats the last one, and the latest samples.
    static constexpr int64_t kLastPosition = -999999;
    static constexpr int64_t kNewestPosition = -2;
    static constexpr int64_t kFromStartPosition = -1;
    // On-line modes given to Init.
    static constexpr int kOnLineLive = 1;
    static constexpr int kOnLineRecorded = 2;
    // Notice codes posted to the owner (wParam).
    static constexpr uint32_t kNoticeSettingShown = 1;
    static constexpr uint32_t kNoticeChannelAdded = 2;
    static constexpr uint32_t kNoticeChanged = 4;
    // Results of DoAnalysisCsvFileOut.
    static constexpr int kCsvNoChannel = 1;
    static constexpr int kCsvCannotWrite = -1;
    static constexpr int kCsvFirstChannelMissing = -2;
    static constexpr int kCsvBadRange = -3;
    static constexpr int kCsvChannelMissing = -4;
    // The first listed channel has no spectrum from the last run: its rows
    // and header would be made of nothing (or of an older run).
    static constexpr int kCsvNoSpectrum = -5;

    CAnalysisDevice();
    virtual ~CAnalysisDevice();
    CAnalysisDevice(const CAnalysisDevice&) = delete;
    CAnalysisDevice& operator=(const CAnalysisDevice&) = delete;

    // Keeps the owner, its message and the on-line mode, copies inf (the
    // defaults when null) and gives back every device's reader. 0; -1 when
    // inf held values out of range, which were replaced by their defaults.
    virtual int Init(platform::MessageTarget* owner, uint32_t message, const ANA_INF* inf, int onLine);
    virtual ANA_INF GetInfo() const;
    virtual ANA_INF* GetInfo2();
    virtual int AddDevice(CDevice* device);
    virtual void DeleteDevice(int index);
    virtual int AddChannel(ANA_CHANNEL_INF* inf);
    virtual void DeleteChannel(int n);
    virtual int QueryDeleteChannel(int n);
    virtual int GetChannelCount() const;
    virtual int SetOnChannel(int n);
    virtual int DisuseChannel(int n);
    virtual int ResetOnChannel();
    virtual ANA_CHANNEL_INF* GetChannelInfo(int n);
    virtual int DoProcess(int64_t pos);
    // 0; -1 when the settings are out of range (nothing is computed).
    virtual int DoProcess(int64_t pos, const char* debugCsv);
    virtual int SetSamplingRate(unsigned long rate);
    virtual unsigned long SetItemData(int n, unsigned long data);
    virtual unsigned long GetItemData(int n);
    virtual int GetSettingChannel() const;
    virtual int ShowSetting(int n, platform::MessageTarget* parent);
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual CWave* GetWaveData(int n);
    virtual std::string GetDeviceName() const;
    virtual void SetAnalysisVisble(int visible);
    virtual int GetAnalysisVisble() const;
    virtual int GetAnalysisFrameSize(int n);
    virtual int GetAnalysisDataSize(int n);
    virtual int GetAnalysisTotalSize(int n);
    virtual int GetAnalysisOverlap(int n);
    virtual int GetAnalysisAverageCount(int n);
    virtual int GetAnalysisDispThumbNail() const;
    virtual int64_t GetAnalysisThumbNailPoint(int n, int kind);
    virtual int GetAnalysisPosstionIndex() const;
    virtual int64_t GetAnalysisStartPoint(int n);
    virtual int64_t GetAnalysisEndPoint(int n);
    virtual int64_t GetAnalysisDCursorPoint(int n);
    virtual int GetOnLineMode() const;
    virtual void SetAnalysisDCursorPoint(int64_t pos);
    // Writes the result waves of the listed channels as CSV to path: one row
    // per point (xMode 1: by frequency, else by point number), optionally
    // limited to a range, separator 1 a tab and otherwise ",", header 1 with
    // the header rows. The file is replaced whole or left as it was. 0; see
    // the kCsv results for the others.
    virtual int DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels, int xMode,
                                     int rangeOn, const char* from, const char* to, int separator, int header);
    virtual int DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels, int xMode,
                                     int rangeOn, double from, double to, int separator, int header);
    virtual int DoAnalysisCsvFileOut(const char* title, const char* path, int count, const int* channels, int xMode,
                                     int rangeOn, int from, int to, int separator, int header);
    virtual int GetChannelNumber(int n);
    virtual std::string GetWindowName(int window) const;
    virtual int GetAvCountAnalysisInfo() const;
    virtual int GetOverLapAnalysisInfo() const;
    virtual std::string GetDeviceListName(int deviceIndex);
    virtual std::string GetChannelListName(int ch) const;
    virtual std::string GetWaveSpectrumUint(int n);
    virtual double GetWaveMaxFrequency(int n, int lessOneStep);
    virtual int GetWaveViewSize(int n);
    virtual double GetWaveDeltaValueX(int n);

    static int CallBackFunc(uint32_t code, intptr_t data, void* obj);
    static void ChannelCallBackFunc(int ch, uint32_t code, intptr_t data, void* obj);

    // The device at a position of the device list; null outside it.
    CDevice* GetDevicePtr(int index) const;
    int GetDeviceCount() const { return int(m_devices.size()); }
    // The channel n, 1..count; null outside.
    CAnalysisSpectrum* GetChannel(int n) const;

protected:
    virtual int CallBackProc(uint32_t code, intptr_t data);
    virtual void ChannelCallBackProc(int ch, uint32_t code, intptr_t data);

    int GetChannelList(int device, std::vector<int>* channels) const;
    int GetDeviceChannelNumber(int device, int j) const;
    int CheckDeviceNoIsQueryChannel(int device, int flag) const;
    void SetDefaultValue(ANA_INF* inf) const;
    int AddChannel(eAnaType type);
    int64_t GetStartPoint() const { return m_startPoint; }
    int64_t GetDCursorPoint() const { return m_cursorPoint; }
    int GetDeviceReadSize() const { return m_readSize; }
    void SetDeviceReadSize(int size) { m_readSize = size; }
    int GetDeviceReadMode() const { return m_readMode; }
    void SetDeviceReadMode(int mode) { m_readMode = mode; }
    int GetAnalysisDataFrameSize(int n) { return GetAnalysisFrameSize(n); }
    ANA_CHANNEL_INF* GetFrontChannelInfo(int n);

private:
    struct ChannelInput;
    // Reads n samples from start of every device that has analysis
    // channels and prepares one input per asked device channel.
    int GetData(int64_t start, int n, std::vector<std::unique_ptr<ChannelInput>>& inputs, bool useSamplingTime);
    void Post(uint32_t code, intptr_t data);
    void GiveBackDeviceData();
    int WriteCsv(const char* title, const char* path, int count, const int* channels, int xMode, int separator,
                 int header);

    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_message = 0;
    ANA_INF m_inf;
    ANA_INF m_previousInf;
    std::vector<std::unique_ptr<CAnalysisSpectrum>> m_channels; // channel n at n - 1
    // The range of the CSV output.
    int m_rangeOn = 0;
    int m_rangeIsFrequency = 0;
    double m_rangeEnd = 0.0;
    double m_rangeStart = 0.0;
    std::vector<CDevice*> m_devices;          // not owned
    std::vector<CDeviceData*> m_deviceData;   // one per device, given back to it
    int m_settingChannel = -1;
    CAnalysisSetDlg* m_setDialog = nullptr; // while it runs
    int m_onLine = 0;
    int m_analysisVisible = -1;
    unsigned long m_samplingRate = 100000;
    int64_t m_lastPos = 0;
    int64_t m_startPoint = -1;
    int64_t m_cursorPoint = -1;
    int m_readSize = 0;
    int m_readMode = 0;
};
