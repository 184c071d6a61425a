#pragma once
// CCsvDevWrap: one source of CSV columns, either a recorded device or the
// calculation manager, answering the engine's questions alike for both. A
// device's sample reader is taken when the device is attached and given back
// when the wrapper goes.

#include <cstdint>

class CCalc;
class CDevice;
class CDeviceData;

class CCsvDevWrap {
public:
    CCsvDevWrap() = default;
    virtual ~CCsvDevWrap();
    CCsvDevWrap(const CCsvDevWrap&) = delete;
    CCsvDevWrap& operator=(const CCsvDevWrap&) = delete;

    // Exactly one source at a time; attaching replaces the earlier one.
    // False when the device gives no reader.
    bool Attach(CDevice* device);
    void Attach(CCalc* calc);
    void Detach();

    CDevice* GetDevice() const { return m_device; }
    CCalc* GetCalc() const { return m_calc; }
    CDeviceData* GetReader() const { return m_reader; }

    // Channels are numbered 1 .. GetChNum.
    int GetChNum() const;
    // A device channel takes part when it is switched on and in use: a
    // channel of input type None (a place of a unit the instrument does not
    // have, or one switched off at the instrument) measures nothing, whatever
    // the recording keeps for it. Every calculation channel takes part.
    bool IsChEnable(int ch) const;
    static bool IsChannelInUse(CDevice* device, int ch);
    static constexpr int kInputNone = -9;
    // The device is marked for conversion (its word is 1); the calculation
    // manager always is.
    bool IsSelected() const;
    bool IsChSelected(int ch) const;
    // 0 one value per sample, else a maximum and a minimum per sample.
    int GetDataFormat() const;
    // 1 eight bits, 2 sixteen bits, 3 and 4 other unitless kinds, else
    // analogue; -1 without a source.
    int GetDataType(int ch) const;

    void SetRaw(int raw) { m_raw = raw; }
    int GetRaw() const { return m_raw; }

private:
    CDevice* m_device = nullptr;
    CCalc* m_calc = nullptr;
    CDeviceData* m_reader = nullptr;
    int m_raw = 0;
};
