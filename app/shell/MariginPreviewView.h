#pragma once
// CMariginPreviewView: the print preview of a window, the page drawn as it
// will print inside the margins of the print settings, with the preview's
// own buttons (Print, Zoom in, Zoom out, Close) and Setup Margin, which opens
// the margin dialog and shows the page again with the new margins. Print
// asks for the printer (or a PDF file) and prints the one page. While it
// shows it stands in for the window's view: the decimal-places command
// reaches it, and it shows the page again with the places chosen.

#include "platform/ui/Command.h"
#include "platform/ui/Printing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;
namespace platform {
class PrintPreview;
class View;
} // namespace platform

class CMariginPreviewView : public platform::CommandTarget {
public:
    static constexpr uint32_t ID_PREVIEW_CLOSE = 58112;
    static constexpr uint32_t ID_PREVIEW_PRINT = 58116;
    static constexpr uint32_t ID_PREVIEW_ZOOM_IN = 58117;
    static constexpr uint32_t ID_PREVIEW_ZOOM_OUT = 58118;
    static constexpr uint32_t ID_PREVIEW_SETUP_MARGIN = 58119;
    static constexpr uint32_t ID_DECIMAL_POINT = 33325;

    // A preview of view's page on the printer of setup; view must outlive it.
    CMariginPreviewView(platform::View& view, const platform::PrinterSetup& setup);
    ~CMariginPreviewView() override;
    CMariginPreviewView(const CMariginPreviewView&) = delete;
    CMariginPreviewView& operator=(const CMariginPreviewView&) = delete;

    // Shows the preview as a window of its own over parent (may be null).
    void Show(QWidget* parent, const std::string& title);
    // As if the button of command was pressed.
    void RunCommand(uint32_t command);
    // The margin dialog; on OK the page is drawn again with the new margins.
    void OnSetupMargin();
    // The printer choice, then the page on that printer or PDF file; false when cancelled or failed.
    bool OnPrint();
    // The same for view without a preview (File > Print), starting from setup.
    static bool PrintWindow(platform::View& view, const platform::PrinterSetup& setup);
    // Called (after the button's handler has returned) when the user closes the preview.
    void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    // The decimal-places dialog of the settings; true when it changed something.
    void SetDecimalPointDialog(std::function<bool()> dialog) { m_decimalPoint = std::move(dialog); }

    platform::PrintPreview& Preview() { return *m_preview; }
    QWidget* Widget() const;
    // Draws the page as the preview shows it (for the margin dialog's proportion and for tests).
    void DrawPage(platform::DrawContext& dc, platform::PrintInfo& info);

private:
    void Close();

    platform::View& m_view;
    std::unique_ptr<platform::PrintPreview> m_preview;
    std::function<void()> m_onClose;
    std::function<bool()> m_decimalPoint;
};
