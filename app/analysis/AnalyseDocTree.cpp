// CAnalyseDoc: editing the settings tree, the per-device tables and display
// range set up when a device's data has been opened, and the document's
// add-sheet and settings commands.

#include "app/analysis/AnalyseDoc.h"

#include <algorithm>
#include <limits>

#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/ChannelLabels.h"
#include "app/export/CsvDevWrap.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "framework/Device.h"
#include "platform/core/Text.h"
#include "platform/ui/WaitCursor.h"

namespace {

// Edits the settings tree through menu commands and builds the per-device state that the analysis
// window draws from. Commands choose a current node and then add under it or open its settings.
// DeviceOpened drives the data side: it rebuilds a device's channel nodes, then fills its tables,
// display cache and visible range, and last hands devices on to the calculation and spectrum
// objects in order. Later channel changes rerun parts of that path and end in ChannelsChangedEnd,
// which makes the sheets redraw. The tree, m_tables and the total sample count are shared by
// nearly all of it, and the tables are indexed by device number.
constexpr uint32_t kGrey = 0x00EFEFEF;
constexpr int64_t kMinDisplayCount = 4;
constexpr int64_t kMaxDisplayCount = 16384;
constexpr int64_t kDefaultDisplayCount = 1024;

} // namespace

void CAnalyseDoc::RegisterCommands()
{
    OnCommand(ID_NEW_YT, [this] { AddSheetCommand(TreeKind::kYtSheet); });
    OnCommand(ID_NEW_DIGITAL, [this] { AddSheetCommand(TreeKind::kDigitalSheet); });
    OnCommand(ID_NEW_XY, [this] { AddSheetCommand(TreeKind::kXySheet); });
    OnCommand(ID_NEW_BAR, [this] { AddSheetCommand(TreeKind::kBarSheet); });
    OnCommand(ID_NEW_FFT, [this] { AddSheetCommand(TreeKind::kFftSheet); });
    // The condition settings open their node's settings as modal dialogs.
    OnCommand(ID_ANA_DEVICE_RECORDING, [this] { OpenRecordingSettings(1); });
    OnCommand(ID_ANA_PC_RECORDING, [this] { OpenRecordingSettings(2); });
    // Opens the first child of the first device. With no device, or a device without children, the
    // current node is still set but no dialog opens.
    OnCommand(ID_ANA_AMP_SETTINGS, [this] {
        SetCurrentNode(m_tree.deviceRoot, 0);
        CTreeData* device = m_tree.deviceRoot ? m_tree.deviceRoot->FirstChild() : nullptr;
        if (device && device->FirstChild())
            OpenNodeSettingsModal(device->FirstChild());
    });
    OnCommand(ID_ANA_RECORD_MEMORY, [this] {
        SetCurrentNode(m_tree.deviceRoot, 0);
        if (CTreeData* device = m_tree.deviceRoot ? m_tree.deviceRoot->FirstChild() : nullptr)
            OpenNodeSettingsModal(device);
    });
    OnCommand(ID_ANA_CALC_SETTINGS, [this] { OpenNodeSettingsModal(m_tree.calcRoot); });
    OnCommand(ID_ANA_FFT_SETTINGS, [this] { OpenNodeSettingsModal(m_tree.analysisRoot); });
    RegisterSaveCommands();
    RegisterDisplayCommands();
}

// Returns the group that new sheets go into, looked up under the first window entry. The kind
// check turns any other child in that place into null, which makes the add-sheet commands do
// nothing.
CTreeData* CAnalyseDoc::CommandSheetGroup() const
{
    CTreeData* window = m_tree.windowRoot;
    CTreeData* entry = window ? window->FindNthChildOfKind(TreeKind::kWindowEntry, 0) : nullptr;
    CTreeData* group = entry ? entry->GetChild(1) : nullptr;
    return group && group->Kind() == TreeKind::kSheetGroup ? group : nullptr;
}

// AddNode takes its parent from the current node, so the group has to be made current first.
void CAnalyseDoc::AddSheetCommand(int32_t sheetKind)
{
    CTreeData* group = CommandSheetGroup();
    if (!group)
        return;
    SetCurrentNode(group, 0);
    AddNode(sheetKind);
}

// Without force, choosing the node that is already current changes nothing and sends no notice. A
// null node clears the selection silently, without a view update. The pointer is stored before the
// views are told, so a view that asks during the update gets the new node. The result is 1 on
// every path.
int CAnalyseDoc::SetCurrentNode(CTreeData* node, int force)
{
    if (!force && node == m_pCurrentNode)
        return 1;
    m_pCurrentNode = node;
    if (node) {
        platform::Document::UpdateAllViews(nullptr, kHintCurrentNode);
        ShowMessage({}, kGrey);
    }
    return 1;
}

// Adds a child of the given kind under the current node, or does nothing when there is no current
// node or its kind takes no additions here.
void CAnalyseDoc::AddNode(int32_t kind)
{
    CTreeData* current = m_pCurrentNode;
    if (!current)
        return;
    const int32_t k = current->Kind();
    if (k == TreeKind::kDeviceRoot || (k >= 0x11000 && k <= 0x1B000))
        return; // the devices come from the measurement file
    // The search results are thrown away: what counts is that at least one enabled channel exists
    // before an alarm can be added.
    int d = 0, c = 0;
    if (k == TreeKind::kAlarmGroup && !m_tree.FindFirstEnabledChannel(d, c))
        return;
    if (k == TreeKind::kCalcGroup) {
        // The manager is read for the new channel's settings: no calculation
        // reader may evaluate it meanwhile.
        DisplayLock lock(*this);
        m_tree.AddObject(current, nullptr, kind);
        return;
    }
    m_tree.AddObject(current, nullptr, kind);
}

// Removes sheet channel entries that refer to channels without recorded data. Entries are
// collected in a full walk first and deleted afterwards, because deleting during the walk would
// break the sibling links and the stack still in use.
void CAnalyseDoc::DropUnrecordedSheetEntries()
{
    using namespace TreeKind;
    // A calculation channel is named by the device count; the calculation
    // group checks its own channels. A device channel must be in use: the
    // places of the units an instrument lacks are kept on in the recording.
    auto recorded = [this](int d, int c) {
        if (d == m_tree.DeviceCount())
            return true;
        CDevice* device = GetDevice(d);
        // Tree records count channels from 0 and the device wrapper from 1, so a stored channel 0
        // is asked for as 1.
        return device && c >= 0 && c < device->GetAmpNum() && CCsvDevWrap::IsChannelInUse(device, c + 1);
    };
    std::vector<CTreeData*> unrecorded;
    std::vector<CTreeData*> stack;
    if (m_tree.windowRoot)
        stack.push_back(m_tree.windowRoot);
    while (!stack.empty()) {
        CTreeData* node = stack.back();
        stack.pop_back();
        for (CTreeData* c = node->FirstChild(); c; c = c->Next())
            stack.push_back(c);
        const int32_t k = node->Kind();
        if (k != kYtChannel && k != kXyChannel && k != kDigitalChannel && k != kBarChannel)
            continue;
        const CTreeRecord& r = node->Record();
        // An XY entry draws one channel against another, so losing either of the two drops it.
        if (!recorded(r.I32(ChannelField::kDevice), r.I32(ChannelField::kChannel)) ||
            (k == kXyChannel && !recorded(r.I32(ChannelField::kDevice2), r.I32(ChannelField::kChannel2))))
            unrecorded.push_back(node);
    }
    // Nothing points into the tree yet: the window opens on what stays.
    for (CTreeData* node : unrecorded) {
        node->Detach();
        delete node;
    }
}

// Switches the device root between the two recording modes: 2 stays 2 and any other value becomes
// 1. Nothing happens in run states 2 and 4, or when the mode is already set, so an unchanged mode
// does not mark the document modified.
void CAnalyseDoc::SetRecordingMode(CTreeData* deviceRoot, int mode)
{
    if (!deviceRoot || deviceRoot->Kind() != TreeKind::kDeviceRoot)
        return;
    const int run = m_host.RunState();
    if (run == 2 || run == 4)
        return;
    const int32_t wanted = mode == 2 ? 2 : 1;
    if (deviceRoot->Record().I32(CTreeRecord::kRecordMode) == wanted)
        return;
    deviceRoot->Record().SetI32(CTreeRecord::kRecordMode, wanted);
    deviceRoot->SetImageIndex(); // names the node by its mode
    SetModifiedFlag();
}

void CAnalyseDoc::OpenRecordingSettings(int mode)
{
    SetCurrentNode(m_tree.windowRoot, 0);
    CTreeData* root = m_tree.deviceRoot;
    if (!root)
        return;
    // The dialog shows the recording the command names. Cancel leaves the
    // device root, its name and the window's saved state as they were.
    const CTreeRecord before = root->Record();
    const std::vector<uint8_t> payload = root->Payload();
    // Read before SetRecordingMode, which sets the modified flag itself; read later, it could not
    // bring back the earlier state on Cancel.
    const bool modified = IsModified();
    SetRecordingMode(root, mode);
    OpenNodeSettingsModal(root);
    if (m_nModalResult == platform::IDOK)
        return;
    // The root is looked up again because the tree may have changed while the dialog was open.
    // Record and payload are compared first, so the views are updated only when there is something
    // to put back.
    if (IsInTree(root) && (!std::equal(before.data(), before.data() + before.size(), root->Record().data()) ||
                           payload != root->Payload())) {
        root->Record() = before;
        root->SetPayload(payload);
        platform::Document::UpdateAllViews(nullptr);
    }
    platform::Document::SetModifiedFlag(modified);
}

// Counts holds rather than storing a flag. Two readers take the count to 1 and 2, and the first
// release brings it to 1, so settings stay disabled until the second. A release at 0 is ignored.
// If this thread of calls holds the display lock, the new count is kept and takes effect when
// ApplySettingsLock next runs.
void CAnalyseDoc::LockDeviceSettings(int lock)
{
    // One hold per reader: the settings come back when the last one ends.
    if (lock)
        ++m_nSettingsLock;
    else if (m_nSettingsLock > 0)
        --m_nSettingsLock;
    if (!HoldsDisplayLock())
        ApplySettingsLock();
}

// Compares the hold count with the state the devices were last told. A count going from 1 to 2
// therefore sends nothing, while 0 to 1 and 1 to 0 each reach every device.
void CAnalyseDoc::ApplySettingsLock()
{
    // A device locks a section of its own while its settings are disabled:
    // it is told only when that changes, and never under the display-data
    // lock (the section comes first).
    const bool disable = m_nSettingsLock > 0;
    if (disable == m_bSettingsDisabled)
        return;
    m_bSettingsDisabled = disable;
    for (CDevice* device : m_tree.Devices())
        if (device)
            device->EnableSetting(disable ? 0 : 1);
}

// Recreates the display cache and tables of one device, then merges its length, trigger and range
// into the window's. Since the old cache is destroyed here, a pointer to it must not be kept
// across this call. A device without samples still gets its cache and channel tables, but leaves
// the window's values alone.
void CAnalyseDoc::SetupDeviceData(int index)
{
    if (index < 0 || index >= m_tree.DeviceCount())
        return;
    CTreeData* node = m_tree.Slot(index).node;
    CDevice* device = node ? node->Device() : nullptr;
    if (!device)
        return;
    DeviceTables& t = m_tables[size_t(index)];
    m_pDispData[size_t(index)].reset(); // stops its reader first
    m_pDispData[size_t(index)] = std::make_unique<DispDevData>(*this, index);
    FillChannelTables(index);

    const int64_t samples = std::max<int64_t>(device->GetSampleCount(), 0);
    t.sampleCount = samples;
    if (samples == 0)
        return;
    t.recStart = device->GetRecStartTime();
    // The total is that of the longest device: with 5000 and 8000 samples it ends as 8000,
    // whichever is set up first.
    if (m_nTotalSamples == 0 || m_nTotalSamples < samples) {
        m_nTotalSamples = samples;
        SetWindowI64(kDataLength, samples);
    }
    // A negative address means none is known yet, so the first device to supply one decides and
    // later devices do not replace it.
    if (m_nTriggerAddr < 0)
        m_nTriggerAddr = device->GetTriggerAddr();
    t.dataFormat = device->GetDataFormat();
    const int shown = int(std::min<int64_t>(samples, 1024));
    // Keeps the smallest sample count over the devices, each capped at 1024; 0 stands for not yet
    // set.
    m_nMinDispCount = m_nMinDispCount ? std::min(m_nMinDispCount, shown) : shown;

    if (m_nTotalSamples < 2) {
        SetWindowI64(kDisplayStart, 0);
        SetWindowI64(kDisplayEnd, 0);
        SetWindowI64(kDisplayCurrent, 0);
    } else if (WindowI64(kDisplayEnd) == 0) {
        SetWindowI64(kDisplayStart, 0);
        SetWindowI64(kDisplayCurrent, 0);
        const int64_t end = samples > 8 ? samples / 8 : samples - 1;
        SetWindowI64(kDisplayEnd, std::max<int64_t>(end, 1));
    }
    NormalizeDisplayRange(index);
    // The window comes back with the data cursor it was saved with, wherever
    // in the data it stood.
    if (m_nSavedCursor >= 0 && m_nSavedCursor < m_nTotalSamples)
        SetWindowI64(kDisplayCurrent, m_nSavedCursor);
}

// Rebuilds the tables from the device's current settings. The device numbers channels from 1, the
// tables from 0. enableIndex gives each enabled channel its position among the enabled ones and
// leaves -1 for the rest: enables of 1, 0, 1 become 0, -1, 1.
void CAnalyseDoc::FillChannelTables(int index)
{
    CDevice* device = GetDevice(index);
    if (!device)
        return;
    DeviceTables& t = m_tables[size_t(index)];
    t.maxAmpNum = device->GetMaxAmpNum();
    t.sampleChannels = device->GetSampleChannelNum();
    const int channels = std::clamp(device->GetAmpNum(), 0, kMaxChannelsPerDevice);
    t.dispRange.assign(size_t(channels), DISP_RANGE{});
    t.ampEnable.assign(size_t(channels), 0);
    t.enableIndex.assign(size_t(channels), -1);
    int dense = 0;
    for (int ch = 1; ch <= channels; ++ch) {
        device->GetAmpDispInf(ch, t.dispRange[size_t(ch) - 1]);
        t.ampEnable[size_t(ch) - 1] = device->GetAmpEnable(ch);
        if (t.ampEnable[size_t(ch) - 1])
            t.enableIndex[size_t(ch) - 1] = dense++;
    }
}

// Takes over changed settings while the channel set stays the same; ChannelsRebuilt is for a
// changed set. The tables are refilled before the nodes and sheets are refreshed, and a device not
// yet opened is ignored because DeviceOpened will read its settings.
void CAnalyseDoc::ChannelSettingsChanged(int index, bool thumbnail)
{
    CTreeData* node = GetDeviceNode(index);
    CDevice* device = node ? node->Device() : nullptr;
    if (!device || !IsDeviceOpened(index))
        return;
    FillChannelTables(index);
    node->RefreshChannelNodes();
    if (DispDevData* cache = thumbnail ? GetDispData(index) : nullptr)
        cache->SetThumbnailStale();
    ChannelsChangedEnd(index);
}

void CAnalyseDoc::ChannelsChangedEnd(int index)
{
    // Every sheet of the device and of the calculation channels is drawn anew.
    if (DispDevData* cache = GetDispData(index))
        cache->SetSheetStale(2);
    if (m_pCalcDispData)
        m_pCalcDispData->SetSheetStale(2);
    RefreshWindowChannelLabels(m_tree.windowRoot);
    SetModifiedFlag();
    platform::Document::UpdateAllViews(nullptr);
}

// Replaces nodes, tables and display cache in the same order as DeviceOpened. Pointers to the
// device's old channel nodes are invalid afterwards.
void CAnalyseDoc::ChannelsRebuilt(int index)
{
    if (!GetDevice(index) || !IsDeviceOpened(index))
        return;
    for (DISP_RANGE& range : m_tables[size_t(index)].dispRange)
        range = DISP_RANGE{};
    RebuildChannelNodes(index);
    SetupDeviceData(index);
    ChannelsChangedEnd(index);
}

// Brings the stored display count, range and cursor within bounds, then marks the sheets of the
// given index stale. The range belongs to the whole window, and both of its ends are inclusive.
// Without a window root only the marking is done.
void CAnalyseDoc::NormalizeDisplayRange(int index)
{
    if (m_tree.windowRoot) {
        int64_t count = WindowI64(kDisplayCount);
        // A stored 0 means no choice and becomes 1024; other values are clamped, so 2 becomes 4.
        if (count == 0)
            count = kDefaultDisplayCount;
        count = std::clamp(count, kMinDisplayCount, kMaxDisplayCount);
        SetWindowI64(kDisplayCount, count);

        const int64_t total = m_nTotalSamples;
        int64_t start = WindowI64(kDisplayStart);
        int64_t end = WindowI64(kDisplayEnd);
        if (end < start)
            std::swap(start, end);
        if (total <= 0) {
            start = end = 0;
        } else {
            // Values from a file may be anything: the span is taken in 128 bits.
            const __int128 span = __int128(end) - start;
            // A range that does not fit is shifted with its width kept, and cut only when wider
            // than the data. With 1000 samples, -50 to 149 becomes 0 to 199, and 900 to 1100
            // becomes 799 to 999. A span of 1000 or more becomes 0 to 999. Because the span is
            // below the total in the shifting branch, neither shift can push the other end out.
            if (span >= total) {
                start = 0;
                end = total - 1;
            } else {
                if (start < 0) {
                    end = int64_t(span);
                    start = 0;
                }
                if (end >= total) {
                    end = total - 1;
                    start = int64_t(__int128(total) - 1 - span);
                }
            }
        }
        SetWindowI64(kDisplayStart, start);
        SetWindowI64(kDisplayEnd, end);
        const int64_t current = WindowI64(kDisplayCurrent);
        if (current < start || current > end)
            SetWindowI64(kDisplayCurrent, start);
    }
    // The index one past the last device names the calculation channels, as it does in the channel
    // records.
    DispDevData* cache = index == m_tree.DeviceCount() ? m_pCalcDispData.get() : GetDispData(index);
    if (cache)
        cache->SetSheetStale(1);
}

bool CAnalyseDoc::IsDeviceOpened(int index) const
{
    return index >= 0 && index < m_tree.DeviceCount() && m_tables[size_t(index)].opened;
}

// Deletes everything under the device node and builds it again from the device's display items and
// channel information.
void CAnalyseDoc::RebuildChannelNodes(int index)
{
    CTreeData* node = GetDeviceNode(index);
    CDevice* device = node ? node->Device() : nullptr;
    if (!device)
        return;
    platform::WaitCursor wait;
    // The loop relies on a deleted child unlinking itself from its parent, so that FirstChild
    // moves on.
    while (CTreeData* child = node->FirstChild())
        delete child;
    // The channels keep the decimal places of their recording: a default
    // of fewer places would hide what the recording resolves.
    const int channels = std::clamp(device->GetAmpNum(), 0, kMaxChannelsPerDevice);
    auto addChannels = [&](CTreeData* parent, int first, int count) {
        for (int i = first; i < first + count && i < channels; ++i) {
            CTreeRecord r;
            AMP_INF inf;
            // Used when the device gives no information for a channel. The node is still made, so
            // item numbers keep matching channel numbers.
            int32_t kind = TreeKind::DeviceChannelKind(-100);
            if (device->GetAmpInf(i + 1, inf)) {
                r.SetBytes(256, inf.data(), inf.size());
                kind = TreeKind::DeviceChannelKind(inf.GetAmpType());
                r.SetCheck(device->GetAmpEnable(i + 1) ? kTreeChecked : 0);
            }
            r.SetKind(kind);
            r.SetItemIndex(i + 1);
            auto* c = new CTreeData(parent, &r, node->Owner());
            c->SetName(FormatArgs("CH%d: %s", {std::to_string(i + 1), device->GetChComment(i + 1)}));
            c->FixNameDbcsTail();
        }
    };
    // The first channel not yet placed, counted from 0. Groups take channels in sequence from
    // here, so the order of the items decides which channels each one gets.
    int next = 0;
    int32_t lastKind = 0;
    for (int i = 0; i < device->GetExtendDispItemNum(); ++i) {
        tExtDispItemInf item;
        device->GetExtendDispItem(i, item);
        lastKind = item.I32(0);
        CTreeData* group = AddDeviceItemNode(*node, lastKind, platform::RawField(item.data() + 8, 64));
        if (!group)
            continue;
        // Type -4 takes all remaining channels. Types below -99 take their own count: with 20
        // channels and two such items asking for 10 and 15, the second gets 10. Other types get a
        // node but no channels.
        if (lastKind == -4) {
            addChannels(group, next, channels - next);
            next = channels;
        } else if (lastKind < -99) {
            // A count from the device is believed only up to the channels left.
            const int count = std::clamp(item.I32(4), 0, channels - next);
            addChannels(group, next, count);
            next += count;
        }
    }
    // The type is still 0 when the device lists no items; its channels then hang directly under
    // the device node.
    if (lastKind == 0)
        addChannels(node, next, channels - next);
}

// Finishes the opening of one device, in whatever order the devices arrive. Nodes and tables are
// built before the opened flag is set, because that flag lets ChannelSettingsChanged and the
// hand-on loop below use the device.
void CAnalyseDoc::DeviceOpened(int index)
{
    CTreeData* node = GetDeviceNode(index);
    CDevice* device = node ? node->Device() : nullptr;
    if (!device) {
        ShowMessage(AnalyseString(IDS_ANA_DATA_ERROR), 0x0000FFFF);
        return;
    }
    if (device->GetIndex() != index)
        ShowMessage(AnalyseString(IDS_ANA_INDEX_ERROR), 0x0000FFFF);
    node->UpdateDeviceLabel();
    RebuildChannelNodes(index);
    SetupDeviceData(index);
    m_tables[size_t(index)].opened = true;
    node->Record().SetI32(CTreeRecord::kOpened, 2);
    // Made once, at the first opening that finds a calculation object, and shared by later
    // devices. It is given -1 where a device's cache is given its index.
    if (!m_pCalcDispData && GetCalc())
        m_pCalcDispData = std::make_unique<DispDevData>(*this, -1);
    // The calculation and spectrum objects number the devices in order: a
    // device is handed on only after every device before it.
    CTreeObject* calc = m_tree.calcRoot ? m_tree.calcRoot->Object() : nullptr;
    CTreeObject* analysis = m_tree.analysisRoot ? m_tree.analysisRoot->Object() : nullptr;
    // If device 1 opens before device 0, nothing is handed on at first; when device 0 opens, both
    // follow in order. The counter is a member, so a device already passed is not added again.
    while (m_devicesHandedOn < m_tree.DeviceCount() && m_tables[size_t(m_devicesHandedOn)].opened) {
        CDevice* d = GetDevice(m_devicesHandedOn);
        if (d) {
            if (calc)
                calc->AddDevice(d);
            if (analysis)
                analysis->AddDevice(d);
            d->SetFileName(m_strDataPath.c_str());
        }
        ++m_devicesHandedOn;
    }
    if (m_nTotalSamples == 0)
        ShowMessage(AnalyseString(IDS_ANA_NO_DATA), 0x0000FFFF);
    else
        ShowMessage(FormatArgs(AnalyseString(IDS_ANA_DEVICE_OPENED), {std::to_string(index + 1)}), kGrey);

    // Both lists are recounted from scratch at each opening, which keeps a device from being
    // entered twice. Either bit of 0x6 is enough for the first list, and a type such as 0xA puts
    // the device in both.
    m_nDataTypeCountA = m_nDataTypeCountB = 0;
    m_pDataTypeNodeA.fill(nullptr);
    m_pDataTypeNodeB.fill(nullptr);
    for (int i = 0; i < m_tree.DeviceCount(); ++i) {
        CDevice* d = GetDevice(i);
        if (!d)
            continue;
        const int kinds = d->GetDeviceDataType();
        if (kinds & 0x6)
            m_pDataTypeNodeA[size_t(m_nDataTypeCountA++)] = m_tree.Slot(i).node;
        if (kinds & 0x8)
            m_pDataTypeNodeB[size_t(m_nDataTypeCountB++)] = m_tree.Slot(i).node;
    }
    RefreshWindowChannelLabels(m_tree.windowRoot);
    platform::Document::UpdateAllViews(nullptr);
}
