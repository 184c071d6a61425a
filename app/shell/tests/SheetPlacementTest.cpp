/*
 * Checks where PlaceNewSheet puts a new sheet, given the wanted rectangle and the sheets already
 * there. Each table row names one outcome: the wanted place, the nearest free place, half of an
 * existing sheet, or the spot that covers least.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/shell/SheetPlacement.h"

namespace platform {
// Kept in the namespace of Rect, where GoogleTest finds it by argument lookup and prints edges in
// failures.
void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
} // namespace platform

namespace {

using platform::Rect;

// The sheets of a new window: a Y-T sheet beside a digital one, filling it.
const Rect kAutoYt{20, 100, 840, 980}, kAutoDigital{840, 100, 980, 980};
const Rect kFft{40, 120, 400, 520}, kXy{460, 460, 900, 900};

// Strips 50 high down the whole window: none can be halved.
std::vector<Rect> Strips()
{
    std::vector<Rect> strips;
    for (int32_t top = 0; top < 1000; top += 50)
        strips.push_back({0, top, 1000, top + 50});
    return strips;
}

// The giver is an index into sheets, or -1 when no sheet is cut; giverKeeps counts only when there
// is one.
struct Case {
    const char* what;
    Rect wanted;
    std::vector<Rect> sheets;
    Rect placed;
    int giver;
    Rect giverKeeps;
};

TEST(SheetPlacement, ANewSheetTakesAPlaceWhereItHidesNoSheet)
{
    // Halves do not fall exactly in the middle: a sheet from 100 to 980 has its middle at 540 but
    // is cut at 544, and one from 20 to 840 is cut at 432 instead of 430. Both parts share that
    // edge, so no gap is left.
    const Case cases[] = {
        {"an empty window: the usual place", kFft, {}, kFft, -1, {}},
        {"the usual place is free", kXy, {{0, 0, 400, 400}}, kXy, -1, {}},
        {"touching edges cover nothing", {400, 0, 800, 400}, {{0, 0, 400, 400}}, {400, 0, 800, 400}, -1, {}},
        {"the free place nearest the usual one",
         {150, 100, 550, 500}, {{0, 0, 600, 600}}, {600, 100, 1000, 500}, -1, {}},
        {"a gap off the grid, flush with the sheets around it",
         {100, 100, 300, 300}, {{0, 0, 1000, 500}, {0, 700, 1000, 1000}}, {100, 500, 300, 700}, -1, {}},
        {"a new window: its Y-T sheet gives its lower half",
         kFft, {kAutoYt, kAutoDigital}, {20, 544, 840, 980}, 0, {20, 100, 840, 544}},
        {"a wide sheet gives its right half",
         kXy, {{20, 100, 840, 544}, kAutoDigital, {20, 544, 840, 980}}, {432, 544, 840, 980}, 2, {20, 544, 432, 980}},
        {"no sheet large enough to halve: where it covers least, at its usual size",
         {100, 100, 500, 500}, Strips(), {100, 100, 500, 500}, -1, {}},
        {"one as large as the window takes half of the sheet there", {0, 0, 1000, 1000}, {kAutoYt},
         {20, 544, 840, 980}, 0, {20, 100, 840, 544}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetPlacement p = PlaceNewSheet(c.wanted, c.sheets);
        EXPECT_EQ(p.sheet, c.placed);
        EXPECT_EQ(p.giver, c.giver);
        if (c.giver >= 0)
            EXPECT_EQ(p.giverKeeps, c.giverKeeps);
    }
}

} // namespace
