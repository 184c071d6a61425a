#pragma once
// CColorButton: a push, radio or check button drawn as a flat face whose
// colour tells its state (the on colour while checked or pressed, the off
// colour otherwise), or as a picture from a strip of images. A dialog owns
// the object and attaches it to one of its buttons; buttons attached in a
// row form groups as radio buttons do, each group starting at a button
// added with Dialog::kGroup.

#include <cstdint>

#include "framework/dialogs/DlgItem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

class CColorButton : public CDlgItem {
public:
    // Where pictures come from: the picture of a resource number, a null
    // bitmap when there is none.
    using BitmapSource = platform::Bitmap (*)(uint32_t id);

    enum Type { kPush = 0, kRadio = 1, kCheck = 2 };

    CColorButton();
    ~CColorButton() override;

    // Attaches the object to button id of dialog: from now on it draws the
    // button and applies the click rule. False for an unknown id.
    bool SubclassDlgItem(int id, platform::Dialog& dialog);

    void SetOnColor(platform::COLORREF color);
    void SetOffColor(platform::COLORREF color);
    void ResetOnColor();
    void ResetOffColor();
    platform::COLORREF GetOnColor() const { return m_onColor; }
    platform::COLORREF GetOffColor() const { return m_offColor; }

    void SetButtonType(int type) { m_type = type; }
    int GetButtonType() const { return m_type; }

    // Stores the check state (a push button becomes a radio button); a
    // checked radio unchecks the other buttons of its group.
    virtual void SetCheck(int check);
    virtual int GetCheck() const { return m_check; }
    // The 0-based position of the checked button in this button's group, -1
    // when none is checked.
    int GetCheckedButton() const;

    // Draws the button from the picture id of module (null: this library's
    // pictures). 1 on success; 0 for id 0, a missing picture or one without
    // size (the old picture is gone then).
    int SetBitmap(uint32_t id, BitmapSource module = nullptr);
    // With a picture: the button takes the size of one image and its edges.
    void SizeToContent();
    int GetImageCount() const { return m_imageCount; }
    int GetImageWidth() const { return m_cellWidth; }
    int GetImageHeight() const { return m_cellHeight; }

    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

    // The colour button attached to id of dialog, or null.
    static CColorButton* FromDialogItem(const platform::Dialog* dialog, int id);

private:
    void OnReflectedClick() override;
    void Forget();
    void DrawColorButton(platform::DrawContext& dc, const platform::DrawItemInfo& item);
    void DrawBitmapButton(platform::DrawContext& dc, const platform::DrawItemInfo& item);
    // The first button of this button's group and the buttons of the group in order.
    int GroupFirst() const;

    platform::COLORREF m_onColor;
    platform::COLORREF m_offColor;
    uint32_t m_bitmapId = 0;
    platform::Bitmap m_bitmap;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    int m_imageCount = 0;
    platform::Size m_contentSize{0, 0};
    int m_check = 0;
    int m_type = kPush;
};
