#pragma once
// CAmpTW2200General: one measuring channel of the instrument: its settings
// record, the input types and ranges the instrument knows, the conversion of
// raw counts to physical values, the mending of a record read from the
// instrument or a file, and the per-channel instrument commands.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "TW8400/DriverRecords.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/ScannerInfo.h"
#include "framework/Amp.h"

class CAmpTW2200GeneralDlg;
class CDriverTW2200;
namespace platform { class Dialog; }

class CAmpTW2200General : public CAmp {
public:
    enum eInputType : int32_t {
        INPUT_NONE = -9,
        INPUT_VOLTAGE = 1,
        INPUT_TC = 2,
        INPUT_RTD = 3,
        INPUT_DI = 4,
        INPUT_STRAIN = 7,
        INPUT_PULSE = 8,
        INPUT_CONTACT = 9,
        INPUT_UNREAD = 100, // before the instrument was read
    };
    static constexpr int kUnitChannels = 10;
    static constexpr double kValueLimit = 999999.9999;

    // What the unit's channels read from the instrument hold (ICA, IGR, RIB).
    struct UnitReadout {
        TW2DRV_INF_CHANNELINPUT input[kUnitChannels];
        double gauge[kUnitChannels] = {};
        int32_t balance[kUnitChannels] = {};
        bool balanceRead = false;
    };

    // What a channel needs of its device: where the channel sits, what its
    // unit is and what the unit's other channels are set to.
    class Host {
    public:
        virtual ~Host() = default;
        // Unit of a channel and the channel's place in it (1 .. 10).
        virtual int32_t GetScannerNo(int channel) const = 0;
        virtual int32_t GetChannelNoInUnit(int channel) const = 0;
        // The unit's type; 0 for a unit beyond the table.
        virtual int32_t GetScannerType(int32_t unit) const = 0;
        virtual bool IsScannerUsable(int32_t unit) const = 0;
        virtual bool IsGageRateSupport(int32_t unit) const = 0;
        // The unit's ten channels as now set: input entries (word 0 channel,
        // 1 kind, 2 instrument range code), gauge values and balance values.
        virtual void GetChannelType(int32_t unit, TW2DRV_INF_CHANNELINPUT out[kUnitChannels]) const = 0;
        virtual void GetChannelGauge(int32_t unit, double out[kUnitChannels]) const = 0;
        virtual void GetChannelBalance(int32_t unit, int32_t out[kUnitChannels]) const = 0;
        // What TW2GetAmpInfCommon last read for the unit; null when nothing.
        virtual const UnitReadout* GetUnitReadout(int32_t unit) const = 0;
        // A channel read from the instrument passed validation.
        virtual void OnChannelRead(int channel, const AMP_INF& inf) {}
        // The channel's settings window is what the device shows now.
        virtual bool IsCurrentSettingChannel(int channel) const { return false; }
        // No setting may be applied now (recording, or the device busy).
        virtual bool IsSettingApplyLocked() const { return false; }
        // The device records: the instrument takes no balance.
        virtual bool IsRecordingNow() const { return false; }
        // Switches the live values of the channel list the device shows.
        virtual void SetAmpListValueDisplay(bool on) {}
    };

    // The combo box a unit list goes into: each item's data is its unit code.
    class UnitCombo {
    public:
        virtual ~UnitCombo() = default;
        virtual void ResetContent() = 0;
        virtual void AddItem(const std::string& text, int32_t unitCode) = 0;
    };

    CAmpTW2200General(int channel, CDriverTW2200* driver, Host* host,
                      const CInstrumentModel& model = CInstrumentModel::TW8400());
    ~CAmpTW2200General() override;

    // ---- Tables ----
    static std::string GetInputTypeName(int32_t type);
    // The range tables of the families differ in a few rows (the model).
    static std::string GetRangeName(int32_t range, const CInstrumentModel& model = CInstrumentModel::TW8400());
    // Input type a range belongs to (None for ranges not listed).
    static int32_t GetRangeType(int32_t range);
    static int32_t GetRangeForSend(int32_t range);
    // The range of a thermocouple code read from the instrument (0 for an unknown code).
    static int32_t ThermocoupleRange(int32_t code);
    static int32_t GetRangeDefaultDecimalPoint(int32_t range);
    static int32_t GetStdUnitCodeOf(int32_t range);
    static double GetRangeDefaultMin(int32_t range, const CInstrumentModel& model = CInstrumentModel::TW8400());
    static double GetRangeDefaultMax(int32_t range, const CInstrumentModel& model = CInstrumentModel::TW8400());
    // The instrument's input kind for an input type (0 for None and unknown).
    static int32_t GetInputKind(int32_t type);
    static void GetRangeList(int32_t type, std::vector<int32_t>& out);
    static void GetInputTypeList(std::vector<int32_t>& out, int32_t unitType);
    // The input types this channel's place offers (the TW8400 family: by the
    // type of the unit that holds it), in the order shown.
    virtual void GetOfferedInputTypes(std::vector<int32_t>& out) const;
    static bool IsSupportedType(int32_t unitType, int32_t inputType);
    static uint32_t GetDefaultColor(int index);

    // ---- Numbers ----
    // A number the record keeps in whole hundredths (gauge factor, gate
    // time): rounded to the nearest, halves away from zero, in every place
    // that takes one.
    static int32_t ToHundredths(double x);
    static double FormatDoubleValue(double raw, int32_t code);
    static int32_t FormatDataValue(double x, int32_t code);
    static double D3Round(double x, int32_t code);
    // Limits of a range in a unit; returns the decimal code of the limits.
    static int32_t Range_GetMinMax(int32_t range, int32_t conversionOn, int32_t unitCode, int32_t& maxInt,
                                   int32_t& minInt, double& max, double& min, int32_t& decimalCode,
                                   int32_t& outputDecimalCode,
                                   const CInstrumentModel& model = CInstrumentModel::TW8400());
    static void Check_Range(int32_t type, int32_t& range);
    static void Range_GetUnits(int32_t range, int32_t conversionOn, int32_t& unit);

    // ---- Record fields ----
    static void TW2SetAmpClear(int channel, AMP_INF& inf, const CInstrumentModel& model = CInstrumentModel::TW8400());
    const CInstrumentModel& GetModel() const { return *m_model; }
    int32_t GetInputType() const { return Rec().I32(58); }
    int SetInputType(int32_t type);
    int32_t GetRange() const { return Rec().I32(70); }
    void SetRange(int32_t range);
    std::string GetRangeName() const { return GetRangeName(GetRange(), *m_model); }
    int32_t GetUnitCode() const { return Rec().GetUnitCode(); }
    void SetUnitCode(int32_t code) { Rec().SetUnitCode(code); }
    int32_t GetDefaultUnit() const { return GetStdUnitCodeOf(GetRange()); }
    int32_t GetConversionOn() const { return Rec().GetUserScaleOn(); }
    void SetConversionOn(int32_t on) { Rec().SetUserScaleOn(on); }
    int32_t GetZerocon() const { return Rec().I32(90); }
    void SetZerocon(int32_t on) { Rec().SetI32(90, on); }
    int32_t GetBalance() const { return Rec().I32(98); }
    // Clamped to -32768 .. 32768; 1 only when the value changed.
    int SetBalance(int32_t value);
    double GetGaugeRate() const { return Rec().F64(74); }
    virtual void SetGaugeRate(double x);
    void SetGateTime(double x);
    double GetGateTime() const { return Rec().I32(82) / 100.0; }
    int32_t GetInputDecimalCode() const { return Rec().I32(110); }
    int32_t GetOutputDecimalCode() const { return Rec().I32(114); }
    double GetInputMax() const { return Rec().GetX1(); }
    double GetInputMin() const { return Rec().GetX2(); }
    double GetOutputMax() const { return Rec().GetY1(); }
    double GetOutputMin() const { return Rec().GetY2(); }
    int32_t GetInputMaxInt() const { return Rec().I32(118); }
    int32_t GetInputMinInt() const { return Rec().I32(122); }
    int32_t GetOutputMaxInt() const { return Rec().I32(126); }
    int32_t GetOutputMinInt() const { return Rec().I32(130); }
    void SetDecimalPoint(int n);
    int GetDecimalPoint() const;
    void SetInPoint(int n);
    // Stores the unit text and the code that matches it (-1 for none).
    void SetUnit(const std::string& text);
    void SetSclCnv(double inMax, double inMin, double outMax, double outMin);
    int32_t GetUnitCodeOutput() const { return GetUnitCode() == 0 ? GetDefaultUnit() : GetUnitCode(); }
    std::string GetUserUnit() const { return Rec().GetUserUnit(); }
    void SetUserUnit(const std::string& text) { Rec().SetUserUnit(text.substr(0, 9)); }
    // The unit shown beside a value: a blank for DI and Contact.
    std::string Channel_Unit() const;
    void SetGaugeRateWithCorrection(double x) { SetGaugeRate(x); }
    void SetModuleNo(int32_t v) { Rec().SetI32(184, v); }
    void SetModuleType(int32_t v) { Rec().SetI32(188, v); }
    void SetModuleName(const std::string& text);
    void SetModuleRomVer(const std::string& text);
    void SetModuleGroupNo(int8_t v) { Rec().SetI8(208, v); }
    // The unit that holds the channel, as its record carries it into a
    // recording (module number, type, name, ROM version and group).
    void SetModule(const SCANNER_UNIT_INF& unit);
    // What a record tells of its channel's unit; false for a record that
    // tells nothing (all zero, as written before the unit was kept).
    static bool GetModule(const AMP_INF& inf, SCANNER_UNIT_INF& unit);
    int32_t GetPreTriggerSlope() const { return Rec().I32(275); }
    void SetPreTriggerSlope(int32_t v) { Rec().SetI32(275, v); }
    void SetMaxVal(int32_t v) { m_maxVal = v; }
    int32_t GetMaxVal() const { return m_maxVal; }
    void SetMinVal(int32_t v) { m_minVal = v; }
    int32_t GetMinVal() const { return m_minVal; }
    // Widens the largest and smallest raw value seen by raw; the first value
    // sets both (before it they read 0).
    void TakeExtremes(int32_t raw)
    {
        if (!m_extremesSeen || raw > m_maxVal)
            m_maxVal = raw;
        if (!m_extremesSeen || raw < m_minVal)
            m_minVal = raw;
        m_extremesSeen = true;
    }

    // ---- User scaling limits ----
    void SetInputMin(double x);
    void SetInputMax(double x);
    void SetOutputMin(double x);
    void SetOutputMax(double x);
    void SetInputMinOnUse(double x) { if (GetConversionOn()) SetInputMin(x); }
    void SetInputMaxOnUse(double x) { if (GetConversionOn()) SetInputMax(x); }
    void SetOutputMinOnUse(double x) { if (GetConversionOn()) SetOutputMin(x); }
    void SetOutputMaxOnUse(double x) { if (GetConversionOn()) SetOutputMax(x); }
    // A decimal code with both limits, the other form derived from it.
    void SetInputValue(int32_t code, int32_t maxInt, int32_t minInt);
    void SetInputValue2(int32_t code, double max, double min);
    // Doubles from the input decimal code, as the instrument pairs them.
    void SetOutputValue(int32_t code, int32_t maxInt, int32_t minInt);
    void SetOutputValue2(int32_t code, int32_t maxInt, int32_t minInt);
    void SetOutputValue3(int32_t code, double max, double min);
    double GetInputMinOnUse() const;
    double GetInputMaxOnUse() const;
    double GetOutputMinOnUse() const;
    double GetOutputMaxOnUse() const;
    // A value of the range's standard unit (degrees Celsius for the
    // temperature ranges) in the channel's output unit.
    double ConvertUnitForOutput(double x) const;
    // A scaling value checked against the range (isMax: the upper one of
    // the pair); out gets the value to keep.
    virtual bool CheckScaleInput(double x, double& out, bool isMax = true) const;
    virtual bool CheckScaleOutput(double x, double& out, bool isMax = true) const;
    bool CheckAndSetInputMin(double& x) const;
    bool CheckAndSetInputMax(double& x) const;
    bool CheckAndSetOutputMin(double& x) const;
    bool CheckAndSetOutputMax(double& x) const;
    static bool CheckScaleUnit(const AMP_INF& inf, int32_t& unitCode, std::string& unitText);

    // ---- Trigger and alarm levels (i = 1 .. 4) ----
    void SetStartTriggerLevel(double x) { SetLevel(213, x); }
    double GetStartTriggerLevel() const { return Rec().F32(213); }
    void SetEndTriggerLevel(double x) { SetLevel(221, x); }
    double GetEndTriggerLevel() const { return Rec().F32(221); }
    void SetPreTriggerLevel(double x) { SetLevel(279, x); }
    double GetPreTriggerLevel() const { return Rec().F32(279); }
    void SetStartTriggerLevelAtCelsius(double x) { SetLevel(213, FromCelsius(x)); }
    double GetStartTriggerLevelAtCelsius() const { return ToCelsius(Rec().F32(213)); }
    void SetEndTriggerLevelAtCelsius(double x) { SetLevel(221, FromCelsius(x)); }
    double GetEndTriggerLevelAtCelsius() const { return ToCelsius(Rec().F32(221)); }
    void SetPreTriggerLevelAtCelsius(double x) { SetLevel(279, FromCelsius(x)); }
    double GetPreTriggerLevelAtCelsius() const { return ToCelsius(Rec().F32(279)); }
    int32_t GetAlarmSlope(int i) const;
    bool GetStartTriggerOn(int i) const { return GetAlarmSlope(i) != 0; }
    double GetAlarmLevel(int i) const;
    void SetAlarmLevel(int i, double x);
    double GetAlarmLevelAtCelsius(int i) const { return ToCelsius(GetAlarmLevel(i)); }
    void SetAlarmLevelAtCelsius(int i, double x) { SetAlarmLevel(i, FromCelsius(x)); }
    double GetSettingValueTriggerMin() const;
    double GetSettingValueTriggerMax() const;
    void CorrectSettingValueTrigger(float& level) const;
    void CorrectSettingSlopeTrigger(int32_t& slope) const;

    // ---- Changes that keep the record consistent ----
    void ReNewInputType();
    void ReNewRange();
    virtual void ReconfigureInputType(int32_t unitType);
    // True only when nothing had to be mended.
    bool Check_CH_Data();

    // ---- Values ----
    double Calc(int32_t raw) const override;
    using CAmp::Calc;
    // A raw value as the input reads it, in the range's standard unit:
    // neither the user's scaling nor a change of unit applied.
    double InputValueOf(int32_t raw) const { return CorrectRaw(Rec(), FormatDoubleValue(raw, GetInputDecimalCode())); }
    double CalcRealValue(int32_t raw) const;
    // Calc with the type, range, gauge, decimal code and scaling of inf; the
    // unit change still follows this channel's range and unit.
    double Data_Scale_Calculate(const AMP_INF& inf, int32_t raw) const;
    int GetStdUnitCode() const override { return GetDefaultUnit(); }
    int32_t GetUnitCodeInput() const { return GetDefaultUnit(); }
    void SetDataStr(const char*, int, int) override {}
    double UserConversion(double inHi, double inLo, double outHi, double outLo, double x) const override;
    double UserConversion(double x) const override;
    double UserRevConversion(double inHi, double inLo, double outHi, double outLo, double y) const override;
    using CAmp::UserRevConversion;
    void GetCalcUserCoeff() override;
    int GetCalcCoeff() override;
    void SetIniDispInf(double x, int a, int b) override;
    int GetRangeStrList(std::vector<std::string>& list) override;
    std::string GetAmpUnitStr() override;
    int GetDispInf(DISP_RANGE& range) override;
    std::string GetLPFilterStr() override;
    using CAmp::GetLPFilterStr;
    int GetDecPoint() const override { return GetDecimalPoint(); }
    void SetColor(uint32_t color) override { Rec().SetColor(color); }
    // Takes the whole record; the coefficients follow when the unit is usable.
    void SetAmpInf(const AMP_INF& inf) override;
    int GetAmpEnable() const override { return Rec().GetInput(); }
    std::string GetDecimalPointString(int n) const;
    std::string GetSclDispFmt() const;
    // The units the channel may show, into combo: a Voltage channel gets
    // the full list, any other type the temperature list.
    void MakeUnitList(UnitCombo& combo) const;
    void MakeUnitList(platform::Dialog& dialog, int comboId) const;

    // ---- Settings window ----
    // Makes the window on first use, shows it and starts its live value
    // display where the channel has one; 0 when the window cannot be made.
    int ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* owner) override;
    int HideAmpSetting(int apply) override;
    // 0 while the device refuses settings or the window refuses its values.
    int ApplySetting() override;
    void DispValue(const char* text) override;
    // A live value for the channel's windows; the device's worker calls it.
    void DispValue(double value) override;
    // The instrument's count for the channel's windows; the device's worker
    // calls it. The windows convert it on their own thread: the conversion
    // reads the channel's settings, which they edit there.
    void DispCount(int32_t count);
    int32_t GetLiveCount() const { return m_liveCount.load(); }
    // A second window that shows the channel's live values while it runs
    // (the channel list's modal channel window); null to let it go. The
    // worker never reaches a window that is going.
    void SetValueDlg(CAmpSetDlg* dlg);
    // Live values in the window: on only while it is shown and for a type
    // that has values (not DI, Contact or None).
    void DispValue_ON_OFF(int on);
    // Has the window re-read the channel.
    void RedrawDlgData();
    // The window's copy of the record follows the channel unless the user
    // is editing it.
    void RenewDlgBkup();
    CAmpTW2200GeneralDlg* GetAmpDlg() const;
    Host* GetHost() const { return m_host; }

    // ---- Instrument commands (1 success, 0 failure) ----
    int TW2SetAmpInf();
    virtual int TW2SetAmpInf(int channel, AMP_INF& inf);
    // 0 read and valid, 12 not read, -1 read but mended.
    int TW2GetAmpFromTW2200();
    virtual int TW2GetAmpInf();
    // The channel's entry of its unit's input command (SCA): word 1 the
    // input kind, word 2 the instrument's range code.
    virtual TW2DRV_INF_CHANNELINPUT GetInputForSend() const;
    // The channel's gauge value in its unit's gauge command (SGR); the
    // instrument keeps single precision.
    virtual double GetGaugeForSend() const { return float(GetGaugeRate()); }
    // ICA, IGR and RIB of a unit into readout; true when ICA and IGR succeeded.
    static bool TW2GetAmpInfCommon(CDriverTW2200& driver, int32_t unit, UnitReadout& readout);
    static bool TEL_GetICCMlt(int channel, AMP_INF& inf, CDriverTW2200& driver);
    int Cmd_SetInputType(int channel, const TW2DRV_INF_CHANNELINPUT& input);
    int Cmd_SetGaugeFactor(int channel, double value);
    int Cmd_SetAllScaling(int channel, AMP_INF& inf);
    int CmdSetBalance(int channel, const AMP_INF& inf);
    // EBA for this channel, then its balance value read back (RIB); 1 on
    // success. The live values of the window and of the channel list pause
    // meanwhile.
    virtual int DoInitialBalance();
    // EPC for a channel; the driver's result.
    int SetCountClear(int channel, int on);

protected:
    // The settings window; tests give their own.
    virtual CAmpTW2200GeneralDlg* NewSettingDlg(platform::MessageTarget* parent);

    bool HasLiveValue() const;
    // EBA and the balance read back, with the display switched off; 1 on success.
    virtual int SendInitialBalance();
    AMP_INF& Rec() { return *m_inf; }
    const AMP_INF& Rec() const { return *m_inf; }
    // The scaled value of v for this channel's type, range and gauge.
    virtual double CorrectRaw(const AMP_INF& inf, double v) const;
    double CalcWith(const AMP_INF& inf, int32_t raw) const;
    void Range_GetMinMax_in(int32_t& maxInt, int32_t& minInt, double& max, double& min, int32_t& decimalCode,
                            int32_t& outputDecimalCode) const;
    void Range_GetMinMax_out(int32_t& maxInt, int32_t& minInt, double& max, double& min, int32_t& decimalCode,
                             int32_t& outputDecimalCode) const;
    std::string UnitTextOf(int32_t code) const;
    void SetLevel(size_t offset, double x);
    bool IsTemperature() const { return GetInputType() == INPUT_TC || GetInputType() == INPUT_RTD; }
    double FromCelsius(double x) const;
    double ToCelsius(double v) const;
    // The range's default limit in the input (standard) unit.
    double DefaultInInputUnit(double celsius) const;

    const CInstrumentModel* m_model;
    CDriverTW2200* m_driver = nullptr; // not owned
    Host* m_host = nullptr;            // not owned
    int32_t m_maxVal = 0;
    int32_t m_minVal = 0;
    bool m_extremesSeen = false;
    mutable std::mutex m_valueDlgLock; // the value windows as the worker reaches them
    std::atomic<int32_t> m_liveCount{0}; // the last count handed by the worker
};
