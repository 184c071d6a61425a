#pragma once
// Every modal question the program asks (message boxes, file, folder and
// colour choice, modal dialogs, popup menus) goes through one Ui service, so
// that non-window code can ask and tests can script the answers. Free of Qt.

#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Dialog;
class Menu;
struct PrinterSetup;

// Message box buttons, icons and default button (the classic flag values).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_TYPEMASK = 0xF;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFMASK = 0xF00;

// Results of message boxes and dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct FileRequest {
    bool open = true;          // false: a save dialog
    std::string title;         // empty: the system's own
    // Classic filter text: "Analyse Data(*.smf)|*.smf|All(*.*)|*.*|"
    std::string filter;
    std::string defaultExt;    // without the dot; added when the name has none
    std::string initialDir;
    std::string fileName;      // proposed name
    bool mustExist = false;    // open: the file must exist
    bool overwritePrompt = false;
};

struct FileAnswer {
    std::string path;
    int filterIndex = 0; // 0-based entry of the filter that was chosen
};

class Ui {
public:
    virtual ~Ui() = default;
    // caption empty: the application's name. Returns IDOK, IDYES, ...
    virtual int MessageBox(std::string_view text, std::string_view caption, uint32_t style) = 0;
    // Nothing when the user cancels.
    virtual std::optional<FileAnswer> ChooseFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> ChooseFolder(std::string_view title, std::string_view initialDir) = 0;
    virtual std::optional<COLORREF> ChooseColor(COLORREF initial) = 0;
    // Runs dialog modally; its result (IDOK, IDCANCEL or its own code).
    virtual int RunModal(Dialog& dialog) = 0;
    // Shows menu at a screen position; the chosen command id, 0 for none.
    virtual uint32_t TrackPopupMenu(const Menu& menu, Point screen) = 0;
    // The print set-up dialog (printer, paper, orientation) starting from
    // setup; true with setup changed to the user's choice, false (setup
    // untouched) when cancelled.
    virtual bool ChoosePrinter(PrinterSetup& setup) = 0;
};

// The process's Ui: the Qt one unless a test installed another. Set before
// any window is made; pass null to go back to the Qt one.
Ui& GetUi();
void SetUi(Ui* ui);

// A message box whose text comes from a string table.
int MessageBoxString(std::string_view module, uint32_t id, uint32_t style);

// The caption of a message box that names none: the program's own title, set
// once at start-up (until then the executable's name).
void SetMessageCaption(std::string_view title);
std::string MessageCaption();

} // namespace platform
