#pragma once
// LiveShownRange: the part of an acquisition window's held samples that its
// Y-T and X-Y sheets show, as the display page moves it. Samples are numbered
// as the run counts them; the window holds [first, first + count) of them and
// shows its display count of them, the newest ones unless a first shown
// sample was set. The acquisition document implements it.

#include <cstdint>

class CTreeData;

class LiveShownRange {
public:
    // The window follows its newest samples.
    static constexpr int64_t kFollowNewest = -1;

    // The samples held for showing; false while the window holds none.
    virtual bool HeldSamples(int64_t& first, int64_t& count) const = 0;
    virtual int64_t ShownFirst() const = 0;
    virtual void SetShownFirst(int64_t first) = 0;

    // Where a window of span samples stands in held samples [heldFirst,
    // heldFirst + held): its index among them and its length. A first shown
    // sample that has left the held samples gives their oldest; one too new
    // for a whole window gives the newest whole window.
    static void Place(int64_t heldFirst, int64_t held, int64_t span, int64_t shownFirst, int64_t& index,
                      int64_t& count);

protected:
    ~LiveShownRange() = default;
};

// The shown range of node's document; null when it has none (an analysis window).
LiveShownRange* LiveShownRangeOf(const CTreeData& node);
