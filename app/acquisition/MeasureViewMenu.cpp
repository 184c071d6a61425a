// CMeasureDispView: the context menu of the acquisition view. Releasing the
// right button where it was pressed opens the window's commands (new sheets,
// recording, copy, delete, the device's settings, the scale modes); outside
// design mode a channel picked on a sheet, or the selector strip, gets a
// "Change channels" submenu with its current channel checked.

#include "app/acquisition/MeasureDispView.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "app/sheetview/SheetFields.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/MdiFrame.h"


namespace {

using platform::MenuEntry;

// The menus by the device code of the program's current device: a TW8400
// instrument's (58120) and every other's (230).
const MenuEntry kContextMenu[] = {
    {0, 0, nullptr, IDS_CTX_NEW_WINDOW},
    {1, ID_NEW_YT, nullptr, IDS_MENU_YT},
    {1, ID_NEW_DIGITAL, nullptr, IDS_MENU_DIGITAL},
    {1, ID_NEW_XY, nullptr, IDS_MENU_XY},
    {1, ID_NEW_BAR, nullptr, IDS_MENU_BAR},
    {1, ID_NEW_FFT, nullptr, IDS_MENU_FFT},
    {0, ID_RECORD_START, nullptr, IDS_MENU_RECORD_START},
    {0, ID_RECORD_STOP, nullptr, IDS_MENU_RECORD_END},
    {0, ID_MANUAL_TRIGGER, nullptr, IDS_MENU_MANUAL_TRIGGER},
    {0, ID_COPY_WINDOW, nullptr, IDS_CTX_COPY_WINDOW},
    {0, ID_DELETE, nullptr, IDS_CTX_DELETE},
    {0, ID_MARK, nullptr, IDS_CTX_MARK},
    {0, ID_FEED, nullptr, IDS_CTX_FEED},
    {0, ID_ANNOTATION, nullptr, IDS_CTX_ANNOTATION},
    {0, ID_AMP_SETTINGS, nullptr, IDS_CTX_AMP_SETTINGS},
    {0, ID_RECORD_MEMORY_SETTINGS, nullptr, IDS_CTX_RECORD_MEMORY},
    {0, ID_TRIGGER_SETTINGS, nullptr, IDS_CTX_TRIGGER_SETTINGS},
    {0, ID_ACQ_TRANSITION, nullptr, IDS_CTX_ACQ_TRANSITION},
    {0, ID_OBJECT_CHANNEL_CHANGE, nullptr, IDS_MENU_OBJECT_CHANNEL},
    {0, ID_DATA_DISPLAY_SETTINGS, nullptr, IDS_CTX_DATA_DISPLAY_SETTINGS},
    {0, 0, nullptr, IDS_CTX_SCALE},
    {1, ID_SCALE_AUTO, nullptr, IDS_CTX_SCALE_AUTO},
    {1, ID_SCALE_RANGE, nullptr, IDS_CTX_SCALE_RANGE},
    {1, ID_SCALE_PRESET, nullptr, IDS_CTX_SCALE_PRESET},
};

const MenuEntry kContextMenu401[] = {
    {0, 0, nullptr, IDS_CTX_NEW_WINDOW},
    {1, ID_NEW_YT, nullptr, IDS_MENU_YT},
    {1, ID_NEW_DIGITAL, nullptr, IDS_MENU_DIGITAL},
    {1, ID_NEW_XY, nullptr, IDS_MENU_XY},
    {1, ID_NEW_BAR, nullptr, IDS_MENU_BAR},
    {0, ID_RECORD_START, nullptr, IDS_MENU_RECORD_START},
    {0, ID_RECORD_STOP, nullptr, IDS_MENU_RECORD_END},
    {0, ID_MANUAL_TRIGGER, nullptr, IDS_MENU_MANUAL_TRIGGER},
    {0, ID_COPY_WINDOW, nullptr, IDS_CTX_COPY_WINDOW},
    {0, ID_DELETE, nullptr, IDS_CTX_DELETE},
    {0, ID_AMP_SETTINGS, nullptr, IDS_CTX_CASE_SETTINGS},
    {0, ID_RECORD_MEMORY_SETTINGS, nullptr, IDS_CTX_RECORD_MEMORY},
    {0, ID_ACQ_TRANSITION, nullptr, IDS_CTX_ACQ_TRANSITION},
    {0, ID_OBJECT_CHANNEL_CHANGE, nullptr, IDS_MENU_OBJECT_CHANNEL},
    {0, ID_DATA_DISPLAY_SETTINGS, nullptr, IDS_CTX_DATA_DISPLAY_SETTINGS},
    {0, 0, nullptr, IDS_CTX_SCALE},
    {1, ID_SCALE_AUTO, nullptr, IDS_CTX_SCALE_AUTO},
    {1, ID_SCALE_RANGE, nullptr, IDS_CTX_SCALE_RANGE},
    {1, ID_SCALE_PRESET, nullptr, IDS_CTX_SCALE_PRESET},
};

// Where "Object channel change" stands in each menu, and how many channels the submenu lists.
constexpr int kChannelItem = 13;
constexpr int kChannelItem401 = 9;
constexpr int kChannels = 32;
constexpr int kChannels401 = 300;
constexpr int32_t kCodeTw8400 = 401;

} // namespace

platform::Menu CMeasureDispView::ContextMenu(bool tw8400)
{
    RegisterAcquisitionStrings();
    RegisterShellStrings();
    return tw8400 ? platform::Menu::FromTable(kContextMenu401, std::size(kContextMenu401), kShellModule)
                  : platform::Menu::FromTable(kContextMenu, std::size(kContextMenu), kShellModule);
}

platform::Menu CMeasureDispView::BuildContextMenu(bool tw8400)
{
    if (tw8400)
        m_bDevice401Menu = 1;
    platform::Menu menu = ContextMenu(tw8400);
    AddChannelSubmenu(menu, uint32_t(tw8400 ? kChannelItem401 : kChannelItem), tw8400 ? kChannels401 : kChannels);
    return menu;
}

void CMeasureDispView::OnRButtonUp(uint32_t, platform::Point pt)
{
    m_bMenuShown = 0;
    // A release after a drag opens nothing.
    const bool pressed = m_nRightDrag == 1;
    m_nRightDrag = 0;
    if (!pressed)
        return;
    SetContextPoint(pt);
    const CPlatformApp* app = GetPlatformApp();
    platform::Menu menu = BuildContextMenu(app && app->GetCurrentDeviceCode() == kCodeTw8400);
    platform::ChildFrame* frame = GetParentFrame();
    platform::MdiFrame* main = frame ? frame->GetMainFrame() : nullptr;
    if (!main)
        return;
    m_bMenuShown = 1;
    main->TrackPopupMenu(menu, ClientToScreen(pt));
    // The selector's submenu belongs to the press that opened it.
    m_bSelectorBox = 0;
}

void CMeasureDispView::OnDecimalPoint() { RunDecimalPointDialog(); }
