#pragma once
// Command numbers the sheet views of both windows handle themselves, and the
// notices a window's frame receives from the objects of its project tree.
// The numbers are the program's own and never change.

#include <cstdint>

// Commands the sheet views handle themselves (both kinds of window).
inline constexpr uint32_t ID_DELETE_OBJECT = 1014;
inline constexpr uint32_t ID_COPY_WINDOW = 32781;
inline constexpr uint32_t ID_SCALE_AUTO = 32797;
inline constexpr uint32_t ID_SCALE_RANGE = 32798;
inline constexpr uint32_t ID_SCALE_PRESET = 32799;
inline constexpr uint32_t ID_DELETE = 33623;
inline constexpr uint32_t ID_OBJECT_CHANNEL_CHANGE = 33624;

// Notices the frame receives (WM_USER + n).
inline constexpr uint32_t WM_DEVICE_NOTICE = 0x0400 + 100;
inline constexpr uint32_t WM_CALC_NOTICE = 0x0400 + 101;
inline constexpr uint32_t WM_TREE_REQUEST = 0x0400 + 102;
inline constexpr uint32_t WM_ANALYSIS_NOTICE = 0x0400 + 103;
inline constexpr uint32_t WM_DISPLAY_NOTICE = 0x0400 + 104;
inline constexpr uint32_t WM_SHEET_NOTICE = 0x0400 + 105;
// A settings page asks for a fresh picture of the window's layout.
inline constexpr uint32_t WM_LAYOUT_PREVIEW = 0x0400 + 117;
