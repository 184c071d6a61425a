#pragma once
// CHandButton: a small button showing the library's fixed 16 x 16 hand
// picture, greyed when disabled.

#include "framework/dialogs/BitImgBtn.h"

class CHandButton : public CBitImgBtn {
public:
    CHandButton();

    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

private:
    platform::Bitmap m_strip; // shared by every hand button
};
