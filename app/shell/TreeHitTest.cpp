// Hit tests of a display window's objects: which sheet, channel, picture or
// report object lies under a client point. Plain rectangles, no widgets.

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"

namespace {

constexpr int kLineTolerance = 8;
constexpr int kReportInflate = 6;

TreeRect Inflated(TreeRect r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

} // namespace

int HitTestLine(TreePoint a, TreePoint b, TreePoint p)
{
    if (a.x == b.x)
        return std::abs(int64_t(p.x) - a.x) < kLineTolerance ? 1 : 0;
    if (a.y == b.y)
        return std::abs(int64_t(p.y) - a.y) < kLineTolerance ? 1 : 0;
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double cross = dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x);
    const double distance = std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
    return distance < kLineTolerance ? 1 : 0;
}

CTreeData* HitTestObjectGroup(const CTreeData* group, TreePoint p)
{
    if (!group)
        return nullptr;
    // The children in the order they are drawn: by drawing order, two of
    // one order in child order (a selected object shares the top order with
    // the one it comes over until the next paint numbers them again). Later
    // ones lie on top, so the last hit wins.
    std::vector<CTreeData*> drawn;
    for (CTreeData* c = group->FirstChild(); c; c = c->Next())
        if (c->Record().I32(CTreeRecord::kDrawOrder) < CTreeRecord::kHiddenDrawOrder)
            drawn.push_back(c);
    std::stable_sort(drawn.begin(), drawn.end(), [](const CTreeData* a, const CTreeData* b) {
        return a->Record().I32(CTreeRecord::kDrawOrder) < b->Record().I32(CTreeRecord::kDrawOrder);
    });
    CTreeData* hit = nullptr;
    for (CTreeData* node : drawn) {
        const TreeRect raw = node->ObjectRect();
        TreeRect r = raw.Normalized();
        const int32_t kind = node->Kind();
        if (kind == TreeKind::kComment || kind == TreeKind::kLine)
            r = Inflated(r, kReportInflate);
        if (!r.Contains(p))
            continue;
        if (kind == TreeKind::kLine && !HitTestLine({raw.left, raw.top}, {raw.right, raw.bottom}, p))
            continue;
        hit = node;
    }
    return hit;
}

CTreeData* HitTestWindowObject(const CTreeData* window, TreePoint p)
{
    if (!window)
        return nullptr;
    const CTreeData* sheets = window->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    const CTreeData* pictures = window->FindNthChildOfKind(TreeKind::kPictureGroup, 0);
    const CTreeData* report = window->FindNthChildOfKind(TreeKind::kReport, 0);

    CTreeData* hit = HitTestObjectGroup(pictures, p);
    if (CTreeData* sheet = HitTestObjectGroup(sheets, p)) {
        hit = sheet;
        if (!window->Host().IsDesignMode()) {
            if (sheet->Kind() == TreeKind::kFftSheet && sheet->Object()) {
                int ch = 1;
                for (CTreeData* c = sheet->FirstChild(); c; c = c->Next(), ++ch) {
                    int32_t r[4];
                    if (sheet->Object()->GetChannelRect(ch, r))
                        for (int i = 0; i < 4; ++i)
                            c->Record().SetI32(CTreeRecord::kChannelRect + 4 * i, r[i]);
                }
            }
            for (CTreeData* c = sheet->FirstChild(); c; c = c->Next()) {
                if (c->GetCheck() == 0)
                    continue;
                const CTreeRecord& rec = c->Record();
                TreeRect r{rec.I32(CTreeRecord::kChannelRect), rec.I32(CTreeRecord::kChannelRect + 4),
                           rec.I32(CTreeRecord::kChannelRect + 8), rec.I32(CTreeRecord::kChannelRect + 12)};
                if (r.Contains(p)) {
                    hit = c;
                    break;
                }
            }
        }
    }
    if (CTreeData* object = HitTestObjectGroup(report, p))
        hit = object;
    return hit;
}
