#pragma once
// Which kinds of node of a display window the sheet views treat alike.

#include "app/shell/TreeRecord.h"

#include <cstdint>

namespace SheetKind {

// A channel entry of a sheet the views select and edit (kind + 1 of its sheet).
inline bool IsSheetChannel(int32_t k)
{
    using namespace TreeKind;
    return k == kYtChannel || k == kXyChannel || k == kDigitalChannel || k == kFftChannel || k == kBarChannel;
}

// An object of a display window that is framed and remembered when selected.
inline bool IsMainKind(int32_t k)
{
    using namespace TreeKind;
    return k == kYtSheet || k == kXySheet || k == kDigitalSheet || k == kCameraSheet || k == kCameraSheet2 ||
           k == kFftSheet || k == kMapSheet || k == kBarSheet || k == kPicture;
}

// A sheet the views draw themselves or through a library, or a channel of one.
inline bool IsDrawnMain(int32_t k)
{
    using namespace TreeKind;
    return k == kYtSheet || k == kXySheet || k == kDigitalSheet || k == kFftSheet || k == kBarSheet ||
           IsSheetChannel(k);
}

inline bool IsReportObject(int32_t k) { return k == TreeKind::kComment || k == TreeKind::kLine; }

// Y-T and X-Y sheets and their entries: the kinds with scale modes.
inline bool HasScaleModes(int32_t k)
{
    using namespace TreeKind;
    return k == kYtSheet || k == kYtChannel || k == kXySheet || k == kXyChannel;
}

} // namespace SheetKind
