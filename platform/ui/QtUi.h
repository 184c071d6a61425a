#pragma once
// The Ui service over Qt's message boxes and file, folder and colour dialogs.

#include "platform/ui/Ui.h"

#include <QString>

class QWidget;

namespace platform {

// A window property: set on a passing window (a progress window, which goes
// by itself when its operation ends), which a question never stands over.
inline constexpr const char* kPassingWindowProperty = "kxPassingWindow";

class QtUi : public Ui {
public:
    int MessageBox(std::string_view text, std::string_view caption, uint32_t style) override;
    std::optional<FileAnswer> ChooseFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title, std::string_view initialDir) override;
    std::optional<COLORREF> ChooseColor(COLORREF initial) override;
    int RunModal(Dialog& dialog) override;
    uint32_t TrackPopupMenu(const Menu& menu, Point screen) override;
    bool ChoosePrinter(PrinterSetup& setup) override;

    // "Analyse Data(*.smf;*.dat)|*.smf;*.dat|" -> Qt's "...(*.smf *.dat)" list.
    static QStringList ConvertFilter(std::string_view filter);
};

} // namespace platform
