#pragma once
// CPageCSV2: the second page of the CSV import window: the number of
// channels found and a preview of the raw file with its line numbers.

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

    CPageCSV2(CCSVSheet& sheet, std::string path, int channelCount);
    ~CPageCSV2() override;

    // The page becomes the current one: Back and Finish are offered.
    void OnSetActive();
    void SetChannelCount(int count);
    int GetChannelCount() const { return m_channels; }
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
    std::unique_ptr<CFilePreviewWnd> m_preview;
};
