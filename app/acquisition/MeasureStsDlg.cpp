/*
 * Shows a small read-only window with one status line per device. Update builds the text from the
 * device count and the per-device status and detail, through StatusText and LineText, so a change
 * to those members is not seen until it is called. Show and PlaceIn touch only visibility and
 * position, and do nothing while there is no widget.
 */
#include "app/acquisition/MeasureStsDlg.h"

#include "app/acquisition/AcquisitionStrings.h"
#include "framework/Device.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

CMeasureStsDlg::CMeasureStsDlg(QWidget* parent) : platform::Dialog(AcqString(IDS_STS_TITLE))
{
    Create();
    if (QWidget* w = Widget()) {
        // A small window of its own over the program, never in the way of
        // the keyboard.
        w->setParent(parent, Qt::Tool);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->resize(260, 180);
        // Over the top right corner of the program's window.
        if (parent)
            w->move(parent->mapToGlobal(QPoint(std::max(0, parent->width() - w->width() - 40), 90)));
    }
}

CMeasureStsDlg::~CMeasureStsDlg() { DestroyWindow(); }

void CMeasureStsDlg::OnCreateControls()
{
    AddControl(kStatusEdit, platform::ControlKind::MultiLineEdit, {}, {}, kReadOnly);
}

// Only states 3 and 5 use detail. A status not listed still gives the device's number, so the
// lines stay in step with the devices.
std::string CMeasureStsDlg::LineText(int device, int status, int detail)
{
    switch (status) {
    case 0: return AcqFormat(IDS_STS_ON_STOP, {int64_t(device)});
    case 2: return AcqFormat(IDS_STS_RECORDING, {int64_t(device)});
    case 3: return AcqFormat(IDS_STS_RECORDING_RUN, {int64_t(device), int64_t(detail)});
    case 4: return AcqFormat(IDS_STS_TRIGGER_WAIT, {int64_t(device)});
    case 5: return AcqFormat(IDS_STS_TRIGGER_WAIT_RUN, {int64_t(device), int64_t(detail)});
    case CDevice::kMeasureStatusNoAnswer: return AcqFormat(IDS_STS_NO_ANSWER, {int64_t(device)});
    default: return FormatText("No%d :", {int64_t(device)});
    }
}

std::string CMeasureStsDlg::StatusText() const
{
    std::string text;
    // Keeps the loop within 0..kMaxDevices whatever count was set; a count of 0 gives an empty
    // text.
    const int n = std::clamp(m_nDevCount, 0, kMaxDevices);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += "\r\n";
        text += LineText(i + 1, m_nStatus[size_t(i)], m_nDetail[size_t(i)]);
    }
    return text;
}

void CMeasureStsDlg::Update() { SetText(kStatusEdit, StatusText()); }

void CMeasureStsDlg::Show(bool show)
{
    if (QWidget* w = Widget())
        w->setVisible(show);
}

void CMeasureStsDlg::PlaceIn(const QRect& area)
{
    QWidget* w = Widget();
    if (!w || area.isEmpty())
        return;
    constexpr int kMargin = 8;
    const QSize size = w->frameGeometry().size();
    const int x = area.left() + kMargin;
    // Bottom left corner, with the title bar counted in the height. An area from 0 to 599 and a
    // height of 180 give 411; in an area too low the top margin wins, so the title stays
    // reachable.
    const int y = std::max(area.top() + kMargin, area.bottom() - kMargin - size.height());
    w->move(x, y);
}

bool CMeasureStsDlg::IsShown() const
{
    const QWidget* w = Widget();
    return w && w->isVisible();
}
