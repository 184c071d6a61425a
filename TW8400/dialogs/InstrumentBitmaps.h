#pragma once
// The instrument library's own pictures by resource number. No picture
// files are carried: each is drawn the first time it is asked for.

#include <cstdint>

#include "platform/ui/Bitmap.h"

// The picture of the file-transfer button: the instrument, an arrow and
// the computer's disk, 32 x 24.
inline constexpr uint32_t IDB_TW8400_TRANSFER = 2032;

// The picture of id; a null bitmap for a number the library does not have.
platform::Bitmap LoadInstrumentBitmap(uint32_t id);
