/*
 * Gives the interval and iterations fields the limits of the instrument's family, and converts
 * intervals between seconds, ticks and duration text. The tick conversions get the family's rate
 * from the caller, and an input they cannot convert yields 0.
 */
#include "TW8400/dialogs/BRIntervalFields.h"

#include <cmath>
#include <limits>

#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "TW8400/dialogs/ScanIntervalRules.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr double kLongest8400 = 43200.0;
constexpr double kLongest2200 = 3600.0;

} // namespace

void SetUpRecordIntervalField(platform::Dialog& dialog, int id, CNumericCombo& field, bool tw2200)
{
    field.SubclassDlgItem(id, dialog);
    field.SetAllowDecimal(true);
    field.SetAllowMinus(false);
    // Room for the longest interval with its decimals: 3600.0 takes 6 characters, 43200.00 takes
    // 8.
    field.SetLimitText(tw2200 ? 6 : 8);
    // adCode 0 and no unit count: the family's whole list of intervals.
    FillScanIntervalList(dialog, id, 0, tw2200, 0);
    field.SetRange(tw2200 ? 0.1 : 0.01, tw2200 ? kLongest2200 : kLongest8400);
    field.SetFastIntervalSnapping(!tw2200);
    field.SetTwoDecimalsBelowTenth(!tw2200);
}

void SetUpIterationsField(platform::Dialog& dialog, int id, CNumericEdit& field, bool tw2200)
{
    field.SubclassDlgItem(id, dialog);
    field.SetAllowDecimal(false);
    field.SetAllowMinus(false);
    if (tw2200) {
        field.SetIntRange(1, 36000);
        field.SetLimitText(5);
    } else {
        field.SetIntRange(0, std::numeric_limits<int32_t>::max());
        field.SetLimitText(10);
    }
}

std::string RecordDurationText(int64_t iterations, double seconds)
{
    std::string text;
    const double hundredths = double(iterations) * seconds * 100.0;
    // The upper bound keeps the cast inside int64_t, which ends near 9.22e18. 10 iterations of 0.5
    // s give 500 hundredths.
    FormatDuration(hundredths > 0 && hundredths < 9.2e18 ? int64_t(hundredths + 0.5) : 0, text);
    return text;
}

double SecondsOfTicks(int32_t ticks, int32_t perSecond) { return perSecond > 0 ? double(ticks) / perSecond : 0.0; }

int32_t TicksOfInterval(double seconds, int32_t perSecond)
{
    // The 0.005 makes up for binary fractions before the cast cuts the rest off: 0.29 x 100 falls
    // just short of 29 and still gives 29.
    const double ticks = seconds * perSecond + 0.005;
    return ticks > 0 && ticks < 2147483647.0 ? int32_t(ticks) : 0;
}
