/*
 * Answers the program's questions (messages, files, folders, colours, popup menus, printer set-up)
 * with Qt dialogs. GetUi picks the service: the one given to SetUi, else a QtUi made on first use.
 * The dialogs run modally over the window ActiveParent finds, and turn a cancelled dialog into an
 * empty optional, false or 0. While a dialog waits, other events run and may destroy that window,
 * so message and file boxes are held by a QPointer and tested after exec().
 */
#include "platform/ui/QtUi.h"

#include "platform/core/Strings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtConvert.h"
#include "platform/ui/QtMenu.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/UiStrings.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {

namespace {
std::atomic<Ui*> g_ui{nullptr};

// The window a question stands over: the active one, unless that is a
// passing window (a progress window) that may go while the question is
// open; then the window it stands above, or none.
QWidget* ActiveParent()
{
    QWidget* w = QApplication::activeWindow();
    // The parent may be a mere child widget, so the search goes on from its top-level window,
    // which can be a passing one again.
    while (w && w->property(kPassingWindowProperty).toBool())
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}
} // namespace

Ui& GetUi()
{
    if (Ui* ui = g_ui.load())
        return *ui;
    static QtUi qtUi;
    return qtUi;
}

// Keeps the bare pointer without owning it: ui must outlive its use here. Null brings the QtUi
// back.
void SetUi(Ui* ui) { g_ui.store(ui); }

namespace {
std::mutex g_captionLock;
std::string g_caption;
} // namespace

void SetMessageCaption(std::string_view title)
{
    std::lock_guard lock(g_captionLock);
    g_caption = std::string(title);
}

std::string MessageCaption()
{
    {
        std::lock_guard lock(g_captionLock);
        if (!g_caption.empty())
            return g_caption;
    }
    return QApplication::applicationDisplayName().toStdString();
}

int MessageBoxString(std::string_view module, uint32_t id, uint32_t style)
{
    // Goes through GetUi, so a replaced service gets these messages too. The empty caption makes
    // QtUi fall back on MessageCaption().
    return GetUi().MessageBox(LoadString(module, id), {}, style);
}

int QtUi::MessageBox(std::string_view text, std::string_view caption, uint32_t style)
{
    // On the heap: a parent that goes while the box waits takes the box
    // with it (its loop then ends), never one on this stack.
    QPointer<QMessageBox> held = new QMessageBox(ActiveParent());
    QMessageBox& box = *held;
    box.setText(ToQString(text));
    // The choice is a view, possibly into the temporary string MessageCaption() returned. That
    // string lives to the end of this statement, so the view must be converted here and not kept.
    box.setWindowTitle(ToQString(caption.empty() ? MessageCaption() : caption));
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton button; int result; };
    std::vector<B> buttons;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    // MB_OK and types not listed above get a single OK button, so buttons is never empty and
    // buttons[0] exists.
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    for (const B& b : buttons)
        box.addButton(b.button);
    // The masked bits shifted down are the zero-based index of the default button. 0x100 gives 1,
    // the No of a Yes/No box; 0x200 gives 2, which that box does not have, so the first button is
    // used.
    const size_t def = ((style & MB_DEFMASK) >> 8) < buttons.size() ? (style & MB_DEFMASK) >> 8 : 0;
    box.setDefaultButton(buttons[def].button);
    const int clicked = box.exec();
    // From here on box refers to nothing: only clicked and buttons may be used.
    if (held)
        delete held.data();
    for (const B& b : buttons)
        if (b.button == clicked)
            return b.result;
    // Closed by Escape or the window's close: the cancel-like answer.
    if ((style & MB_TYPEMASK) == MB_YESNO)
        return IDNO;
    // A plain OK box has no cancel to report, so closing it counts as OK.
    return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

QStringList QtUi::ConvertFilter(std::string_view filter)
{
    QStringList out;
    const QStringList parts = ToQString(filter).split(u'|');
    // Takes name and pattern in pairs. "Data|*.a;*.b|" splits into three parts, the last one
    // empty: the first two become "Data (*.a *.b)", and the third has no partner, so the loop
    // ends. A name without a pattern is ignored in the same way.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i];
        // An empty name ends the list, as with a filter closed by two bars.
        if (name.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Both values go in with one arg() call, so a "%1" or "%2" inside the name is not taken
        // for a place to fill.
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

std::optional<FileAnswer> QtUi::ChooseFile(const FileRequest& request)
{
    QPointer<QFileDialog> held = new QFileDialog(ActiveParent(), ToQString(request.title), ToQString(request.initialDir));
    QFileDialog& dialog = *held;
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet, needed for saving and for opening
    // when mustExist is off.
    dialog.setFileMode(request.open && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.open && !request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ConvertFilter(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(ToQString(request.defaultExt));
    if (!request.fileName.empty())
        dialog.selectFile(ToQString(request.fileName));
    const int result = dialog.exec();
    // A parent that went while the dialog waited took the dialog with it.
    if (!held)
        return std::nullopt;
    // Owns the dialog from here, so it is deleted on either return below.
    std::unique_ptr<QFileDialog> owned(held.data());
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileAnswer answer;
    answer.path = dialog.selectedFiles().first().toStdString();
    // Zero-based position in the converted list. Without filters indexOf gives -1, which becomes
    // 0.
    answer.filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return answer;
}

std::optional<std::string> QtUi::ChooseFolder(std::string_view title, std::string_view initialDir)
{
    const QString dir = QFileDialog::getExistingDirectory(ActiveParent(), ToQString(title), ToQString(initialDir));
    if (dir.isEmpty())
        return std::nullopt;
    return dir.toStdString();
}

std::optional<COLORREF> QtUi::ChooseColor(COLORREF initial)
{
    const QColor c = QColorDialog::getColor(ToQColor(initial), ActiveParent());
    if (!c.isValid())
        return std::nullopt;
    return FromQColor(c);
}

int QtUi::RunModal(Dialog& dialog) { return dialog.ExecModal(); }

uint32_t QtUi::TrackPopupMenu(const Menu& menu, Point screen)
{
    QMenu qmenu;
    FillQMenu(qmenu, menu);
    QAction* chosen = qmenu.exec(QPoint(screen.x, screen.y));
    // The action belongs to qmenu, so its id is read while qmenu still exists. 0 stands for no
    // choice, so an item with id 0 could not be told apart from it.
    return chosen ? chosen->data().toUInt() : 0;
}

bool QtUi::ChoosePrinter(PrinterSetup& setup)
{
    QPrinter printer(QPrinter::HighResolution);
    // Starts the dialog from the present set-up.
    ToQPrinter(setup, printer);
    QPrintDialog dialog(&printer, ActiveParent());
    // Comes before LoadString, which takes the title from these strings.
    RegisterUiStrings();
    dialog.setWindowTitle(ToQString(LoadString(kUiModule, IDS_UI_PRINT_SETUP)));
    // Set-up only: which pages to print is asked when printing.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // Returning here leaves setup untouched, as only FromQPrinter writes to it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FromQPrinter(printer, setup);
    return true;
}

} // namespace platform
