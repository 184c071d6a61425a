#pragma once
// The pictures of the project and analysis toolbars. The program carries no
// picture resources, so each picture is drawn at start-up as a small symbol
// of its command into a strip of 30 x 24 cells on the transparent colour;
// cell n of a strip is image n of its toolbar.

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

enum class ToolbarStrip { Project, Analysis };

inline constexpr int kToolbarImageWidth = 30;
inline constexpr int kToolbarImageHeight = 24;
inline constexpr platform::COLORREF kToolbarImageMask = 0x00FF00FF;

// The whole strip of toolbar (every cell its buttons can show).
platform::Bitmap DrawToolbarStrip(ToolbarStrip strip);
// The number of cells of the strip.
int ToolbarStripCells(ToolbarStrip strip);
