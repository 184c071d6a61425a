#pragma once
// CDlgSheetBMP: the page of a picture placed on a window: its name and the
// bitmap file it shows. A file is chosen with "Filename"; only a bitmap
// (".bmp" in any case) is taken, anything else is named on the message line
// and the picture keeps its file.

#include "app/settings/DlgSettingsPage.h"

#include <string>

class CDlgSheetBMP : public CDlgSettingsPage {
public:
    static constexpr int kDialogId = 157;
    static constexpr int IDC_DELETE = 1014;
    static constexpr int IDC_PATH = 1070;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_FILENAME = 1077;
    static constexpr int IDC_NAME_LABEL = 3281;
    // Bytes of the record's path field a path may take (its NUL after it).
    static constexpr size_t kPathBytes = 259;

    CDlgSheetBMP(CTreeData& picture, platform::MessageTarget* owner);
    ~CDlgSheetBMP() override;

    // path as if chosen in the file dialog; false when it is refused.
    bool TakeFile(const std::string& path);
    void OnFilename();

    // A path ending in "bmp" in any case.
    static bool IsBitmapPath(const std::string& path);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
};
