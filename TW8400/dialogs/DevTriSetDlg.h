#pragma once
// CDevTriSetDlg: the instrument's trigger settings window. Only what the
// device object calls is here; until the window exists it has none.

#include <cstdint>

#include "framework/dialogs/DevSetDlg.h"

class CDevTriSetDlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 105;
    explicit CDevTriSetDlg(platform::MessageTarget* parent) : CDevSetDlg(parent) {}
};
