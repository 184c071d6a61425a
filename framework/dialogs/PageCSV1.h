#pragma once
// CPageCSV1: the first page of the CSV import window: the sampling speed,
// the lines to skip, the delimiter (which decides the decimal mark too) and
// the data type, and whether the first column is the lines' time. Leaving
// it with a new delimiter, skip count or time column counts the file's
// channels again for the second page.

#include <cstdint>
#include <string>

#include "framework/FileGeneric.h"
#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ColorButton.h"

class CCSVSheet;
class CPageCSV2;

class CPageCSV1 : public CChildDlg {
public:
    static constexpr int IDD = 2330;
    static constexpr int IDC_SPEED = 2326;
    static constexpr int IDC_COMMA = 2327;
    static constexpr int IDC_SKIP = 2328;
    static constexpr int IDC_TAB = 2329;
    static constexpr int IDC_AD = 2330;
    static constexpr int IDC_FLOAT = 2331;
    static constexpr int IDC_SEMICOLON = 2332;
    static constexpr int IDC_TIME_COLUMN = 2333;
    static constexpr int IDC_TITLE_ROW = 2334;
    // Yellow: the button that is chosen.
    static constexpr platform::COLORREF kOnColor = 0x0000FFFF;

    CPageCSV1(CCSVSheet& sheet, const CSV_IMPORT_OPTIONS& options, std::string path, CFileGeneric* import,
              CPageCSV2& page2);
    ~CPageCSV1() override;

    // The page becomes the current one: only Next is offered.
    void OnSetActive();
    // Enter in the page's fields goes on as the window's offered button.
    void PressEnter() override;
    // Takes the controls' values (false, with a message, keeps the page)
    // and counts the channels again when the delimiter, the skip count or
    // the time column changed.
    bool OnWizardNext();
    const CSV_IMPORT_OPTIONS& GetOptions() const { return m_options; }
    // How often the file was scanned from this page.
    int GetScanCount() const { return m_scans; }

protected:
    void OnCreateControls() override;
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    CCSVSheet& m_sheet;
    CSV_IMPORT_OPTIONS m_options;
    std::string m_path;
    CFileGeneric* m_import;
    CPageCSV2& m_page2;
    CColorButton m_comma, m_semicolon, m_tab, m_ad, m_float;
    char m_activeSeparator = ',';
    int64_t m_activeSkip = 0;
    int32_t m_activeTimeColumn = 0;
    int m_scans = 0;
};
