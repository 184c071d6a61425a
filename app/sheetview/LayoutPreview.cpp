/*
 * Grabs the active view's client widget into the global settings' bitmap, storing an empty bitmap
 * if the frame, view or client is null.
 */
#include "app/sheetview/LayoutPreview.h"

#include "app/shell/GlblSysData.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QWidget>

void RefreshLayoutPreview(platform::MdiFrame* main)
{
    platform::View* view = main ? main->GetActiveView() : nullptr;
    QWidget* client = view ? view->Client() : nullptr;
    SysData().m_layoutPreview =
        client ? platform::Bitmap::FromImage(client->grab().toImage()) : platform::Bitmap();
}
