/*
 * Shows a drawer's pages in a QPrintPreviewWidget under a toolbar. Whenever the widget asks for a
 * repaint, the lambda connected in the constructor runs the page loop on the Impl's own QPrinter,
 * which ApplySetup keeps in line with the setup. Toolbar buttons go through RunCommand, as calls
 * from the program do. Real printing does not use that QPrinter: Print hands the stored setup,
 * page information and drawer to PrintPages.
 */
#include "platform/ui/PrintPreview.h"

#include "platform/ui/QtConvert.h"

#include <QAction>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace platform {

namespace {
constexpr uint32_t kClose = 58112;
constexpr uint32_t kPrint = 58116;
constexpr uint32_t kZoomIn = 58117;
constexpr uint32_t kZoomOut = 58118;

QPageSize::PageSizeId PageId(PaperSize p)
{
    switch (p) {
    case PaperSize::A3: return QPageSize::A3;
    case PaperSize::B5: return QPageSize::B5;
    case PaperSize::Letter: return QPageSize::Letter;
    // A4 has no case of its own and comes out here.
    default: return QPageSize::A4;
    }
}
} // namespace

struct PrintPreview::Impl {
    PrinterSetup setup;
    PrintInfo info;
    PageDrawer draw;
    QPrinter printer{QPrinter::HighResolution};
    // Turns null when Qt destroys the window, for example with its parent. preview lies inside the
    // window, so the methods that use it test window first.
    QPointer<QWidget> window;
    QPrintPreviewWidget* preview = nullptr;
    QToolBar* toolbar = nullptr;
    std::function<void(uint32_t)> handler;
    std::function<void()> printHandler;

    void ApplySetup()
    {
        // Keeps the resolution within 72 to 2400: a setup of 5000 dpi previews at 2400, the same
        // limits ToQPrinter uses, so both lay pages out alike.
        printer.setResolution(std::clamp(setup.dpi, 72, 2400));
        printer.setFullPage(false);
        const double m = std::max(0.0, setup.marginMm);
        printer.setPageLayout(QPageLayout(QPageSize(PageId(setup.paper)),
                                          setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    }
};

PrintPreview::PrintPreview(const PrinterSetup& setup, PrintInfo info, PageDrawer draw) : d(std::make_unique<Impl>())
{
    d->setup = setup;
    d->info = info;
    d->info.preview = true;
    d->draw = std::move(draw);
    d->ApplySetup();
    d->window = new QWidget;
    auto* layout = new QVBoxLayout(d->window);
    layout->setContentsMargins(0, 0, 0, 0);
    d->toolbar = new QToolBar;
    layout->addWidget(d->toolbar);
    d->preview = new QPrintPreviewWidget(&d->printer);
    layout->addWidget(d->preview, 1);
    AddButton(kPrint, "Print(&P)...");
    AddButton(kZoomIn, "Zoom in(&I)");
    AddButton(kZoomOut, "Zoom out(&O)");
    AddButton(kClose, "Close(&C)");
    // With preview as the context object, the connection ends when the widget goes, so the
    // captured this is not used after that.
    QObject::connect(d->preview, &QPrintPreviewWidget::paintRequested, d->preview, [this](QPrinter* printer) {
        QPainter painter(printer);
        // A fresh copy for each repaint: a drawer that clears continuePrinting or changes maxPage
        // affects this run only, and the next one starts again from d->info.
        PrintInfo info = d->info;
        // At least minPage is drawn: minPage 1 with maxPage 0 gives one page.
        info.maxPage = std::max(info.maxPage, info.minPage);
        for (int page = info.minPage; page <= info.maxPage && info.continuePrinting; ++page) {
            // The painter already stands on the first sheet, so three pages need two newPage
            // calls.
            if (page != info.minPage)
                printer->newPage();
            DrawContext dc(&painter, printer);
            info.currentPage = page;
            info.metrics = GetPageMetrics(dc);
            info.drawArea = Rect{0, 0, info.metrics.horzRes, info.metrics.vertRes};
            d->draw(dc, info);
        }
    });
}

// Runs before d is released, so the preview widget goes while the QPrinter it points to still
// exists. If Qt has destroyed the window already, data() is null and the delete does nothing.
PrintPreview::~PrintPreview() { delete d->window.data(); }

QWidget* PrintPreview::Widget() const { return d->window; }
void PrintPreview::Refresh() { if (d->window) d->preview->updatePreview(); }
int PrintPreview::PageCount() const { return d->window ? d->preview->pageCount() : 0; }
int PrintPreview::CurrentPage() const { return d->window ? d->preview->currentPage() : 0; }
void PrintPreview::SetCurrentPage(int page) { if (d->window) d->preview->setCurrentPage(page); }
void PrintPreview::ZoomIn() { if (d->window) d->preview->zoomIn(); }
void PrintPreview::ZoomOut() { if (d->window) d->preview->zoomOut(); }

bool PrintPreview::Print(std::string* error)
{
    PrintInfo info = d->info;
    info.preview = false;
    // Takes the full range minPage to maxPage, whatever fromPage and toPage were. Only the local
    // copy changes, so the preview keeps its own values.
    info.fromPage = info.minPage;
    info.toPage = info.maxPage;
    return PrintPages(d->setup, info, d->draw, error);
}

void PrintPreview::SetSetup(const PrinterSetup& setup)
{
    d->setup = setup;
    // Alters the printer the widget already holds, so a repaint is enough to show the new paper
    // and margins.
    d->ApplySetup();
    Refresh();
}

const PrinterSetup& PrintPreview::Setup() const { return d->setup; }

void PrintPreview::AddButton(uint32_t command, std::string_view text)
{
    QString label = ToQString(text);
    QAction* a = d->toolbar->addAction(label);
    a->setData(command);
    QObject::connect(a, &QAction::triggered, d->toolbar, [this, command] { RunCommand(command); });
}

void PrintPreview::SetCommandHandler(std::function<void(uint32_t)> handler) { d->handler = std::move(handler); }
void PrintPreview::SetPrintHandler(std::function<void()> handler) { d->printHandler = std::move(handler); }
const PrintInfo& PrintPreview::Info() const { return d->info; }

void PrintPreview::RunCommand(uint32_t command)
{
    switch (command) {
    case kPrint:
        if (d->printHandler)
            d->printHandler();
        else
            Print();
        return;
    case kZoomIn: ZoomIn(); return;
    case kZoomOut: ZoomOut(); return;
    // Close lands here too, along with the buttons added by the program: without a handler these
    // commands do nothing.
    default:
        if (d->handler)
            d->handler(command);
        return;
    }
}

} // namespace platform
