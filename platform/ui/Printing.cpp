/*
 * Runs a page drawer over a range of pages, on a QPrinter (paper or PDF) or on bitmaps. PrintPages
 * and RenderPages first put the range in order, then give the drawer a context, the page number
 * and the metrics for each page. The drawer gets the same PrintInfo by reference each time, so
 * what it changes carries on to the following pages and can end the loop. PrintView fits a View's
 * printing callbacks into such a drawer, and MeasureOnPrinter calls one once with nothing to
 * print.
 */
#include "platform/ui/Printing.h"

#include "platform/ui/QtConvert.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

QPageSize::PageSizeId PageId(PaperSize p)
{
    switch (p) {
    case PaperSize::A3: return QPageSize::A3;
    case PaperSize::B5: return QPageSize::B5;
    case PaperSize::Letter: return QPageSize::Letter;
    default: return QPageSize::A4;
    }
}

// Leaves minPage <= fromPage <= toPage <= maxPage, so there is at least one page to do. The order
// counts, as std::clamp needs its lower bound not above the upper one. With pages 1 to 5, a
// request for 0 to 9 becomes 1 to 5, and 4 to 2 becomes 4 to 4.
void Clamp(PrintInfo& info)
{
    info.maxPage = std::max(info.maxPage, info.minPage);
    info.fromPage = std::clamp(info.fromPage, info.minPage, info.maxPage);
    info.toPage = std::clamp(info.toPage, info.fromPage, info.maxPage);
}

// The loop shared by every target: page by page until the drawer stops.
bool RunPages(QPrinter& printer, QPainter& painter, PrintInfo& info, const PageDrawer& draw)
{
    // toPage and continuePrinting are read again after each page, so the drawer can change them on
    // the way. Stopping through continuePrinting still returns true; only a failed newPage counts
    // as an error.
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        if (page != info.fromPage && !printer.newPage())
            return false;
        DrawContext dc(&painter, &printer);
        info.currentPage = page;
        info.metrics = GetPageMetrics(dc);
        info.drawArea = Rect{0, 0, info.metrics.horzRes, info.metrics.vertRes};
        draw(dc, info);
    }
    return true;
}

} // namespace

void ToQPrinter(const PrinterSetup& setup, QPrinter& printer)
{
    // The PDF path wins over the printer name. With neither, the QPrinter keeps the printer it was
    // built with.
    if (!setup.pdfPath.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.pdfPath));
    } else if (!setup.printerName.empty()) {
        printer.setPrinterName(QString::fromStdString(setup.printerName));
    }
    printer.setResolution(std::clamp(setup.dpi, 72, 2400));
    // Puts the painter's origin at the corner of the printable area, not of the sheet, which is
    // what a drawArea starting at 0,0 relies on.
    printer.setFullPage(false);
    const double m = std::max(0.0, setup.marginMm);
    printer.setPageLayout(QPageLayout(QPageSize(PageId(setup.paper)),
                                      setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    if (!setup.documentName.empty())
        printer.setDocName(QString::fromStdString(setup.documentName));
}

void FromQPrinter(const QPrinter& printer, PrinterSetup& setup)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        setup.pdfPath = printer.outputFileName().toStdString();
    } else {
        // An old path has to go, since ToQPrinter would prefer it to the printer just chosen.
        setup.pdfPath.clear();
        setup.printerName = printer.printerName().toStdString();
    }
    const QPageLayout layout = printer.pageLayout();
    switch (layout.pageSize().id()) {
    case QPageSize::A4: setup.paper = PaperSize::A4; break;
    case QPageSize::A3: setup.paper = PaperSize::A3; break;
    case QPageSize::B5: setup.paper = PaperSize::B5; break;
    case QPageSize::Letter: setup.paper = PaperSize::Letter; break;
    default: break;
    }
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
}

PageMetrics MetricsOf(const PrinterSetup& setup)
{
    QPrinter printer(QPrinter::HighResolution);
    PrinterSetup s = setup;
    // Works on a copy and lets the PDF output answer, so the metrics can be had without a default
    // printer.
    if (s.pdfPath.empty() && s.printerName.empty())
        s.pdfPath = "/dev/null"; // facts only: nothing is written
    ToQPrinter(s, printer);
    return MetricsOfPrinter(printer);
}

bool PrintPages(const PrinterSetup& setup, PrintInfo info, const PageDrawer& draw, std::string* error)
{
    Clamp(info);
    QPrinter printer(QPrinter::HighResolution);
    ToQPrinter(setup, printer);
    // Checked only when the setup names no target, as only then the default printer is needed.
    if (setup.pdfPath.empty() && setup.printerName.empty() && QPrinterInfo::defaultPrinter().isNull()) {
        if (error)
            *error = "No printer is installed.";
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = setup.pdfPath.empty() ? "The printer could not be opened."
                                           : "The file " + setup.pdfPath + " could not be written.";
        return false;
    }
    const bool ok = RunPages(printer, painter, info, draw);
    // Ends the job before the result is reported, also when a page could not be started.
    painter.end();
    if (!ok && error)
        *error = "Printing stopped: the next page could not be started.";
    return ok;
}

std::vector<Bitmap> RenderPages(const PrinterSetup& setup, PrintInfo info, const PageDrawer& draw)
{
    Clamp(info);
    std::vector<Bitmap> pages;
    // Taken once for the whole run, as the setup does not change. With the default setup a page is
    // about 4961 by 7016 pixels (210 mm / 25.4 * 600 = 4960.6), and each finished bitmap is kept
    // in the result.
    const PageMetrics m = MetricsOf(setup);
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        Bitmap bmp;
        // When an image cannot be made, the caller gets the pages finished so far, perhaps none.
        if (!bmp.Create(m.horzRes, m.vertRes))
            break;
        bmp.Image()->fill(Qt::white);
        {
            // The inner block ends the painter before the bitmap is put into pages.
            QPainter painter(bmp.Image());
            DrawContext dc(&painter, m);
            info.currentPage = page;
            info.metrics = m;
            info.drawArea = Rect{0, 0, m.horzRes, m.vertRes};
            draw(dc, info);
        }
        pages.push_back(bmp);
    }
    return pages;
}

void MeasureOnPrinter(const PrinterSetup& setup, const PageDrawer& draw)
{
    const PageMetrics m = MetricsOf(setup);
    // One pixel is enough: a painter needs some device to be active, while the page facts come
    // from m.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    DrawContext dc(&painter, m);
    PrintInfo info;
    info.metrics = m;
    info.drawArea = Rect{0, 0, m.horzRes, m.vertRes};
    draw(dc, info);
}

bool PrintView(View& view, const PrinterSetup& setup, std::string* error)
{
    PrintInfo info;
    if (!view.OnPreparePrinting(info)) {
        if (error)
            *error = "Printing was cancelled.";
        return false;
    }
    // OnBeginPrinting wants a printer context, which exists only inside the drawer, so it runs on
    // the first page. If the printer cannot be opened, it is not called.
    bool begun = false;
    const bool ok = PrintPages(setup, info, [&](DrawContext& dc, PrintInfo& pi) {
        if (!begun) {
            view.OnBeginPrinting(dc, pi);
            begun = true;
        }
        view.OnPrint(dc, pi);
        // Tested after OnPrint, which may have cleared continuePrinting. A view that stops on page
        // 2 of 1 to 3 gets begin, print 1, print 2, end.
        if (pi.currentPage == pi.toPage || !pi.continuePrinting)
            view.OnEndPrinting(dc, pi);
    }, error);
    return ok;
}

} // namespace platform
