/*
 * Loads the bitmap once, in the constructor; afterwards it only hands out the size or the bitmap.
 * m_fallBack starts true and is cleared only by a load that gave a non-null bitmap, so every other
 * way through ends at the built-in picture.
 */
#include "app/shell/TreePictureObject.h"

#include "app/shell/GlblSysData.h"
#include "app/shell/ShellBitmaps.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TextFormat.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

CTreePictureObject::CTreePictureObject(const std::string& cp932Path)
{
    if (!cp932Path.empty()) {
        const std::string path = platform::Cp932ToUtf8(cp932Path);
        if (!platform::FileExists(path)) {
            SysData().SetLastErrorText(FormatText(ShellString(IDS_PICTURE_MISSING), {path}), kMessageErrorBack);
        } else if (!m_bitmap.Load(path) || m_bitmap.IsNull()) {
            SysData().SetLastErrorText(FormatText(ShellString(IDS_PICTURE_UNREADABLE), {path}), kMessageErrorBack);
        } else {
            m_fallBack = false;
        }
    }
    // An empty path arrives here without a message, while a missing or unreadable file has already
    // been reported.
    if (m_fallBack)
        m_bitmap = LoadShellBitmap(IDB_PICTURE_FALLBACK);
}

bool CTreePictureObject::GetImageSize(int32_t& width, int32_t& height)
{
    if (m_bitmap.IsNull())
        return false;
    width = m_bitmap.Width();
    height = m_bitmap.Height();
    return true;
}

bool CTreePictureObject::GetPicture(platform::Bitmap& out)
{
    if (m_bitmap.IsNull())
        return false;
    out = m_bitmap;
    return true;
}
