#pragma once
// CDlgReportLine: the page of a line placed on a window: its name, colour,
// arrowheads at either end, width and pen pattern. The width and pattern
// lists draw their items as lines, the pattern samples at the chosen width.

#include "app/settings/ComboLineStyle.h"
#include "app/settings/DlgReportObject.h"

class CDlgReportLine : public CDlgReportObject {
public:
    static constexpr int kDialogId = 226;
    static constexpr int IDC_WIDTH = 1080;
    static constexpr int IDC_PATTERN = 1083;
    static constexpr int IDC_ARROW_END = 1132;   // "->"
    static constexpr int IDC_ARROW_START = 1137; // "<-"
    static constexpr int IDC_NAME_LABEL = 3411;
    static constexpr int IDC_COLOR_LABEL = 3412;
    static constexpr int IDC_WIDTH_LABEL = 3413;
    static constexpr int IDC_PATTERN_LABEL = 3414;

    // Record fields of a line.
    static constexpr size_t kArrows = 644;
    static constexpr uint32_t kArrowAtEnd = 0x10;
    static constexpr uint32_t kArrowAtStart = 0x20;
    static constexpr size_t kWidth = 1024;   // width index, then the pattern index
    static constexpr size_t kPattern = 1028;
    static constexpr int kStyleRows = 5;

    CDlgReportLine(CTreeData& line, platform::MessageTarget* owner);
    ~CDlgReportLine() override;

    CComboLineStyle& WidthList() { return m_width; }
    CComboLineStyle& PatternList() { return m_pattern; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnArrow(uint32_t bit);
    void ShowArrows();
    void OnName();

    CComboLineStyle m_width;
    CComboLineStyle m_pattern;
};
