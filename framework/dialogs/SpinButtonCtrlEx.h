#pragma once
// CSpinButtonCtrlEx: a spin control that steps a decimal value in its buddy
// edit by a step of its own, keeps it inside a range, and writes it with as
// many decimals as the step has.

#include <string>

namespace platform { class Dialog; }

class CSpinButtonCtrlEx {
public:
    CSpinButtonCtrlEx() = default;
    ~CSpinButtonCtrlEx();
    CSpinButtonCtrlEx(const CSpinButtonCtrlEx&) = delete;
    CSpinButtonCtrlEx& operator=(const CSpinButtonCtrlEx&) = delete;

    // Attaches to spin id of dialog, stepping the edit buddyId.
    bool SubclassDlgItem(int id, int buddyId, platform::Dialog& dialog);
    void Detach();
    // Stores the range and the step and checks the buddy's value once.
    void SetRange(double min, double max, double step);
    // Reads the buddy, takes delta steps off it (the classic spin delta: -1
    // for the up arrow), clamps it to the range and writes it back. True
    // when the value lay inside the range before clamping.
    bool CheckValue(int delta);
    // The printf format of a value for step: "%.<n>f" with n decimals
    // below a step of 10, "%<d>.0f" from 10 on; "%g" for a step that is not
    // positive (no decimals can be derived from it).
    static std::string FormatForStep(double step);

private:
    void OnDeltaPos(int upSteps);

    platform::Dialog* m_dialog = nullptr;
    int m_id = 0;
    int m_buddy = 0;
    double m_step = 1.0;
    double m_max = 0.0;
    double m_min = 0.0;
    bool m_rangeSet = false;
};
