/*
 * Fits a wished window of samples into the samples held, and finds a node's shown range through
 * its document.
 */
#include "app/settings/LiveShownRange.h"

#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"

#include <algorithm>

void LiveShownRange::Place(int64_t heldFirst, int64_t held, int64_t span, int64_t shownFirst, int64_t& index,
                           int64_t& count)
{
    // std::clamp below needs an upper bound of at least 0.
    held = std::max<int64_t>(held, 0);
    count = std::clamp<int64_t>(span, 0, held);
    const int64_t newest = held - count;
    // With heldFirst 100, held 50 and span 20, newest is 30: shownFirst 140 gives 40, cut to 30.
    index = shownFirst < 0 ? newest : std::clamp<int64_t>(shownFirst - heldFirst, 0, newest);
}

LiveShownRange* LiveShownRangeOf(const CTreeData& node) { return dynamic_cast<LiveShownRange*>(node.Document()); }
