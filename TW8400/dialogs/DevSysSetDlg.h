#pragma once
// CDevSysSetDlg: the instrument's system information window: what the
// instrument told of itself (device type, main program version, product
// id), the table of its modules with their types and versions, and its
// built-in clock, which the user reads and sets. It talks to the
// instrument only for the clock. The TW2200 family's form shows no module
// table.

#include <array>
#include <cstdint>
#include <string>

#include "TW8400/DateTime.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "framework/dialogs/DevSetDlg.h"

class CDevTW2200;
class CDriverTW2200;

class CDevSysSetDlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 109;
    static constexpr int kModuleRows = 30;
    enum : int {
        IDC_INFO_GROUP = 1077,
        IDC_TYPE_LABEL = 1078,
        IDC_ROM_LABEL = 1079,
        IDC_PRODUCT_LABEL = 1080,
        IDC_CLOCK_GROUP = 1081,
        IDC_YEAR_LABEL = 1082,
        IDC_SECOND_LABEL = 1087,
        IDC_SET = 1089,
        IDC_MODULE_GROUP = 1321,
        IDC_TYPE = 10901,
        IDC_ROM = 10902,
        IDC_PRODUCT = 10903,
        IDC_YEAR = 10904,
        IDC_MONTH = 10905,
        IDC_DAY = 10906,
        IDC_HOUR = 10907,
        IDC_MINUTE = 10908,
        IDC_SECOND = 10909,
    };
    // The controls of module row n (1 .. 30).
    static int RowNumberId(int n) { return n == 1 ? 1322 : 1323 + n; }
    static int RowTypeId(int n) { return n == 1 ? 1384 : 1383 + n; }
    static int RowVersionId(int n) { return n == 1 ? 1416 : 1470 + n; }
    static int RowNoLabelId(int n) { return n == 1 ? 1354 : 1353 + n; }
    static int RowVersionLabelId(int n) { return n == 1 ? 1415 : 1441 + n; }

    CDevSysSetDlg(platform::MessageTarget* parent, CDriverTW2200* driver);
    ~CDevSysSetDlg() override;

    // The device's setting-enable value: the whole window follows it.
    virtual void UpdateSettingEnable(int on);
    // Enables the clock and reads it from the instrument, or disables it
    // and empties its fields.
    void EnableClockControls(bool on);
    // The "Set" button: sends the time the fields show at this moment (the
    // clock read, gone on by the time since; or the time the user typed).
    // True when the instrument took it; a refusal (a field out of bounds, a
    // date no calendar has) says why in a message and sends nothing.
    bool SetDeviceClock();
    // Reads the clock into the fields, which then tick on with it; false
    // (fields empty) when it cannot be read now.
    bool ShowDeviceClock();
    // The clock shown goes on by itself (no field changed by the user).
    bool IsClockTicking() const { return m_ticking; }
    // The time of day of a clock reading in the family's ticks.
    static int32_t TimeOfDay(int hour, int minute, int second, const CInstrumentModel& model);
    // The days of a month (28 .. 31), 31 for a month outside 1 .. 12.
    static int DaysInMonth(int year, int month);

    CNumericEdit& Field(int id) { return m_clock[size_t(id - IDC_YEAR)]; }

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnSize(int, int) override { NotifyOwnerResized(); }
    void OnTimer(uintptr_t id) override;

private:
    CDevTW2200* Dev() const;
    bool IsModuleTableShown() const;
    void ShowSystemInfo();
    void ShowModuleTable();
    void ClearClockFields();
    // The clock may be read and set now (a live idle instrument).
    bool IsClockReachable() const;
    void Refuse(uint32_t stringId);
    // The instrument's time now: the time read, gone on since.
    DATE_TIME ClockNow() const;
    // Shows t in the fields and remembers what they show.
    void ShowClock(const DATE_TIME& t);
    // Whether the fields still show what the clock put there.
    bool FieldsAsShown() const;
    void StopTicking();

    static constexpr uintptr_t kClockTimer = 1;
    static constexpr uint32_t kClockTickMs = 200;
    CDriverTW2200* m_driver = nullptr;
    // The clock as read (or set) and when, on the monotonic clock.
    DATE_TIME m_clockAt{};
    int64_t m_clockAtMs = 0;
    bool m_ticking = false;
    std::array<std::string, 6> m_shown;
    int m_settingEnable = 1;
    std::array<CNumericEdit, 6> m_clock;
};
