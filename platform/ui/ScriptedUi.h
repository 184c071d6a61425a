#pragma once
// A Ui for tests: answers questions in the order they were scripted and
// reports any question it was not told to expect (or asked differently),
// and any scripted answer left over when it is destroyed. Free of Qt.

#include "platform/ui/Ui.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class ScriptedUi : public Ui {
public:
    enum class Kind { Message, File, Folder, Color, Dialog, Popup, Printer };

    // Reports go here (tests pass ADD_FAILURE); by default to stderr.
    explicit ScriptedUi(std::function<void(const std::string&)> report = {});
    // Installs itself as the process's Ui and takes itself out on destruction.
    void Install();
    ~ScriptedUi() override;

    // A message box whose text contains textPart (empty: any text) and,
    // when style is given, whose button set (MB_TYPEMASK) is style's.
    ScriptedUi& ExpectMessage(std::string textPart, int answer, std::optional<uint32_t> style = {});
    // A notice (an OK-only message box) whose text contains textPart may be
    // shown or not, as when it reports what a loaded machine did: where the
    // script's next step does not take it, it is answered OK, kept in Asked()
    // and Shown(), and not reported. Asked anything but OK, it is a question.
    ScriptedUi& MayShow(std::string textPart);
    // The notices MayShow let through, in order.
    const std::vector<std::string>& Shown() const { return m_shown; }
    ScriptedUi& ExpectFile(std::optional<std::string> path, int filterIndex = 0);
    ScriptedUi& ExpectFolder(std::optional<std::string> path);
    ScriptedUi& ExpectColor(std::optional<COLORREF> color);
    // A modal dialog: it is created, drive runs (setting controls, pressing
    // keys) and the dialog's EndDialog result is the answer (IDCANCEL when
    // it did not end). titlePart filters by title like textPart.
    ScriptedUi& ExpectDialog(std::function<void(Dialog&)> drive, std::string titlePart = {});
    ScriptedUi& ExpectPopup(uint32_t chosen);
    // A popup menu: choose sees the menu as it is shown and returns the id
    // the user picks (0: none).
    ScriptedUi& ExpectPopup(std::function<uint32_t(const Menu&)> choose);
    // The print set-up dialog: edit sees the set-up it was opened with and
    // changes it as the user would; its false is the user's cancel.
    ScriptedUi& ExpectPrinter(std::function<bool(PrinterSetup&)> edit);

    size_t Remaining() const { return m_steps.size(); }
    const std::vector<std::string>& Failures() const { return m_failures; }
    // What was asked, in order ("message: <text>", "file: ...", ...).
    const std::vector<std::string>& Asked() const { return m_asked; }
    const std::vector<std::string>& FileRequests() const { return m_fileFilters; }
    // The folders the folder choices started at, in order.
    const std::vector<std::string>& FolderStarts() const { return m_folderStarts; }
    // The folder each file dialog would have started in.
    const std::vector<std::string>& FileStarts() const { return m_fileStarts; }
    // The file name each file dialog proposed.
    const std::vector<std::string>& FileNames() const { return m_fileNames; }

    int MessageBox(std::string_view text, std::string_view caption, uint32_t style) override;
    std::optional<FileAnswer> ChooseFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title, std::string_view initialDir) override;
    std::optional<COLORREF> ChooseColor(COLORREF initial) override;
    int RunModal(Dialog& dialog) override;
    uint32_t TrackPopupMenu(const Menu& menu, Point screen) override;
    bool ChoosePrinter(PrinterSetup& setup) override;

private:
    struct Step {
        Kind kind;
        std::string part;
        int answer = 0;
        std::optional<uint32_t> style;
        std::optional<std::string> path;
        std::optional<COLORREF> color;
        std::function<void(Dialog&)> drive;
        std::function<bool(PrinterSetup&)> printer;
        std::function<uint32_t(const Menu&)> popup;
    };
    // The next step when it is of kind (and matches), else a report.
    bool Take(Kind kind, const std::string& asked, Step& out);
    // Whether text is a notice MayShow lets through that the script does not take.
    bool LetThrough(const std::string& text, uint32_t style) const;
    void Report(const std::string& text);

    std::function<void(const std::string&)> m_report;
    std::deque<Step> m_steps;
    std::vector<std::string> m_mayShow;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_failures;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_fileFilters;
    std::vector<std::string> m_folderStarts;
    std::vector<std::string> m_fileStarts;
    std::vector<std::string> m_fileNames;
    bool m_installed = false;
};

} // namespace platform
