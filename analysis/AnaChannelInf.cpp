/*
 * Converts the comment field between UTF-8 and its CP932 bytes, and repairs a record by testing
 * its fields one after another.
 */
#include "AnaChannelInf.h"

#include <cmath>

#include "platform/core/Text.h"

std::string ANA_CHANNEL_INF::GetComment() const { return platform::GetCp932Field(data() + kCommentOffset, kCommentSize); }

void ANA_CHANNEL_INF::SetComment(std::string_view utf8)
{
    platform::PutCp932Field(data() + kCommentOffset, kCommentSize, utf8);
}

bool ANA_CHANNEL_INF::Repair()
{
    bool valid = true;
    // A failed check does not stop the later ones, so a single call mends several bad fields.
    auto fix = [&valid](bool ok, auto apply) {
        if (!ok) {
            apply();
            valid = false;
        }
    };
    fix(GetType() >= ANA_AUTO_POWER_SPECTRUM && GetType() <= ANA_POWER_SPECTRUM_DENSITY,
        [this] { SetType(ANA_LINEAR_SPECTRUM); });
    fix(GetWindow() >= WINDOW_RECTANGULAR && GetWindow() <= WINDOW_HAMMING, [this] { SetWindow(WINDOW_HANNING); });
    // NaN already fails the comparison; isfinite is there to turn positive infinity away.
    fix(GetDispMax() >= 0.0 && std::isfinite(GetDispMax()), [this] { SetDispMax(0.0); });
    fix(GetDispMin() >= 0.0 && std::isfinite(GetDispMin()), [this] { SetDispMin(0.0); });
    fix(GetDcCutoffFrequency() >= 0.0 && std::isfinite(GetDcCutoffFrequency()),
        [this] { SetDcCutoffFrequency(kDefaultCutoff); });
    return valid;
}
