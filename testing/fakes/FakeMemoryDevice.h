#pragma once
// A device serving samples from memory, for the tests of the data readers,
// the calculation channels and the spectrum analysis: every line holds one
// double per channel, read through the device's own Read and GetValue as a
// real device's are. Readers come from the device base as for any device.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/Device.h"

class FakeMemoryDevice : public CDevice {
public:
    // value(channel 1-based, sample) gives the samples.
    FakeMemoryDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value);
    ~FakeMemoryDevice() override;

    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 0; }
    int Read(int64_t pos, int count, int16_t* out, int mode) override;
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int, int) override { return nullptr; }

    int GetValue(void* line, int ch, double& value, int second) override;
    int GetValue(void* line, int ch, uint16_t& raw, int second) override;
    // Its lines hold doubles, which GetValue reads itself.
    int GetSampleOffset(int, int) override { return -1; }
    int GetAmpNum() override { return m_channels; }
    int GetAmpEnable(int ch) override;
    int64_t GetSampleCount() override { return m_samples; }
    int GetSampleChannelNum() override { return m_channels; }
    int GetDataChannel(int i) override { return i >= 0 && i < m_channels ? i + 1 : 0; }
    int GetDataFormat() override { return 0; }
    int GetReadLineBytes(int) override { return m_channels * int(sizeof(double)); }
    int IsAnalyzeMode() override { return m_analyzeMode; }
    void GetDeviceCommonInf(DEVICE_COMMON& common) override;
    using CDevice::GetDeviceCommonInf;

    void SetSamples(int64_t samples) { m_samples = samples; }
    void SetEnabled(int ch, bool on);
    void SetAnalyzeMode(int on) { m_analyzeMode = on; }
    void SetName(const std::string& name) { m_name = name; }
    // Reads that cover this sample fail.
    void FailReadAt(int64_t sample) { m_failAt = sample; }
    int64_t ReadCalls() const { return m_readCalls; }
    int64_t LinesRead() const { return m_linesRead; }
    // The most lines one Read was asked for.
    int64_t LargestRead() const { return m_largestRead; }
    size_t LiveReaders() const { return m_deviceData.size(); }

protected:
    int m_channels;
    int64_t m_samples;
    std::function<double(int, int64_t)> m_value;
    std::vector<bool> m_enabled;
    int m_analyzeMode = 0;
    std::string m_name = "FAKE";
    int64_t m_failAt = -1;
    int64_t m_readCalls = 0;
    int64_t m_linesRead = 0;
    int64_t m_largestRead = 0;
};
