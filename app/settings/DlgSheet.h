#pragma once
// CDlgSheet: the "Display settings" dialog of a window's sheet group. The
// user chooses which kinds of graph the window shows, adds sheets of a kind
// or changes their channels through the add-sheet dialog, switches sheet
// titles and frames per kind, and sees a preview of the window's layout.
// It is modal and has only "Close": every change is written at once.

#include "app/settings/DlgSettingsPage.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>

class CDlgSheet : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 201;
    static constexpr int IDC_ADD_XY = 1007;
    static constexpr int IDC_ADD_DIGITAL = 1008;
    static constexpr int IDC_ADD_YT = 1009;
    static constexpr int IDC_ADD_BAR = 1012;
    static constexpr int IDC_ADD_FFT = 1268;
    static constexpr int IDC_SHOW_YT = 1373;
    static constexpr int IDC_SHOW_XY = 1376;
    static constexpr int IDC_SHOW_DIGITAL = 1378;
    static constexpr int IDC_SHOW_FFT = 1379;
    static constexpr int IDC_SHOW_BAR = 1388;
    static constexpr int IDC_PREVIEW_GROUP = 1546;
    static constexpr int IDC_TITLE_YT = 1547;
    static constexpr int IDC_TITLE_XY = 1548;
    static constexpr int IDC_TITLE_DIGITAL = 1549;
    static constexpr int IDC_TITLE_FFT = 1550;
    static constexpr int IDC_TITLE_BAR = 1551;
    static constexpr int IDC_FRAME_YT = 1552;
    static constexpr int IDC_FRAME_DIGITAL = 1553;
    static constexpr int IDC_FRAME_FFT = 1554;
    static constexpr int IDC_FRAME_XY = 1555;
    static constexpr int IDC_FRAME_BAR = 1556;
    static constexpr int IDC_SPECIFY = 3501;
    static constexpr int IDC_INSTRUCTION = 3502;
    static constexpr int IDC_SELECTION_GROUP = 3503;
    static constexpr int IDC_TITLE_GROUP = 3504;
    static constexpr int IDC_FRAME_GROUP = 3505;
    static constexpr int IDC_PREVIEW_LABEL = 3506;
    static constexpr int IDC_PREVIEW = 3507;

    // group: the window's sheet group; owner: the window that draws the
    // preview and adds nodes.
    CDlgSheet(platform::MessageTarget* parent, platform::MessageTarget* owner, CTreeData& group);
    ~CDlgSheet() override;

    // Where the preview image of size goes inside rect: at its own size,
    // centred, when it fits; else scaled to fit, keeping its aspect.
    static platform::Rect PreviewPlace(const platform::Rect& rect, platform::Size image);

    void OnShowKind(int id);
    void OnTitleOrFrame(int id);
    void OnAddSheet(int id);
    // Asks the window for a fresh preview and shows it.
    void RefreshPreview();
    const platform::Rect& PreviewRect() const { return m_preview; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void LoadFlags();
    void LoadKinds();
    bool FftAllowed() const;

    platform::Rect m_preview;
};
