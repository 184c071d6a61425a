#include "app/shell/TrueColorToolBar.h"

#include "app/shell/ShellBitmaps.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageList.h"

int CTrueColorToolBar::SetTrueColorImageList(uint32_t message, uint32_t bitmapId, int buttonWidth)
{
    return SetTrueColorImageList(message, LoadShellBitmap(bitmapId), buttonWidth);
}

int CTrueColorToolBar::SetTrueColorImageList(uint32_t message, const platform::Bitmap& bitmap, int buttonWidth)
{
    if (bitmap.IsNull() || buttonWidth <= 0)
        return 0;
    const int count = bitmap.Width() / buttonWidth;
    if (count < 1)
        return 0;
    // A bottom-up bitmap's first pixel is its bottom-left one.
    const platform::COLORREF transparent = bitmap.GetPixel(0, bitmap.Height() - 1);
    platform::ImageList list;
    if (!list.Create(buttonWidth, bitmap.Height(), transparent) || list.Add(bitmap) < 0)
        return 0;
    switch (message) {
    case TB_SETIMAGELIST: SetImages(list); return 1;
    case TB_SETHOTIMAGELIST: SetHotImages(list); return 1;
    case TB_SETDISABLEDIMAGELIST: SetDisabledImages(list); return 1;
    default: return 0;
    }
}

int CTrueColorToolBar::LoadTrueColorToolBar(int buttonWidth, uint32_t normalId, uint32_t hotId, uint32_t disabledId)
{
    if (!SetTrueColorImageList(TB_SETIMAGELIST, normalId, buttonWidth))
        return 0;
    if (!SetTrueColorImageList(TB_SETHOTIMAGELIST, hotId, buttonWidth))
        return 0;
    if (disabledId != 0 && !SetTrueColorImageList(TB_SETDISABLEDIMAGELIST, disabledId, buttonWidth))
        return 0;
    return 1;
}
