#pragma once
// Command numbers of the analysis document (the program's own; never change).
// The add-sheet commands 33401-33406 are in app/shell/ShellIds.h.

#include <cstdint>

inline constexpr uint32_t ID_ANA_CALC_SETTINGS = 33327;
inline constexpr uint32_t ID_ANA_FFT_SETTINGS = 33587;
inline constexpr uint32_t ID_ANA_DEVICE_RECORDING = 33330;
inline constexpr uint32_t ID_ANA_PC_RECORDING = 33332;
inline constexpr uint32_t ID_ANA_AMP_SETTINGS = 33334;
inline constexpr uint32_t ID_ANA_RECORD_MEMORY = 33341;
inline constexpr uint32_t ID_ANA_FILE_SAVE_AS = 57605;
inline constexpr uint32_t ID_ANA_SAVE_AS_TOOLBAR = 372;
inline constexpr uint32_t ID_ANA_SAVE_AS_MENU = 33627;
