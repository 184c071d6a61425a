#pragma once
// Printing: a page loop that hands each page's drawing context (a printer
// context: IsPrinting() is true and the device capabilities are the
// printer's) to the caller, to a PDF file, to page images or to a printer.
// Free of Qt.

#include "platform/ui/DrawContext.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class View;

enum class PaperSize { A4, A3, B5, Letter };

struct PrinterSetup {
    PaperSize paper = PaperSize::A4;
    bool landscape = false;
    int dpi = 600;
    // The part of the sheet the printer cannot reach, on every side.
    double marginMm = 0.0;
    std::string pdfPath;     // print into this PDF file
    std::string printerName; // else this printer (empty: the default one)
    std::string documentName;
};

struct PrintInfo {
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int toPage = 1;
    int currentPage = 1;
    bool preview = false;
    bool continuePrinting = true; // cleared by a drawer to stop after this page
    PageMetrics metrics;
    Rect drawArea; // the printable area in device pixels, origin at its top-left
};

using PageDrawer = std::function<void(DrawContext& dc, PrintInfo& info)>;

// Prints pages fromPage..toPage of info with draw. False (with the reason)
// when the output cannot be opened.
bool PrintPages(const PrinterSetup& setup, PrintInfo info, const PageDrawer& draw, std::string* error = nullptr);
// The same pages drawn into white images of the printable area's size.
std::vector<Bitmap> RenderPages(const PrinterSetup& setup, PrintInfo info, const PageDrawer& draw);
// Runs draw once on a printer context of setup that reaches no paper: page
// set-up code measures fonts and counts pages with it before printing.
void MeasureOnPrinter(const PrinterSetup& setup, const PageDrawer& draw);
// The page facts a printer of setup would report.
PageMetrics MetricsOf(const PrinterSetup& setup);
// Prints view the classic way: OnPreparePrinting, OnBeginPrinting, OnPrint
// per page, OnEndPrinting.
bool PrintView(View& view, const PrinterSetup& setup, std::string* error = nullptr);

} // namespace platform
