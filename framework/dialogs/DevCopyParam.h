#pragma once
// tDevCopyParam: what a settings copy takes from its source device (an
// in-memory request, never stored): each group 1 to copy, 0 not, and the
// channel whose settings are copied (0: none).

#include <cstdint>

struct tDevCopyParam {
    int32_t measure = 0;
    int32_t channel = 0;
    int32_t trigger = 0;
    int32_t system = 0;
};
