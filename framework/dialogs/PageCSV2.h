#pragma once
// CPageCSV2: the second page of the CSV import window: the number of
// channels found, the decimal mark the numbers are read with, and a preview
// of the raw file with its line numbers.

#include <memory>
#include <string>

#include "framework/dialogs/ChildDlg.h"

class CCSVSheet;
class CFilePreviewWnd;

class CPageCSV2 : public CChildDlg {
public:
    static constexpr int IDD = 2331;
    static constexpr int IDC_CHANNELS = 2331;
    static constexpr int IDC_PREVIEW_PLACE = 2330;
    static constexpr int IDC_DECIMAL_MARK = 2332;

    CPageCSV2(CCSVSheet& sheet, std::string path, int channelCount, char separator);
    ~CPageCSV2() override;

    // The page becomes the current one: Back and Finish are offered.
    void OnSetActive();
    // Enter in the page's fields goes on as the window's offered button.
    void PressEnter() override;
    void SetChannelCount(int count);
    int GetChannelCount() const { return m_channels; }
    // The separator chosen on the first page: the decimal mark shown follows it.
    void SetSeparator(char separator);
    // The preview, once the page has a window.
    CFilePreviewWnd* GetPreview() const { return m_preview.get(); }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnDestroyChild() override;

private:
    CCSVSheet& m_sheet;
    std::string m_path;
    int m_channels = 0;
    char m_separator = ',';
    std::unique_ptr<CFilePreviewWnd> m_preview;
};
