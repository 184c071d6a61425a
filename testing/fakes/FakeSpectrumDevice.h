#pragma once
// A memory device for the spectrum analysis: with a sampling interval, a
// recording start, a unit, an amplifier type and information text per channel.

#include <memory>
#include <string>
#include <vector>

#include "framework/Amp.h"
#include "testing/fakes/FakeMemoryDevice.h"

class FakeSpectrumAmp : public CAmp {
public:
    FakeSpectrumAmp(int channel, int type, std::string info) : CAmp(channel), m_type(type), m_info(std::move(info)) {}
    int GetAmpType() const override { return m_type; }
    std::string GetAmpInfoStr() override { return m_info; }

private:
    int m_type;
    std::string m_info;
};

class FakeSpectrumDevice : public FakeMemoryDevice {
public:
    // value(channel 1-based, sample) gives the samples.
    FakeSpectrumDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value);

    using CDevice::CreateAmp;
    CAmp* GetAmpPtr(int ch) override;
    int GetAmpDispInf(int ch, DISP_RANGE& range) override;
    std::string GetAmpTypeStr(int type) override;
    int GetDataChannelCount() override;
    uint32_t GetSamplingRate() override { return m_interval; }
    void GetDeviceSamplingTime(MONITOR_SAMPLING& sampling) override;
    DEVICE_TIME GetRecStartTime() override { return m_start; }

    void SetUnit(const std::string& unit) { m_unit = unit; }
    // Interval in microseconds given by GetSamplingRate and by the sampling time.
    void SetSamplingInterval(uint32_t rate, int32_t samplingTime)
    {
        m_interval = rate;
        m_samplingTime = samplingTime;
    }
    void SetRecStartTime(const DEVICE_TIME& time) { m_start = time; }

private:
    std::vector<std::unique_ptr<FakeSpectrumAmp>> m_fakeAmps;
    std::string m_unit = "V";
    uint32_t m_interval = 1000;
    int32_t m_samplingTime = 1000;
    DEVICE_TIME m_start{};
};
