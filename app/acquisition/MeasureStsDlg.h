#pragma once
// CMeasureStsDlg: the small modeless window that shows, while a recording
// runs, one line per device: whether it records, waits for its trigger or
// has stopped, and which run of a repeat series is under way. The frame's
// display tick fills its members, calls Update when they changed and cycles
// its caption.

#include "platform/ui/Dialog.h"

#include <array>
#include <string>

class QRect;
class QWidget;

class CMeasureStsDlg : public platform::Dialog {
public:
    static constexpr int kTemplateId = 236;
    static constexpr int kStatusEdit = 1160;
    static constexpr int kMaxDevices = 16;

    // Made and created as a tool window over parent (may be null), at the
    // top right of parent until it is placed.
    explicit CMeasureStsDlg(QWidget* parent);
    ~CMeasureStsDlg() override;

    // The text of one line: device is the number shown (from 1).
    static std::string LineText(int device, int status, int detail);
    // The lines of devices 1 .. m_nDevCount joined by "\r\n".
    std::string StatusText() const;
    // Puts StatusText into the edit control.
    void Update();
    void Show(bool show);
    bool IsShown() const;
    // Stands in the bottom left corner of area (global coordinates), as far
    // as it fits there.
    void PlaceIn(const QRect& area);

    int m_nDevCount = 0;
    std::array<int, kMaxDevices> m_nDevState{};
    std::array<int, kMaxDevices> m_nStatus{};
    std::array<int, kMaxDevices> m_nDetail{};

protected:
    void OnCreateControls() override;
};
