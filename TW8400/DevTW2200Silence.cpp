// CDevTW2200: how long the instrument was silent, as the reception tells it.

#include <algorithm>

#include "TW8400/DevTW2200.h"

void CDevTW2200::NoteSilenceBegan(SilenceWatch& watch)
{
    // The question in progress when the silence is seen is the first one
    // left unanswered; one put before the last answer is none.
    watch.silentFrom = std::max(watch.lastAnswer, watch.asked);
}

int64_t CDevTW2200::SilenceLastedMs(const SilenceWatch& watch, int64_t now)
{
    const int64_t from = watch.silentFrom > 0 ? watch.silentFrom : watch.lastAnswer;
    return std::max<int64_t>(now - from, 0);
}
