/*
 * Copies a file block by block on the thread that runs the dialog. OnCopy checks the two paths,
 * locks the inputs and calls CopyFile, which calls back into ShowProgress after each block; that
 * moves the bar and runs the event loop, so a click on Close can arrive in the middle of the copy.
 * OnCancel then only sets m_stop, ShowProgress returns false for it, and CopyFile leaves without
 * committing its output. m_copying keeps a second copy from starting while the first is still on
 * the stack.
 */
#include "framework/dialogs/FileCopyDlg.h"

#include <QCoreApplication>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <vector>

#include "framework/Settings.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

// Closes an input file on every path.
struct InputFile {
    platform::FileHandle h = platform::kInvalidFile;
    ~InputFile() { platform::CloseFile(h); }
};

// Compares the files themselves, not the spelling, so two paths to one file count as the same. A
// destination that does not exist yet counts as different.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Empty when path has no folder part or the folder does not exist; OnDestinationRef takes that as
// the sign to try its next choice.
std::string FolderOf(const std::string& path)
{
    const std::string dir = GetFileDir(path);
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) ? dir : std::string();
}

// Takes either separator: share/a.drt gives a.drt, and a path without one comes back whole.
std::string NameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// The comma operator registers the strings before DlgString looks up the caption; the
// constructor's body would be too late, as the base is built first.
CFileCopyDlg::CFileCopyDlg(const platform::Dialog* owner)
    : Dialog((RegisterDialogStrings(), DlgString(IDS_FILECOPY_CAPTION))), m_owner(owner)
{
}

CFileCopyDlg::~CFileCopyDlg() { DestroyWindow(); }

void CFileCopyDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_SOURCE_LABEL, ControlKind::Static, DlgString(IDS_FILECOPY_SOURCE), {12, 14, 112, 36}},
                 {IDC_SOURCE, ControlKind::Edit, {}, {116, 12, 430, 36}},
                 {IDC_SOURCE_REF, ControlKind::Button, DlgString(IDS_FILECOPY_REF), {436, 10, 516, 38}},
                 {IDC_DEST_LABEL, ControlKind::Static, DlgString(IDS_FILECOPY_DEST), {12, 48, 112, 70}},
                 {IDC_DEST, ControlKind::Edit, {}, {116, 46, 430, 70}},
                 {IDC_DEST_REF, ControlKind::Button, DlgString(IDS_FILECOPY_REF), {436, 44, 516, 72}},
                 {IDC_BAR, ControlKind::Progress, {}, {12, 84, 430, 106}},
                 {IDC_READOUT, ControlKind::Static, {}, {436, 84, 516, 106}},
                 {IDC_COPY, ControlKind::DefaultButton, DlgString(IDS_FILECOPY_COPY), {330, 118, 420, 146}},
                 {IDC_CLOSE, ControlKind::Button, DlgString(IDS_DLG_CLOSE), {426, 118, 516, 146}}},
                {528, 156});
    On(IDC_COPY, platform::Notify::Clicked, [this] { OnCopy(); });
    On(IDC_CLOSE, platform::Notify::Clicked, [this] { OnCancel(); });
    On(IDC_SOURCE_REF, platform::Notify::Clicked, [this] { OnSourceRef(); });
    On(IDC_DEST_REF, platform::Notify::Clicked, [this] { OnDestinationRef(); });
}

bool CFileCopyDlg::OnInitDialog()
{
    SetText(IDC_SOURCE, m_source);
    SetText(IDC_DEST, m_destination);
    SetRange(IDC_BAR, 0, 100);
    SetPos(IDC_BAR, 0);
    SetText(IDC_READOUT, "");
    StandAbove(*this, m_owner);
    return true;
}

void CFileCopyDlg::Tell(const std::string& text, uint32_t icon)
{
    platform::GetUi().MessageBox(text, Title(), platform::MB_OK | icon);
}

void CFileCopyDlg::EnableInputs(bool on)
{
    // IDC_CLOSE is not in the list: it has to stay usable, as it is what stops a copy.
    for (int id : {IDC_SOURCE, IDC_SOURCE_REF, IDC_DEST, IDC_DEST_REF, IDC_COPY})
        Enable(id, on);
}

void CFileCopyDlg::OnSourceRef()
{
    if (m_copying)
        return;
    platform::FileRequest request;
    request.open = true;
    request.mustExist = true;
    request.filter = kFilter;
    request.initialDir = FolderOf(GetText(IDC_SOURCE));
    if (const std::optional<platform::FileAnswer> chosen = platform::GetUi().ChooseFile(request))
        SetText(IDC_SOURCE, chosen->path);
}

void CFileCopyDlg::OnDestinationRef()
{
    if (m_copying)
        return;
    platform::FileRequest request;
    request.open = false;
    request.overwritePrompt = true;
    request.filter = kFilter;
    // Suggests the source's own name, so that choosing a folder is enough.
    request.fileName = NameOf(GetText(IDC_SOURCE));
    // Where the destination lies, else where recordings go.
    request.initialDir = FolderOf(GetText(IDC_DEST));
    if (request.initialDir.empty())
        request.initialDir = GetDataDir();
    if (request.initialDir.empty())
        request.initialDir = platform::DocumentsDir();
    if (const std::optional<platform::FileAnswer> chosen = platform::GetUi().ChooseFile(request))
        SetText(IDC_DEST, chosen->path);
}

// Reads until no more bytes come, not up to the length found at the start, so what a growing file
// has gained by then is copied too. Each early return leaves out uncommitted. error is written
// only for Failed.
CFileCopyDlg::CopyResult CFileCopyDlg::CopyFile(const std::string& source, const std::string& destination,
                                            const Progress& progress, std::string* error)
{
    std::string why;
    InputFile in;
    in.h = platform::OpenFile(source, platform::FileAccess::Read, &why);
    const int64_t total = in.h == platform::kInvalidFile ? -1 : platform::FileLength(in.h);
    platform::ReplacementFile out;
    // A negative total ends the test early, so the destination is not opened when the source
    // cannot be read.
    if (total < 0 || !out.Open(destination, &why)) {
        if (error)
            *error = why.empty() ? "Cannot read " + source : why;
        return CopyResult::Failed;
    }
    // Reports once before reading, so a stop can take effect before the first block.
    if (progress && !progress(total, 0))
        return CopyResult::Cancelled; // the unfinished copy goes with out
    std::vector<char> block(static_cast<size_t>(kBlockBytes));
    for (int64_t done = 0;;) {
        const int64_t n = platform::ReadFile(in.h, block.data(), kBlockBytes);
        if (n < 0) {
            if (error)
                *error = "Cannot read " + source;
            return CopyResult::Failed;
        }
        if (n == 0)
            break;
        if (!out.Write(block.data(), n, &why)) {
            if (error)
                *error = why;
            return CopyResult::Failed;
        }
        done += n;
        // A file that grew would otherwise pass 100%: with total 100 and done 130, the callback
        // gets 130 of 130.
        if (progress && !progress(std::max(total, done), done))
            return CopyResult::Cancelled;
    }
    if (!out.Commit(&why)) {
        if (error)
            *error = why;
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

bool CFileCopyDlg::ShowProgress(int64_t total, int64_t done)
{
    // The fraction is dropped, so 999 of 1000 gives 99; an empty file has nothing to divide by and
    // counts as 100.
    const int percent = total > 0 ? int(double(done) / double(total) * 100.0) : 100;
    // A 1 GB file has 16,384 blocks but at most 101 different percentages, so the controls change
    // only when the number does.
    if (percent != m_percent) {
        m_percent = percent;
        SetPos(IDC_BAR, percent);
        SetText(IDC_READOUT, std::to_string(percent) + "%");
    }
    // The window stays responsive: Cancel is clicked during the copy.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // OnCancel may have set m_stop during the processEvents call just made.
    return !m_stop;
}

void CFileCopyDlg::OnCopy()
{
    if (m_copying)
        return;
    m_source = GetText(IDC_SOURCE);
    m_destination = GetText(IDC_DEST);
    if (m_source.empty() || m_destination.empty()) {
        Tell(DlgString(m_source.empty() ? IDS_FILECOPY_NO_SOURCE : IDS_FILECOPY_NO_DEST),
             platform::MB_ICONERROR);
        SetFocus(m_source.empty() ? IDC_SOURCE : IDC_DEST);
        return;
    }
    if (SameFile(m_source, m_destination)) {
        Tell(DlgString(IDS_FILECOPY_SAME), platform::MB_ICONERROR);
        SetFocus(IDC_DEST);
        return;
    }
    // Every copy starts from the beginning.
    m_copying = true;
    m_stop = false;
    // Matches no percentage, so the first ShowProgress call writes the bar and the read-out even
    // at 0.
    m_percent = -1;
    EnableInputs(false);
    std::string why;
    const CopyResult result =
        CopyFile(m_source, m_destination, [this](int64_t total, int64_t done) { return ShowProgress(total, done); },
                 &why);
    m_copying = false;
    // Events handled during the copy may have destroyed the window, and its controls must not be
    // touched then.
    if (!IsCreated())
        return;
    EnableInputs(true);
    if (result == CopyResult::Copied) {
        Tell(DlgString(IDS_FILECOPY_DONE), platform::MB_ICONINFORMATION);
        return;
    }
    SetPos(IDC_BAR, 0);
    SetText(IDC_READOUT, "");
    if (result == CopyResult::Cancelled)
        Tell(DlgString(IDS_FILECOPY_CANCELLED), platform::MB_ICONINFORMATION);
    else
        Tell(DlgString(IDS_FILECOPY_FAILED) + "\n" + why, platform::MB_ICONERROR);
}

void CFileCopyDlg::OnCancel()
{
    if (m_copying) {
        m_stop = true;
        return;
    }
    EndDialog(platform::IDCANCEL);
}
