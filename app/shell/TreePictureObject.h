#pragma once
// CTreePictureObject: the bitmap a picture node shows. It is read from the
// node's file when the node is made or given another file; a node without a
// file, or whose file is missing or cannot be read as a picture, shows the
// program's built-in picture instead (never an empty black box), and a file
// that could not be shown is named on the message line.

#include "app/shell/TreeObject.h"
#include "platform/ui/Bitmap.h"

#include <string>

class CTreePictureObject : public CTreeObject {
public:
    // path: the file as the node's record holds it (CP932), empty for none.
    explicit CTreePictureObject(const std::string& cp932Path);

    void Destroy() override { delete this; }
    bool GetImageSize(int32_t& width, int32_t& height) override;
    bool GetPicture(platform::Bitmap& out) override;

    // True when the built-in picture stands in for the file.
    bool IsFallBack() const { return m_fallBack; }

private:
    platform::Bitmap m_bitmap;
    bool m_fallBack = true;
};
