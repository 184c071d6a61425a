#pragma once
// CAnalysisSpectrum: one analysis channel of an analysis device, the spectrum
// of one device channel. It cuts the input into overlapping frames, windows
// and transforms each, scales the result to its spectrum type, averages the
// frames into its result wave and writes its part of the CSV header.

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/AnaChannelInf.h"

class CAnalysisDevice;
class CSpectrumInput;
class CWave;
struct CSize;
namespace platform { class MessageTarget; }

class CAnalysisSpectrum {
public:
    // (channel, notice code, data, user).
    using CallBack = void (*)(int channel, uint32_t code, intptr_t data, void* user);

    CAnalysisSpectrum();
    virtual ~CAnalysisSpectrum();
    CAnalysisSpectrum(const CAnalysisSpectrum&) = delete;
    CAnalysisSpectrum& operator=(const CAnalysisSpectrum&) = delete;

    // Brings the caller's record into range (ANA_CHANNEL_INF::Repair), then
    // keeps a copy.
    virtual void Init(CAnalysisDevice* device, ANA_CHANNEL_INF& inf);
    virtual void SetOnChannel();
    virtual void DisuseChannel();
    virtual void ResetOnChannel();
    virtual int IsUsed() const;
    virtual ANA_CHANNEL_INF* GetChannelInfo();
    virtual int GetDeviceNumber1() const;
    virtual int GetChannelNumber1() const;
    // The spectrum of in: frames of dataSize samples (raised to a power of
    // two), average further frames step x frame apart. out is not used; the
    // result goes to the result wave. 0 with a result, 1 without one (the
    // result wave is then marked unavailable).
    virtual int DoProcess(CWave* in, CWave* out, int dataSize, int average, double step, const char* debugCsv);
    virtual int SetItemData(unsigned long data);
    virtual unsigned long GetItemData() const;
    // Runs the channel's settings dialog until it closes; 1.
    virtual int ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* window);
    virtual int HideSetting();
    virtual int GetSettingSize(CSize& size);
    virtual int IsSettingShow() const;
    virtual void DoCallBackFunc(uint32_t code, intptr_t data);
    virtual void SetCallBackFunc(CallBack callBack, void* user);
    virtual void SetAnalysisDataClear();
    virtual void SetAnalysisFrameSize(int v) { m_frameSize = v; }
    virtual void SetAnalysisDataSize(int v) { m_dataSize = v; }
    virtual void SetAnalysisTotalSize(int v) { m_totalSize = v; }
    virtual void SetAnalysisOverlap(int v) { m_overlap = v; }
    virtual void SetAnalysisAverageCount(int v) { m_averageCount = v; }
    virtual int GetAnalysisFrameSize() const { return m_frameSize; }
    virtual int GetAnalysisDataSize() const { return m_dataSize; }
    virtual int GetAnalysisTotalSize() const { return m_totalSize; }
    virtual int GetAnalysisOverlap() const { return m_overlap; }
    virtual int GetAnalysisAverageCount() const { return m_averageCount; }
    // Appends the CSV header of the listed analysis channels to out: the
    // file's summary from wave, then one block per channel, then the three
    // column-title rows. The last argument is not used.
    virtual int WriteCsvFileIsHeder(std::string& out, const char* title, const char* separator, int count,
                                    const int* channels, int deviceIndex, CWave* wave, int xMode, int);
    // X and real Y of the result wave at i; 0, or 1 without a wave.
    virtual int GetCsvFileIsWaveData(int i, double* x, double* y);
    virtual ANA_CHANNEL_INF* GetFrontChannelInfo();
    virtual void SetAnalysisChannel(int channel) { m_analysisChannel = channel; }
    virtual int GetAnalysisChannel() const { return m_analysisChannel; }

    // The same computation over an input fetched a frame at a time.
    int DoProcess(CSpectrumInput* in, int dataSize, int average, double step, const char* debugCsv);
    // The result wave, numbered and commented as this channel.
    CWave* GetWaveData();
    CAnalysisDevice* GetAnalysisDevice() const { return m_device; }
    // The spectrum type's title; empty for an unknown type.
    void GetFuncTitle(std::string& title) const;
    void GetComment(std::string& comment) const;
    void SetFrontChannelInfo(const ANA_CHANNEL_INF* inf);
    // Writes the table of a wave (point, X, Y) for diagnosis; false when the
    // file cannot be written.
    static bool OutputDebugFile222(const std::string& name, const CWave& wave);

    static const char* GetFftTypeName(int type);
    static const char* GetWindowTypeName(int window);

private:
    void SetDefaultValue(ANA_CHANNEL_INF& inf) const;
    int EndWithoutResult();
    std::string GetDataHeader1Row(const char* separator, int count, const int* channels) const;
    std::string GetDataHeader2Row(const char* separator, int count, const int* channels) const;
    std::string GetDataHeader3Row(const char* separator, int count, const int* channels, int xMode) const;
    bool OutputDebugFile(const std::string& name, const CWave& wave, int n) const;

    CallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
    CAnalysisDevice* m_device = nullptr;
    int m_analysisChannel = 0;
    ANA_CHANNEL_INF m_inf;
    int m_settingShown = 0;
    std::unique_ptr<CWave> m_wave;
    int m_useCount = 0;
    unsigned long m_itemData = 0;
    int m_dataSize = -1;
    int m_totalSize = -1;
    int m_overlap = -1;
    int m_averageCount = -1;
    int m_frameSize = -1;
    ANA_CHANNEL_INF m_frontInf;
};
