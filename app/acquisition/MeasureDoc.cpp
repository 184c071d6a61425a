/*
 * Runs the document side of an acquisition window: it builds, opens and saves the project tree and
 * keeps the state that goes with each device in it. EnsureProject makes the tree object on first
 * need. After that, the current node decides what AddObject adds, so callers select a node first.
 * Per-device state lives in the project's slots, and Slot makes it when first asked for. Slots
 * move up when a device is removed, so notices find their device by a relay identity instead of a
 * slot number. New, open, close and the loss of the frame all go through DeleteContents, which
 * drops the tree before the relays its devices report to.
 */
#include "app/acquisition/MeasureDoc.h"

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/DeviceNoticeRelay.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/DevConnectInf.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/ProjectLoader.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "app/shell/TreeRecord.h"
#include "framework/ConnectInf.h"
#include "framework/DevTriggerInf.h"
#include "framework/Log.h"
#include "framework/PluginLoader.h"
#include "framework/Settings.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cstring>
#include <optional>

// A slot owns its DeviceReadBuffers through a smart pointer, and that type is complete in this
// file, so the buffers can be destroyed from here.
MeasureSlot::MeasureSlot() = default;
MeasureSlot::~MeasureSlot() = default;

// Binds File > Save to this class's DoFileSave. No project is made yet; that waits for the first
// EnsureProject.
CMeasureDoc::CMeasureDoc(CTreeHost& host) : m_host(host)
{
    RegisterAcquisitionStrings();
    OnCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    RegisterCommands();
}

CMeasureDoc::~CMeasureDoc()
{
    // Set before anything is torn down: OnCloseDocument returns at once while this is set, so a
    // close that arrives during destruction cannot start a second teardown.
    m_closing = true;
    m_pSettingPage.reset();
    DeleteContents();
}

// Goes through the views, since a frame is reached only as a view's parent here. Null while no
// view sits in a CMeasureFrame.
CMeasureFrame* CMeasureDoc::FindFrame() const
{
    for (platform::View* v : Views())
        if (auto* f = dynamic_cast<CMeasureFrame*>(v->GetParentFrame()))
            return f;
    return nullptr;
}

CMeasureDispView* CMeasureDoc::View() const
{
    for (platform::View* v : Views())
        if (auto* view = dynamic_cast<CMeasureDispView*>(v))
            return view;
    return nullptr;
}

void CMeasureDoc::EnsureProject()
{
    // Looked up again on each call until a frame is found, because the document can be asked for
    // its project before it has a view. The project below is made just once.
    if (!m_pFrame)
        m_pFrame = FindFrame();
    if (m_project)
        return;
    m_project = std::make_unique<CProjectTree>(m_host, m_pFrame, this);
    // The loader works on *m_project, so the project has to exist first.
    m_loader = std::make_unique<CProjectLoader>(*m_project);
    m_loader->SetDefaultRecordingFolder(platform::DocumentsDir());
}

CProjectTree& CMeasureDoc::Project()
{
    EnsureProject();
    return *m_project;
}

// These roots are null until EnsureProject has run, so callers test them before use.
CTreeData* CMeasureDoc::Root() const { return m_project ? m_project->Root() : nullptr; }
CTreeData* CMeasureDoc::DeviceRoot() const { return m_project ? m_project->deviceRoot : nullptr; }
CTreeData* CMeasureDoc::WindowRoot() const { return m_project ? m_project->windowRoot : nullptr; }
CTreeData* CMeasureDoc::AlarmRoot() const { return m_project ? m_project->alarmRoot : nullptr; }
CTreeData* CMeasureDoc::CalcRoot() const { return m_project ? m_project->calcRoot : nullptr; }
CTreeData* CMeasureDoc::AnalysisRoot() const { return m_project ? m_project->analysisRoot : nullptr; }

// Makes a fresh wrapper around the device root at each call and hands it to the caller; null
// without a device root. It refers to the node, so it must not be kept past DeleteContents.
std::unique_ptr<RecordingSettings> CMeasureDoc::Recording() const
{
    CTreeData* root = DeviceRoot();
    return root ? std::make_unique<RecordingSettings>(*root) : nullptr;
}

// ---- framework ---------------------------------------------------------------

void CMeasureDoc::DeleteContents()
{
    // A document without a tree leaves the flag alone, so closing one that never got a project
    // does not mark another document's project as closed.
    if (m_project && m_project->Root())
        SysData().m_bAcqDocOpen = 0;
    // Cleared only when the run belongs to this document. Callers that must end the run compare
    // this pointer before they call DeleteContents.
    if (SysData().m_pRunDoc == this)
        SysData().m_pRunDoc = nullptr;
    // The statistics window lets go of a sheet of this tree before it goes.
    if (m_project && m_project->Root())
        SysData().ForgetIntervalStatTargetWithin(*m_project->Root());
    // The tree closes and destroys the devices; their relays go after them.
    if (m_project)
        m_project->Reset();
    m_relays.clear();
    // These pointers and lists refer to nodes of the tree that has just been dropped, so they are
    // emptied before anyone can follow them.
    m_pCurrentNode = nullptr;
    m_pActiveWindow = nullptr;
    m_dataDevices.clear();
    m_imageDevices.clear();
}

void CMeasureDoc::ResetDocument()
{
    DeleteContents();
    SysData().m_nRunState = RUNSTATE_IDLE;
    m_pSettingPage.reset();
    m_nShownFirst = kFollowNewest;
    m_nDisplaySpan = 0;
    m_bStoppedByUser = 0;
}

// The steps depend on each other: the tree object, an empty state, the fixed groups, then a device
// and a window. AddObject adds to the current node, so SelectNode precedes each call.
// KeepUntouched comes last, so that its snapshot includes the device and window added here.
bool CMeasureDoc::OnNewDocument()
{
    // The new project goes by the name it was given until it is saved.
    m_newName = GetTitle();
    if (!platform::Document::OnNewDocument())
        return false;
    EnsureProject();
    SetPathName(SysData().m_szProjectPath, false);
    ResetDocument();
    SysData().m_bDesignMode = 1;
    BuildNewProject();
    // The project counts as modified from the start, although the user has done nothing.
    // SaveModified and SaveForNextStart compare it with the snapshot to tell the two cases apart.
    SetModifiedFlag();

    CPlatformApp* app = GetPlatformApp();
    tDevConnectInf connect = app ? app->ConnectInf() : tDevConnectInf::Defaults();
    bool addDevice = true;
    // Before any connection was chosen (the very first start) the user says
    // where the instrument is rather than the defaults being tried.
    if (app && (app->GetManualConnect() != 0 || !app->IsConnectionChosen())) {
        // A result of 0 leaves the project without a device; the window further down is added
        // either way. The connection is read again afterwards because connect is a copy taken
        // before the edit.
        addDevice = app->EditConnectInf(1) != 0;
        connect = app->ConnectInf();
    }
    if (addDevice) {
        // The block is stored in the device root's record as the next connection and is also
        // passed straight to AddObject.
        DeviceRoot()->Record().SetBytes(CTreeRecord::kNextConnectBlock, connect.data(), connect.size());
        SelectNode(DeviceRoot());
        AddObject(connect.data());
    }
    SelectNode(WindowRoot());
    AddObject();
    KeepUntouched();
    return true;
}

// Gives the file name once the project path names an existing file, or when no new name was kept.
// A path that is a folder does not count as saved, so the name given to the new project is used
// then.
std::string CMeasureDoc::ProjectName() const
{
    const std::string& path = SysData().m_szProjectPath;
    if (m_newName.empty() || (platform::FileExists(path) && !platform::IsDirectory(path)))
        return platform::FileName(path);
    return m_newName;
}

namespace {

// Sheets, pictures, comments and lines: the view keeps each one's place in
// pixels beside the place the user gave it.
bool IsPlacedObject(int32_t kind)
{
    if (kind == TreeKind::kPicture || kind == TreeKind::kComment || kind == TreeKind::kLine)
        return true;
    // The low byte tells a sheet from its channels: 0 for the sheet, 1 for a channel entry. Of two
    // kinds that differ only in that byte, this test takes the first and IsSheetChannel the
    // second. The sheet group itself is shut out by the strict comparison.
    return kind > TreeKind::kSheetGroup && kind <= TreeKind::kBarSheet && (kind & 0xFF) == 0;
}

bool IsSheetChannel(int32_t kind)
{
    return kind > TreeKind::kSheetGroup && kind <= TreeKind::kBarChannel && (kind & 0xFF) == 1;
}

} // namespace

std::string CMeasureDoc::TreeAsTheUserLeftIt()
{
    std::string tree;
    CTreeData* root = Root();
    if (!root)
        return tree;
    // Every node as the file would store it, less what the program keeps
    // for itself: the time of the alarms' last periodic reset, and the
    // pixels the view lays sheets and their plots out at for the window's
    // size (the user's layout is kept apart from them, in thousandths).
    std::vector<CTreeData*> stack{root};
    // An explicit stack replaces recursion. The next sibling is pushed after the child and so
    // comes off first: a node A with child B and sibling C is visited as A, C, B. The order
    // matters only in being the same at each call, since two results are compared byte by byte.
    while (!stack.empty()) {
        CTreeData* n = stack.back();
        stack.pop_back();
        n->RefreshForSave();
        // rec is a copy, so the zeros written below hide fields from the comparison without
        // touching the project. The loops clear int32 values four bytes apart: four of them for a
        // placed object, eight for a sheet channel.
        CTreeRecord rec = CProjectArchive::StoredRecord(*n);
        if (n->Kind() == TreeKind::kAlarmGroup)
            rec.SetI64(kAlarmLastReset, 0);
        else if (IsPlacedObject(n->Kind()))
            for (size_t at = 0; at < 16; at += 4)
                rec.SetI32(CTreeRecord::kObjectRect + at, 0);
        else if (IsSheetChannel(n->Kind()))
            for (size_t at = 0; at < 32; at += 4)
                rec.SetI32(SheetChannelField::kPlotRect + at, 0);
        tree.append(reinterpret_cast<const char*>(rec.data()), rec.size());
        tree.append(reinterpret_cast<const char*>(n->Payload().data()), n->Payload().size());
        if (n->FirstChild())
            stack.push_back(n->FirstChild());
        if (n->Next())
            stack.push_back(n->Next());
    }
    return tree;
}

void CMeasureDoc::KeepUntouched() { m_untouchedTree = TreeAsTheUserLeftIt(); }

// Compares content, not the modified flag, so a change the user took back counts as no change. The
// whole tree is written out anew for each call.
bool CMeasureDoc::IsUntouchedNewProject()
{
    // An empty snapshot means that KeepUntouched has not run on a tree, as for a project that was
    // opened and not made new.
    if (m_untouchedTree.empty() || !Root())
        return false;
    // Once the path exists on disk the project is no longer new, even if its tree still equals the
    // snapshot.
    const std::string& path = GetPathName();
    if (!path.empty() && platform::FileExists(path))
        return false;
    return TreeAsTheUserLeftIt() == m_untouchedTree;
}

// True lets the caller go on without a question. A new project that nobody changed is let go this
// way although its modified flag is set; the others get the base class's handling.
bool CMeasureDoc::SaveModified()
{
    if (IsModified() && IsUntouchedNewProject())
        return true;
    return platform::Document::SaveModified();
}

// A project that already has its file is saved there by the base class. Any other one asks for a
// place first, and false comes back when the user cancels or the save does not go through.
bool CMeasureDoc::DoFileSave()
{
    const std::string& path = GetPathName();
    if (!path.empty() && platform::FileExists(path) && !platform::IsDirectory(path))
        return platform::Document::DoFileSave();
    // Never saved: the user says where it goes, starting where File > Open
    // project looks, and Open project then starts where it went.
    platform::FileRequest request;
    request.open = false;
    request.overwritePrompt = true;
    request.fileName = ProjectName();
    request.filter = "Measure Project(*.smp)|*.smp|";
    request.defaultExt = "smp";
    request.initialDir = GetProjectDir();
    // The remembered project folder comes first; the folder of the current path is used only when
    // none is remembered.
    if (request.initialDir.empty() && !path.empty())
        request.initialDir = platform::FileDir(path);
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return false;
    if (!OnSaveDocument(answer->path)) {
        platform::GetUi().MessageBox(platform::SaveFailedText(answer->path), {},
                                     platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // The document takes the new path and drops its modified flag only after the file was written,
    // so after a failed save it still counts as modified.
    SetPathName(answer->path);
    platform::Document::SetModifiedFlag(false);
    SetProjectDir(answer->path);
    return true;
}

void CMeasureDoc::BuildNewProject()
{
    CTreeRecord rootRec = CTreeRecord::New(TreeKind::kRoot, "Project");
    // Written straight into the record's bytes, and before the node is built from that record.
    m_host.GetVersionRecord(rootRec.data() + CTreeRecord::kVersion);
    TreeNodeInput input;
    input.host = &m_host;
    auto* root = new CTreeData(nullptr, &rootRec, m_pFrame, std::move(input));
    // The project takes the root before the groups are made. Each group is then linked by its
    // parent argument, and nothing here deletes a node.
    m_project->SetRoot(root);
    root->SetMeasureDoc(this);

    CTreeRecord devRoot = CTreeRecord::New(TreeKind::kDeviceRoot);
    devRoot.SetI32(RecordingSettings::kTarget, 2);
    devRoot.SetI32(RecordingSettings::kIntervalValue, 500);
    devRoot.SetI32(RecordingSettings::kIntervalUnit, 0);
    devRoot.SetI32(RecordingSettings::kSubFolderFlag, 1);
    devRoot.SetI32(RecordingSettings::kDayFolderFlag, 1);
    platform::PutCp932Field(devRoot.data() + RecordingSettings::kSubFolderName, 256, "USER");
    platform::PutCp932Field(devRoot.data() + RecordingSettings::kFolder, 260, platform::DocumentsDir());
    const std::string_view base = root->Record().RawName();
    // Copies the stored bytes of the root's name without converting them, at most 255: the 7 bytes
    // of "Project" go over whole, a name of 300 bytes would be cut.
    devRoot.SetBytes(RecordingSettings::kBaseName, base.data(), std::min<size_t>(base.size(), 255));
    devRoot.SetI32(RecordingSettings::kRepeatCount, 1);
    m_project->deviceRoot = new CTreeData(root, &devRoot, m_pFrame);

    CTreeRecord calc = CTreeRecord::New(TreeKind::kCalcGroup, "Calculation");
    m_project->calcRoot = new CTreeData(root, &calc, m_pFrame);
    CTreeRecord analysis = CTreeRecord::New(TreeKind::kAnalysisGroup, m_host.Text(TreeText::Analysis));
    m_project->analysisRoot = new CTreeData(root, &analysis, m_pFrame);
    CTreeRecord windows = CTreeRecord::New(TreeKind::kWindowRoot, "Monitor");
    // NamesFollowChannels returns this option, so in a new project the channel slots of the sheets
    // are named after the channels they show.
    windows.SetI32(WindowField::kLabelOption, 1);
    // The count of points the view shows, as the view would take it.
    windows.SetI64(WindowField::kDisplayCount, CMeasureDispView::ClampDisplayCount(0));
    m_project->windowRoot = new CTreeData(root, &windows, m_pFrame);
    CTreeRecord alarms = CTreeRecord::New(TreeKind::kAlarmGroup, m_host.Text(TreeText::Alarm));
    m_project->alarmRoot = new CTreeData(root, &alarms, m_pFrame);
    // Set directly and not through SelectNode, so the view is not told. A later SelectNode on the
    // window root without force returns early if no other node was selected in between.
    m_pCurrentNode = m_project->windowRoot;
}

// The old contents go before the file is read, so a failed load leaves the document empty and not
// on its former project.
bool CMeasureDoc::OnOpenDocument(const std::string& path)
{
    if (!platform::Document::OnOpenDocument(path))
        return false;
    EnsureProject();
    ResetDocument();
    std::string error;
    CTreeData* root = m_loader->LoadFile(path, &error);
    if (!root) {
        PutLog("Project %s not opened: %s\n", path.c_str(), error.c_str());
        SysData().SetLastErrorText("File Open Error", kMessageErrorBack);
        return false;
    }
    // The loader can return a tree and still report a problem. Such a project is opened with what
    // was read, and only the error text tells of it.
    if (m_loader->Status() != TreeReadStatus::Ok)
        SysData().SetLastErrorText("File Read Error", kMessageErrorBack);
    RebuildDeviceLists();
    SelectNode(WindowRoot());
    // A project without a display window gets one to show. One that has its
    // windows opens as it was saved: a window appended on every open went
    // back into the file with the next save, and each open-save cycle grew
    // the project by one window the user never asked for.
    if (WindowRoot() && !WindowRoot()->FindNthChildOfKind(TreeKind::kWindowEntry, 0))
        AddObject();
    // Remembers which file still holds the settings of devices that did not open. Saving over this
    // very path needs the user's consent, as MaySaveWithoutLeftOutDevices checks.
    m_leftOutFrom = path;
    for (const CProjectTree::LeftOutDevice& left : m_project->leftOut)
        TellDeviceLeftOut(left);
    return true;
}

void CMeasureDoc::TellDeviceLeftOut(const CProjectTree::LeftOutDevice& left)
{
    const std::string text = AcqFormat(left.inFile ? IDS_DEVICE_NOT_OPENED : IDS_DEVICE_NOT_ADDED,
                                       {int64_t(left.number), left.name, left.connection, left.reason});
    // The error text gets only the first line of the message; without a line break find gives npos
    // and substr takes the whole text. The message box shows it all.
    SysData().SetLastErrorText(text.substr(0, text.find('\n')), kMessageErrorBack);
    platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
}

std::string CMeasureDoc::SeriesName(int32_t series)
{
    // A plugin whose information cannot be read is passed over. When no plugin has the series, the
    // result is an empty name.
    for (int i = 0; i < GetPluginNum(); ++i)
        if (tPluginInf plugin; GetPluginInf(i, &plugin) && plugin.series.GetSeriesCode() == series)
            return plugin.series.GetSeriesName();
    return {};
}

// Describes the device first and removes it last, because the name, record and address all come
// from the node that RemoveDevice takes away. Without a node an empty description is returned and
// nothing is removed.
CProjectTree::LeftOutDevice CMeasureDoc::LeaveOutDevice(int slot, const std::string& reason)
{
    CProjectTree::LeftOutDevice left;
    CTreeData* node = DeviceNode(slot);
    if (!node || !m_project)
        return left;
    left.number = slot + 1;
    // The node holds the connection it was opened with, whether it came
    // from the project's file or the user was adding it.
    const uint8_t* block = node->Record().data() + CTreeRecord::kConnectBlock;
    // The family name is added only when the first colon is also the last character: "1:" is
    // completed, "1:ABC" stays as it is.
    left.name = node->Name();
    // A device that never opened has told nothing of itself: its family says what it is.
    if (const size_t colon = left.name.find(':'); colon != std::string::npos && colon + 1 == left.name.size())
        left.name += SeriesName(node->Record().I32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockSeries));
    tConnectInf inf;
    inf.SetBytes(0, block + CTreeRecord::kBlockConnectInf, CTreeRecord::kBlockConnectInfSize);
    CDevice* device = node->Device();
    // The device's own address text is preferred. If there is no device or it gives no text, the
    // connection stored in the node's record is put into words instead.
    left.connection = device ? device->GetDevAddrStr() : std::string();
    if (left.connection.empty())
        left.connection = inf.GetText();
    left.reason = reason;
    // Only a device read from the project's file has settings there to keep.
    left.inFile = m_project->Slot(slot).deviceCode != 0;
    // Only devices on this list make a later save ask for consent. One the user was just adding is
    // reported through the returned description and then forgotten.
    if (left.inFile)
        m_project->leftOut.push_back(left);
    RemoveDevice(slot);
    return left;
}

// Saving under another path needs no question, since the file the project was opened from keeps
// the devices' settings.
bool CMeasureDoc::MaySaveWithoutLeftOutDevices(const std::string& path)
{
    if (!m_project || m_project->leftOut.empty() || path != m_leftOutFrom)
        return true;
    // Asks once for each device. The first answer other than Yes stops the save and leaves the
    // list whole, so the next attempt asks about all of them again.
    for (const CProjectTree::LeftOutDevice& left : m_project->leftOut)
        if (platform::GetUi().MessageBox(AcqFormat(IDS_SAVE_WITHOUT_DEVICE, {int64_t(left.number), left.name, path}),
                                         {}, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
    // With every device agreed to, the list is emptied so that later saves do not ask again.
    m_project->leftOut.clear();
    return true;
}

bool CMeasureDoc::SaveTreeFile(const std::string& path, std::string* error)
{
    CTreeData* root = Root();
    if (!root) {
        if (error)
            *error = "the project has no tree";
        return false;
    }
    return CProjectArchive::SaveTreeToFile(*root, path, error);
}

// False means either that the user refused to drop a device or that the file could not be written;
// only the second is logged. The base class is told after the tree has been written.
bool CMeasureDoc::OnSaveDocument(const std::string& path)
{
    // A device that did not open leaves the file only when the user agrees.
    if (!MaySaveWithoutLeftOutDevices(path))
        return false;
    SysData().m_szProjectPath = path;
    std::string error;
    if (!SaveTreeFile(path, &error)) {
        PutLog("Project %s not saved: %s\n", path.c_str(), error.c_str());
        return false;
    }
    platform::Document::OnSaveDocument(path);
    return true;
}

void CMeasureDoc::StopRun()
{
    if (m_pFrame)
        m_pFrame->OnRunStop();
}

// Keeps unsaved changes without asking anything. It calls SaveTreeFile directly, past the consent
// question in OnSaveDocument, which is why it must itself steer clear of a file with left-out
// devices. False means the changes were not kept.
bool CMeasureDoc::SaveForNextStart()
{
    // A new project the user did not change holds nothing of theirs to keep.
    if (!IsModified() || IsUntouchedNewProject())
        return true;
    // A copy: when the work folder is used below, the document's own path does not change.
    std::string path = GetPathName();
    // A file that still holds the settings of devices left out at the open
    // keeps them: nobody agreed to drop them.
    const bool keepFile = m_project && !m_project->leftOut.empty() && path == m_leftOutFrom;
    if (path.empty() || keepFile) {
        const std::string work = GetWorkDir();
        if (work.empty())
            return false;
        path = platform::JoinPath(work, "Measure.smp");
        // An earlier kept project is not overwritten. The clock texts are brought up to date
        // first, because the suffix that sets the new name apart is taken from them.
        if (platform::FileExists(path)) {
            SysData().UpdateClockTexts();
            path = platform::JoinPath(work, "Measure" + SysData().m_strNowFileSuffix + ".smp");
        }
    }
    std::string error;
    if (!SaveTreeFile(path, &error)) {
        PutLog("Project not kept in %s at the end: %s\n", path.c_str(), error.c_str());
        return false;
    }
    PutLog("Project kept in %s at the end\n", path.c_str());
    platform::Document::SetModifiedFlag(false);
    return true;
}

bool CMeasureDoc::CanCloseFrame(platform::ChildFrame* frame)
{
    if (SysData().RefuseWhileRecording())
        return false;
    return platform::Document::CanCloseFrame(frame);
}

// Everything that works on the tree stops first: the setting page goes and the display timer is
// ended. Only then is the tree dropped, and the base class call comes last because the object is
// gone after it.
void CMeasureDoc::OnCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    m_pSettingPage.reset();
    if (m_pFrame)
        m_pFrame->KillDisplayTimer();
    // A window that goes while its run is under way ends that run: what the
    // devices recorded stays in their record files for the rescue.
    if (SysData().m_pRunDoc == this)
        SysData().m_nRunState = RUNSTATE_IDLE;
    // Has to follow the run check above, since DeleteContents clears m_pRunDoc and the comparison
    // would then no longer match.
    DeleteContents();
    m_pFrame = nullptr;
    platform::Document::OnCloseDocument(); // deletes this
}

// Handles a frame that goes without OnCloseDocument. Another document's frame is ignored. The run
// is ended before DeleteContents for the same reason as in a close, and the pointer is dropped so
// that StopRun cannot reach a frame that is gone.
void CMeasureDoc::OnFrameGone(CMeasureFrame* frame)
{
    if (frame != m_pFrame)
        return;
    if (SysData().m_pRunDoc == this)
        SysData().m_nRunState = RUNSTATE_IDLE;
    DeleteContents();
    m_pFrame = nullptr;
}

void CMeasureDoc::RestoreRecordNames(std::string folder, std::string file, std::string setting)
{
    m_strRecordFolder = std::move(folder);
    m_strRecordFile = std::move(file);
    m_strSettingFile = std::move(setting);
}

// ---- tree ------------------------------------------------------------------------

bool CMeasureDoc::SelectNode(CTreeData* node, bool force)
{
    // Without force, choosing the current node again does nothing: the view is not told and the
    // last error text stays.
    if (!force && node == m_pCurrentNode)
        return true;
    // Stored before the view is told, so a view that asks the document for its current node gets
    // the new one.
    m_pCurrentNode = node;
    if (node) {
        if (CMeasureDispView* view = View())
            view->OnSelectNode(node);
        SysData().SetLastErrorText("", kMessageNoticeBack);
    }
    return true;
}

CTreeData* CMeasureDoc::AddObject()
{
    EnsureProject();
    CTreeData* made = m_project->AddObject(m_pCurrentNode);
    return made;
}

CTreeData* CMeasureDoc::AddObject(const uint8_t* connectBlock)
{
    EnsureProject();
    // A device added is read by its worker now: its read buffers wait for
    // its notice that it has read its instrument.
    CTreeData* made = m_project->AddObject(m_pCurrentNode, connectBlock);
    // Only a new device changes the data and image lists; for a failed add or another kind of node
    // they stay as they are.
    if (made && TreeKind::IsDevice(made->Kind()))
        RebuildDeviceLists();
    return made;
}

CTreeData* CMeasureDoc::AddObject(int32_t kind)
{
    EnsureProject();
    return m_project->AddObject(m_pCurrentNode, nullptr, kind);
}

// The meaning of argument depends on the current node. On the device root it is the address of a
// connection block, and 0 adds nothing; on a sheet group, report or window entry it is the kind to
// add; elsewhere it is ignored. Without a current node the kind is -1, which ends in the plain
// AddObject.
CTreeData* CMeasureDoc::AddObjectFor(intptr_t argument)
{
    const int32_t kind = m_pCurrentNode ? m_pCurrentNode->Kind() : -1;
    if (kind == TreeKind::kDeviceRoot)
        return argument ? AddObject(reinterpret_cast<const uint8_t*>(argument)) : nullptr;
    if (kind == TreeKind::kSheetGroup || kind == TreeKind::kReport || kind == TreeKind::kWindowEntry)
        return AddObject(int32_t(argument));
    return AddObject();
}

// ---- device slots ----------------------------------------------------------------

int CMeasureDoc::DeviceCount() const { return m_project ? m_project->DeviceCount() : 0; }

// An index out of range gives null, which lets Device and the methods built on it take any slot
// number.
CTreeData* CMeasureDoc::DeviceNode(int slot) const
{
    return slot >= 0 && slot < DeviceCount() ? m_project->Slot(slot).node : nullptr;
}

CDevice* CMeasureDoc::Device(int slot) const
{
    CTreeData* node = DeviceNode(slot);
    return node ? node->Device() : nullptr;
}

// Null also while the tables are empty, before AllocChannelTables has run or for a device without
// channels. The pointer leads to the live table, so a write through it changes the slot.
std::vector<int32_t>* CMeasureDoc::GetChannelEnables(int d)
{
    MeasureSlot* s = Slot(d);
    return s && !s->channelOn.empty() ? &s->channelOn : nullptr;
}

CCalc* CMeasureDoc::SheetCalc() const
{
    CTreeData* calc = CalcRoot();
    return calc && calc->Object() ? calc->Object()->GetCalc() : nullptr;
}

int CMeasureDoc::TableChannelCount(int d) const
{
    MeasureSlot* s = Slot(d);
    return s ? int(s->channelDisp.size()) : 0;
}

// c counts from 0 here, while the device's own channel numbers start at 1. The pointer holds only
// until AllocChannelTables builds the tables for another channel count.
const DISP_RANGE* CMeasureDoc::TableRange(int d, int c) const
{
    MeasureSlot* s = Slot(d);
    return s && c >= 0 && size_t(c) < s->channelDisp.size() ? &s->channelDisp[size_t(c)] : nullptr;
}

// The first device with read buffers answers for the window, and later ones are not looked at even
// if it is empty. With First() at 1000 and End() at 5000 it gives first 1000 and count 4000.
bool CMeasureDoc::HeldSamples(int64_t& first, int64_t& count) const
{
    for (int d = 0; d < DeviceCount(); ++d)
        if (const MeasureSlot* s = Slot(d); s && s->readBuffers) {
            first = s->readBuffers->First();
            count = s->readBuffers->End() - first;
            return count > 0;
        }
    first = count = 0;
    return false;
}

MeasureSlot* CMeasureDoc::Slot(int slot) const
{
    if (slot < 0 || slot >= DeviceCount())
        return nullptr;
    CProjectTree::DeviceSlot& s = m_project->Slot(slot);
    // State is made on first use, even from this const method, because it is kept in the project's
    // slot. An index in range therefore gives a non-null result, also for a slot without a node.
    if (!s.state) {
        auto state = std::make_unique<MeasureSlot>();
        // The identity is copied from the relay the node reports to, so that SlotOfNotice can
        // match a notice to this slot.
        if (s.node)
            if (auto* relay = dynamic_cast<DeviceNoticeRelay*>(s.node->DeviceNoticeTarget()))
                state->noticeIdentity = relay->Identity();
        s.state = std::move(state);
    }
    return static_cast<MeasureSlot*>(s.state.get());
}

int CMeasureDoc::RunMode(int slot) const
{
    return slot >= 0 && slot < DeviceCount() ? m_project->Slot(slot).runMode : 0;
}

void CMeasureDoc::SetRunMode(int slot, int mode)
{
    if (slot >= 0 && slot < DeviceCount())
        m_project->Slot(slot).runMode = mode;
}

// Identities stay with their device while slot numbers shift. With identities 5, 6 and 7, removing
// slot 1 leaves 5 and 7: a notice from 7 now finds slot 1, and a late one from 6 gives -1.
int CMeasureDoc::SlotOfNotice(uint32_t identity) const
{
    if (identity == 0)
        return -1;
    // Slot is not tested for null because i stays within DeviceCount().
    for (int i = 0; i < DeviceCount(); ++i)
        if (Slot(i)->noticeIdentity == identity)
            return i;
    return -1;
}

// Gives each device its own relay with a new identity. The document owns the relay and the caller
// gets a plain pointer, so the relay must outlive the device; RemoveDevice and DeleteContents drop
// it after the node.
platform::MessageTarget* CMeasureDoc::DeviceNoticeTarget(platform::MessageTarget* owner)
{
    const uint32_t identity = m_nextIdentity++;
    auto relay = std::make_unique<DeviceNoticeRelay>(owner, CTreeData::kDeviceNotice, identity);
    DeviceNoticeRelay* p = relay.get();
    m_relays[identity] = std::move(relay);
    return p;
}

// Order matters: move the selection off the node, close the device, let the calculation and
// analysis objects drop its channels, remove the node, then erase its relay. Removing the node
// earlier would leave those holders with a device that is gone.
void CMeasureDoc::RemoveDevice(int slot)
{
    if (slot < 0 || slot >= DeviceCount())
        return;
    CTreeData* node = DeviceNode(slot);
    if (!node) {
        SelectNode(Root());
        return;
    }
    // The selection leaves only what goes: the page the user works on (the
    // device root's, after a device that did not open) stays the current node.
    for (CTreeData* n = m_pCurrentNode; n; n = n->Parent())
        if (n == node) {
            SelectNode(Root());
            break;
        }
    // Read before the removal; afterwards this slot number belongs to the next device or to none.
    const uint32_t identity = Slot(slot)->noticeIdentity;
    if (CDevice* device = node->Device()) {
        device->Close();
        m_host.SetCurrentDevice(nullptr);
    }
    // The objects that read the device's channels let go of it before it goes.
    for (CTreeData* group : {CalcRoot(), AnalysisRoot()})
        if (group && group->Object())
            group->Object()->RemoveDevice(slot);
    m_project->RemoveDevice(slot);
    m_relays.erase(identity);
    // The devices behind the removed one have moved up, so the loop starts at slot itself.
    // Removing slot 1 of four puts the former slots 2 and 3 at 1 and 2, and both get new labels.
    for (int j = slot; j < DeviceCount(); ++j)
        if (CTreeData* moved = DeviceNode(j))
            moved->UpdateDeviceLabel();
    RebuildDeviceLists();
    SetModifiedFlag();
    UpdateAllViews();
}

bool CMeasureDoc::AnyDeviceConnected() const
{
    for (int i = 0; i < DeviceCount(); ++i)
        if (CDevice* device = Device(i); device && device->IsConnect())
            return true;
    return false;
}

// Puts the reading positions back to 0 and resets the buffers but keeps them. RebuildReadBuffers
// is the one that replaces them.
void CMeasureDoc::ResetReadWindow(int slot)
{
    MeasureSlot* s = Slot(slot);
    if (!s)
        return;
    s->readStart = 0;
    s->lastSampleCount = 0;
    if (s->readBuffers)
        s->readBuffers->Reset();
}

void CMeasureDoc::RebuildReadBuffers(int slot)
{
    MeasureSlot* s = Slot(slot);
    if (!s)
        return;
    // The old buffers go first, whatever follows, so a slot whose device is missing ends without
    // buffers and HeldSamples passes over it.
    s->readBuffers.reset();
    CTreeData* node = DeviceNode(slot);
    if (node && node->Device())
        s->readBuffers = std::make_unique<DeviceReadBuffers>(node->Device(), node->DeviceData());
}

void CMeasureDoc::RebuildDeviceLists()
{
    m_dataDevices.clear();
    m_imageDevices.clear();
    for (int i = 0; i < DeviceCount(); ++i) {
        CDevice* device = Device(i);
        if (!device)
            continue;
        // The type is a set of bits, so a device can be in both lists: 10 is 8 + 2 and goes into
        // each, 4 only into the data list. A type with none of these bits enters neither.
        const int type = device->GetDeviceDataType();
        if (type & (2 | 4))
            m_dataDevices.push_back(DeviceNode(i));
        if (type & 8)
            m_imageDevices.push_back(DeviceNode(i));
    }
}

void CMeasureDoc::AllocChannelTables(int slot)
{
    MeasureSlot* s = Slot(slot);
    CDevice* device = Device(slot);
    if (!s || !device)
        return;
    const size_t n = size_t(std::max(device->GetAmpNum(), 0));
    // An unchanged channel count keeps the tables with their contents. A changed one clears them
    // all: channels off, data index -1, until FillChannelTables reads the device.
    if (n == s->channelOn.size())
        return;
    s->channelDisp.assign(n, DISP_RANGE{});
    s->channelOn.assign(n, 0);
    s->channelDataIndex.assign(n, -1);
    s->channelOnCount = 0;
}

// Fills the tables at the size they have, so AllocChannelTables must have run for this device
// first; with empty tables nothing is read.
void CMeasureDoc::FillChannelTables(int slot)
{
    MeasureSlot* s = Slot(slot);
    CDevice* device = Device(slot);
    if (!s || !device)
        return;
    s->channelOnCount = 0;
    for (size_t i = 0; i < s->channelOn.size(); ++i) {
        const int ch = int(i) + 1;
        device->GetAmpDispInf(ch, s->channelDisp[i]);
        s->channelOn[i] = device->GetAmpEnable(ch);
        // Enabled channels get consecutive positions and the others -1. Enables of 1, 0, 1 give
        // the indexes 0, -1, 1 and leave channelOnCount at 2.
        s->channelDataIndex[i] = s->channelOn[i] ? s->channelOnCount++ : -1;
    }
}

// Checks a pre-trigger length against the count limit and against each device's buffer size. It
// returns 0 when nothing is exceeded, otherwise -1 for a count over the limit or -2 for a buffer
// that is too large. largest may be null; otherwise it receives the greatest length that fits, and
// it is left alone when the pre-trigger is off.
int CMeasureDoc::CheckPriTriggerCount(const tDevTriggerInf& request, int32_t* largest)
{
    if (request.GetPreTriggerOn() == 0)
        return 0;
    // 64-bit throughout: megabytes times 2^20 and counts times line sizes
    // overflow 32 bits long before a limit is reached.
    const int64_t byteLimit = int64_t(SysData().m_nMaxPriTriggerMByte) * 1048576;
    const int64_t countLimit = SysData().m_nMaxPriTriggerCount;
    if (largest)
        *largest = int32_t(countLimit);
    int result = 0;
    // Only devices that could start recording now are checked; one that is not recordable, not
    // connected or already recording sets no limit.
    for (int i = 0; i < DeviceCount(); ++i) {
        CDevice* device = Device(i);
        if (!device || !device->IsDeviceRecordable() || !device->IsConnect() || device->IsRecording())
            continue;
        // A negative length counts as 0, and one above the limit is cut to it before the buffer
        // size is worked out.
        int64_t n = std::max<int64_t>(request.GetPreTriggerLength(), 0);
        if (n > countLimit) {
            n = countLimit;
            result = -1;
        }
        const int64_t size = device->CalcPriTriggerBuffSize(n);
        if (size <= byteLimit)
            continue;
        result = -2;
        // Besides sparing the search when nobody wants the result, this keeps a size of 0 or less
        // out of the division below.
        if (!largest || size <= 0)
            continue;
        // Scales the length to the limit, starts one above and steps down until the device says it
        // fits. With a limit of 1048576 bytes and 100000 samples taking 1600000, the quotient is
        // 65536 and the start 65537; at 16 bytes a sample that needs 1048592, so one step down
        // gives 65536. The steps also cover a device whose size does not grow in exact proportion.
        int64_t estimate = n * byteLimit / size + 1;
        while (estimate > 0 && device->CalcPriTriggerBuffSize(estimate) > byteLimit)
            --estimate;
        // The smallest result over the devices is kept, so the length reported fits each device
        // checked.
        if (estimate < *largest)
            *largest = int32_t(estimate);
    }
    // Shown after the loop, so the user gets one message however many devices are over a limit.
    if (result != 0)
        platform::GetUi().MessageBox(AcqString(IDS_PRITRIGGER_TOO_LARGE), {}, platform::MB_OK | platform::MB_ICONWARNING);
    return result;
}

int CMeasureDoc::CheckPreTriggerRequest(const uint8_t* block128, int32_t* largest)
{
    tDevTriggerInf request;
    // The caller's block must hold at least request.size() bytes. Copying it gives the check a
    // proper object whatever the alignment of the block.
    std::memcpy(request.data(), block128, request.size());
    return CheckPriTriggerCount(request, largest);
}

// ---- window state ------------------------------------------------------------------

void CMeasureDoc::ClearActiveWindowStatistics()
{
    CTreeData* window = m_pActiveWindow;
    CTreeData* first = window ? window->FirstChild() : nullptr;
    // Acts only when the window starts with a picture group that has a sibling after it; the
    // values cleared are those of that sibling. Any other layout is left alone.
    if (first && first->Kind() == TreeKind::kPictureGroup && first->Next())
        first->Next()->ClearChannelValues();
}

// Renames the channels of the first two sheets in the active window from the two numbers in each
// channel's record. It returns 0 when done and 1, with nothing renamed, when there is no active
// window or fewer than two sheets.
int CMeasureDoc::RelabelAutoSheetChannels()
{
    CTreeData* sheets = m_pActiveWindow ? m_pActiveWindow->GetChild(1) : nullptr;
    CTreeData* first = sheets ? sheets->GetChild(0) : nullptr;
    CTreeData* second = sheets ? sheets->GetChild(1) : nullptr;
    if (!first || !second)
        return 1;
    for (CTreeData* sheet : {first, second})
        for (CTreeData* ch = sheet->FirstChild(); ch; ch = ch->Next())
            ch->SetName(m_host.MakeChannelLabel(ch->Record().I32(256), ch->Record().I32(260)));
    return 0;
}

// Without a project both numbers are 1.
int CMeasureDoc::FftSheetNumber() { return m_project ? m_project->GetSheetNumber(CProjectTree::kFftNumber) : 1; }
int CMeasureDoc::MapSheetNumber() { return m_project ? m_project->GetSheetNumber(CProjectTree::kMapNumber) : 1; }

std::vector<CDevice*> CMeasureDoc::Devices() { return m_project ? m_project->Devices() : std::vector<CDevice*>{}; }

int32_t CMeasureDoc::NamesFollowChannels()
{
    // The monitor root's label option, which a new project sets: a sheet's
    // channel slot is then named after the channel it shows.
    const CTreeData* windows = WindowRoot();
    // A document without a window root answers 0, the same as an option that is off.
    return windows ? windows->Record().I32(WindowField::kLabelOption) : 0;
}
