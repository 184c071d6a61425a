#pragma once
// DlgPreviewMargin: the "Margin Settings" dialog opened from the print
// preview. It edits the page margins of the print mode in use (0: the window
// stretched to the paper, 1: its aspect ratio kept, the margins fitted to
// it), shows a small picture of the page with them and, on OK, checks them
// against the printer's borders and the paper and keeps them for printing.

#include "app/shell/PrintMargins.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string_view>

class DlgPreviewMargin : public platform::Dialog {
public:
    static constexpr int IDD = 339;
    static constexpr int IDC_TOP_SPIN = 1385;
    static constexpr int IDC_TOP = 1389;
    static constexpr int IDC_BOTTOM = 1392;
    static constexpr int IDC_BOTTOM_SPIN = 1396;
    static constexpr int IDC_LEFT = 1400;
    static constexpr int IDC_LEFT_SPIN = 1405;
    static constexpr int IDC_RIGHT = 1409;
    static constexpr int IDC_RIGHT_SPIN = 1412;
    static constexpr int IDC_PRINT_TO_PAPER = 1416;
    static constexpr int IDC_KEEP_ASPECT = 1417;
    static constexpr int IDC_PREVIEW = 1418;

    enum Margin { kTop, kBottom, kLeft, kRight };

    explicit DlgPreviewMargin(PrintMarginSettings& settings = PrintMargins());

    // A margin as typed: a number, or a number followed by "mm" (blanks
    // around it allowed), rounded half up; false for any other text.
    static bool CheckMarginText(std::string_view text, int& mm);
    // m with one pair of margins moved so that the printable area of a paper
    // of widthMm x heightMm has the proportion width / height of p.
    static MarginSet FitToProportion(MarginSet m, int32_t widthMm, int32_t heightMm, double p);

    int GetMode() const { return m_mode; }
    // Return closes the dialog only from OK and Cancel; in an edit it is swallowed.
    void PressEnter() override;

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSpin(Margin margin, int step);
    void SelectMode(int mode);
    void ShowMargins(const MarginSet& m);
    void ShowMargin(Margin margin, int value);
    // The value of the margin's edit; false (after telling the user, focus on it) when it is not usable.
    bool ReadMargin(Margin margin, int& value);
    void FocusMargin(Margin margin);
    void DrawPreview(platform::DrawContext& dc, const platform::DrawItemInfo& item);
    int32_t PaperWidthMm() const { return m_settings.paperWidth / 10; }
    int32_t PaperHeightMm() const { return m_settings.paperHeight / 10; }

    PrintMarginSettings& m_settings;
    int m_mode = 0;
};
