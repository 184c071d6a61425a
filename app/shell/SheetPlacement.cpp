#include "app/shell/SheetPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using platform::Rect;

constexpr int32_t kClient = 1000;
// The steps a sheet dragged in design mode snaps to.
constexpr int32_t kStepX = 4, kStepY = 8;
// A sheet halved for a new one keeps at least this much each way, as does the new one.
constexpr int32_t kMinHalf = 100;

int64_t Overlap(const Rect& a, const Rect& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t Covered(const Rect& r, const std::vector<Rect>& sheets)
{
    int64_t sum = 0;
    for (const Rect& s : sheets)
        sum += Overlap(r, s);
    return sum;
}

int32_t Snap(int32_t v, int32_t step) { return (v + step / 2) / step * step; }

// The left (or top) edges a sheet of the given size may take: the snapping
// grid, and the edges that put it flush against a sheet or the usual place.
std::vector<int32_t> Edges(int32_t size, int32_t step, int32_t usual, const std::vector<Rect>& sheets, bool x)
{
    std::vector<int32_t> edges;
    for (int32_t v = 0; v + size <= kClient; v += step)
        edges.push_back(v);
    edges.push_back(usual);
    edges.push_back(kClient - size);
    for (const Rect& s : sheets) {
        edges.push_back(x ? s.right : s.bottom);
        edges.push_back((x ? s.left : s.top) - size);
    }
    std::erase_if(edges, [&](int32_t v) { return v < 0 || v + size > kClient; });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

// The place of the wanted size that covers the least of the sheets (nothing,
// where there is such a place), the nearest to the wanted one among equals.
Rect LeastCovered(const Rect& wanted, const std::vector<Rect>& sheets, int64_t& covered)
{
    const int32_t w = wanted.Width(), h = wanted.Height();
    Rect best = wanted;
    covered = std::numeric_limits<int64_t>::max();
    int64_t bestDistance = 0;
    for (const int32_t y : Edges(h, kStepY, wanted.top, sheets, false)) {
        for (const int32_t x : Edges(w, kStepX, wanted.left, sheets, true)) {
            const Rect r{x, y, x + w, y + h};
            const int64_t c = Covered(r, sheets);
            const int64_t dx = x - wanted.left, dy = y - wanted.top, d = dx * dx + dy * dy;
            if (c < covered || (c == covered && d < bestDistance)) {
                best = r;
                covered = c;
                bestDistance = d;
            }
        }
    }
    return best;
}

} // namespace

SheetPlacement PlaceNewSheet(const Rect& wanted, const std::vector<Rect>& sheets)
{
    SheetPlacement out;
    out.sheet = wanted;
    if (wanted.IsEmpty() || wanted.Width() > kClient || wanted.Height() > kClient || Covered(wanted, sheets) == 0)
        return out;
    int64_t covered = 0;
    const Rect free = LeastCovered(wanted, sheets, covered);
    if (covered == 0) {
        out.sheet = free;
        return out;
    }
    // No free place: the sheet the new one would hide most shares its place.
    int64_t most = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Rect& s = sheets[i];
        const int64_t o = Overlap(wanted, s);
        if (o <= most || std::min(s.Width(), s.Height()) < kMinHalf)
            continue;
        Rect keeps = s, gives = s;
        if (s.Width() > s.Height()) {
            keeps.right = gives.left = Snap(s.left + s.Width() / 2, kStepX);
        } else {
            keeps.bottom = gives.top = Snap(s.top + s.Height() / 2, kStepY);
        }
        if (std::min({keeps.Width(), keeps.Height(), gives.Width(), gives.Height()}) < kMinHalf)
            continue;
        most = o;
        out.giver = int(i);
        out.giverKeeps = keeps;
        out.sheet = gives;
    }
    if (out.giver < 0)
        out.sheet = free;
    return out;
}
