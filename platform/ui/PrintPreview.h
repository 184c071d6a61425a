#pragma once
// A print-preview window: shows the pages a drawer makes on the printer of a
// setup, page by page, with zoom. Free of Qt.

#include "platform/ui/Printing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QWidget;

namespace platform {

class PrintPreview {
public:
    PrintPreview(const PrinterSetup& setup, PrintInfo info, PageDrawer draw);
    ~PrintPreview();

    QWidget* Widget() const;
    // Draws the pages again (after the document changed).
    void Refresh();
    int PageCount() const;
    int CurrentPage() const;
    void SetCurrentPage(int page);
    void ZoomIn();
    void ZoomOut();
    // Sends the pages to the printer of the setup.
    bool Print(std::string* error = nullptr);
    // The setup can change (margins, paper) while the preview is open.
    void SetSetup(const PrinterSetup& setup);
    const PrinterSetup& Setup() const;

    // The preview's toolbar: Print (58116), Zoom in (58117), Zoom out
    // (58118) and Close (58112) act by themselves; buttons added here and
    // Close reach the command handler.
    void AddButton(uint32_t command, std::string_view text);
    void SetCommandHandler(std::function<void(uint32_t)> handler);
    // Print (58116) runs handler instead of printing to the setup's printer at once.
    void SetPrintHandler(std::function<void()> handler);
    // The print information the pages are drawn with.
    const PrintInfo& Info() const;
    // As if the button of command was pressed.
    void RunCommand(uint32_t command);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
