#pragma once
// The program's pictures by resource number. The program carries no picture
// files: each is drawn the first time it is asked for.

#include "platform/ui/Bitmap.h"

#include <cstdint>

inline constexpr uint32_t IDB_MDI_BACKGROUND = 120;
// What a picture object shows without a bitmap file of its own.
inline constexpr uint32_t IDB_PICTURE_FALLBACK = 183;
inline constexpr uint32_t IDB_PROJECT_TOOLBAR = 349;
inline constexpr uint32_t IDB_ANALYSIS_TOOLBAR = 424;

// The picture of resource id; a null bitmap for a number the program does not have.
platform::Bitmap LoadShellBitmap(uint32_t id);
