/*
 * Finds out whether a sheet's title and frame are hidden, taking the flags from one of two records
 * depending on the sheet's kind.
 */
#include "app/sheetview/SheetFields.h"

#include "app/shell/TreeData.h"

SheetOptions SheetOptionsOf(const CTreeData& sheet, const CTreeData* group)
{
    using namespace TreeKind;
    SheetOptions o;
    const int32_t kind = sheet.Kind();
    if (kind == kBarSheet) {
        o.titleOff = sheet.Record().I32(SheetField::kBarTitleOff) != 0;
        o.frameOff = sheet.Record().I32(SheetField::kBarFrameOff) != 0;
        return o;
    }
    // With no group, or a kind the switch does not list, both flags stay false, so title and frame
    // count as shown.
    if (!group)
        return o;
    size_t title = 0, frame = 0;
    switch (kind) {
    case kYtSheet: title = SheetGroupField::kYtTitleOff; frame = SheetGroupField::kYtFrameOff; break;
    case kXySheet: title = SheetGroupField::kXyTitleOff; frame = SheetGroupField::kXyFrameOff; break;
    case kDigitalSheet: title = SheetGroupField::kDigitalTitleOff; frame = SheetGroupField::kDigitalFrameOff; break;
    case kFftSheet: title = SheetGroupField::kFftTitleOff; frame = SheetGroupField::kFftFrameOff; break;
    case kMapSheet: title = SheetGroupField::kMapTitleOff; frame = SheetGroupField::kMapFrameOff; break;
    default: return o;
    }
    // The offsets were set together by kind, so both flags come from the same pair; non-zero means
    // hidden.
    o.titleOff = group->Record().I32(title) != 0;
    o.frameOff = group->Record().I32(frame) != 0;
    return o;
}
