#pragma once
// CBitImgBtn: a push button showing a picture with a caption under it. The
// dialog owns the object and attaches it to one of its buttons (AutoLoad)
// or adds the button through it (Create).

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/DlgItem.h"
#include "platform/ui/GdiObjects.h"

class CBitImgBtn : public CDlgItem {
public:
    CBitImgBtn() = default;

    // Adds button id with text to dialog at rc, drawn by this object.
    virtual bool Create(std::string_view text, const platform::Rect& rc, platform::Dialog& dialog, int id);
    // Attaches to button id of dialog and makes it one pixel wider and
    // higher at the same place.
    bool AutoLoad(int id, platform::Dialog& dialog);
    // Loads the picture once (a second call changes nothing) and shows it
    // width x height; the caption takes a 9-point font of the button's face.
    // 1 on success.
    int LoadImg(uint32_t bitmapId, int width, int height, CColorButton::BitmapSource module = nullptr);

    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;
    const platform::Font& GetCaptionFont() const { return m_captionFont; }

protected:
    platform::Font m_captionFont;
    platform::Bitmap m_bitmap;
    int m_width = 0;  // display size of the picture
    int m_height = 0;
    bool m_loaded = false;
};
