/*
 * Shows one window as a printed page and prints it. The class wraps a platform::PrintPreview,
 * which calls back for drawing, for its buttons and for printing; RunCommand handles the commands
 * known here and passes the others on to the wrapped preview. Preview and printer both draw
 * through PrintWindowPage, so they share one page routine. PrintWindow is static and also works
 * with no preview open.
 */
#include "app/shell/MariginPreviewView.h"

#include "app/shell/DlgPreviewMargin.h"
#include "app/shell/PrintMargins.h"
#include "app/shell/PrintStrings.h"
#include "platform/ui/PrintPreview.h"
#include "platform/ui/Ui.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QToolBar>
#include <QWidget>

#include <cstdio>

namespace {

// Fixes the document at one page: a window always fills exactly page 1.
platform::PrintInfo OnePage()
{
    platform::PrintInfo info;
    info.minPage = info.maxPage = info.fromPage = info.toPage = 1;
    return info;
}

} // namespace

CMariginPreviewView::CMariginPreviewView(platform::View& view, const platform::PrinterSetup& setup) : m_view(view)
{
    RegisterPrintStrings();
    // The callbacks capture this object, which owns the preview that holds them.
    m_preview = std::make_unique<platform::PrintPreview>(
        setup, OnePage(), [this](platform::DrawContext& dc, platform::PrintInfo& info) { DrawPage(dc, info); });
    m_preview->AddButton(ID_PREVIEW_SETUP_MARGIN, PrintString(IDS_PREVIEW_SETUP_MARGIN));
    // The preview's own buttons come first; Setup Margin belongs beside Print.
    if (QToolBar* bar = m_preview->Widget() ? m_preview->Widget()->findChild<QToolBar*>() : nullptr) {
        const QList<QAction*> actions = bar->actions();
        // Inserting an action the bar already has moves it, here from the end to second place.
        // More than two actions are required so that actions[1] is a different one from the last.
        if (actions.size() > 2 && actions.back()->data().toUInt() == ID_PREVIEW_SETUP_MARGIN)
            bar->insertAction(actions[1], actions.back());
    }
    m_preview->SetCommandHandler([this](uint32_t command) { RunCommand(command); });
    // Lets the command also arrive from the frame, whose front target this object is while it
    // shows.
    OnCommand(ID_DECIMAL_POINT, [this] { RunCommand(ID_DECIMAL_POINT); });
    m_preview->SetPrintHandler([this] { OnPrint(); });
}

CMariginPreviewView::~CMariginPreviewView() = default;

QWidget* CMariginPreviewView::Widget() const { return m_preview->Widget(); }

void CMariginPreviewView::Show(QWidget* parent, const std::string& title)
{
    QWidget* w = Widget();
    if (!w)
        return;
    if (parent) {
        w->setParent(parent, Qt::Window);
        // Four fifths of the parent: 1000x800 gives 800x640, centred on it by the next line.
        w->resize(parent->width() * 4 / 5, parent->height() * 4 / 5);
        w->move(parent->geometry().center() - w->rect().center());
    } else {
        w->resize(900, 700);
    }
    w->setWindowTitle(QString::fromStdString(title));
    w->show();
    w->raise();
}

void CMariginPreviewView::DrawPage(platform::DrawContext& dc, platform::PrintInfo& info)
{
    PrintWindowPage(m_view, dc, info);
}

void CMariginPreviewView::RunCommand(uint32_t command)
{
    switch (command) {
    case ID_PREVIEW_SETUP_MARGIN: OnSetupMargin(); return;
    case ID_DECIMAL_POINT:
        // Redraws only when a dialog is set and the user confirmed it.
        if (m_decimalPoint && m_decimalPoint())
            m_preview->Refresh();
        return;
    case ID_PREVIEW_CLOSE: Close(); return;
    case ID_PREVIEW_PRINT: OnPrint(); return;
    default: m_preview->RunCommand(command); return;
    }
}

void CMariginPreviewView::OnSetupMargin()
{
    // The dialog fits margins to the window's own proportion.
    const platform::Rect client = m_view.GetClientRect();
    // A client area of 800x600 gives about 1.33. An empty one leaves the earlier proportion and
    // avoids a division by zero.
    if (client.Width() > 0 && client.Height() > 0)
        PrintMargins().proportion = double(client.Width()) / double(client.Height());
    DlgPreviewMargin dialog;
    if (dialog.DoModal() == platform::IDOK)
        m_preview->Refresh();
}

bool CMariginPreviewView::OnPrint() { return PrintWindow(m_view, m_preview->Setup()); }

bool CMariginPreviewView::PrintWindow(platform::View& view, const platform::PrinterSetup& start)
{
    // A copy, so the printer chosen here does not change the caller's setup.
    platform::PrinterSetup setup = start;
    // Cancelling returns false without a message, while a failed print shows one.
    if (!platform::GetUi().ChoosePrinter(setup))
        return false;
    std::string error;
    const auto page = [&view](platform::DrawContext& dc, platform::PrintInfo& info) { PrintWindowPage(view, dc, info); };
    if (platform::PrintPages(setup, OnePage(), page, &error))
        return true;
    char message[512];
    // snprintf cuts a long error text to fit the buffer.
    std::snprintf(message, sizeof message, PrintString(IDS_PRINT_FAILED).c_str(), error.c_str());
    platform::GetUi().MessageBox(message, {}, platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

void CMariginPreviewView::Close()
{
    if (QWidget* w = Widget())
        w->hide();
    // The owner deletes the preview, which must not happen inside the button's own signal.
    if (m_onClose)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handler = m_onClose] { handler(); },
                                  Qt::QueuedConnection);
}
