/*
 * Turns an A/D integral time code into what a dialog offers and accepts. The fill functions store
 * each entry's code as item data, so a selection can be read back as a code and not as text.
 * SetIntervalRules puts the bounds on a typed interval; FitIntervalToAdCode reads the minimum set
 * there and so belongs after it.
 */
#include "TW8400/dialogs/ScanIntervalRules.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/NumericCombo.h"
#include "platform/ui/Dialog.h"

namespace {

struct AdTime {
    int32_t code;
    uint32_t textId;
};
constexpr AdTime kAdTimes[] = {
    {0, IDS_TW8400_AD_NONE}, {1, IDS_TW8400_AD_16MS}, {2, IDS_TW8400_AD_20MS}, {3, IDS_TW8400_AD_100MS}};

// Codes in tenths of a second; below zero the fast intervals of the TW8400 family.
constexpr int32_t kScanCodes[] = {-1, -2, -3, 1, 2, 5, 10, 20, 50, 100};

bool Offered(int32_t code, int32_t adCode, bool tw2200, int32_t usableUnits)
{
    if (tw2200 && code <= 0)
        return false;
    switch (adCode) {
    // With six usable units -1 is offered; with seven the list starts at code 1, which is 0.1 s.
    case 0: return !(code <= 0 && usableUnits > 6);
    case 1:
    case 2: return code >= 5;
    // Leaves 20 and 100, that is 2 s and 10 s. 5 s would break the even whole part
    // SetIntervalRules asks for under this code.
    case 3: return code >= 20 && code != 50;
    default: return true;
    }
}

} // namespace

void FillAdTimeList(platform::Dialog& dialog, int id)
{
    dialog.ResetContent(id);
    for (const AdTime& t : kAdTimes) {
        const int i = dialog.AddString(id, LoadModuleString(t.textId));
        dialog.SetItemData(id, i, uintptr_t(t.code));
    }
    dialog.SetCurSel(id, 0);
}

std::string ScanIntervalText(int32_t code)
{
    char text[32];
    if (code < 0 && code >= -3) {
        static constexpr double kFast[] = {0.01, 0.02, 0.05};
        // -2 takes kFast[1] and gives "0.02".
        std::snprintf(text, sizeof text, "%0.2f", kFast[-code - 1]);
    } else if (code > 9) {
        // 50 gives "5", while 5 goes to the last branch and gives "0.5".
        std::snprintf(text, sizeof text, "%d", code / 10);
    } else {
        std::snprintf(text, sizeof text, "%0.1f", code / 10.0);
    }
    return text;
}

void FillScanIntervalList(platform::Dialog& dialog, int id, int32_t adCode, bool tw2200, int32_t usableUnits)
{
    dialog.ResetContent(id);
    for (int32_t code : kScanCodes) {
        if (!Offered(code, adCode, tw2200, usableUnits))
            continue;
        const int i = dialog.AddString(id, ScanIntervalText(code));
        dialog.SetItemData(id, i, uintptr_t(intptr_t(code)));
    }
}

void SetIntervalRules(CNumericCombo& field, int32_t adCode, bool tw2200, bool extendModule, double maxSeconds)
{
    // Cleared first, since the field may still carry the rules of the code chosen before.
    field.SetBelowOneToMinimum(false);
    field.SetEvenWholePart(false);
    field.SetFastIntervalSnapping(false);
    switch (adCode) {
    case 0:
        field.SetMin(tw2200 || extendModule ? 0.1 : 0.01);
        field.SetFastIntervalSnapping(!tw2200);
        break;
    case 1:
    case 2:
        field.SetMin(0.5);
        field.SetBelowOneToMinimum(true);
        field.SetFastIntervalSnapping(!tw2200);
        break;
    case 3:
        field.SetMin(2.0);
        field.SetEvenWholePart(true);
        break;
    default: break;
    }
    field.SetMax(maxSeconds);
    field.SetTwoDecimalsBelowTenth(!tw2200);
}

double FitIntervalToAdCode(double value, const CNumericCombo& field, int32_t adCode)
{
    if (value < field.GetMin())
        value = field.GetMin();
    // 3.5 has the odd whole part 3 and becomes 2.5. With a minimum of 2.0 an odd part is at least
    // 3, so the result stays at 2.0 or above.
    if (adCode == 3 && std::fmod(std::trunc(value), 2.0) != 0)
        value -= 1;
    return value;
}
