#pragma once
// The library's own pictures by resource number. No picture files are
// carried: each is drawn the first time it is asked for.

#include <cstdint>

#include "platform/ui/Bitmap.h"

// The hand button's strip: three 16 x 16 images stacked vertically, the
// picture at y 0, its mask at y 16 and the disabled picture at y 32.
inline constexpr uint32_t IDB_HAND = 2012;

// The picture of id; a null bitmap for a number the library does not have.
platform::Bitmap LoadDialogBitmap(uint32_t id);
