#pragma once
// CRevisionValDlg: the page of a device settings window that edits the
// device's time-axis correction: a whole number of samples, shown in points
// or in seconds, milliseconds or microseconds of the device's sampling
// period.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/Input.h"

class CDevSetDlg;

class CRevisionValDlg : public CChildDlg {
public:
    static constexpr int IDD = 2327;
    static constexpr int IDC_VALUE = 2317;
    static constexpr int IDC_UNIT = 2319;
    static constexpr int IDC_GROUP = 2322;
    static constexpr int IDC_SPIN = 2324;
    static constexpr int IDC_APPLY = 12000;
    // The host's apply message: applies a modified page.
    static constexpr uint32_t kMsgApply = 0x0400 + 340;

    enum Unit { kPoints = 0, kSeconds = 1, kMilliseconds = 2, kMicroseconds = 3 };

    explicit CRevisionValDlg(CDevSetDlg* host);
    ~CRevisionValDlg() override;

    // Reads the device again and makes the page a child of host.
    bool Create(CDevSetDlg* host);

    // value samples as text in unit (a negative value shows as 0).
    std::string ValToStr(int32_t value, int unit) const;
    // The samples of text in unit, truncated toward zero; -1 when the text
    // is not wholly a number or the result is not a sample count (negative,
    // too large, or a time with no sampling period to divide by).
    int32_t StrToVal(std::string_view text, int unit) const;
    // value rounded down to a multiple of the sampling period.
    int64_t AdjustTimeVal(int64_t value) const;

    int32_t GetValue() const { return m_value; }
    int GetUnit() const { return m_unit; }
    bool IsModified() const { return m_modified; }
    uint32_t GetSamplingValue() const { return m_p; }

    // The events of the page, as the controls deliver them (also for tests).
    void OnUnitChanged();
    void OnValueKillFocus();
    // delta: the classic spin delta (-1 for the up arrow).
    void OnSpin(int delta);
    void ApplyRevision();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void ReadDevice();
    void LoadControls();
    int SelectedUnit() const;
    std::string Precision(int unit) const;

    CDevSetDlg* m_host = nullptr;
    uint32_t m_p = 0;
    int32_t m_value = 0;
    int m_unit = kPoints;
    bool m_modified = false;
    int m_shownUnit = kPoints; // the unit the edit's text is in
    CInput m_edit;
};
