#pragma once
// A device serving samples from memory for the spectrum analysis: each line
// holds one double per channel, read through the device's Read and GetValue
// as a real device's are, with a sampling interval, a recording start, a
// unit, an amplifier type and information text per channel.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Amp.h"
#include "framework/Device.h"

class FakeSpectrumAmp : public CAmp {
public:
    FakeSpectrumAmp(int channel, int type, std::string info) : CAmp(channel), m_type(type), m_info(std::move(info)) {}
    int GetAmpType() const override { return m_type; }
    std::string GetAmpInfoStr() override { return m_info; }

private:
    int m_type;
    std::string m_info;
};

class FakeSpectrumDevice : public CDevice {
public:
    // value(channel 1-based, sample) gives the samples.
    FakeSpectrumDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value);
    ~FakeSpectrumDevice() override;

    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 0; }
    int Read(int64_t pos, int count, int16_t* out, int mode) override;
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int, int) override { return nullptr; }
    using CDevice::CreateAmp;

    int GetValue(void* line, int ch, double& value, int second) override;
    int GetValue(void* line, int ch, uint16_t& raw, int second) override;
    CDeviceData* CreateDeviceData() override;
    void DeleteDeviceData(CDeviceData* data) override;
    int GetAmpNum() override { return m_channels; }
    int GetAmpEnable(int ch) override;
    CAmp* GetAmpPtr(int ch) override;
    int GetAmpDispInf(int ch, DISP_RANGE& range) override;
    std::string GetAmpTypeStr(int type) override;
    int64_t GetSampleCount() override { return m_samples; }
    int GetSampleChannelNum() override { return m_channels; }
    int GetDataChannelCount() override;
    int GetDataFormat() override { return 0; }
    int GetReadLineBytes(int) override { return m_channels * int(sizeof(double)); }
    int IsAnalyzeMode() override { return 0; }
    uint32_t GetSamplingRate() override { return m_interval; }
    void GetDeviceSamplingTime(MONITOR_SAMPLING& sampling) override;
    DEVICE_TIME GetRecStartTime() override { return m_start; }
    void GetDeviceCommonInf(DEVICE_COMMON& common) override;
    using CDevice::GetDeviceCommonInf;

    void SetSamples(int64_t samples) { m_samples = samples; }
    void SetEnabled(int ch, bool on);
    void SetName(const std::string& name) { m_name = name; }
    void SetUnit(const std::string& unit) { m_unit = unit; }
    // Interval in microseconds given by GetSamplingRate and by the sampling time.
    void SetSamplingInterval(uint32_t rate, int32_t samplingTime)
    {
        m_interval = rate;
        m_samplingTime = samplingTime;
    }
    void SetRecStartTime(const DEVICE_TIME& time) { m_start = time; }
    // Reads that cover this sample fail.
    void FailReadAt(int64_t sample) { m_failAt = sample; }
    int64_t LinesRead() const { return m_linesRead; }
    int64_t LargestRead() const { return m_largestRead; }
    size_t LiveReaders() const { return m_deviceData.size(); }

private:
    int m_channels;
    int64_t m_samples;
    std::function<double(int, int64_t)> m_value;
    std::vector<bool> m_enabled;
    std::vector<std::unique_ptr<FakeSpectrumAmp>> m_fakeAmps;
    std::string m_name = "FAKE";
    std::string m_unit = "V";
    uint32_t m_interval = 1000;
    int32_t m_samplingTime = 1000;
    DEVICE_TIME m_start{};
    int64_t m_failAt = -1;
    int64_t m_linesRead = 0;
    int64_t m_largestRead = 0;
};
