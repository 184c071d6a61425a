#pragma once
// CTrueColorToolBar: a toolbar whose normal, hot and disabled pictures come
// from 24-bit bitmaps cut into button-wide cells, with the colour of the
// bitmap's bottom-left pixel taken as transparent.

#include "platform/ui/ToolBar.h"

#include <cstdint>

namespace platform {
class Bitmap;
}

class CTrueColorToolBar : public platform::ToolBar {
public:
    // Which picture list a bitmap sets (the toolbar messages that set them).
    static constexpr uint32_t TB_SETIMAGELIST = 0x0430;
    static constexpr uint32_t TB_SETHOTIMAGELIST = 0x0434;
    static constexpr uint32_t TB_SETDISABLEDIMAGELIST = 0x0436;

    explicit CTrueColorToolBar(uint32_t id) : platform::ToolBar(id) {}

    // The list of message made from bitmap resource id cut into buttonWidth cells; 1 on success, 0 on failure.
    int SetTrueColorImageList(uint32_t message, uint32_t bitmapId, int buttonWidth);
    // The same from a bitmap already at hand.
    int SetTrueColorImageList(uint32_t message, const platform::Bitmap& bitmap, int buttonWidth);
    // Normal, then hot, then (when disabledId is not 0) disabled pictures; 0 at the first failure, else 1.
    int LoadTrueColorToolBar(int buttonWidth, uint32_t normalId, uint32_t hotId, uint32_t disabledId = 0);
};
