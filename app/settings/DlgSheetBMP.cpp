/*
 * Edits the name and bitmap path of one picture node directly in its record. The name is written
 * when its edit loses focus or on OnOK, while the path can change only through TakeFile, which
 * makes all its checks before it touches the record. Deleting is left to the parent window.
 */
#include "app/settings/DlgSheetBMP.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using platform::ControlKind;
using platform::Notify;

CDlgSheetBMP::CDlgSheetBMP(CTreeData& picture, platform::MessageTarget* owner)
    : CDlgSettingsPage(picture, owner, owner, SettingsString(IDS_SET_PICTURE_PAGE), true)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // reach the overrides below.
    Create();
}

CDlgSheetBMP::~CDlgSheetBMP() { DestroyWindow(); }

void CDlgSheetBMP::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_IMAGE_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_FILENAME, K::Button, S(IDS_SET_FILENAME), {6, 56, 110, 80}},
        {IDC_PATH, K::Edit, {}, {6, 86, 314, 108}, kReadOnly},
        {IDC_DELETE, K::Button, S(IDS_SET_IMAGE_DELETE), {6, 116, 110, 156}},
    }, {320, 162});
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kPicture); });
    On(IDC_FILENAME, Notify::Clicked, [this] { OnFilename(); });
    // Posted, not sent, so this handler can return before the request is acted on.
    On(IDC_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgSheetBMP::OnInitDialog()
{
    SetText(IDC_NAME, PageNode().Name());
    SetText(IDC_PATH, platform::GetCp932Field(Rec().data() + CTreeRecord::kPicturePath, kPathBytes + 1));
    return true;
}

void CDlgSheetBMP::OnOK() { WriteName(IDC_NAME, TreeKind::kPicture); }

bool CDlgSheetBMP::IsBitmapPath(const std::string& path)
{
    // Without this test size() - 3 would wrap round and substr would throw.
    if (path.size() < 3)
        return false;
    std::string tail = path.substr(path.size() - 3);
    // tolower needs a value in the unsigned char range; bytes of UTF-8 text above 127 could
    // otherwise be negative.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == "bmp";
}

void CDlgSheetBMP::OnFilename()
{
    platform::FileRequest request;
    request.filter = SettingsString(IDS_SET_PICTURE_FILTER);
    request.mustExist = true;
    // A cancelled chooser gives no answer, and the picture stays as it was.
    if (auto answer = platform::GetUi().ChooseFile(request))
        TakeFile(answer->path);
}

bool CDlgSheetBMP::TakeFile(const std::string& path)
{
    if (!IsBitmapPath(path)) {
        SysData().SetLastErrorText(SettingsString(IDS_SET_FILE_TYPE_ERROR), kMessageErrorBack);
        return false;
    }
    // The record keeps the path in the project's code page: a path that
    // does not fit its field, or holds a character the code page lacks, is
    // refused rather than kept as a path that names another file.
    const std::string cp932 = platform::Utf8ToCp932(path);
    if (platform::Cp932ToUtf8(cp932) != path) {
        platform::GetUi().MessageBox(FormatText(ShellString(IDS_PICTURE_PATH_CHARS), {path}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    // Counts bytes in the code page, not in UTF-8: 129 two-byte characters take 258 and pass, 130
    // take 260 and are refused.
    if (cp932.size() > kPathBytes) {
        platform::GetUi().MessageBox(SettingsFormat(IDS_SET_TEXT_TOO_LONG, {int64_t(kPathBytes)}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    SetText(IDC_PATH, path);
    // Must come before LoadPicture, which is given no path and so depends on the node's own data.
    platform::PutCp932Field(Rec().data() + CTreeRecord::kPicturePath, kPathBytes + 1, path);
    PageNode().LoadPicture();
    PageNode().MarkDocumentModified();
    return true;
}
