/*
 * Holds a spectrum sheet's state and turns it into a drawing: settings, display channels, their
 * settings dialogs, the stored cursor lines and the paint itself. Init binds an analysis object.
 * Display channels are then added and removed in step with the canvas graphs, so one 1-based
 * number addresses both. Each display channel remembers which analysis channel it has announced as
 * in use, and SyncAnalysisUse compares that with what it should show now. OnDraw copies the
 * settings to the canvas and graphs, lends each graph its wave, paints, and takes the waves back.
 */
#include "graph/DisplayDevice.h"

#include <algorithm>
#include <cstdio>

#include "analysis/AnalysisDevice.h"
#include "analysis/Wave.h"
#include "graph/DisplayBoundGraph.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDialogMaker.h"
#include "graph/DisplaySetDlg.h"
#include "graph/DrawInfo.h"
#include "graph/GraphStrings.h"
#include "graph/GraphicsGraphWave.h"
#include "platform/core/MessageTarget.h"

using platform::Rect;

// Done here because Init may already load a graph string for the default sheet name.
CDisplayDevice::CDisplayDevice() { RegisterGraphStrings(); }

CDisplayDevice::~CDisplayDevice()
{
    // The announced channel numbers are kept in the display channels, so the uses are withdrawn
    // before those are destroyed; the analysis object must still be alive at this point. The
    // dialog was given a pointer to this display and goes before the channels it may look up.
    ReleaseAnalysisUse();
    m_dialog.reset();
    m_channels.clear(); // each hides its settings first
}

int CDisplayDevice::Init(platform::MessageTarget* owner, uint32_t message, const DISP_SPECT_INF* inf,
                         CAnalysisDevice* analysis, int number)
{
    m_owner = owner;
    m_message = message;
    int result = 0;
    if (inf) {
        m_inf = *inf;
        // Settings come from project and analysis files: values that cannot
        // be used are replaced and reported, never drawn with.
        if (!m_inf.Repair())
            result = -1;
    } else {
        // Starts from a blank record, so a second Init with null leaves nothing of the earlier
        // settings. A number below 1 still gives a sheet name ending in 1.
        m_inf = DISP_SPECT_INF{};
        m_inf.SetReserved0(1);
        m_inf.SetGrid(1);
        m_inf.SetScale(1);
        m_inf.SetXAxisMode(1);
        m_inf.SetYAxisMode(1);
        m_inf.SetSheetName(LoadGraphString(IDS_GRAPH_ANALYSIS) + std::to_string(std::max(number, 1)));
        // Asked of the analysis object bound so far: a new display has none.
        m_inf.SetReadoutOn(GetOnLineMode() == CAnalysisDevice::kOnLineRecorded ? 1 : 0);
        m_inf.SetXFormat(DISP_SPECT_INF::kMaxFormat);
        m_inf.SetYFormat(DISP_SPECT_INF::kMaxFormat);
    }
    // The old uses must be withdrawn while m_analysis still points to the old object. When the
    // same object is passed again its uses are kept, and the sync below only adjusts differences.
    if (analysis != m_analysis) {
        ReleaseAnalysisUse();
        m_analysis = analysis;
    }
    SyncAnalysisUse();
    // Only the pointers are dropped, since the devices are not owned. An Init on a display already
    // in use therefore needs its devices added again.
    m_devices.clear();
    return result;
}

DISP_SPECT_INF CDisplayDevice::GetInfo() const { return m_inf; }
DISP_SPECT_INF* CDisplayDevice::GetInfo2() { return &m_inf; }

CDisplayChannel* CDisplayDevice::GetChannel(int n) const
{
    // Channel numbers start at 1. The lower bound is tested first, so the unsigned subtraction
    // cannot wrap for 0 or a negative n, and callers get null for any number outside the range.
    return n >= 1 && n <= GetChannelCount() ? m_channels[size_t(n) - 1].get() : nullptr;
}

int CDisplayDevice::SetChannelsInfoEdesEx(int index, int dataChannel, std::string_view name)
{
    // The index counts from 0 while channels count from 1, so index 0 addresses channel 1.
    CDisplayChannel* channel = GetChannel(index + 1);
    if (!channel)
        return -1;
    channel->GetChannelInfo()->SetDataChannel(dataChannel);
    channel->GetChannelInfo()->SetName(name);
    // Moves the use from the analysis channel shown before to the new one at once, without waiting
    // for the next paint.
    SyncAnalysisUse();
    return 0;
}

void CDisplayDevice::RefreshSettingDialog()
{
    if (m_dialog && m_dialog->IsWindow())
        m_dialog->Exchange(0);
}

int CDisplayDevice::AddDevice(CDevice* device)
{
    // A null device is ignored with the same result 0 as a successful addition.
    if (!device)
        return 0;
    m_devices.push_back(device);
    RefreshSettingDialog();
    return 0;
}

void CDisplayDevice::DeleteDevice(int index)
{
    // Device indexes count from 0, unlike channel numbers.
    if (index < 0 || index >= GetDeviceCount())
        return;
    m_devices.erase(m_devices.begin() + index);
    RefreshSettingDialog();
}

std::string CDisplayDevice::DefaultChannelName(int analysisChannel) const
{
    // With an analysis object the name joins its device name and the channel: a device named "Dev"
    // and channel 1 give "Dev:AS1:".
    if (!m_analysis)
        return LoadGraphString(IDS_GRAPH_ANALYSIS);
    return m_analysis->GetDeviceName() + ":AS" + std::to_string(analysisChannel) + ":";
}

void CDisplayDevice::AddChannel()
{
    DISP_SPECT_CHANNEL_INF inf;
    inf.SetI32(4, 1);
    inf.SetDataChannel(1);
    inf.SetXMode(1);
    inf.SetYMode(1);
    inf.SetI32(136, 1);
    inf.SetI32(140, 10);
    inf.SetName(DefaultChannelName(1));
    SetDispSpectInfo();
    AddChannel(&inf);
}

int CDisplayDevice::AddChannel(const DISP_SPECT_CHANNEL_INF* inf)
{
    // Both limits are tested before anything changes, because a channel without its graph would
    // shift the shared numbering of all that follow.
    if (!inf || GetChannelCount() >= kMaxChannels || m_canvas.GetGraphCount() >= CGraphicsCanvas::kMaxGraphs)
        return -1;
    // Repairs a copy, leaving the caller's record as it was.
    DISP_SPECT_CHANNEL_INF record = *inf;
    const bool valid = record.Repair();
    auto channel = std::make_unique<CDisplayChannel>();
    channel->Init(this, record);
    m_channels.push_back(std::move(channel));
    // The channel's number is the count after it was appended, so the first one becomes 1.
    m_channels.back()->SetChannel(GetChannelCount());
    // Every channel has its graph, with or without an analysis object, so
    // that channel n and graph n always go together; the wave is bound
    // only while a graph is used.
    m_canvas.CreateGraph(nullptr);
    SyncAnalysisUse();
    // Here -1 means that the channel was added with repaired values, while the -1 at the top means
    // that nothing was added. A caller that must tell them apart can compare GetChannelCount
    // before and after.
    return valid ? 0 : -1;
}

void CDisplayDevice::DeleteChannel(int n)
{
    CDisplayChannel* channel = GetChannel(n);
    if (!channel)
        return;
    // The used number is lost with the channel, so the use has to be withdrawn before the erase.
    if (m_analysis && channel->GetUsedAnalysisChannel() > 0)
        m_analysis->DisuseChannel(channel->GetUsedAnalysisChannel());
    // Later channels move down and are renumbered: with 2 of 4 deleted, the former 3 and 4 become
    // 2 and 3. Removing graph n from the canvas restores the pairing of channel and graph, so both
    // steps belong together.
    m_channels.erase(m_channels.begin() + (n - 1));
    for (int i = 1; i <= GetChannelCount(); ++i)
        m_channels[size_t(i) - 1]->SetChannel(i);
    m_canvas.Remove(n);
    // Keeps the number on the same channel after the shift: deleting 2 while it stands at 3 makes
    // it 2. If the deleted channel was itself the current one, the value falls back to -1, the
    // display dialog.
    if (m_settingChannel == n)
        m_settingChannel = -1;
    else if (m_settingChannel > n)
        --m_settingChannel;
    RefreshSettingDialog();
}

int CDisplayDevice::QueryDeleteChannel(int n)
{
    CDisplayChannel* channel = GetChannel(n);
    return channel && channel->IsUsed() ? 1 : 0;
}

int CDisplayDevice::GetChannelCount() const { return int(m_channels.size()); }

DISP_SPECT_CHANNEL_INF* CDisplayDevice::GetChannelInfo(int n)
{
    CDisplayChannel* channel = GetChannel(n);
    return channel ? channel->GetChannelInfo() : nullptr;
}

int CDisplayDevice::GetSettingChannel() const { return m_settingChannel; }

void CDisplayDevice::Post(uint32_t code, intptr_t data)
{
    // Without an owner or with message 0 the notice is dropped silently.
    if (m_owner && m_message)
        m_owner->Post(m_message, code, data);
}

void CDisplayDevice::SetDispSpectInfo()
{
    if (m_dialog)
        m_dialog->CopySheetSettings(m_inf);
}

int CDisplayDevice::ShowSetting(int n, platform::MessageTarget* parent)
{
    if (n == -1) {
        // The display dialog is created once and reused; later calls only show it again, since
        // HideSetting hides it without destroying it.
        if (!m_dialog) {
            m_dialog = CDisplayDialogMaker::Get().MakeDisplaySetDlg();
            m_dialog->Create(this, parent, m_message, m_owner);
            m_dialog->SetCallBack(CallBackFunc, this);
        }
        m_dialog->ShowWindow(true);
        m_settingChannel = -1;
    } else if (CDisplayChannel* channel = GetChannel(n)) {
        // A channel whose settings are already showing, or that fails to show them, returns 0
        // before the current setting, the parent or the notice is touched.
        if (channel->IsSettingShow() || !channel->ShowSetting(parent, m_message, m_owner))
            return 0;
        SetDispSpectInfo();
        m_settingChannel = n;
    } else {
        return 0;
    }
    m_settingsParent = parent;
    Post(kNoticeSettingShown, m_settingChannel);
    return 1;
}

int CDisplayDevice::ShowSettingModeEdesEx(int n, platform::MessageTarget* parent)
{
    if (n == -1) {
        // This modal dialog is a local object separate from m_dialog and ends with the call, so
        // GetSettingDialog never returns it and m_settingChannel stays unchanged.
        std::unique_ptr<CDisplaySetDlg> dialog = CDisplayDialogMaker::Get().MakeDisplaySetDlg();
        dialog->SetCallBack(CallBackFunc, this);
        dialog->DoModal(this, parent, m_message, m_owner);
        return 1;
    }
    CDisplayChannel* channel = GetChannel(n);
    if (!channel || channel->IsSettingShow() || !channel->ShowSetting(parent, m_message, m_owner))
        return 0;
    SetDispSpectInfo();
    m_settingChannel = n;
    m_settingsParent = parent;
    return 1;
}

int CDisplayDevice::HideSetting()
{
    // m_settingChannel decides what gets hidden. A channel that refuses to hide leaves it
    // unchanged and gives 0; a number without a channel, such as the initial 0, hides nothing and
    // still ends at -1 with result 1.
    if (m_settingChannel == -1) {
        if (m_dialog && m_dialog->IsWindow())
            m_dialog->ShowWindow(false);
    } else if (CDisplayChannel* channel = GetChannel(m_settingChannel)) {
        if (!channel->HideSetting())
            return 0;
    }
    m_settingChannel = -1;
    return 1;
}

int CDisplayDevice::GetSettingSize(CSize& size)
{
    if (m_settingChannel == -1)
        return m_dialog && m_dialog->GetClientSize(size) ? 1 : 0;
    CDisplayChannel* channel = GetChannel(m_settingChannel);
    return channel ? channel->GetSettingSize(size) : 0;
}

// GetGraphSize counts graphs from 0, whereas GetGraph on the same canvas is called with numbers
// from 1.
int CDisplayDevice::GetChannelRect(int n, Rect& rect) { return m_canvas.GetGraphSize(n - 1, rect); }

int CDisplayDevice::GetAnalysisDispThumbNail() const
{
    return m_analysis ? m_analysis->GetInfo2()->GetThumbnail() : 0;
}

int64_t CDisplayDevice::GetAnalysisThumbNailPoint(int n, int kind)
{
    CDisplayChannel* channel = GetChannel(n);
    if (!m_analysis || !channel)
        return -1;
    const int ch = channel->GetDataChannelNumber();
    // Kind 1 asks for the start point and 2 for the end point; any other kind gives the cursor
    // point.
    if (kind == 1)
        return m_analysis->GetAnalysisStartPoint(ch);
    if (kind == 2)
        return m_analysis->GetAnalysisEndPoint(ch);
    return m_analysis->GetAnalysisDCursorPoint(ch);
}

int CDisplayDevice::GetOnLineMode() const { return m_analysis ? m_analysis->GetOnLineMode() : 0; }

int CDisplayDevice::CallBackFunc(uint32_t code, intptr_t data, void* object)
{
    // Dialogs call back through this static function, so object must be the CDisplayDevice pointer
    // handed to SetCallBack; null gives 0.
    return object ? static_cast<CDisplayDevice*>(object)->CallBackProc(code, data) : 0;
}

int CDisplayDevice::CallBackProc(uint32_t code, intptr_t data)
{
    // The channel is added before the notice is passed on, so an owner handling it already finds
    // the new channel.
    if (code == kNoticeChannelAdded)
        AddChannel();
    Post(code, data);
    return 0;
}

void CDisplayDevice::SyncAnalysisUse()
{
    for (const auto& channel : m_channels) {
        // Becomes 0 when there is no analysis object or it no longer has the channel, so a deleted
        // analysis channel counts as nothing shown.
        const int shown = m_analysis && m_analysis->GetChannelInfo(channel->GetDataChannelNumber())
                              ? channel->GetDataChannelNumber()
                              : 0;
        const int used = channel->GetUsedAnalysisChannel();
        // Unchanged channels are skipped, which makes it possible to call this on every paint
        // without announcing the same use again. A change from 1 to 3 withdraws 1, announces 3 and
        // remembers 3 for the next comparison.
        if (shown == used)
            continue;
        if (m_analysis && used > 0)
            m_analysis->DisuseChannel(used);
        // A positive number can only come from an existing analysis object, so no further null
        // test is needed.
        if (shown > 0)
            m_analysis->SetOnChannel(shown);
        channel->SetUsedAnalysisChannel(shown);
    }
}

void CDisplayDevice::ReleaseAnalysisUse()
{
    for (const auto& channel : m_channels) {
        if (m_analysis && channel->GetUsedAnalysisChannel() > 0)
            m_analysis->DisuseChannel(channel->GetUsedAnalysisChannel());
        // Zeroing the number makes a second release harmless and lets the next SyncAnalysisUse
        // announce everything afresh, possibly to another object.
        channel->SetUsedAnalysisChannel(0);
    }
}

std::vector<uint8_t> CDisplayDevice::StoreCursorLines() const
{
    // The layout is a 4-byte little-endian count followed by records of fixed size; two lines of
    // 32 bytes take 68 bytes.
    std::vector<uint8_t> bytes(4 + m_cursors.size() * DISP_CURSOL_ARR::kStoredSize);
    platform::PutU32LE(bytes.data(), uint32_t(m_cursors.size()));
    for (size_t i = 0; i < m_cursors.size(); ++i)
        m_cursors[i].Store(bytes.data() + 4 + i * DISP_CURSOL_ARR::kStoredSize);
    return bytes;
}

bool CDisplayDevice::LoadCursorLines(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4)
        return false;
    // The count is untrusted input held in 64 bits. Dividing the remaining size bounds it before
    // the multiplication, and the second test demands an exact fit: with 32-byte records, 68 bytes
    // and count 2 pass, while 70 bytes with count 2 are refused.
    const uint64_t count = platform::GetU32LE(bytes);
    if (count > (size - 4) / DISP_CURSOL_ARR::kStoredSize || 4 + count * DISP_CURSOL_ARR::kStoredSize != size)
        return false;
    std::vector<DISP_CURSOL_ARR> lines;
    for (uint64_t i = 0; i < count; ++i)
        lines.push_back(DISP_CURSOL_ARR::Load(bytes + 4 + i * DISP_CURSOL_ARR::kStoredSize));
    m_cursors = std::move(lines);
    return true;
}

// --- drawing -----------------------------------------------------------------------------

void CDisplayDevice::OnDraw(CDrawInfo* info)
{
    if (!info || !info->GetDC())
        return;
    // Analysis channels may have come or gone since the last paint, so the uses are brought up to
    // date first.
    SyncAnalysisUse();
    m_canvas.SetBackColor(info->GetBackColor());
    m_canvas.SetTitleBarBackColor(info->GetTitleBarBackColor());
    m_canvas.SetTitleBarHeight(info->GetTitleBarHeight());
    m_canvas.SetTitleBarFontColor(info->GetTitleBarFontColor());
    m_canvas.SetLargeFont(info->GetLargeFont());
    m_canvas.SetMiddleFont(info->GetMediumFont());
    m_canvas.SetSeparateLineSize(info->GetBorderLineSize());
    m_canvas.SetLabelFontColor(info->GetLabelFontColor());
    m_canvas.SetSheetName(m_inf.GetSheetName());
    m_canvas.SetFrameColor(info->GetFrameLineColor());
    m_canvas.SetOverwriting(m_inf.GetCascade());
    m_canvas.SetAlpha(m_inf.GetTransparency());
    m_canvas.SetTitleBarOnOff(info->GetTitleBarVisible());
    m_canvas.SetFrameLineOnOff(info->GetFrameLineVisible());
    m_canvas.SetTitleInfoOnOff(info->GetDrawTitleInfo());
    const int graphs = m_canvas.GetGraphCount();
    // Becomes the number of the first visible graph and stays 0 when none is visible; it supplies
    // the cursors' first placement and the analysis figures for the whole sheet.
    int reference = 0;
    for (int i = 1; i <= graphs; ++i) {
        m_canvas.GetGraph(i)->SetVisible(info->GetChannelVisible(i));
        if (reference == 0 && info->GetChannelVisible(i) == 1)
            reference = i;
    }
    // The bands are known before the first paint, so that a new display
    // places its cursors at its first drawing.
    m_canvas.Layout(info->GetSheetRect());
    if (m_cursorLineIndex == -1 && reference > 0)
        SetInitCursorPoint(reference);

    // Cleared first so that figures from an earlier paint do not remain when there is no analysis
    // object or no visible graph.
    m_canvas.SetAnalysisDataClear();
    CDisplayChannel* referenceChannel = GetChannel(reference);
    if (m_analysis && referenceChannel) {
        const int ch = referenceChannel->GetDataChannelNumber();
        m_canvas.SetAnalysisDataSize(m_analysis->GetAnalysisDataSize(ch));
        m_canvas.SetAnalysisFrameSize(m_analysis->GetAnalysisFrameSize(ch));
        m_canvas.SetAnalysisTotalSize(m_analysis->GetAnalysisTotalSize(ch));
        const int overlap = m_analysis->GetAnalysisOverlap(ch);
        // The canvas receives the complement of the overlap: 75 is passed as 25. A negative value
        // is passed through unchanged instead of becoming a number above 100.
        m_canvas.SetAnalysisOverlap(overlap < 0 ? overlap : 100 - overlap);
        m_canvas.SetAnalysisAverageCount(m_analysis->GetAnalysisAverageCount(ch));
    }

    const int scaleMode = m_inf.GetScale() == 1 ? SCALE_SHOW_ALL : SCALE_SHOW_NONE;
    for (int i = 1; i <= graphs; ++i) {
        CGraphicsGraphWave* graph = m_canvas.GetGraph(i);
        CDisplayChannel* channel = GetChannel(i);
        const ANA_CHANNEL_INF* ana =
            m_analysis && channel ? m_analysis->GetChannelInfo(channel->GetDataChannelNumber()) : nullptr;
        if (!ana) {
            graph->SetWave(nullptr); // nothing to show: the graph draws nothing
            continue;
        }
        const DISP_SPECT_CHANNEL_INF* inf = channel->GetChannelInfo();
        graph->SetWave(m_analysis->GetWaveData(channel->GetDataChannelNumber()));
        graph->SetLabelFontColor(info->GetLabelFontColor());
        graph->SetLineThickness(info->GetLineThickness());
        graph->SetLineColor(ana->GetColour());
        graph->SetComment(inf->GetName());
        graph->SetWindowName(m_analysis->GetWindowName(ana->GetWindow()));
        graph->SetFftType(ana->GetType());
        graph->SetPrinterMode(info->GetPrinterMode());
        graph->SetPrinterScale(info->GetPrinterScale());
        graph->SetScaleShowModeX(scaleMode);
        graph->SetScaleShowModeY(scaleMode);
        graph->SetScaleShowModeMax(scaleMode);
        graph->SetShowGrid(m_inf.GetGrid() == 1 ? 1 : 0);
        SetDispScaleModeX(inf, graph);
        SetDispScaleModeY(ana, inf, graph);
        // A hidden graph has its wave and scales set but needs no cursor work, as that depends on
        // the band it is drawn in.
        if (!graph->GetVisible())
            continue;
        graph->SetCursorVisible(m_inf.GetReadoutOn() != 0 ? 1 : 0);
        graph->SetCursorColor(info->GetCursorColor());
        graph->SetCursorStyleColor1(info->GetCursorStyleColor1());
        graph->SetCursorStyleColor2(info->GetCursorStyleColor2());
        graph->SetCursorStyleColor3(info->GetCursorStyleColor3());
        graph->SetCursorInfo(&m_cursors);
        graph->SetCursorStyle(m_inf.GetCursorFlags());
        Rect band;
        // The band comes from the Layout call above, so the cursor columns stored in the channel
        // match the sheet rectangle painted now.
        GetChannelRect(i, band);
        graph->GetCursorInfo(&m_cursors, band);
        channel->SetChannelCursorPoint(1, graph->GetDrawCursorLine(band, 1));
        channel->SetChannelCursorPoint(2, graph->GetDrawCursorLine(band, 2));
        const std::vector<DISP_CURSOR_SAVE> saved = inf->GetSavedList();
        graph->SetCursorSaveInfo(saved.data(), int(saved.size()));
    }
    // A format below 0 or above kMaxFormat is drawn as kMaxFormat, because the settings can be
    // changed through GetInfo2 after Init repaired them.
    auto format = [](int32_t f) { return f < 0 || f > DISP_SPECT_INF::kMaxFormat ? DISP_SPECT_INF::kMaxFormat : f; };
    m_canvas.Draw(*info->GetDC(), info->GetSheetRect(), format(m_inf.GetXFormat()), format(m_inf.GetYFormat()));
    // Takes back the waves lent for this paint, including those of hidden graphs, since the
    // analysis object may free a wave before the next one.
    for (int i = 1; i <= graphs; ++i)
        m_canvas.GetGraph(i)->SetWave(nullptr);
}

void CDisplayDevice::SetDispScaleModeX(const DISP_SPECT_CHANNEL_INF* inf, CGraphicsGraphWave* graph)
{
    // Two independent choices are packed into the mode: 4 and 5 are logarithmic, 2 and 5 use the
    // stored limits. Thus 5 is both, 4 is logarithmic with automatic limits, and any value other
    // than 2, 4 and 5 is linear and automatic.
    const int mode = inf->GetXMode();
    const bool log = mode == 4 || mode == 5;
    const bool preset = mode == 2 || mode == 5;
    graph->SetScaleModeX(log ? SCALE_MODE_LOG : SCALE_MODE_LINEAR);
    graph->SetScaleShowValueModeX(preset ? SCALE_VALUE_SPECIFIED : SCALE_VALUE_AUTO);
    if (preset) {
        graph->SetSpecificationMaxValueX(inf->GetXMax());
        graph->SetSpecificationMinValueX(inf->GetXMin());
    }
}

void CDisplayDevice::SetDispScaleModeY(const ANA_CHANNEL_INF* ana, const DISP_SPECT_CHANNEL_INF* inf,
                                       CGraphicsGraphWave* graph)
{
    // Modes 2 and 5 take the limits stored with the display channel, 3 and 6 those of the analysis
    // channel, 4 is logarithmic and automatic, and 7 and 8 fit Y to the X range shown. Mode 1 and
    // unknown values end in the default, linear and automatic.
    const int mode = inf->GetYMode();
    const bool presetX = inf->GetXMode() == 2 || inf->GetXMode() == 5;
    // Takes the maximum before the minimum; swapping them at a call would compile unnoticed.
    auto specified = [&](int scale, double max, double min) {
        graph->SetScaleModeY(scale);
        graph->SetScaleShowValueModeY(SCALE_VALUE_SPECIFIED);
        graph->SetSpecificationMaxValueY(max);
        graph->SetSpecificationMinValueY(min);
    };
    // Lets Y be found from the part of the wave between the X limits. SetSpecificationMaxMin is
    // given the minimum first, the reverse of the order used by the helper above.
    auto inXRange = [&](int scale) {
        graph->SetSpecificationMaxMin(inf->GetXMin(), inf->GetXMax());
        graph->SetScaleModeY(scale);
        graph->SetScaleShowValueModeY(SCALE_VALUE_AUTO_IN_X_RANGE);
        graph->SetSpecificationMaxValueX(inf->GetXMax());
        graph->SetSpecificationMinValueX(inf->GetXMin());
    };
    switch (mode) {
    case 2: specified(SCALE_MODE_LINEAR, inf->GetYMax(), inf->GetYMin()); break;
    case 3: specified(SCALE_MODE_LINEAR, ana->GetDispMax(), ana->GetDispMin()); break;
    case 4:
        graph->SetScaleModeY(SCALE_MODE_LOG);
        graph->SetScaleShowValueModeY(SCALE_VALUE_AUTO);
        break;
    case 5: specified(SCALE_MODE_LOG, inf->GetYMax(), inf->GetYMin()); break;
    case 6: specified(SCALE_MODE_LOG, ana->GetDispMax(), ana->GetDispMin()); break;
    case 7:
        // Only a preset X axis gives a range to search; otherwise this mode behaves like the
        // default.
        if (presetX) {
            inXRange(SCALE_MODE_LINEAR);
            break;
        }
        graph->SetScaleModeY(SCALE_MODE_LINEAR);
        graph->SetScaleShowValueModeY(SCALE_VALUE_AUTO);
        break;
    case 8:
        // With the X axis automatic the maximum is the whole wave's.
        if (presetX)
            inXRange(SCALE_MODE_LOG);
        else {
            // Unlike the preset case, SetSpecificationMaxMin is not called here, though the value
            // mode is the same.
            graph->SetScaleModeY(SCALE_MODE_LOG);
            graph->SetScaleShowValueModeY(SCALE_VALUE_AUTO_IN_X_RANGE);
            graph->SetSpecificationMaxValueX(inf->GetXMax());
            graph->SetSpecificationMinValueX(inf->GetXMin());
        }
        break;
    default:
        graph->SetScaleModeY(SCALE_MODE_LINEAR);
        graph->SetScaleShowValueModeY(SCALE_VALUE_AUTO);
        break;
    }
}
