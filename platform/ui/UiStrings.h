#pragma once
// Texts of the user-interface layer itself (data exchange checks, save
// prompts) and the start-up choice of the language.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr const char* kUiModule = "platform_ui";

enum UiStringId : uint32_t {
    IDS_UI_PARSE_INT = 1,
    IDS_UI_PARSE_REAL = 2,
    IDS_UI_PARSE_INT_RANGE = 3,
    IDS_UI_PARSE_REAL_RANGE = 4,
    IDS_UI_PARSE_STRING_SIZE = 5,
    IDS_UI_SAVE_CHANGES = 6,
    IDS_UI_UNTITLED = 7,
    IDS_UI_OPEN_FAILED = 8,
    IDS_UI_SAVE_FAILED = 9,
    IDS_UI_READY = 10,
    IDS_UI_INDICATOR_KANA = 11,
    IDS_UI_INDICATOR_CAPS = 12,
    IDS_UI_INDICATOR_NUM = 13,
    IDS_UI_INDICATOR_SCRL = 14,
    IDS_UI_PRINT_SETUP = 15,
    IDS_UI_WRITE_PROTECTED = 16,
};

// Registers the layer's own table (once; later calls do nothing).
void RegisterUiStrings();

// The text of id with "%1", "%2" replaced by the arguments.
std::string FormatString(std::string_view module, uint32_t id, std::string_view a1 = {},
                         std::string_view a2 = {});
std::string ReplaceArgs(std::string text, std::string_view a1, std::string_view a2 = {});
// The message of a save to path that failed: that the file is write-protected
// when it is (the save refused to replace it), else that it could not be saved.
std::string SaveFailedText(std::string_view path);

// The language of the session: Japanese when the optional language library
// ("LangDLL.so" in exeDir) is present and loads, else English; per id the
// tables fall back to English. Returns true for Japanese.
bool ChooseLanguage(std::string_view exeDir);

} // namespace platform
