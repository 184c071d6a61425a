// Fuzz target of the CSV import window: the first byte chooses what the
// user does on its first page (delimiter, lines to skip, time column), the
// rest is the text file. The window's proposals are made as the program
// makes them when it opens the window (the layout of a file the data export
// wrote, the channels counted), the first page counts the channels again
// for the user's choice, and the second page's preview reads the file on
// its own thread and draws its first, middle and last lines. Whatever the
// file holds, nothing may crash or hang, the proposals are options the
// import takes, and the preview counts the file's lines.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/CsvExportLayout.h"
#include "framework/FileGeneric.h"
#include "framework/dialogs/FilePreviewWnd.h"
#include "fuzz/FuzzInput.h"
#include "platform/ui/Dialog.h"

namespace {

const fuzzing::Scratch& Paths()
{
    static const fuzzing::Scratch scratch("csvwizard-fuzz-", "in.csv");
    return scratch;
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "CSV window broken: %s\n", what);
        std::abort();
    }
}

void StartUi()
{
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_csv_wizard";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// The import with the window's user: it takes what the window proposes,
// after leaving the first page with its own delimiter, skip count and time
// column as the page does (counting the channels again).
class WindowImport : public CFileGeneric {
public:
    explicit WindowImport(uint8_t choice) : m_choice(choice) {}
    int RunOptionsWindow(const char* source, CSV_IMPORT_OPTIONS& options, int channelCount) override
    {
        m_proposed = options;
        m_proposedChannels = channelCount;
        const char separators[] = {',', '\t', ';', ','};
        options.separator = separators[m_choice & 3];
        options.skipLines = (m_choice >> 2) & 3;
        options.timeColumn = (m_choice >> 4) & 1;
        ScanChannelCount(source, options.separator, options.skipLines);
        return kDone;
    }
    CSV_IMPORT_OPTIONS m_proposed;
    int m_proposedChannels = -1;

private:
    uint8_t m_choice;
};

void Propose(const std::string& path, uint8_t choice)
{
    csvimport::ExportLayout layout;
    const bool exported = csvimport::ReadExportLayout(path, layout);
    WindowImport import(choice);
    CSV_IMPORT_OPTIONS options;
    Require(import.ShowOptions(path.c_str(), options) == CFileGeneric::kDone, "the window was not shown");
    const CSV_IMPORT_OPTIONS& p = import.m_proposed;
    Require(p.separator == ',' || p.separator == ';' || p.separator == '\t', "a delimiter the window does not offer");
    Require(p.skipLines >= 0 && p.period > 0 && (p.timeColumn == 0 || p.timeColumn == 1), "a proposal out of range");
    Require(import.m_proposedChannels >= 0, "a negative channel count");
    if (exported)
        Require(p.separator == layout.separator && p.skipLines == layout.headerLines &&
                    (layout.periodUs == 0 || p.period == layout.periodUs),
                "the export's layout not proposed");
}

void Preview(const std::string& path, size_t size)
{
    platform::Dialog dialog("preview");
    dialog.AddControl(100, platform::ControlKind::Static, {}, {}, platform::Dialog::kHidden);
    Require(dialog.Create(), "no window for the preview");
    CFilePreviewWnd preview;
    Require(preview.Create(path, dialog, {0, 0, 300, 120}), "the preview is not made");
    QElapsedTimer waited;
    waited.start();
    while (preview.IsReading()) {
        // A megabyte of text is read in well under this, however busy the machine.
        Require(waited.elapsed() < 30000, "the preview never finishes reading");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    const int64_t lines = preview.GetLineCount();
    Require(lines >= 0 && uint64_t(lines) <= size + 1, "more lines than bytes");
    Require(preview.GetLongestLine() <= int64_t(size) + 1, "a line longer than the file");
    preview.ScrollTo(0, 0);
    preview.ScrollTo(lines / 2, preview.GetLongestLine() / 2);
    preview.ScrollTo(lines, preview.GetLongestLine());
    preview.Stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    StartUi();
    const fuzzing::Scratch& paths = Paths();
    if (!fuzzing::WriteInput(paths.input, data + 1, size - 1))
        return 0;
    Propose(paths.input, data[0]);
    Preview(paths.input, size - 1);
    return 0;
}
