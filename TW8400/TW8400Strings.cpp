/*
 * Holds the library's texts in English and, for part of them, Japanese, and looks them up by id.
 * The first lookup hands the whole table to the platform's string registry under the module name;
 * every lookup then goes through that registry.
 */
#include "TW8400/TW8400Strings.h"

#include <iterator>
#include <mutex>

#include "framework/Texts.h"
#include "platform/core/Strings.h"

namespace {

// Registration and lookup must use the same name, or the texts are not found under it.
constexpr const char* kModule = "TW8400";

// Some entries are values kept as text, such as "5" or "TW8DATA", rather than labels. A null third
// field means that the entry has no Japanese text of its own.
const platform::StringEntry kStrings[] = {
    {IDS_TW8400_SERIES_NAME, "TW8400 Series", "TW8400シリーズ"},
    {IDS_TW8400_TRANSFER_TITLE, "Data transfer ...", "データ転送中..."},
    {IDS_TW8400_TRANSFER_TEXT, "Data transfer ...", "データ転送中..."},
    {IDS_TW8400_PARAMETER_REFUSED, "Parameter is incorrect, or out of range.", nullptr},
    {IDS_TW8400_DISP_ITEM_AMPLIFIER, "Amplifier", nullptr},
    {IDS_TW8400_DISP_ITEM_SYSTEM, "System", nullptr},
    {IDS_TW8400_MEMORY_FILE_SIZE, "5", nullptr},
    {IDS_TW8400_REPEAT_COUNT, "1", nullptr},
    {IDS_TW8400_BODY_FILE_NAME, "TW8DATA", nullptr},
    {IDS_TW8400_IF_LAN, "LAN", "LAN"},
    {IDS_TW8400_IF_RS232C, "RS232C", "RS232C"},
    {IDS_TW8400_IF_USB, "USB", "USB"},
    {IDS_TW8400_FLOW_NONE, "None", "なし"},
    {IDS_TW8400_FLOW_XON, "XOn/Off", "XOn/Off"},
    {IDS_TW8400_FLOW_HARDWARE, "HardWear", "ハードウェア"},
    {IDS_TW8400_PARITY_NONE, "No Parity", "なし"},
    {IDS_TW8400_PARITY_ODD, "Odd", "奇数"},
    {IDS_TW8400_PARITY_EVEN, "Even", "偶数"},
    {IDS_TW8400_PARITY_MARK, "Mark", "マーク"},
    {IDS_TW8400_PARITY_SPACE, "Space", "空白"},
    {IDS_TW8400_COMMUNICATION_IF, "Communication I/F", "通信I/F"},
    {IDS_TW8400_ACCESS_POINT, "Access point", "接続先"},
    {IDS_TW8400_DEVICE_NUMBER, "Device number", "機器番号"},
    {IDS_TW8400_COM_PORT, "COM port", "COMポート"},
    {IDS_TW8400_BAUD_RATE, "Baud rate", "ボーレート"},
    {IDS_TW8400_STOP_BITS, "Stop bits", "ストップビット"},
    {IDS_TW8400_DATA_BITS, "Data bits", "データビット"},
    {IDS_TW8400_FLOW_CONTROL, "Flow control", "フロー制御"},
    {IDS_TW8400_PARITY, "Parity", "パリティ"},
};

} // namespace

std::string LoadModuleString(uint32_t id)
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the table is registered, so none
    // looks up a text too early.
    std::call_once(once, [] { platform::RegisterStrings(kModule, kStrings, std::size(kStrings)); });
    return LoadStringEx(kModule, id);
}
