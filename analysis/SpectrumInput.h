#pragma once
// The samples a channel spectrum is computed from: one channel's run of
// values with its sampling frequency and identity. The spectrum fetches
// them a frame at a time, so that no more than one frame of input is held
// however many frames are averaged.

#include <cstdint>
#include <string>

class CWave;

class CSpectrumInput {
public:
    virtual ~CSpectrumInput() = default;
    // Samples there are, 0 to GetLength() - 1.
    virtual int64_t GetLength() const = 0;
    virtual double GetSamplingFrequency() const = 0;
    virtual int GetAvailable() const = 0;
    virtual int GetDeviceNumber() const = 0;
    virtual int GetChannelNumber() const = 0;
    virtual std::string GetUnit() const = 0;
    // Copies samples first..first+count-1 (all inside the run) into out;
    // false when they cannot be read.
    virtual bool Fetch(int64_t first, int count, double* out) = 0;
};

// The real values of a time wave as input.
class CWaveSpectrumInput : public CSpectrumInput {
public:
    explicit CWaveSpectrumInput(const CWave& wave) : m_wave(wave) {}
    int64_t GetLength() const override;
    double GetSamplingFrequency() const override;
    int GetAvailable() const override;
    int GetDeviceNumber() const override;
    int GetChannelNumber() const override;
    std::string GetUnit() const override;
    bool Fetch(int64_t first, int count, double* out) override;

private:
    const CWave& m_wave;
};
