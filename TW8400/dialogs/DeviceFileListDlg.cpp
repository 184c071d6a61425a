/*
 * Reads the file list of one instrument storage, shows it in three columns, and copies or erases
 * the rows the user selects. Row numbers in the list view serve as indexes into m_list, so both
 * button handlers turn a selected row straight into a file. That holds only while rows stay in the
 * order FillList inserted them: sorting or removing rows would make the handlers act on the wrong
 * files. The window is disabled while the instrument is busy, and a transfer of at least one file
 * or a full deletion ends the dialog instead of rereading the list.
 */
#include "TW8400/dialogs/DeviceFileListDlg.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "TW8400/DeviceFileList.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/dialogs/ListSelection.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/Settings.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiStrings.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

int Message(uint32_t id, uint32_t style) { return platform::GetUi().MessageBox(S(id), {}, style); }

// A column n characters wide: room for n + 2 characters of the list's font.
// A blank is far narrower than a letter or digit in a proportional font, so
// a digit stands for the character: 25 of them hold a 20-character name.
int SpaceTextWidth(const platform::Dialog& dialog, int id, int n)
{
    return dialog.MeasureText(id, std::string(size_t(n + 2), '0')).cx;
}

// Room beside the columns for the list's frame and its vertical scroll bar.
constexpr int kListChrome = 24;
// Equals the gap the layout in OnCreateControls leaves right of the list: 580 - 572 = 8.
constexpr int kMargin = 8;

// Disabling a widget disables its children too, so one call covers the list and both buttons.
void EnableWindow(const platform::Dialog& dialog, bool on)
{
    if (QWidget* w = dialog.Widget())
        w->setEnabled(on);
}

// Where the program's recordings go: the folder of the newest, else the
// folder recordings go to until the user chooses another.
std::string RecordingsFolder()
{
    const std::string data = GetDataDir();
    return data.empty() ? platform::DocumentsDir() : data;
}

} // namespace

// The driver is held by plain pointer and the file list is given the same one, so it has to
// outlive the dialog.
CDeviceFileListDlg::CDeviceFileListDlg(platform::MessageTarget*, CDriverTW2200* driver, int32_t storage)
    : Dialog(S(IDS_TW8400_FILE_LIST_CAPTION)), m_list(std::make_unique<CDeviceFileList>(driver)), m_driver(driver),
      m_storage(storage)
{
}

// The window goes in the body, before the members are released, while the list its button handlers
// reach through this still exists.
CDeviceFileListDlg::~CDeviceFileListDlg() { DestroyWindow(); }

void CDeviceFileListDlg::OnCreateControls()
{
    // The digits in the free-space field are a placeholder that FillList overwrites.
    AddControls(*this,
                {{IDC_LIST, ControlKind::ListView, {}, {8, 8, 572, 260}},
                 {IDC_FREE_SPACE_LABEL, ControlKind::Static, S(IDS_TW8400_FREE_SPACE_LABEL), {8, 272, 120, 294}},
                 {IDC_FREE_SPACE, ControlKind::Static, "999,999,999,999", {124, 272, 300, 294}},
                 {IDC_BYTES, ControlKind::Static, S(IDS_TW8400_BYTES), {306, 272, 360, 294}},
                 {IDC_TRANSFER, ControlKind::Button, S(IDS_TW8400_TRANSFER_BUTTON), {386, 268, 476, 296}},
                 {IDC_DELETE, ControlKind::Button, S(IDS_TW8400_DELETE_BUTTON), {482, 268, 572, 296}}},
                {580, 304});
    // Set by property name, so the concrete widget class need not be known here; right alignment
    // puts the number next to its unit.
    if (QWidget* value = Control(IDC_FREE_SPACE))
        value->setProperty("alignment", int(Qt::AlignRight | Qt::AlignVCenter));
    On(IDC_TRANSFER, platform::Notify::Clicked, [this] { OnTransfer(); });
    On(IDC_DELETE, platform::Notify::Clicked, [this] { OnDelete(); });
}

bool CDeviceFileListDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // The columns have to exist before FillList writes the size and date into columns 1 and 2.
    InitListColumns();
    // The user has already seen the reason in FillList's message; the caller gets the same IDOK as
    // after a finished transfer.
    if (!FillList()) {
        EndDialog(platform::IDOK);
        return false;
    }
    return true;
}

void CDeviceFileListDlg::InitListColumns()
{
    const int widths[] = {SpaceTextWidth(*this, IDC_LIST, 25), SpaceTextWidth(*this, IDC_LIST, 25),
                          SpaceTextWidth(*this, IDC_LIST, 30)};
    InsertColumn(IDC_LIST, 0, S(IDS_TW8400_COLUMN_FILE_NAME), widths[0]);
    InsertColumn(IDC_LIST, 1, S(IDS_TW8400_COLUMN_FILE_SIZE), widths[1]);
    InsertColumn(IDC_LIST, 2, S(IDS_TW8400_COLUMN_UPDATED), widths[2]);
    AllowManySelected(*this, IDC_LIST);
    FitToColumns(widths[0] + widths[1] + widths[2]);
}

void CDeviceFileListDlg::FitToColumns(int columns)
{
    // The list shows its three columns whole; the window grows with it and
    // the buttons keep to its right edge.
    const platform::Rect list = GetControlRect(IDC_LIST);
    // How far the list falls short of its columns. A list from 8 to 572 with 600 of columns gives
    // 8 + 600 + 24 - 572 = 60; zero or less means they fit, and the window is never made narrower.
    const int grow = list.left + columns + kListChrome - list.right;
    QWidget* w = Widget();
    if (grow <= 0 || !w)
        return;
    MoveControl(IDC_LIST, platform::Rect{list.left, list.top, list.right + grow, list.bottom});
    // Both edges move by the same amount, so each button keeps its width and its distance from the
    // list's right edge.
    for (int id : {int(IDC_TRANSFER), int(IDC_DELETE)}) {
        const platform::Rect rc = GetControlRect(id);
        MoveControl(id, platform::Rect{rc.left + grow, rc.top, rc.right + grow, rc.bottom});
    }
    // The variable list still holds the rectangle from before the move, hence grow is added again:
    // 572 + 60 + 8 = 640.
    w->setFixedSize(list.right + grow + kMargin, w->height());
}

bool CDeviceFileListDlg::FillList()
{
    const int result = m_list->ReadList(m_storage);
    // Only kNoStorage is reported as a missing card; any other failure shows as a system error.
    if (result != CDeviceFileList::kOk) {
        Message(result == CDeviceFileList::kNoStorage ? IDS_TW8400_NO_MEMORY_CARD : IDS_TW8400_SYSTEM_ERROR,
                platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // The width passed is the count of ungrouped digits. Commas only lengthen the text, so nothing
    // is padded: 1234567 asks for 7 and yields the 9 characters of 1,234,567.
    const std::string digits = std::to_string(m_list->GetFreeSpace());
    SetText(IDC_FREE_SPACE, FormatThousands(m_list->GetFreeSpace(), int(digits.size())));
    DeleteAllItems(IDC_LIST);
    // Each file goes in at its own index, because OnTransfer, OnDelete and MayDelete hand row
    // numbers back to GetFile.
    for (int32_t i = 0; i < m_list->GetCount(); ++i) {
        const CDeviceFileInf* file = m_list->GetFile(i);
        const int row = InsertItem(IDC_LIST, i, file->GetFileName());
        SetItemText(IDC_LIST, row, 1, FormatByteSize(file->GetSize()));
        SetItemText(IDC_LIST, row, 2, file->GetDateText());
    }
    return true;
}

// Takes the selected rows top first and asks for a target file for each. Cancel or a failed copy
// ends the whole run but leaves earlier copies in place, and the window closes if at least one
// succeeded. With three rows and Cancel at the second, one file is copied and the window closes.
void CDeviceFileListDlg::OnTransfer()
{
    bool transferred = false;
    for (int row : SelectedRows(*this, IDC_LIST)) {
        CDeviceFileInf* file = m_list->GetFile(row);
        if (!file)
            continue;
        platform::FileRequest request;
        request.open = false;
        request.initialDir = RecordingsFolder();
        request.defaultExt = "dat";
        request.fileName = file->GetFileName();
        request.filter = "*.DAT|*.dat||";
        request.overwritePrompt = true;
        const std::optional<platform::FileAnswer> chosen = platform::GetUi().ChooseFile(request);
        if (!chosen)
            break;
        // Should the copy let events through, a click cannot start a second run on top of this
        // one. The window is enabled again before a message or the next file question appears.
        EnableWindow(*this, false);
        // A failed copy leaves a file already at that path as it was.
        const bool copied = file->CopyToFile(chosen->path, m_storage, true, this);
        EnableWindow(*this, true);
        if (!copied) {
            // A file the user protected is refused before the copy begins.
            if (platform::IsWriteProtected(chosen->path))
                platform::GetUi().MessageBox(platform::SaveFailedText(chosen->path), {},
                                             platform::MB_OK | platform::MB_ICONERROR);
            else
                Message(IDS_TW8400_TRANSFER_FAILED, platform::MB_OK | platform::MB_ICONERROR);
            break;
        }
        Message(IDS_TW8400_TRANSFER_DONE, platform::MB_OK | platform::MB_ICONINFORMATION);
        transferred = true;
    }
    if (transferred)
        EndDialog(platform::IDOK);
}

void CDeviceFileListDlg::OnDelete()
{
    const std::vector<int> rows = SelectedRows(*this, IDC_LIST);
    // MayDelete comes last because it asks the user: the question appears only when there are rows
    // to erase and a driver to do it.
    if (rows.empty() || !m_driver || !MayDelete(rows))
        return;
    EnableWindow(*this, false);
    // The loop does not reread m_list, so an erase leaves the indexes of the following rows valid.
    // The first failure stops the run; files erased before it stay erased.
    for (int row : rows) {
        const CDeviceFileInf* file = m_list->GetFile(row);
        if (file && !m_driver->DeleteFile(m_storage, file->GetFileName())) {
            EnableWindow(*this, true);
            Message(IDS_TW8400_DELETE_FAILED, platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
    }
    EnableWindow(*this, true);
    Message(IDS_TW8400_DELETE_DONE, platform::MB_OK | platform::MB_ICONINFORMATION);
    EndDialog(platform::IDOK);
}

bool CDeviceFileListDlg::MayDelete(const std::vector<int>& rows) const
{
    // An erase in the instrument cannot be undone: the user hears which
    // files go and keeps them unless he says Yes (No is the default answer).
    std::vector<std::string> names;
    for (int row : rows)
        if (const CDeviceFileInf* file = m_list->GetFile(row))
            names.push_back(file->GetFileName());
    // None of the rows led to a file, so there is nothing to ask about and nothing to erase.
    if (names.empty())
        return false;
    std::string text;
    if (names.size() == 1) {
        text = FillModuleString(IDS_TW8400_DELETE_ASK, {names.front()});
    } else {
        std::string list;
        // Each name is preceded by a line break, so files A and B are listed on two lines of their
        // own below the count 2.
        for (const std::string& name : names)
            list += "\n" + name;
        text = FillModuleString(IDS_TW8400_DELETE_ASK_MANY, {std::to_string(names.size()), list});
    }
    // Any answer other than Yes, including a closed box, keeps the files.
    return platform::GetUi().MessageBox(text, {}, platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}
