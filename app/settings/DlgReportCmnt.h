#pragma once
// CDlgReportCmnt: the page of a comment placed on a window: its text (the
// node's name), font face, style and colour. A comment's box follows its
// text: a new text keeps the box's height and top-left corner, and "Auto
// size" gives every other comment of the window this one's height.

#include "app/settings/DlgReportObject.h"

class CDlgReportCmnt : public CDlgReportObject {
public:
    static constexpr int kDialogId = 224;
    static constexpr int IDC_AUTO_SIZE = 1294;
    static constexpr int IDC_FONT = 1296;
    static constexpr int IDC_STYLE = 1300;
    static constexpr int IDC_TEXT_LABEL = 3401;
    static constexpr int IDC_COLOR_LABEL = 3402;
    static constexpr int IDC_FONT_LABEL = 3403;
    static constexpr int IDC_STYLE_LABEL = 3404;

    // Record fields of a comment.
    static constexpr size_t kSizeHandle = 604;   // corner that stays when the box follows its text
    static constexpr size_t kFace = 1024;        // font face, 64 bytes
    static constexpr size_t kFaceSize = 64;
    static constexpr size_t kStyle = 1088;       // 0 normal, 1 bold, 2 italic, 3 both
    static constexpr size_t kTextHeight = 1092;  // height the box takes at its next layout
    static constexpr int32_t kTopLeftStays = 2;

    CDlgReportCmnt(CTreeData& comment, platform::MessageTarget* owner);
    ~CDlgReportCmnt() override;

    void OnAutoSize();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnText();
    void OnFace();
    // node's box keeps its top-left corner and takes height at its next layout.
    static void KeepHeight(CTreeData& node, int32_t height);
};
