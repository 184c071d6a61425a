#pragma once
// Command and resource numbers of the shell: menus, toolbars and document
// templates use them; the numbers are the program's own and never change.

#include <cstdint>

// Document templates (resource numbers).
inline constexpr uint32_t IDR_MAINFRAME = 116;
inline constexpr uint32_t IDR_MEASURE = 117;
inline constexpr uint32_t IDR_ANALYSE = 118;
inline constexpr uint32_t IDR_ANALYSE_DRT = 133;
inline constexpr uint32_t IDR_ANALYSE_FSD = 134;
inline constexpr uint32_t IDR_ANALYSE_FPP = 135;
inline constexpr uint32_t IDR_ANALYSE_DAT = 239;
inline constexpr uint32_t IDR_ANALYSE_CSV = 240;
// Every analysis window's template, whatever file it was opened from; 270,
// 286, 311 and 312 are the numbers kept for further analysis windows.
inline constexpr uint32_t kAnalyseTemplateIds[] = {IDR_ANALYSE,     IDR_ANALYSE_DRT, IDR_ANALYSE_FSD, IDR_ANALYSE_FPP,
                                                   IDR_ANALYSE_DAT, IDR_ANALYSE_CSV, 270, 286, 311, 312};

// Application commands.
inline constexpr uint32_t ID_SET_PROJECT = 103;
inline constexpr uint32_t ID_DATA_CONVERSION = 104;
inline constexpr uint32_t ID_OPEN_DATA_LIMITED = 105;
inline constexpr uint32_t ID_NEW_PROJECT = 112;
inline constexpr uint32_t ID_OPEN_PROJECT = 113;
inline constexpr uint32_t ID_OPEN_DATA = 114;
inline constexpr uint32_t ID_DESIGN_MODE = 115;
inline constexpr uint32_t ID_TB_NEW_PROJECT = 358;
inline constexpr uint32_t ID_TB_OPEN_DATA_ANALYSE = 371;
inline constexpr uint32_t ID_TB_OPEN_DATA = 630;
inline constexpr uint32_t ID_ENVIRONMENT = 32788;
inline constexpr uint32_t ID_CLOSE_ALL = 33521;
inline constexpr uint32_t ID_OPEN_PROJECT2 = 33625;
inline constexpr uint32_t ID_OPEN_DATA2 = 33628;
inline constexpr uint32_t ID_FILE_NEW = 57600;
inline constexpr uint32_t ID_FILE_OPEN = 57601;
inline constexpr uint32_t ID_FILE_CLOSE = 57602;
inline constexpr uint32_t ID_FILE_SAVE = 57604;
inline constexpr uint32_t ID_FILE_PRINT_SETUP = 57606;
inline constexpr uint32_t ID_FILE_PRINT = 57607;
inline constexpr uint32_t ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr uint32_t ID_APP_ABOUT = 57664;
inline constexpr uint32_t ID_APP_EXIT = 57665;
inline constexpr uint32_t ID_VIEW_TOOLBAR = 59392;

// Toolbar buttons whose arrows open menus.
inline constexpr uint32_t ID_TB_NEW_WINDOW_ANALYSE = 633;
inline constexpr uint32_t ID_TB_NEW_WINDOW_PROJECT = 634;
inline constexpr uint32_t ID_TB_CHANNEL_ANALYSE = 385;
inline constexpr uint32_t ID_TB_NONE_386 = 386;
inline constexpr uint32_t ID_TB_CHANNEL_PROJECT = 642;
inline constexpr uint32_t ID_TB_WAVE_DATA = 374;

// Analysis window display modes (handled by the analysis view; the main
// frame enables and checks them).
inline constexpr uint32_t ID_WAVES_DISPLAY = 33545;
inline constexpr uint32_t ID_DATA_DISPLAY = 33546;

// Main frame notices (WM_USER + n).
inline constexpr uint32_t WM_WAVE_BUTTON_PICTURE = 0x0400 + 116;

// The "New Window" sheet kinds.
inline constexpr uint32_t ID_NEW_YT = 33401;
inline constexpr uint32_t ID_NEW_DIGITAL = 33403;
inline constexpr uint32_t ID_NEW_XY = 33404;
inline constexpr uint32_t ID_NEW_BAR = 33405;
inline constexpr uint32_t ID_NEW_FFT = 33406;

// Channel change commands: first + channel index.
inline constexpr uint32_t ID_CHANNEL_FIRST = 58129;
inline constexpr uint32_t ID_CHANNEL_LAST = 58428;

// Toolbars and the message line.
inline constexpr uint32_t IDW_PROJECT_TOOLBAR = 59392; // the standard toolbar's id
inline constexpr uint32_t IDW_ANALYSIS_TOOLBAR = 424;
inline constexpr uint32_t IDW_MESSAGE_TOOLBAR = 427;
inline constexpr uint32_t IDC_MESSAGE_LINE = 33630;
