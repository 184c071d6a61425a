// CAnalyseDoc: construction, opening (measurement file, conversion of
// instrument files, settings file or default tree) and the tables the view
// and caches read. Saving is in AnalyseDocSave.cpp, tree editing and the
// per-device set-up in AnalyseDocTree.cpp.

#include "app/analysis/AnalyseDoc.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "app/analysis/AnalyseSettingsLoader.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgData.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "framework/ConvNotice.h"
#include "framework/Device.h"
#include "framework/FileEx.h"
#include "framework/FileGeneric.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "framework/PluginLoader.h"
#include "framework/Settings.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Ui.h"
#include "platform/ui/View.h"

namespace {

constexpr uint32_t kYellow = 0x0000FFFF;
constexpr uint32_t kGrey = 0x00EFEFEF;
constexpr const char* kConvertFolderPrefix = "$KxConvert-";

// path with the extension of its file name replaced (added when it has none).
std::string WithExtension(const std::string& path, const char* ext)
{
    const std::string normal = platform::NormalizeSeparators(path);
    const size_t slash = normal.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return path + "." + ext;
    return path.substr(0, dot + 1) + ext;
}

} // namespace

CAnalyseDoc::CAnalyseDoc(CTreeHost& host)
    : m_host(host), m_tree(host, nullptr, this), m_convert(&ConvToSmf)
{
    RegisterCommands();
    ResetContents();
}

CAnalyseDoc::~CAnalyseDoc()
{
    SetViewTarget(nullptr);
    ResetContents();
}

std::string CAnalyseDoc::SettingsPathOf(const std::string& dataPath)
{
    return WithExtension(dataPath, "sdf");
}

std::recursive_mutex& CAnalyseDoc::DisplayDataLock()
{
    return SysData().StatisticsLock();
}

namespace {
std::atomic<int> g_displayLockWaiters{0};
thread_local int t_displayLockDepth = 0; // DisplayLocks of this thread
}

CAnalyseDoc::DisplayLock::DisplayLock(CAnalyseDoc& doc) : m_doc(doc), m_lock(doc.DisplayDataLock())
{
    ++g_displayLockWaiters;
    m_lock.lock();
    --g_displayLockWaiters;
    ++t_displayLockDepth;
}

CAnalyseDoc::DisplayLock::~DisplayLock()
{
    m_lock.unlock();
    if (--t_displayLockDepth == 0)
        m_doc.ApplySettingsLock();
}

void CAnalyseDoc::ResetSheetCalc()
{
    const DisplayLock lock(*this);
    SheetViewDocument::ResetSheetCalc();
}

bool CAnalyseDoc::HoldsDisplayLock()
{
    return t_displayLockDepth > 0;
}

int CAnalyseDoc::DisplayLockWaiters()
{
    return g_displayLockWaiters.load();
}

void CAnalyseDoc::SetViewTarget(std::shared_ptr<platform::MessageTarget> view)
{
    std::lock_guard lock(m_viewLock);
    m_pViewTarget = std::move(view);
}

bool CAnalyseDoc::PostToView(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard lock(m_viewLock);
    return m_pViewTarget && m_pViewTarget->Post(msg, wParam, lParam);
}

void CAnalyseDoc::ShowMessage(const std::string& text, uint32_t background)
{
    m_host.SetLastErrorText(text, background);
}

void CAnalyseDoc::RefreshMessageLine()
{
    if (m_nPainting == 0)
        SysData().RefreshMainFrameMessage();
}

void CAnalyseDoc::SetWaitCursor(bool on)
{
    if (platform::View* view = FirstView())
        view->SetCursor(on ? platform::Cursor::Wait : platform::Cursor::Arrow);
}

// ---- CTreeDocument ------------------------------------------------------------

void CAnalyseDoc::SetModifiedFlag()
{
    platform::Document::SetModifiedFlag(true);
}

void CAnalyseDoc::UpdateAllViews()
{
    ++m_treeVersion;
    platform::Document::UpdateAllViews(nullptr);
}

int CAnalyseDoc::FftSheetNumber()
{
    return m_tree.GetSheetNumber(CProjectTree::kFftNumber);
}

int CAnalyseDoc::MapSheetNumber()
{
    return m_tree.GetSheetNumber(CProjectTree::kMapNumber);
}

CDevice* CAnalyseDoc::TakeReaderDevice(int deviceNumber)
{
    if (deviceNumber < 0 || deviceNumber >= kMaxDevices)
        return nullptr;
    CDevice* device = m_readerDevices[size_t(deviceNumber)];
    m_readerDevices[size_t(deviceNumber)] = nullptr;
    return device;
}

std::vector<CDevice*> CAnalyseDoc::Devices()
{
    return m_tree.Devices();
}

int32_t CAnalyseDoc::NamesFollowChannels()
{
    // The window root's label option (set when a recording is opened).
    const CTreeData* windows = GetWindowNode();
    return windows ? windows->Record().I32(kWindowFlag) : 0;
}

// ---- lifetime -------------------------------------------------------------------

void CAnalyseDoc::StopReaders()
{
    for (auto& cache : m_pDispData)
        if (cache)
            cache->StopReader();
    if (m_pCalcDispData)
        m_pCalcDispData->StopReader();
}

void CAnalyseDoc::ResetContents()
{
    // The windows that show nodes of the tree go before it; the statistics
    // window, shared by every window, lets go of a sheet of this one.
    if (CTreeData* root = m_tree.Root())
        SysData().ForgetIntervalStatTargetWithin(*root);
    if (m_pDataDlg) {
        m_pDataDlg->Close();
        m_pDataDlg.reset();
    }
    m_pSettingsWnd.reset();
    m_nRequest.fill(0);
    m_bYtPageOpened = m_bXyPageOpened = 0;
    m_pReportNode = nullptr;
    m_pPendingDelete = nullptr;
    // The caches go before the tree: their readers read the tree's devices.
    StopReaders();
    for (auto& cache : m_pDispData)
        cache.reset();
    m_pCalcDispData.reset();
    m_tree.Reset();
    for (CDevice*& device : m_readerDevices) {
        if (device)
            device->Destroy();
        device = nullptr;
    }
    m_nDeviceIndexBase = 0;
    m_pDataTypeNodeA.fill(nullptr);
    m_pDataTypeNodeB.fill(nullptr);
    m_nDataTypeCountA = m_nDataTypeCountB = 0;
    for (auto& setup : m_DeviceSetup)
        setup.clear();
    m_nSamplingDisp = 0;
    m_nSamplingDispUnit = -1;
    m_nSamplingUs = 0;
    m_nTotalSamples = 0;
    m_nTriggerAddr = -1;
    m_tables = {};
    m_devicesHandedOn = 0;
    m_nMinDispCount = 0;
    m_nDispRequest = 0;
    m_nRequestPos = 0;
    m_pActiveDisplayNode = nullptr;
    m_pCurrentNode = nullptr;
    m_selectTracker.m_rect = platform::Rect{};
    m_nSettingsLock = 0; // the readers stopped above gave their holds back
    m_bSettingsDisabled = false;
    m_nWaveMode = 1;
    m_bFreshTree = false;
    m_nSavedCursor = -1;
}

void CAnalyseDoc::OnCloseDocument()
{
    // No reader may post to a view that is going.
    SetViewTarget(nullptr);
    StopReaders();
    platform::Document::OnCloseDocument(); // deletes this
}

// ---- opening ------------------------------------------------------------------------

bool CAnalyseDoc::OnOpenDocument(const std::string& path)
{
    m_bSaveThroughTemp = 1;
    if (!ReadMeasuredFile(path, path))
        return false;
    FinishOpen();
    // Opened and looked at, the window holds nothing its files do not (a
    // recording without settings of its own gets the default ones): closing
    // it asks nothing.
    platform::Document::SetModifiedFlag(false);
    // What the user is to know of a recording that opened otherwise than it
    // claims (cut short), over the window that shows it.
    if (!m_openNotice.empty()) {
        PutLog("Analysis of %s: %s\n", path.c_str(), m_openNotice.c_str());
        m_conversionNotice = std::exchange(m_openNotice, {});
        if (!PostToView(kConversionNotice, 0, 0))
            ShowConversionNotice();
    }
    return true;
}

void CAnalyseDoc::TellNotOpened(const std::string& source, const std::string& reason, uint32_t toolbarText)
{
    // The reason with the file's name, over the window the user opened it
    // from; the message line says it too, until a window opens.
    platform::GetUi().MessageBox(source + "\n" + reason, AnalyseString(toolbarText),
                                 platform::MB_OK | platform::MB_ICONERROR);
    ShowMessage(AnalyseString(toolbarText), kYellow);
}

void CAnalyseDoc::TakeWindowsFromView()
{
    platform::View* view = FirstView();
    if (!view)
        return;
    if (!m_pOwnerWnd)
        m_pOwnerWnd = view->GetParentFrame();
    std::lock_guard lock(m_viewLock);
    if (!m_pViewTarget)
        m_pViewTarget = view->PostHandle();
}

void CAnalyseDoc::FinishOpen()
{
    // What the message line said of a file that did not open is not this
    // window's.
    if (SysData().GetMessageText() == AnalyseString(IDS_ANA_FILE_CONVERT_ERROR) ||
        SysData().GetMessageText() == AnalyseString(IDS_ANA_FILE_OPEN_ERROR))
        ShowMessage({}, kGrey);
    for (int i = 0; i < GetDeviceCount(); ++i)
        DeviceOpened(i);
}

int CAnalyseDoc::OpenForeignFile(int kind, std::string& path)
{
    const std::string source = path;
    const std::string dataPath = WithExtension(source, "smf");
    const std::string sourceSettings = WithExtension(source, "sdf");
    if (kind < kKindSmf || kind > kKindOther) {
        ShowMessage(AnalyseString(IDS_ANA_FILE_NAME_ERROR), kYellow);
        return 0;
    }
    m_bSaveThroughTemp = kind == kKindDrt || kind == kKindFsd ? 0 : 1;

    // A folder of its own for each conversion: two windows converting files of
    // the same name never meet, and nothing of the user's in the work folder
    // is overwritten or deleted.
    std::string error;
    const std::string folder = platform::CreateUniqueFolder(GetWorkDir(), kConvertFolderPrefix, &error);
    if (folder.empty()) {
        PutLog("Conversion of %s: %s\n", source.c_str(), error.c_str());
        platform::GetUi().MessageBox(source + "\n" + error, {}, platform::MB_OK | platform::MB_ICONERROR);
        ShowMessage(AnalyseString(IDS_ANA_FILE_CONVERT_ERROR), kYellow);
        return 0;
    }
    const std::string name = platform::FileName(dataPath);
    const std::string converted = platform::JoinPath(folder, name);
    const std::string convertedSettings = WithExtension(converted, "sdf");
    auto cleanUp = [&] {
        platform::RemoveFile(converted);
        platform::RemoveFile(convertedSettings);
        platform::RemoveFolder(folder);
    };

    if (const int result = m_convert ? m_convert(source.c_str(), converted.c_str(), 0) : -1; result != 0) {
        const std::string reason = TakeConvNotice();
        cleanUp();
        // A user who cancelled the import's options chose to: no error. The
        // CSV import has told its reasons in its own window.
        if (result == CFileGeneric::kCancelled)
            return 0;
        if (kind == kKindOther && reason.empty())
            ShowMessage(AnalyseString(IDS_ANA_FILE_CONVERT_ERROR), kYellow);
        else
            TellNotOpened(source, reason.empty() ? AnalyseString(IDS_ANA_NOT_CONVERTED) : reason,
                          IDS_ANA_FILE_CONVERT_ERROR);
        return 0;
    }
    // What the converter has to tell of a file it could not take as it
    // stands (a part missing, times placed anew): the user sees it with the
    // window, not only the log.
    const std::string notice = TakeConvNotice();
    // The settings file beside the source is taken only when no recording
    // of that name stands there too: then it is that recording's, not this
    // file's.
    std::string settings;
    if (!platform::FileExists(dataPath) && platform::ReadWholeFile(sourceSettings, settings) &&
        !platform::WriteFileAtomic(convertedSettings, settings, &error))
        PutLog("Conversion of %s: the settings were not copied: %s\n", source.c_str(), error.c_str());

    const int result = ReadMeasuredFile(converted, source);
    // The devices keep their open handles on the converted data.
    cleanUp();

    // The window stands for its source; it has no recording file of its own
    // until it is saved (under a name the user chooses). Opened and looked
    // at, it holds nothing the source does not: closing it asks nothing.
    m_strDataPath = dataPath;
    m_strSettingsPath = sourceSettings;
    m_strRecordingPath.clear();
    m_strReadPath.clear();
    path = dataPath;
    SetPathName(source);
    if (result)
        FinishOpen();
    platform::Document::SetModifiedFlag(false);
    std::string told = notice;
    if (!m_openNotice.empty())
        told += (told.empty() ? "" : "\n\n") + std::exchange(m_openNotice, {});
    if (result && !told.empty()) {
        PutLog("Conversion of %s: %s\n", source.c_str(), told.c_str());
        // Told over the window that shows the file, once it is up.
        m_conversionNotice = told;
        if (!PostToView(kConversionNotice, 0, 0))
            ShowConversionNotice();
    }
    return result;
}

void CAnalyseDoc::ShowConversionNotice()
{
    std::string text;
    text.swap(m_conversionNotice);
    if (!text.empty())
        platform::GetUi().MessageBox(text, GetTitle(), platform::MB_OK | platform::MB_ICONWARNING);
}

void CAnalyseDoc::SetSampling(int64_t value, int unit)
{
    if (value < 0)
        value = 0;
    m_nSamplingDisp = value;
    if (unit == 1) {
        m_nSamplingUs = value * 1000;
        m_nSamplingDispUnit = 0;
        if (value != 0 && value % 1000 == 0) {
            m_nSamplingDisp = value / 1000;
            m_nSamplingDispUnit = 1;
        }
    } else if (unit == 2) {
        m_nSamplingUs = value * 1000000;
        m_nSamplingDispUnit = 1;
    } else {
        m_nSamplingUs = value;
        m_nSamplingDispUnit = -1;
        if (value != 0 && value % 1000000 == 0) {
            m_nSamplingDisp = value / 1000000;
            m_nSamplingDispUnit = 1;
        } else if (value != 0 && value % 1000 == 0) {
            m_nSamplingDisp = value / 1000;
            m_nSamplingDispUnit = 0;
        }
    }
}

bool CAnalyseDoc::HasUsableTree() const
{
    return m_tree.Root() && m_tree.deviceRoot && m_tree.windowRoot;
}

bool CAnalyseDoc::LoadSettings()
{
    if (!platform::FileExists(m_strSettingsPath) || platform::IsDirectory(m_strSettingsPath)) {
        if (!m_tree.Root())
            BuildDefaultTree(false);
        return true;
    }
    CFileEx file;
    if (!file.Open(m_strSettingsPath.c_str(), CFileEx::modeRead)) {
        PutLog("Analysis settings %s cannot be opened\n", m_strSettingsPath.c_str());
        return false;
    }
    CTreeFileSource source(file);
    LoadSettingsFrom(source);
    return true;
}

void CAnalyseDoc::LoadSettingsFrom(CTreeArchiveSource& source)
{
    CAnalyseSettingsLoader loader(m_tree, *this);
    CTreeData* root = loader.Load(source);
    if (!root || !HasUsableTree()) {
        // Without a root, a device root or a window there is nothing to show the
        // data in: the window starts from the default settings; the file stays
        // as it is until the user saves.
        PutLog("Analysis settings %s: no usable tree; default settings used\n", m_strSettingsPath.c_str());
        m_tree.Reset();
        for (auto& setup : m_DeviceSetup)
            setup.clear();
        ShowMessage(AnalyseString(IDS_ANA_SETTINGS_DAMAGED), kYellow);
        BuildDefaultTree(false);
    } else if (loader.Status() == TreeReadStatus::Truncated || loader.Status() == TreeReadStatus::PayloadTooLarge) {
        PutLog("Analysis settings %s: read up to a damaged record\n", m_strSettingsPath.c_str());
    }
}

int CAnalyseDoc::ReadMeasuredFile(const std::string& path, const std::string& shownPath)
{
    TakeWindowsFromView();
    m_strDataPath = path;
    m_strSettingsPath = SettingsPathOf(path);
    ResetContents();
    m_tree.SetOwner(m_pOwnerWnd);

    CMeasureFile file;
    CDevice* devices[kMaxDevices] = {};
    if (!file.Open(path.c_str(), devices, kMaxDevices, 0, 0, m_pOwnerWnd, kDeviceNotice)) {
        PutLog("Analysis of %s: %s\n", path.c_str(), file.GetErrorText().c_str());
        std::string reason = AnalyseString(IDS_ANA_NOT_A_RECORDING);
        if (const size_t at = reason.find("%s"); at != std::string::npos)
            reason.replace(at, 2, file.GetErrorText());
        TellNotOpened(shownPath.empty() ? path : shownPath, reason, IDS_ANA_FILE_OPEN_ERROR);
        return 0;
    }
    const int n = std::clamp(file.GetDeviceNum(), 0, kMaxDevices);
    auto destroyDevices = [&] {
        for (CDevice*& d : devices)
            if (d) {
                d->Destroy();
                d = nullptr;
            }
    };

    if (!LoadSettings()) {
        file.Close();
        destroyDevices();
        ShowMessage(AnalyseString(IDS_ANA_FILE_OPEN_ERROR), kGrey);
        return 0;
    }
    // The data cursor as the window was saved with it; it may lie outside
    // the shown range (the display page takes any sample of the data).
    m_nSavedCursor = !m_bFreshTree && m_tree.windowRoot ? WindowI64(kDisplayCurrent) : -1;
    if (!file.GetConfig(m_PubMeas, m_PubTrig, m_PubAlrm))
        ShowMessage(AnalyseString(IDS_ANA_FILE_READ_ERROR), kGrey);

    const std::string_view title = platform::RawField(m_PubMeas.Record().data() + 16, 32);
    if (!title.empty() && m_tree.Root()) {
        m_tree.Root()->Record().SetRawName(title);
        m_tree.Root()->FixNameDbcsTail();
    }

    SetSampling(m_PubMeas.GetPeriod(), m_PubMeas.GetPeriodExp());
    if (m_nSamplingUs == 0 && m_tree.deviceRoot) {
        const CTreeRecord& r = m_tree.deviceRoot->Record();
        const int32_t unit = r.I32(kRootIntervalUnit);
        SetSampling(r.I32(kRootInterval), unit == 0 ? 1 : unit == 1 ? 2 : 0);
    }
    const uint32_t rate = uint32_t(uint64_t(m_nSamplingUs) & 0xFFFFFFFFu);
    if (m_tree.calcRoot && m_tree.calcRoot->Object())
        m_tree.calcRoot->Object()->SetSamplingRate(rate);
    if (m_tree.analysisRoot && m_tree.analysisRoot->Object())
        m_tree.analysisRoot->Object()->SetSamplingRate(rate);

    // A recording cut short opens with the samples it holds: its user is
    // told how many of those it claims are missing.
    m_openNotice.clear();
    for (int i = 0; i < n; ++i) {
        DEVICE_COMMON claimed;
        if (!devices[i] || !file.GetDeviceCommonInf(i, claimed))
            continue;
        const int64_t held = devices[i]->GetSampleCount();
        if (held >= claimed.GetSampleCount())
            continue;
        std::string text = AnalyseString(held == 1 ? IDS_ANA_CUT_SHORT_ONE : IDS_ANA_CUT_SHORT);
        for (const std::string& arg : {std::to_string(i + 1), std::to_string(claimed.GetSampleCount()),
                                       std::to_string(held)})
            if (const size_t at = text.find("%s"); at != std::string::npos)
                text.replace(at, 2, arg);
        m_openNotice += (m_openNotice.empty() ? "" : "\n\n") + text;
    }
    MakeDeviceNodes(file, devices, n);
    destroyDevices(); // those no node took: type 0 and beyond the table
    file.Close();
    DropUnrecordedSheetEntries();
    m_strReadPath = path;
    SetRecordingPath(path);

    // A fresh tree gets its own display, made now that the recording's
    // channels are known, and the one every open adds. One read from the
    // settings file keeps the windows it was saved with: appending one on
    // every open grew the file with each open and save.
    if (m_bFreshTree && m_tree.windowRoot && !m_tree.windowRoot->FirstChild()) {
        m_pCurrentNode = m_tree.windowRoot;
        AddNode(0);
    }
    m_pCurrentNode = m_tree.windowRoot;
    if (m_bFreshTree || !m_tree.windowRoot || !m_tree.windowRoot->FirstChild())
        AddNode(0);
    return 1;
}

void CAnalyseDoc::MakeDeviceNodes(CMeasureFile& file, CDevice** devices, int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t type = file.GetDeviceType(i);
        if (type == 0 || !devices[i])
            continue; // no gap in the numbering: the next device takes the slot
        if (AddReaderDevice(devices[i], type) < 0)
            break;
        devices[i] = nullptr;
    }
}

int CAnalyseDoc::AddReaderDevice(CDevice* device, int32_t deviceCode)
{
    int slot = -1;
    if (!device || !m_tree.deviceRoot || (slot = m_tree.AppendSlot()) < 0) {
        if (device)
            device->Destroy();
        return -1;
    }
    CTreeRecord rec;
    rec.SetKind(TreeKind::kDeviceA);
    rec.SetCheck(kTreeChecked);
    rec.SetI32(CTreeRecord::kDeviceNumber, slot);
    rec.SetI32(CTreeRecord::kConnectBlock + CTreeRecord::kBlockDeviceCode, deviceCode);
    m_readerDevices[size_t(slot)] = device;
    TreeNodeInput input;
    input.payload = m_DeviceSetup[size_t(slot)];
    auto* node = new CTreeData(m_tree.deviceRoot, &rec, m_pOwnerWnd, std::move(input));
    m_tree.Slot(slot).node = node;
    m_tree.Slot(slot).deviceCode = deviceCode;
    if (CDevice* left = TakeReaderDevice(slot))
        left->Destroy(); // the node did not take it
    if (node->Record().I32(CTreeRecord::kOpened) == 0)
        ShowMessage(m_host.Text(TreeText::DeviceOpenError), kYellow);
    return slot;
}

bool CAnalyseDoc::OnNewDocument()
{
    if (m_tree.Root())
        return true;
    BuildDefaultTree(true);
    return true;
}

void CAnalyseDoc::BuildDefaultTree(bool withDisplay)
{
    auto record = [](int32_t kind, const std::string& name) {
        CTreeRecord r;
        r.SetKind(kind);
        r.SetCheck(kTreeChecked);
        if (!name.empty())
            r.SetName(name);
        return r;
    };
    CTreeRecord rootRec = record(TreeKind::kRoot, AnalyseString(IDS_ANA_PROJECT));
    m_host.GetVersionRecord(rootRec.data() + CTreeRecord::kVersion);
    TreeNodeInput rootInput;
    rootInput.host = &m_host;
    auto* root = new CTreeData(nullptr, &rootRec, m_pOwnerWnd, std::move(rootInput));
    m_tree.SetRoot(root);
    root->SetAnalyseDoc(this);
    m_bFreshTree = true;

    CTreeRecord devices = record(TreeKind::kDeviceRoot, {});
    devices.SetI32(CTreeRecord::kRecordMode, 1);
    devices.SetI32(kRootInterval, 500);
    devices.SetI32(kRootIntervalUnit, 0);
    m_tree.deviceRoot = new CTreeData(root, &devices, m_pOwnerWnd);
    CTreeRecord calc = record(TreeKind::kCalcGroup, AnalyseString(IDS_ANA_CALCULATION));
    m_tree.calcRoot = new CTreeData(root, &calc, m_pOwnerWnd);
    CTreeRecord analysis = record(TreeKind::kAnalysisGroup, m_host.Text(TreeText::Analysis));
    m_tree.analysisRoot = new CTreeData(root, &analysis, m_pOwnerWnd);
    m_tree.windowRoot = NewWindowRoot(*root);
    CTreeRecord alarm = record(TreeKind::kAlarmGroup, m_host.Text(TreeText::Alarm));
    m_tree.alarmRoot = new CTreeData(root, &alarm, m_pOwnerWnd);

    SetModifiedFlag();
    m_pCurrentNode = m_tree.windowRoot;
    // A recording read adds the display once its devices are there
    // (ReadMeasuredFile): its sheets then list the channels recorded.
    if (withDisplay)
        AddNode(0);
}

CTreeData* CAnalyseDoc::NewWindowRoot(CTreeData& root)
{
    CTreeRecord window;
    window.SetKind(TreeKind::kWindowRoot);
    window.SetCheck(kTreeChecked);
    window.SetName(AnalyseString(IDS_ANA_MONITOR));
    window.SetI32(kWindowFlag, 1);
    return new CTreeData(&root, &window, m_pOwnerWnd);
}

// ---- what the view, frame and caches read ------------------------------------------

CTreeData* CAnalyseDoc::GetDeviceNode(int i) const
{
    return i >= 0 && i < m_tree.DeviceCount() ? m_tree.Slot(i).node : nullptr;
}

CDevice* CAnalyseDoc::GetDevice(int i) const
{
    CTreeData* node = GetDeviceNode(i);
    return node ? node->Device() : nullptr;
}

CCalc* CAnalyseDoc::GetCalc() const
{
    CTreeObject* object = m_tree.calcRoot ? m_tree.calcRoot->Object() : nullptr;
    return object ? object->GetCalc() : nullptr;
}

DispDevData* CAnalyseDoc::GetDispData(int i) const
{
    return i >= 0 && i < kMaxDevices ? m_pDispData[size_t(i)].get() : nullptr;
}

int64_t CAnalyseDoc::WindowI64(size_t offset) const
{
    return m_tree.windowRoot ? m_tree.windowRoot->Record().I64(offset) : 0;
}

void CAnalyseDoc::SetWindowI64(size_t offset, int64_t value)
{
    if (m_tree.windowRoot)
        m_tree.windowRoot->Record().SetI64(offset, value);
}

AnalyseDisplayRange CAnalyseDoc::GetDisplayRange() const
{
    AnalyseDisplayRange r;
    r.first = WindowI64(kDisplayStart);
    r.last = WindowI64(kDisplayEnd);
    r.current = WindowI64(kDisplayCurrent);
    r.total = WindowI64(kDataLength);
    r.count = WindowI64(kDisplayCount);
    return r;
}

int64_t CAnalyseDoc::GetSampleCount(int i) const
{
    return i >= 0 && i < kMaxDevices ? m_tables[size_t(i)].sampleCount : 0;
}

DEVICE_TIME CAnalyseDoc::GetRecStartTime(int i) const
{
    return i >= 0 && i < kMaxDevices ? m_tables[size_t(i)].recStart : DEVICE_TIME{};
}

int CAnalyseDoc::GetTableChannels(int i) const
{
    return i >= 0 && i < kMaxDevices ? int(m_tables[size_t(i)].ampEnable.size()) : 0;
}

const DISP_RANGE* CAnalyseDoc::GetDispRange(int i, int ch) const
{
    if (ch < 1 || ch > GetTableChannels(i))
        return nullptr;
    return &m_tables[size_t(i)].dispRange[size_t(ch) - 1];
}

int CAnalyseDoc::GetAmpEnable(int i, int ch) const
{
    return ch >= 1 && ch <= GetTableChannels(i) ? m_tables[size_t(i)].ampEnable[size_t(ch) - 1] : 0;
}

int CAnalyseDoc::GetEnableIndex(int i, int ch) const
{
    return ch >= 1 && ch <= GetTableChannels(i) ? m_tables[size_t(i)].enableIndex[size_t(ch) - 1] : -1;
}

std::vector<int32_t>* CAnalyseDoc::GetChannelEnables(int d)
{
    return d >= 0 && d < GetDeviceCount() ? &m_tables[size_t(d)].ampEnable : nullptr;
}

const std::vector<uint8_t>& CAnalyseDoc::GetDeviceSetup(int i) const
{
    static const std::vector<uint8_t> none;
    return i >= 0 && i < kMaxDevices ? m_DeviceSetup[size_t(i)] : none;
}
