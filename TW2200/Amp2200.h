#pragma once
// CAmp2200: a channel of a TW2200 instrument. Its device type (not the
// type of a unit) chooses the input types it offers; it reads its input
// type and range from the unit's status bytes, sends its range codes with
// the thermocouple flags, balances with a flag per channel and the wait its
// A/D integration needs, and converts and scales values in this family's
// way. Everything else is the shared channel's.

#include <cstdint>
#include <vector>

#include "TW8400/AmpTW2200General.h"

class CAmp2200 : public CAmpTW2200General {
public:
    // What a channel asks of its device beyond the shared Host.
    class Device {
    public:
        virtual ~Device() = default;
        // The device type of the instrument's model (1 .. 10; 0 unknown).
        virtual int32_t GetDeviceType() const = 0;
        // The A/D integration time setting (0 .. 3).
        virtual int32_t GetAdTime() const = 0;
    };

    // The balance value travels as 16 bits.
    static constexpr int32_t kBalanceMin = -32768;
    static constexpr int32_t kBalanceMax = 32767;

    // device null: a channel of a converted or analysed recording.
    CAmp2200(int channel, CDriverTW2200* driver, Host* host, const Device* device);

    // The input types a device type offers, in the order shown.
    static void GetInputTypeList(std::vector<int32_t>& out, int32_t deviceType);
    // This family offers its input types by the device type, not by a unit.
    void GetOfferedInputTypes(std::vector<int32_t>& out) const override { GetInputTypeList(out, DeviceType()); }
    // The range code of the channel commands (SCA) with the flags: 16 for a
    // kelvin channel, 32 with the thermocouple flag.
    int32_t GetRangeForSend() const;
    int32_t GetThermocoupleFlag() const { return GetZerocon(); }

    // How long the instrument needs between the start of a balance and its
    // result, by the A/D integration time setting.
    static uint32_t BalanceWaitMs(int32_t adTime);
    // Tests wait on a clock of their own.
    using WaitFunction = void (*)(uint32_t ms);
    static void SetWaitFunction(WaitFunction wait);

    int TW2GetAmpInf() override;
    int TW2SetAmpInf(int channel, AMP_INF& inf) override;
    using CAmpTW2200General::TW2SetAmpInf;
    TW2DRV_INF_CHANNELINPUT GetInputForSend() const override;
    double GetGaugeForSend() const override;
    int SendInitialBalance() override;
    void SetGaugeRate(double x) override;
    void ReconfigureInputType(int32_t) override {}
    bool CheckScaleInput(double x, double& out, bool isMax = true) const override;
    bool CheckScaleOutput(double x, double& out, bool isMax = true) const override;
    void SetIniDispInf(double x, int a, int b) override;

protected:
    double CorrectRaw(const AMP_INF& inf, double v) const override;

private:
    // The SCA entry of a record: input kind and range code with the flags.
    TW2DRV_INF_CHANNELINPUT InputOf(const AMP_INF& inf) const;
    // The SGR value of a record.
    double GaugeOf(const AMP_INF& inf) const;
    int32_t DeviceType() const { return m_device ? m_device->GetDeviceType() : 0; }
    // Ranges whose gauge goes out as the instrument's inverse form.
    bool IsInverseGauge(int32_t range) const;

    const Device* m_device;
};
