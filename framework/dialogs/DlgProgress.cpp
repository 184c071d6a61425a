#include "framework/dialogs/DlgProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/QtUi.h"

using platform::ControlKind;
using platform::Rect;

CDlgProgress::CDlgProgress(platform::MessageTarget* owner)
    : CChildDlg(owner, (RegisterDialogStrings(), DlgString(IDS_PROGRESS_CAPTION)), false), m_owner(owner)
{
}

CDlgProgress::~CDlgProgress() { Dialog::DestroyWindow(); }

void CDlgProgress::OnCreateControls()
{
    AddControls(*this,
                {{IDC_TEXT, ControlKind::Static, {}, {12, 10, 348, 30}},
                 {IDC_BAR, ControlKind::Progress, {}, {12, 36, 348, 58}},
                 // A line of its own: a count of millions is read whole.
                 {IDC_READOUT, ControlKind::Static, {}, {12, 68, 260, 90}},
                 {IDC_STOP, ControlKind::Button, DlgString(IDS_PROGRESS_STOP), {268, 68, 348, 94}}},
                {360, 104});
    On(IDC_STOP, platform::Notify::Clicked, [this] { OnStop(); });
}

bool CDlgProgress::OnInitDialog()
{
    SetRange(IDC_BAR, 0, 100);
    SetPos(IDC_BAR, 0);
    return true;
}

bool CDlgProgress::Create(platform::MessageTarget* owner, uint32_t cancelMessage, const char* caption, const char* text)
{
    if (!OnUiThread())
        return false;
    if (!Dialog::Create())
        return false;
    m_owner = owner;
    m_cancelMessage = cancelMessage;
    if (!cancelMessage)
        Show(IDC_STOP, false);
    if (caption)
        SetTitle(caption);
    if (text)
        Dialog::SetText(IDC_TEXT, text);
    Dialog::SetText(IDC_READOUT, "");
    QWidget* w = Widget();
    // It goes when its operation ends, whatever is open then: no question
    // may stand over it (one would go with it).
    w->setProperty(platform::kPassingWindowProperty, true);
    // Above the owner's window (or the modal dialog running, or the active
    // window) and centred on it: a long operation started from a dialog
    // shows its progress where the user looks, not behind the dialog.
    QWidget* over = StandAbove(*this, m_above ? m_above : dynamic_cast<platform::Dialog*>(owner));
    const QRect area = over ? over->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    w->show();
    w->raise();
    // A window system that maps windows in its own time (X11) lets the window
    // be drawn only once it is exposed; the caller blocks right after Create
    // (on an instrument slow to answer its first block), which would leave
    // the window empty until then. A moment's wait lets it come up drawn.
    if (const QWindow* handle = w->windowHandle()) {
        constexpr int kExposeWaitMs = 500;
        QElapsedTimer waited;
        waited.start();
        while (!handle->isExposed() && waited.elapsed() < kExposeWaitMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    Pump();
    return true;
}

void CDlgProgress::Pump()
{
    if (!IsCreated() || !OnUiThread())
        return;
    // Without a Stop button nothing of the user's may run meanwhile.
    QCoreApplication::processEvents(m_cancelMessage ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void CDlgProgress::SetText(const char* text) { Dialog::SetText(IDC_TEXT, text ? text : ""); }

std::string& CDlgProgress::GetText(std::string& out) const
{
    out = Dialog::GetText(IDC_TEXT);
    return out;
}

std::string CDlgProgress::ByteReadout(int64_t done, int64_t total)
{
    static constexpr struct {
        int64_t size;
        const char* name;
    } kUnits[] = {{int64_t(1) << 30, "GB"}, {int64_t(1) << 20, "MB"}, {int64_t(1) << 10, "KB"}};
    char readout[96];
    for (const auto& unit : kUnits)
        if (total >= unit.size) {
            std::snprintf(readout, sizeof readout, "%.2f / %.2f %s", double(done) / double(unit.size),
                          double(total) / double(unit.size), unit.name);
            return readout;
        }
    std::snprintf(readout, sizeof readout, "%" PRId64 " / %" PRId64 " B", done, total);
    return readout;
}

void CDlgProgress::ShowCount()
{
    if (m_unit == CountUnit::Bytes) {
        Dialog::SetText(IDC_READOUT, ByteReadout(m_done, m_total));
        return;
    }
    char readout[64];
    std::snprintf(readout, sizeof readout, "%" PRId64 "/%" PRId64, m_done, m_total);
    Dialog::SetText(IDC_READOUT, readout);
}

int64_t CDlgProgress::SetAllSize(int64_t total)
{
    m_total = total;
    m_done = 0;
    ShowCount();
    SetPos(IDC_BAR, 0);
    Pump();
    return m_total;
}

int64_t CDlgProgress::AddSize(int64_t amount)
{
    if (amount == 0)
        return m_done;
    m_done += amount;
    ShowCount();
    // No total: nothing to divide by, the bar stays where it starts.
    int position = 0;
    if (m_total > 0)
        position = static_cast<int>(std::clamp(double(m_done) / double(m_total) * 100.0, 0.0, 100.0));
    SetPos(IDC_BAR, position);
    Pump();
    return m_done;
}

int CDlgProgress::SetPercent(int p)
{
    if (p == m_lastPercent)
        return p;
    m_lastPercent = p;
    char readout[32];
    std::snprintf(readout, sizeof readout, "%d%%", p);
    Dialog::SetText(IDC_READOUT, readout);
    SetPos(IDC_BAR, p);
    Pump();
    return p;
}

void CDlgProgress::OnStop()
{
    m_cancelled = 1;
    if (!m_owner || !m_cancelMessage)
        return;
    if (auto* child = dynamic_cast<CChildDlg*>(m_owner))
        child->SendMessage(m_cancelMessage, 0, 0);
    else
        m_owner->Post(m_cancelMessage, 0, 0);
}

void CDlgProgress::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    // The window cannot go while it delivers this message: it goes next.
    if (msg == WM_CLOSE)
        QMetaObject::invokeMethod(qApp, [this] { Close(); }, Qt::QueuedConnection);
}

void CDlgProgress::Close()
{
    Dialog::DestroyWindow();
    if (m_owner)
        delete this;
}
