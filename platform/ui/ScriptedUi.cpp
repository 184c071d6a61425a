/*
 * Plays the user in tests. The Expect methods queue steps, and each question from the program
 * passes through Take, which logs it and hands over the front step if it fits. If it does not fit,
 * the failure is reported and the caller gets a fallback, mostly a cancel, so the program can go
 * on. The step stays queued in that case, so a later question can still use it. Optional notices
 * are checked first and bypass the queue.
 */
#include "platform/ui/ScriptedUi.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Printing.h"

#include <cstdio>

namespace platform {

namespace {
const char* KindName(ScriptedUi::Kind k)
{
    switch (k) {
    case ScriptedUi::Kind::Message: return "message box";
    case ScriptedUi::Kind::File: return "file dialog";
    case ScriptedUi::Kind::Folder: return "folder dialog";
    case ScriptedUi::Kind::Color: return "colour dialog";
    case ScriptedUi::Kind::Dialog: return "dialog";
    case ScriptedUi::Kind::Popup: return "popup menu";
    case ScriptedUi::Kind::Printer: return "print set-up";
    }
    return "?";
}
} // namespace

ScriptedUi::ScriptedUi(std::function<void(const std::string&)> report) : m_report(std::move(report)) {}

void ScriptedUi::Install()
{
    SetUi(this);
    m_installed = true;
}

// Clears the process's Ui only if this object was installed. Failures() cannot be read after
// destruction, so leftover steps are noticed only through the report function or stderr.
ScriptedUi::~ScriptedUi()
{
    if (m_installed)
        SetUi(nullptr);
    for (const Step& s : m_steps)
        Report(std::string("scripted ") + KindName(s.kind) + " \"" + s.part + "\" was never asked");
}

void ScriptedUi::Report(const std::string& text)
{
    m_failures.push_back(text);
    if (m_report)
        m_report(text);
    else
        std::fprintf(stderr, "ScriptedUi: %s\n", text.c_str());
}

ScriptedUi& ScriptedUi::ExpectMessage(std::string textPart, int answer, std::optional<uint32_t> style)
{
    Step s{Kind::Message, std::move(textPart), answer, style, {}, {}, {}, {}};
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedUi& ScriptedUi::MayShow(std::string textPart)
{
    m_mayShow.push_back(std::move(textPart));
    return *this;
}

bool ScriptedUi::LetThrough(const std::string& text, uint32_t style) const
{
    if ((style & MB_TYPEMASK) != MB_OK)
        return false;
    bool listed = false;
    for (const std::string& part : m_mayShow)
        listed = listed || text.find(part) != std::string::npos;
    // An optional notice gives way to the script: if the front step is a message that fits this
    // text, the answer is false and Take uses that step up. Steps further back are not looked at.
    if (!listed || m_steps.empty())
        return listed;
    const Step& next = m_steps.front();
    return !(next.kind == Kind::Message && (next.part.empty() || text.find(next.part) != std::string::npos));
}

// An empty path stands for the user cancelling. The filter index travels in the step's answer
// field.
ScriptedUi& ScriptedUi::ExpectFile(std::optional<std::string> path, int filterIndex)
{
    m_steps.push_back(Step{Kind::File, {}, filterIndex, {}, std::move(path), {}, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::ExpectFolder(std::optional<std::string> path)
{
    m_steps.push_back(Step{Kind::Folder, {}, 0, {}, std::move(path), {}, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::ExpectColor(std::optional<COLORREF> color)
{
    m_steps.push_back(Step{Kind::Color, {}, 0, {}, {}, color, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::ExpectDialog(std::function<void(Dialog&)> drive, std::string titlePart)
{
    m_steps.push_back(Step{Kind::Dialog, std::move(titlePart), 0, {}, {}, {}, std::move(drive), {}});
    return *this;
}

ScriptedUi& ScriptedUi::ExpectPopup(uint32_t chosen)
{
    // The chosen id is kept in the integer answer field and cast back in TrackPopupMenu, where a
    // popup function takes precedence over it.
    m_steps.push_back(Step{Kind::Popup, {}, static_cast<int>(chosen), {}, {}, {}, {}, {}});
    return *this;
}

ScriptedUi& ScriptedUi::ExpectPopup(std::function<uint32_t(const Menu&)> choose)
{
    Step s{Kind::Popup, {}, 0, {}, {}, {}, {}, {}};
    s.popup = std::move(choose);
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedUi& ScriptedUi::ExpectPrinter(std::function<bool(PrinterSetup&)> edit)
{
    Step s{Kind::Printer, {}, 0, {}, {}, {}, {}, {}};
    s.printer = std::move(edit);
    m_steps.push_back(std::move(s));
    return *this;
}

bool ScriptedUi::Take(Kind kind, const std::string& asked, Step& out)
{
    // Logged before any check, so Asked() also holds questions that were unexpected or did not
    // fit.
    m_asked.push_back(std::string(KindName(kind)) + ": " + asked);
    if (m_steps.empty()) {
        Report(std::string("unexpected ") + KindName(kind) + ": \"" + asked + "\"");
        return false;
    }
    Step& next = m_steps.front();
    if (next.kind != kind) {
        Report(std::string("expected ") + KindName(next.kind) + " \"" + next.part + "\" but got " +
               KindName(kind) + ": \"" + asked + "\"");
        return false;
    }
    // An empty part accepts any text. File, folder, colour, popup and printer steps are queued
    // with an empty part, so only their kind and position are checked.
    if (!next.part.empty() && asked.find(next.part) == std::string::npos) {
        Report(std::string("expected ") + KindName(kind) + " containing \"" + next.part + "\" but got \"" + asked + "\"");
        return false;
    }
    // next refers to the element inside the queue, so it must be moved out before pop_front
    // destroys it.
    out = std::move(next);
    m_steps.pop_front();
    return true;
}

int ScriptedUi::MessageBox(std::string_view text, std::string_view caption, uint32_t style)
{
    if (LetThrough(std::string(text), style)) {
        // Take is bypassed here, so the notice has to be logged by hand.
        m_asked.push_back(std::string(KindName(Kind::Message)) + ": " + std::string(text));
        m_shown.emplace_back(text);
        return IDOK;
    }
    Step s;
    if (!Take(Kind::Message, std::string(text), s))
        return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    if (s.style && (*s.style & MB_TYPEMASK) != (style & MB_TYPEMASK))
        Report("message box \"" + std::string(text) + "\" has buttons " + std::to_string(style & MB_TYPEMASK) +
               ", expected " + std::to_string(*s.style & MB_TYPEMASK));
    return s.answer;
}

std::optional<FileAnswer> ScriptedUi::ChooseFile(const FileRequest& request)
{
    // The request is recorded before Take, so the lists include requests that the script did not
    // expect.
    m_fileFilters.push_back(request.filter);
    m_fileStarts.push_back(request.initialDir);
    m_fileNames.push_back(request.fileName);
    Step s;
    if (!Take(Kind::File, request.filter, s) || !s.path)
        return std::nullopt;
    return FileAnswer{*s.path, s.answer};
}

std::optional<std::string> ScriptedUi::ChooseFolder(std::string_view title, std::string_view initialDir)
{
    m_folderStarts.emplace_back(initialDir);
    Step s;
    if (!Take(Kind::Folder, std::string(title), s))
        return std::nullopt;
    return s.path;
}

std::optional<COLORREF> ScriptedUi::ChooseColor(COLORREF initial)
{
    Step s;
    // The colour is logged as a decimal number, so 0x0000FF appears as 255.
    if (!Take(Kind::Color, std::to_string(initial), s))
        return std::nullopt;
    return s.color;
}

// Creates the dialog only when the step fits. Creation may already end the dialog, in which case
// drive is skipped. The result is read before the window is destroyed, and a dialog still open
// after drive counts as cancelled.
int ScriptedUi::RunModal(Dialog& dialog)
{
    Step s;
    if (!Take(Kind::Dialog, dialog.Title(), s))
        return IDCANCEL;
    dialog.Create();
    if (s.drive && !dialog.IsEnded())
        s.drive(dialog);
    const int result = dialog.IsEnded() ? dialog.Result() : IDCANCEL;
    dialog.DestroyWindow();
    return result;
}

uint32_t ScriptedUi::TrackPopupMenu(const Menu& menu, Point)
{
    Step s;
    if (!Take(Kind::Popup, {}, s))
        return 0;
    return s.popup ? s.popup(menu) : static_cast<uint32_t>(s.answer);
}

bool ScriptedUi::ChoosePrinter(PrinterSetup& setup)
{
    Step s;
    // A set-up with a PDF path is logged under that path, otherwise under its printer name.
    const std::string asked = setup.pdfPath.empty() ? setup.printerName : setup.pdfPath;
    if (!Take(Kind::Printer, asked, s))
        return false;
    // The dialog works on a copy: a cancel leaves the caller's set-up as it was.
    PrinterSetup chosen = setup;
    // A step without an edit function accepts the set-up unchanged.
    if (s.printer && !s.printer(chosen))
        return false;
    setup = chosen;
    return true;
}

} // namespace platform
