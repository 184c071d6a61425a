#include "app/shell/WindowMenus.h"

#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"
#include "platform/ui/Menu.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

const platform::StringEntry kWindowMenuStrings[] = {
    {IDS_AMP_SETTINGS, "Amplifier settings(&A)", nullptr},
    {IDS_CASE_SETTING, "Case setting(&A)", nullptr},
    {IDS_RECORD_MEMORY_SETTINGS, "Record/memory settings(&D)", nullptr},
    {IDS_TRIGGER_SETTINGS, "Trigger settings(&T)", nullptr},
    {IDS_SYSTEM_SETTINGS, "System settings(&S)", nullptr},
    {IDS_MENU_ALARM_STOP, "Alarm stop", nullptr},
    {IDS_MENU_DESIGN_MODE, "Design mode", nullptr},
    {IDS_MENU_LAYOUT_NORMAL, "Normal", nullptr},
    {IDS_MENU_LAYOUT_DETAIL, "Detail setting", nullptr},
    {IDS_MENU_LAYOUT_FULL, "Display in full size", nullptr},
    {IDS_MENU_CYCLE_LAYOUT, "Next layout", nullptr},
    {IDS_MENU_CONDITION, "Condition Settings(&S)", nullptr},
    {IDS_MENU_INSTRUMENT_SETTINGS, "Instrument Recording settings(&M)", nullptr},
    {IDS_MENU_PC_SETTINGS, "PC real-time recording settings(&P)", nullptr},
    {IDS_MENU_DISPLAY_SETTINGS, "Display/analyse settings(&A)", nullptr},
    {IDS_MENU_CALC_SETTINGS, "Calculation settings(&C)", nullptr},
    {IDS_MENU_FFT_SETTINGS, "FFT settings(&F)", nullptr},
    {IDS_MENU_CLOSE, "Close(&W)", nullptr},
    {IDS_CTX_COPY_WINDOW, "Copy window", nullptr},
    {IDS_CTX_DELETE, "Delete", nullptr},
    {IDS_CTX_DATA_DISPLAY_SETTINGS, "Data display settings", nullptr},
    {IDS_CTX_SCALE, "Scale", nullptr},
    {IDS_CTX_SCALE_AUTO, "Auto", nullptr},
    {IDS_CTX_SCALE_RANGE, "Range", nullptr},
    {IDS_CTX_SCALE_PRESET, "Preset value", nullptr},
};

} // namespace

void RegisterWindowMenuStrings()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { platform::RegisterStrings(kShellModule, kWindowMenuStrings, std::size(kWindowMenuStrings)); });
}

std::string WindowMenuString(uint32_t id)
{
    RegisterWindowMenuStrings();
    return platform::LoadString(kShellModule, id);
}

platform::Menu WindowMenuBase(const platform::Menu& mainMenu)
{
    platform::Menu menu = mainMenu;
    if (platform::Menu* file = menu.GetSubMenu(0)) {
        const int count = file->GetMenuItemCount();
        file->InsertMenu(uint32_t(std::max(0, count - 2)), platform::MF_BYPOSITION | platform::MF_STRING,
                         ID_FILE_CLOSE, WindowMenuString(IDS_MENU_CLOSE));
    }
    return menu;
}
