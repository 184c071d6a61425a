/*
 * Shows a dialog for picking channels, a range and output options, and runs the conversion of one
 * recording, or of a folder of them, into CSV text. The devices and calculation objects are either
 * borrowed through SetSource or built by OpenFile, which owns them. The selection lives as marks
 * in the item data of those objects, and the two channel lists are views of these marks. m_axis
 * chooses between rows over time, written by CConvCSV, and spectra, written by the analysis
 * object, and it changes what m_rangeKind and m_rangeSource mean. OnExecute reads the controls,
 * then RunOne or RunAll works between StartRun and EndRun while Progress lets events in, so that a
 * stop message can set m_stop.
 */
#include "app/export/ConvCsvDlg.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "analysis/AnalysisDevice.h"
#include "app/export/ConvCsvRange.h"
#include "app/export/CsvProgressWindow.h"
#include "app/export/CsvText.h"
#include "app/export/ExportPaths.h"
#include "app/export/ExportStrings.h"
#include "app/export/SdfSettings.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "framework/Settings.h"
#include "framework/Texts.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/UiStrings.h"

namespace {

using platform::ControlKind;
using platform::Notify;
using platform::Place;

constexpr uint32_t kYellow = 0x00FFFF; // the pressed separator button

// Events are let through while a run converts at most this often.
constexpr int64_t kPumpIntervalMs = 50;

// Fills a short pattern with one number: "CH%03d" with 7 gives "CH007". snprintf cuts a result
// longer than 31 characters instead of running past the buffer.
std::string Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Shows a message box and returns the button pressed. The first "%s" of the text is replaced by
// hand, not by printf, so a percent sign in a file name stays plain text.
int Ask(uint32_t id, uint32_t style, const std::string& arg = {})
{
    std::string text = ExportString(id);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, arg);
    return platform::GetUi().MessageBox(text, ExportString(IDS_CSV_TITLE), style);
}

// For messages with nothing to decide: there is just an OK button, so the answer is dropped.
void Tell(uint32_t id, uint32_t icon = platform::MB_ICONWARNING) { Ask(id, platform::MB_OK | icon); }

// A destination typed with the extension ".csv" in any letter case is
// written as typed; another name takes ".CSV" for its extension.
std::string CsvDestination(const std::string& typed)
{
    // A name shorter than four characters has no room for ".csv"; the empty result fails the size
    // test below, which keeps the indexing in bounds.
    const std::string ext = typed.size() >= 4 ? typed.substr(typed.size() - 4) : std::string();
    // Setting bit 0x20 folds an ASCII capital to its small letter ('C' 0x43 becomes 'c' 0x63), so
    // "run.Csv" passes and is kept, while "run.txt" goes on to ChangeExtension.
    const bool csv = ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 's' &&
                     (ext[3] | 0x20) == 'v';
    return csv ? typed : CConvCSV::ChangeExtension(typed, ".CSV");
}

// Packs a list entry into one item value, the source in the upper 16 bits and the channel in the
// lower 16: device index 2, channel 5 gives 0x00020005. Sources that are not devices are negative,
// so -1 is stored as 0xFFFF.
uintptr_t KeyOf(int source, int ch) { return uintptr_t((uint32_t(source) << 16) | (uint32_t(ch) & 0xFFFFu)); }
// The step through int16_t brings the sign back: 0xFFFF becomes -1 again, not 65535. Without it
// such an entry would be used as a device index.
int SourceOfKey(uintptr_t key) { return int(int16_t(uint16_t(uint32_t(key) >> 16))); }
int ChannelOfKey(uintptr_t key) { return int(uint32_t(key) & 0xFFFFu); }

// The selected list: device entries in ascending key order, then the
// entries of the other sources by channel.
bool Before(int sa, int ca, int sb, int cb)
{
    // One of the two is a device and the other is not: the device goes first.
    if ((sa >= 0) != (sb >= 0))
        return sa >= 0;
    // The source fills the upper half of the key, so this orders by device and then by channel:
    // device 0, channel 9 comes before device 1, channel 1.
    if (sa >= 0)
        return KeyOf(sa, ca) < KeyOf(sb, cb);
    // On equal channels the higher source number goes first. Two equal entries give false both
    // ways, as an ordering must.
    return ca != cb ? ca < cb : sa > sb;
}

// Both kinds of slash count as an ending already present. An empty path stays empty; adding a
// slash would turn it into the root folder.
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

// A path's folder with its separator ("/data/run.smf" gives "/data/").
std::string FolderOf(const std::string& path)
{
    // An existing folder is kept whole. Anything else is taken for a file name, and its last part
    // is dropped.
    if (platform::IsDirectory(path))
        return WithSlash(path);
    const std::string dir = platform::FileDir(path);
    return dir.empty() ? std::string() : WithSlash(dir);
}

// Joins the day of one picker with the clock time of another. A tm counts years from 1900 and
// months from 0, so March 2024 is stored as 124 and 2.
std::tm TmOf(const platform::DateTime& date, const platform::DateTime& time)
{
    std::tm t{};
    t.tm_year = date.year - 1900;
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    t.tm_hour = time.hour;
    t.tm_min = time.minute;
    t.tm_sec = time.second;
    return t;
}

// The way back from TmOf, with the same offsets: 124 and 2 become year 2024, month 3.
platform::DateTime DateTimeOf(const std::tm& t)
{
    return platform::DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

} // namespace

CConvCsvDlg::CConvCsvDlg() : Dialog(ExportString(IDS_CSV_TITLE)) {}

// A progress window still present is closed before the recording's objects are released.
CConvCsvDlg::~CConvCsvDlg()
{
    if (m_progress)
        m_progress->Close();
    ReleaseObjects();
}

// The caption follows the rule of CConvCSV::Separator: where the decimal mark is not a point, the
// button names the semicolon.
std::string CConvCsvDlg::CommaCaption()
{
    return ExportString(GetDecimalPointCode() == '.' ? IDS_CSV_COMMA : IDS_CSV_SEMICOLON);
}

// ---- the objects -------------------------------------------------------------------

void CConvCsvDlg::SetSource(int deviceCount, CDevice* const* devices, CCalc* calc, std::array<int64_t, 2> displayed,
                            std::array<int64_t, 2> cursors, int rangeSource, const CDataPubMeas& meas,
                            const CDataPubTrig& trig, const CDataPubAlrm& alrm, CAnalysisDevice* analysis,
                            const std::string& sourcePath)
{
    // Releases what OpenFile may have built earlier. This has to come first, since it also clears
    // the members that are filled in below.
    ReleaseObjects();
    // The pointers are borrowed: they are not entered in m_ownDevices, so ReleaseObjects forgets
    // them without destroying them, and the caller must keep them alive while the dialog uses
    // them. Null entries keep their place, because the index gives the device number. A negative
    // count is taken as 0.
    m_devices.assign(devices, devices + std::max(0, deviceCount));
    m_calc = calc;
    m_analysis = analysis;
    m_meas = meas;
    m_trig = trig;
    m_alrm = alrm;
    m_displayed = displayed;
    m_cursors = cursors;
    // The value is a row of the range source list: 0 typed by the user, 1 the displayed range, 2
    // the cursors. Clamping keeps it on one of these rows.
    m_rangeSource = std::clamp(rangeSource, 0, 2);
    // Set after ReleaseObjects, which clears it. It enables the list of range sources, since the
    // displayed range and the cursors come from the calling window.
    m_fromWindow = true;
    int64_t samples = 0;
    std::optional<int64_t> start;
    CDevice* first = nullptr;
    for (CDevice* d : m_devices) {
        if (!d)
            continue;
        // FillSources and FillSelected list devices whose own mark is 1. The channel marks are
        // left as the caller set them, so an existing selection shows up in the selected list.
        d->SetItemData(1u);
        // Devices may differ in length; the longest one sets the range on offer.
        samples = std::max(samples, d->GetSampleCount());
        // The recording start is taken from the first device present, even when that device yields
        // no usable date.
        if (!first) {
            first = d;
            start = CConvCSV::CalendarSeconds(d->GetRecStartTime());
        }
    }
    ApplyFileObjects(samples, start);
    m_source = sourcePath;
    m_destination = CConvCSV::ChangeExtension(sourcePath, ".CSV");
}

// A recording without samples keeps its count of 0: no range of it can be
// converted.
void CConvCsvDlg::ApplyFileObjects(int64_t samples, std::optional<int64_t> start)
{
    // A negative count is treated like an empty recording.
    m_sampleCount = std::max<int64_t>(0, samples);
    m_recStart = start;
    // The range starts as the whole recording.
    m_first = 0;
    // With 1000 samples this is 999. With none it is 0, which lies above the last valid index of
    // -1, so the range check in RunOne refuses the run.
    m_last = std::max<int64_t>(0, m_sampleCount - 1);
}

// Frees what OpenFile built and forgets what SetSource lent. Both begin with it, so a new
// recording starts from empty members.
void CConvCsvDlg::ReleaseObjects()
{
    // The calculation and spectrum objects read the devices: they go first.
    m_ownAnalysis.reset();
    // A borrowed calculation object is not held here, so this frees just the one made from the
    // settings file.
    m_ownCalc.reset();
    // Empty slots belong to device codes that were passed over, or to devices not yet made when
    // opening failed.
    for (CDevice* d : m_ownDevices)
        if (d)
            d->Destroy();
    m_ownDevices.clear();
    // m_devices may hold the same pointers as m_ownDevices, which have just been destroyed, so it
    // must not outlive them.
    m_devices.clear();
    m_calc = nullptr;
    m_analysis = nullptr;
    m_fromWindow = false;
}

int64_t CConvCsvDlg::IntervalUs() const { return CConvCSV::IntervalUs(m_meas); }

// Opens a recording by name and builds the objects to convert it. They are collected in the m_own
// members and handed to m_devices, m_calc and m_analysis at the end, once everything has
// succeeded. The previous recording is released first, so after a failure none is loaded.
bool CConvCsvDlg::OpenFile(const std::string& path)
{
    ReleaseObjects();
    // Shared exit for failures: the reason goes to the log, the user gets the general message, and
    // partly built objects are released before the box is shown.
    auto fail = [&](uint32_t message, const std::string& why) {
        PutLog("CSV conversion: %s: %s\n", path.c_str(), why.c_str());
        ReleaseObjects();
        Tell(message);
        return false;
    };
    CMeasureFile file;
    if (!file.Open(path.c_str()))
        return fail(IDS_CSV_OPEN_FAILED, file.GetErrorText());
    // Fills m_meas, from which the sampling period is taken below and IntervalUs is worked out
    // later.
    if (!file.GetConfig(m_meas, m_trig, m_alrm))
        return fail(IDS_CSV_OPEN_FAILED, file.GetErrorText());
    // The calculation and analysis objects come from the recording's settings. Either may be
    // missing, so each later use tests the pointer.
    CSdfSettings settings;
    settings.ReadFor(path);
    m_ownCalc = settings.MakeCalc();
    m_ownAnalysis = settings.MakeAnalysis(this, kAnalysisNotice);

    const int n = std::max(0, file.GetDeviceNum());
    const uint32_t interval = m_meas.GetPeriodMicroseconds();
    // All slots exist from the start, holding null, so a device keeps the index it has in the file
    // even when an earlier one is passed over.
    m_ownDevices.assign(size_t(n), nullptr);
    int64_t samples = 0;
    std::optional<int64_t> start;
    bool first = true;
    for (int i = 0; i < n; ++i) {
        const int32_t code = file.GetDeviceType(i);
        // A slot without a valid type code is not an error: it stays null, and the loops over
        // devices skip it.
        if (code <= 0)
            continue;
        CDevice* d = CMeasureFile::GetDeviceFactory()(code);
        if (!d)
            return fail(IDS_CSV_DEVICE_NOT_OPEN, "no device of code " + std::to_string(code));
        // Stored before it is opened, so that the ReleaseObjects call in fail destroys it when
        // Open does not succeed. Setting it afterwards would leak the device on that path.
        m_ownDevices[size_t(i)] = d;
        if (!d->Open(file, i, nullptr, 0, interval, 0, 0))
            return fail(IDS_CSV_DEVICE_NOT_OPEN, "device " + std::to_string(i + 1) + " cannot be read");
        // The device is marked to appear in the source list, and its channels are cleared, so a
        // file opened here starts with nothing selected.
        d->SetItemData(1u);
        for (int ch = 1; ch <= d->GetAmpNum(); ++ch)
            d->SetItemData(ch, 0u);
        samples = std::max(samples, d->GetSampleCount());
        if (first) {
            first = false;
            start = CConvCSV::CalendarSeconds(d->GetRecStartTime());
        }
        // Both objects are given every opened device before their sampling rate is set and their
        // processing starts below.
        if (m_ownCalc)
            m_ownCalc->AddDevice(d);
        if (m_ownAnalysis)
            m_ownAnalysis->AddDevice(d);
    }
    file.Close();
    // The interval is the sampling period in microseconds. It is set before ResetCalc, and the
    // channels start unselected like those of the devices.
    if (m_ownCalc) {
        m_ownCalc->SetSamplingRate(interval);
        for (int ch = 1; ch <= m_ownCalc->GetCalcChNum(); ++ch)
            m_ownCalc->SetItemData(ch, 0u);
        m_ownCalc->ResetCalc();
    }
    if (m_ownAnalysis) {
        m_ownAnalysis->SetSamplingRate(interval);
        for (int ch = 1; ch <= m_ownAnalysis->GetChannelCount(); ++ch)
            m_ownAnalysis->SetItemData(ch, 0);
        // The spectra are computed at the stored analysis cursor.
        m_ownAnalysis->DoProcess(m_ownAnalysis->GetAnalysisDCursorPoint(1));
    }
    // m_devices receives copies of the pointers while m_ownDevices keeps the ownership;
    // ReleaseObjects destroys through the latter, so each device is destroyed once.
    m_devices = m_ownDevices;
    m_calc = m_ownCalc.get();
    m_analysis = m_ownAnalysis.get();
    ApplyFileObjects(samples, start);
    m_source = path;
    m_destination = CConvCSV::ChangeExtension(path, ".CSV");
    // An earlier consent to overwrite was for another destination; the name just derived needs its
    // own question.
    m_overwriteConfirmed = 0;
    return true;
}

// Removes the selection from the objects themselves. They may belong to the window that called
// SetSource, where marks left behind would outlast this dialog.
void CConvCsvDlg::ClearMarks()
{
    for (CDevice* d : m_devices) {
        if (!d)
            continue;
        d->SetItemData(0u);
        for (int ch = 1; ch <= d->GetAmpNum(); ++ch)
            d->SetItemData(ch, 0u);
    }
    for (int ch = 1; m_calc && ch <= m_calc->GetCalcChNum(); ++ch)
        m_calc->SetItemData(ch, 0u);
    for (int ch = 1; m_analysis && ch <= m_analysis->GetChannelCount(); ++ch)
        m_analysis->SetItemData(ch, 0);
}

// ---- building --------------------------------------------------------------------------

void CConvCsvDlg::OnCreateControls()
{
    auto text = [](uint32_t id) { return ExportString(id); };
    // A Place is row, column, then rows and columns covered: the channel list at 4, 0, 4, 2 fills
    // rows 4 to 7 beside the four buttons in column 2. Fixed labels take 0 and negative numbers,
    // as no code here addresses them afterwards.
    AddControl(0, ControlKind::Static, text(IDS_CSV_SOURCE_LABEL), Place{0, 0});
    AddControl(IDC_SOURCE, ControlKind::Edit, {}, Place{0, 1, 1, 4});
    AddControl(IDC_BROWSE_SOURCE, ControlKind::Button, text(IDS_CSV_BROWSE), Place{0, 5});
    AddControl(-1, ControlKind::Static, text(IDS_CSV_DESTINATION_LABEL), Place{1, 0});
    AddControl(IDC_DESTINATION, ControlKind::Edit, {}, Place{1, 1, 1, 4});
    AddControl(IDC_BROWSE_DESTINATION, ControlKind::Button, text(IDS_CSV_BROWSE), Place{1, 5});
    AddControl(IDC_ALL, ControlKind::CheckBox, text(IDS_CSV_ALL), Place{2, 0});
    // kGroup opens a new set of radio buttons. Each pair needs it on its first button, or choosing
    // a separator would also clear the axis or the kind of values.
    AddControl(IDC_TIME_AXIS, ControlKind::Radio, text(IDS_CSV_TIME_AXIS), Place{2, 1}, kGroup);
    AddControl(IDC_FREQUENCY_AXIS, ControlKind::Radio, text(IDS_CSV_FREQUENCY_AXIS), Place{2, 2});

    AddControl(-2, ControlKind::Static, text(IDS_CSV_CHANNELS_LABEL), Place{3, 0});
    AddControl(IDC_SOURCES, ControlKind::DropList, {}, Place{3, 1});
    AddControl(-3, ControlKind::Static, text(IDS_CSV_SELECTED_LABEL), Place{3, 3});
    AddControl(IDC_CHANNELS, ControlKind::ListBox, {}, Place{4, 0, 4, 2});
    AddControl(IDC_ADD, ControlKind::Button, text(IDS_CSV_ADD), Place{4, 2});
    AddControl(IDC_DELETE, ControlKind::Button, text(IDS_CSV_DELETE), Place{5, 2});
    AddControl(IDC_ADD_ALL, ControlKind::Button, text(IDS_CSV_ADD_ALL), Place{6, 2});
    AddControl(IDC_DELETE_ALL, ControlKind::Button, text(IDS_CSV_DELETE_ALL), Place{7, 2});
    AddControl(IDC_SELECTED, ControlKind::ListBox, {}, Place{4, 3, 4, 3});

    AddControl(-4, ControlKind::Static, text(IDS_CSV_RANGE_SOURCE_LABEL), Place{8, 0});
    AddControl(IDC_RANGE_SOURCE, ControlKind::DropList, {}, Place{8, 1});
    AddControl(-5, ControlKind::Static, text(IDS_CSV_RANGE_KIND_LABEL), Place{8, 2});
    AddControl(IDC_RANGE_KIND, ControlKind::DropList, {}, Place{8, 3, 1, 2});
    AddControl(-6, ControlKind::Static, text(IDS_CSV_RANGE_LABEL), Place{9, 0});
    AddControl(IDC_FROM, ControlKind::Edit, {}, Place{9, 1});
    AddControl(IDC_DASH, ControlKind::Static, "-", Place{9, 2});
    AddControl(IDC_TO, ControlKind::Edit, {}, Place{9, 3});
    AddControl(IDC_AVAILABLE, ControlKind::Static, {}, Place{9, 4, 1, 2});
    // The date fields start hidden. ShowRangeControls swaps them with IDC_FROM, IDC_TO and the
    // dash when the date form is chosen on the time axis.
    AddControl(IDC_FROM_DATE, ControlKind::DateTime, {}, Place{10, 1}, kHidden);
    AddControl(IDC_FROM_TIME, ControlKind::DateTime, {}, Place{10, 2}, kHidden);
    AddControl(IDC_FROM_MS, ControlKind::Edit, {}, Place{10, 3}, kHidden);
    AddControl(IDC_TO_DATE, ControlKind::DateTime, {}, Place{11, 1}, kHidden);
    AddControl(IDC_TO_TIME, ControlKind::DateTime, {}, Place{11, 2}, kHidden);
    AddControl(IDC_TO_MS, ControlKind::Edit, {}, Place{11, 3}, kHidden);

    AddControl(-7, ControlKind::Static, text(IDS_CSV_STEP_LABEL), Place{12, 0});
    AddControl(IDC_STEP, ControlKind::Edit, {}, Place{12, 1});
    AddControl(-8, ControlKind::Static, text(IDS_CSV_THINNING_LABEL), Place{12, 2});
    AddControl(IDC_THINNING, ControlKind::DropList, {}, Place{12, 3});
    AddControl(-9, ControlKind::Static, text(IDS_CSV_TIME_LABEL), Place{13, 0});
    AddControl(IDC_TIME_INFO, ControlKind::DropList, {}, Place{13, 1, 1, 2});
    AddControl(IDC_HEADER, ControlKind::CheckBox, text(IDS_CSV_HEADER), Place{13, 3, 1, 3});
    AddControl(-10, ControlKind::Static, text(IDS_CSV_SEPARATOR_LABEL), Place{14, 0});
    AddControl(IDC_COMMA, ControlKind::Radio, CommaCaption(), Place{14, 1}, kGroup);
    AddControl(IDC_TAB, ControlKind::Radio, text(IDS_CSV_TAB), Place{14, 2});
    AddControl(IDC_PHYSICAL, ControlKind::Radio, text(IDS_CSV_PHYSICAL), Place{15, 0, 1, 3}, kGroup);
    AddControl(IDC_RAW, ControlKind::Radio, text(IDS_CSV_RAW), Place{15, 3, 1, 3});
    AddControl(-11, ControlKind::Static, text(IDS_CSV_EXAMPLE_LABEL), Place{16, 0});
    AddControl(IDC_EXAMPLE, ControlKind::Static, {}, Place{17, 0, 1, 6});
    AddControl(IDC_EXECUTE, ControlKind::Button, text(IDS_CSV_EXECUTE), Place{18, 4});
    AddControl(platform::IDCANCEL, ControlKind::Button, text(IDS_CSV_CANCEL), Place{18, 5});

    // Date and time of a range end are two fields of one picker each.
    for (int id : {IDC_FROM_DATE, IDC_TO_DATE})
        if (auto* e = qobject_cast<QDateTimeEdit*>(Control(id)))
            e->setDisplayFormat("yyyy/MM/dd");
    for (int id : {IDC_FROM_TIME, IDC_TO_TIME})
        if (auto* e = qobject_cast<QDateTimeEdit*>(Control(id)))
            e->setDisplayFormat("HH:mm:ss");
    for (int id : {IDC_SOURCE, IDC_DESTINATION})
        if (QWidget* w = Control(id))
            w->setMinimumWidth(360);
    for (int id : {IDC_CHANNELS, IDC_SELECTED})
        if (QWidget* w = Control(id))
            w->setMinimumHeight(140);
    if (auto* example = qobject_cast<QLabel*>(Control(IDC_EXAMPLE))) {
        example->setFrameShape(QFrame::StyledPanel);
        // Left to itself, a QLabel guesses whether its text is markup; the example has to appear
        // exactly as its characters stand.
        example->setTextFormat(Qt::PlainText);
        example->setMinimumHeight(64);
    }
    // Handlers are attached once all controls have been added.
    Bind();
}

// Connects the controls to their handlers. The separator and time column choices just redraw the
// example; their values are collected by TakeOptions when a run starts.
void CConvCsvDlg::Bind()
{
    On(IDC_BROWSE_SOURCE, Notify::Clicked, [this] { OnBrowseSource(); });
    On(IDC_BROWSE_DESTINATION, Notify::Clicked, [this] { OnBrowseDestination(); });
    On(IDC_ADD, Notify::Clicked, [this] { OnAdd(); });
    On(IDC_DELETE, Notify::Clicked, [this] { OnDelete(); });
    On(IDC_ADD_ALL, Notify::Clicked, [this] { OnAddAll(); });
    On(IDC_DELETE_ALL, Notify::Clicked, [this] { OnDeleteAll(); });
    On(IDC_CHANNELS, Notify::DoubleClick, [this] { OnAdd(); });
    On(IDC_SELECTED, Notify::DoubleClick, [this] { OnDelete(); });
    On(IDC_SOURCES, Notify::SelChange, [this] { FillChannels(); });
    // The fields are read under the old form before m_rangeKind changes, then written again in the
    // new one. In the reverse order a number typed in milliseconds would be parsed as seconds. On
    // the frequency axis the range goes back to its full width instead.
    On(IDC_RANGE_KIND, Notify::SelChange, [this] {
        ReadRange();
        m_rangeKind = std::max(0, GetCurSel(IDC_RANGE_KIND));
        if (m_axis == 0)
            ShowRange();
        else
            ShowFrequencyRange();
    });
    On(IDC_RANGE_SOURCE, Notify::SelChange, [this] { ApplyRangeSource(); });
    On(IDC_ALL, Notify::Clicked, [this] { OnAllConversion(); });
    On(IDC_TIME_AXIS, Notify::Clicked, [this] { OnAxis(0); });
    On(IDC_FREQUENCY_AXIS, Notify::Clicked, [this] { OnAxis(1); });
    On(IDC_COMMA, Notify::Clicked, [this] { ShowExample(); });
    On(IDC_TAB, Notify::Clicked, [this] { ShowExample(); });
    On(IDC_TIME_INFO, Notify::SelChange, [this] { ShowExample(); });
    // Remembers the text on entry, so that leaving the field unchanged does not open the recording
    // again. Both path fields can share one member because just one of them has the focus at a
    // time.
    On(IDC_SOURCE, Notify::SetFocus, [this] { m_focusText = GetText(IDC_SOURCE); });
    On(IDC_DESTINATION, Notify::SetFocus, [this] { m_focusText = GetText(IDC_DESTINATION); });
    On(IDC_SOURCE, Notify::KillFocus, [this] { OnSourceKillFocus(); });
    On(IDC_DESTINATION, Notify::KillFocus, [this] { OnDestinationKillFocus(); });
    for (int id : {IDC_FROM, IDC_TO, IDC_FROM_MS, IDC_TO_MS})
        On(id, Notify::KillFocus, [this] { ReadRange(); });
    for (int id : {IDC_FROM_DATE, IDC_FROM_TIME, IDC_TO_DATE, IDC_TO_TIME})
        On(id, Notify::Change, [this] {
            // ReadRange takes the pickers' values in the date form alone. In any other state a
            // change in them would set off a reading of unrelated fields.
            if (m_axis == 0 && m_rangeKind == csvrange::kDate)
                ReadRange();
        });
    On(IDC_EXECUTE, Notify::Clicked, [this] { OnExecute(); });
}

bool CConvCsvDlg::OnInitDialog()
{
    // A source given by name alone is opened now; objects already supplied by SetSource are used
    // as they are. If opening fails the name is dropped, and the dialog starts with an empty
    // source field.
    if (!m_source.empty() && m_devices.empty() && !OpenFile(m_source))
        m_source.clear();
    SetText(IDC_SOURCE, m_source);
    SetText(IDC_DESTINATION, m_destination);
    SetText(IDC_STEP, std::to_string(m_step));
    SetCheck(IDC_HEADER, m_header);
    CheckRadioButton(IDC_COMMA, IDC_TAB, m_tab ? IDC_TAB : IDC_COMMA);
    CheckRadioButton(IDC_PHYSICAL, IDC_RAW, m_raw ? IDC_RAW : IDC_PHYSICAL);
    CheckRadioButton(IDC_TIME_AXIS, IDC_FREQUENCY_AXIS, IDC_TIME_AXIS);
    // The row chosen is used directly as timeInfo, so the string ids must be consecutive and in
    // the order none, from the head, from the trigger.
    for (uint32_t id = IDS_CSV_TIME_NONE; id <= IDS_CSV_TIME_TRIGGER; ++id)
        AddString(IDC_TIME_INFO, ExportString(id));
    SetCurSel(IDC_TIME_INFO, m_timeInfo);
    // The mode serves as row number and as offset from the first string id, so the thinning modes
    // must run from 0 without gaps, in the order of the strings.
    for (int mode = kThinSimple; mode <= kThinPeak; ++mode) {
        AddString(IDC_THINNING, ExportString(IDS_CSV_THIN_SIMPLE + uint32_t(mode)));
        SetItemData(IDC_THINNING, mode, uintptr_t(mode));
    }
    SetCurSel(IDC_THINNING, 0);
    // Both range lists must be filled before ApplyRangeSource reads the selected row further down.
    FillTimeCombos();
    // The raw values are offered only where the INI file asks for them.
    const bool rawChoice = platform::ProfileGetInt("EXPORT_CSV", "OUTPUT_VAL_SEL", 0, GetIniFileName()) != 0;
    Show(IDC_PHYSICAL, rawChoice);
    Show(IDC_RAW, rawChoice);
    // With the choice hidden, physical values are used; TakeOptions keeps to this by testing
    // whether the raw button is visible.
    if (!rawChoice)
        m_raw = 0;
    FillSources();
    FillSelected();
    // A recording opened by name has no displayed range and no cursors to choose from.
    Enable(IDC_RANGE_SOURCE, m_fromWindow);
    Enable(IDC_RANGE_KIND, !m_devices.empty());
    ApplyRangeSource();
    ShowExample();
    return Dialog::OnInitDialog();
}

// ---- channel lists -----------------------------------------------------------------------

std::string CConvCsvDlg::SourceText(int source) const
{
    if (source == kCalcSource)
        return ExportString(IDS_CSV_CALCULATION);
    if (source == kAnalysisSource)
        return ExportString(IDS_CSV_ANALYSIS);
    // Indices start at 0 and device numbers at 1, so index 0 gives a label ending in "-001".
    return CConvCSV::DeviceLabel(m_devices[size_t(source)], source + 1);
}

// Channel 3 reads "F003" for a calculation, "AS3" for a spectrum and "CH003" for a device.
std::string CConvCsvDlg::ChannelText(int source, int ch) const
{
    return Format(source == kCalcSource ? "F%03d" : source == kAnalysisSource ? "AS%d" : "CH%03d", ch);
}

// The marks are the selection: RunOne hands Convert the objects and no channel list. A source of 0
// or more must be a valid index into m_devices, as it is not checked here.
bool CConvCsvDlg::IsMarked(int source, int ch) const
{
    if (source == kCalcSource)
        return m_calc && m_calc->GetItemData(ch) != 0;
    if (source == kAnalysisSource)
        return m_analysis && m_analysis->GetItemData(ch) != 0;
    CDevice* d = m_devices[size_t(source)];
    return d && d->GetItemData(ch) != 0;
}

// A source whose object is missing is ignored. The lists are not touched, so a caller has to bring
// them into line itself, as OnAdd and OnDelete do.
void CConvCsvDlg::Mark(int source, int ch, bool on)
{
    if (source == kCalcSource && m_calc)
        m_calc->SetItemData(ch, on ? 1u : 0u);
    else if (source == kAnalysisSource && m_analysis)
        m_analysis->SetItemData(ch, on ? 1 : 0);
    else if (source >= 0 && m_devices[size_t(source)])
        m_devices[size_t(source)]->SetItemData(ch, on ? 1u : 0u);
}

// Small negative numbers already stand for the calculation and the analysis, so INT32_MIN is what
// says that no source is selected.
int CConvCsvDlg::CurrentSource() const
{
    const int sel = GetCurSel(IDC_SOURCES);
    return sel < 0 ? INT32_MIN : int(intptr_t(GetItemData(IDC_SOURCES, sel)));
}

// Offers the sources of the current axis: marked devices and the calculation over time, the
// analysis object for spectra. It then refills the channel list, whose old entries belong to the
// former source.
void CConvCsvDlg::FillSources()
{
    ResetContent(IDC_SOURCES);
    auto add = [&](int source) {
        const int i = AddString(IDC_SOURCES, SourceText(source));
        // The cast through intptr_t keeps the sign of the negative sources; CurrentSource undoes
        // it the same way.
        SetItemData(IDC_SOURCES, i, uintptr_t(intptr_t(source)));
    };
    if (m_axis == 0) {
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i] && m_devices[i]->GetItemData() == 1)
                add(int(i));
        if (m_calc)
            add(kCalcSource);
    } else if (m_analysis) {
        add(kAnalysisSource);
    }
    // Without any source the selection is -1, CurrentSource gives INT32_MIN, and FillChannels
    // leaves its list empty.
    SetCurSel(IDC_SOURCES, GetCount(IDC_SOURCES) > 0 ? 0 : -1);
    FillChannels();
}

void CConvCsvDlg::FillChannels()
{
    ResetContent(IDC_CHANNELS);
    const int source = CurrentSource();
    int count = 0;
    if (source == kCalcSource && m_calc)
        count = m_calc->GetCalcChNum();
    else if (source == kAnalysisSource && m_analysis)
        count = m_analysis->GetChannelCount();
    else if (source >= 0 && m_devices[size_t(source)])
        count = m_devices[size_t(source)]->GetAmpNum();
    for (int ch = 1; ch <= count; ++ch) {
        // Channels not in use are not offered. The test is for devices alone, since a negative
        // source has no entry in m_devices.
        if (source >= 0 && !CCsvDevWrap::IsChannelInUse(m_devices[size_t(source)], ch))
            continue;
        // A marked channel stands in the selected list already; leaving it out here keeps each
        // channel in one of the two lists.
        if (IsMarked(source, ch))
            continue;
        const int i = AddString(IDC_CHANNELS, ChannelText(source, ch));
        // Rows and channel numbers drift apart once channels are skipped: with channel 2 marked,
        // row 1 is channel 3. The number is therefore stored with the row.
        SetItemData(IDC_CHANNELS, i, uintptr_t(ch));
    }
    SetCurSel(IDC_CHANNELS, GetCount(IDC_CHANNELS) > 0 ? 0 : -1);
}

// Puts an entry in front of the first one that must follow it, so the list stays sorted whatever
// the order of adding: with channels 1 and 5 of a device present, channel 3 goes in at row 1.
void CConvCsvDlg::InsertSelected(const Entry& e)
{
    int at = 0;
    const int n = GetCount(IDC_SELECTED);
    while (at < n) {
        const uintptr_t key = GetItemData(IDC_SELECTED, at);
        if (Before(e.source, e.ch, SourceOfKey(key), ChannelOfKey(key)))
            break;
        ++at;
    }
    InsertString(IDC_SELECTED, at, SourceText(e.source) + ":" + ChannelText(e.source, e.ch));
    SetItemData(IDC_SELECTED, at, KeyOf(e.source, e.ch));
}

// The channels already marked, of the sources of the current axis.
void CConvCsvDlg::FillSelected()
{
    ResetContent(IDC_SELECTED);
    std::vector<int> sources;
    // The same choice of sources as in FillSources, so entries of the other axis do not appear.
    if (m_axis == 0) {
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i] && m_devices[i]->GetItemData() == 1)
                sources.push_back(int(i));
        if (m_calc)
            sources.push_back(kCalcSource);
    } else if (m_analysis) {
        sources.push_back(kAnalysisSource);
    }
    for (int source : sources) {
        const int count = source == kCalcSource       ? m_calc->GetCalcChNum()
                          : source == kAnalysisSource ? m_analysis->GetChannelCount()
                                                      : m_devices[size_t(source)]->GetAmpNum();
        for (int ch = 1; ch <= count; ++ch) {
            if (source >= 0 && !CCsvDevWrap::IsChannelInUse(m_devices[size_t(source)], ch))
                continue;
            if (IsMarked(source, ch))
                InsertSelected({source, ch});
        }
    }
}

// Moves the highlighted channel to the selected list: mark, new entry and removal belong together,
// or the lists and the marks would disagree.
void CConvCsvDlg::OnAdd()
{
    const int sel = GetCurSel(IDC_CHANNELS);
    const int source = CurrentSource();
    if (sel < 0 || source == INT32_MIN)
        return;
    const int ch = int(GetItemData(IDC_CHANNELS, sel));
    Mark(source, ch, true);
    InsertSelected({source, ch});
    DeleteString(IDC_CHANNELS, sel);
    const int n = GetCount(IDC_CHANNELS);
    // Keeps the highlight at the same row so that repeated presses walk down the list. After the
    // last of four rows is removed, row 3 is gone and min(3, 2) selects row 2.
    SetCurSel(IDC_CHANNELS, n == 0 ? -1 : std::min(sel, n - 1));
}

void CConvCsvDlg::OnDelete()
{
    const int sel = GetCurSel(IDC_SELECTED);
    if (sel < 0)
        return;
    const uintptr_t key = GetItemData(IDC_SELECTED, sel);
    // The key names the source itself, so a channel can be removed while another source is shown
    // on the left.
    Mark(SourceOfKey(key), ChannelOfKey(key), false);
    DeleteString(IDC_SELECTED, sel);
    const int n = GetCount(IDC_SELECTED);
    SetCurSel(IDC_SELECTED, n == 0 ? -1 : std::min(sel, n - 1));
    // Rebuilds the left list from the marks, which puts the channel back at its place by number if
    // its source is the one shown.
    FillChannels();
}

// Adds the channels of the source now shown, not those of all sources. The loop ends because each
// OnAdd removes the row it was given.
void CConvCsvDlg::OnAddAll()
{
    while (GetCount(IDC_CHANNELS) > 0) {
        SetCurSel(IDC_CHANNELS, 0);
        OnAdd();
    }
}

// Empties the list for all its sources, clearing each mark through OnDelete.
void CConvCsvDlg::OnDeleteAll()
{
    while (GetCount(IDC_SELECTED) > 0) {
        SetCurSel(IDC_SELECTED, 0);
        OnDelete();
    }
}

// ---- range --------------------------------------------------------------------------------

void CConvCsvDlg::ShowRangeControls()
{
    // The date form belongs to the time axis; the frequency axis uses m_rangeKind with other
    // meanings.
    const bool date = m_axis == 0 && m_rangeKind == csvrange::kDate;
    for (int id : {IDC_FROM, IDC_TO, IDC_DASH})
        Show(id, !date);
    for (int id : {IDC_FROM_DATE, IDC_FROM_TIME, IDC_FROM_MS, IDC_TO_DATE, IDC_TO_TIME, IDC_TO_MS})
        Show(id, date);
    // The fields can be edited when the range is the user's own. In the other cases they merely
    // show the range; for spectra an analysis object is needed as well.
    const bool manual = m_axis == 0 ? m_rangeSource == 0 && !m_all : m_rangeSource == 0 && m_analysis;
    for (int id : {IDC_FROM, IDC_TO, IDC_FROM_DATE, IDC_FROM_TIME, IDC_FROM_MS, IDC_TO_DATE, IDC_TO_TIME, IDC_TO_MS})
        Enable(id, manual);
}

// Writes m_first and m_last into the fields in the current form, together with the extent
// available. It does not change the range itself.
void CConvCsvDlg::ShowRange()
{
    ShowRangeControls();
    const int64_t interval = IntervalUs();
    const int64_t last = m_sampleCount - 1;
    const bool empty = last < 0; // a recording without samples has no range
    if (m_rangeKind != csvrange::kDate) {
        SetText(IDC_FROM, csvrange::PositionText(m_rangeKind, m_first, interval));
        SetText(IDC_TO, csvrange::PositionText(m_rangeKind, m_last, interval));
        SetText(IDC_AVAILABLE, empty ? std::string() : csvrange::AvailableText(m_rangeKind, 0, last, interval));
        return;
    }
    // Fills the three fields of one range end. A position that cannot be turned into a date leaves
    // them as they were.
    auto showEnd = [&](int64_t position, int dateId, int timeId, int msId) {
        std::tm local{};
        double ms = 0.0;
        if (!csvrange::SplitDate(m_recStart, position, interval, local, ms))
            return;
        SetDateTime(dateId, DateTimeOf(local));
        SetDateTime(timeId, DateTimeOf(local));
        SetText(msId, csvrange::MillisecondText(ms));
    };
    showEnd(m_first, IDC_FROM_DATE, IDC_FROM_TIME, IDC_FROM_MS);
    showEnd(m_last, IDC_TO_DATE, IDC_TO_TIME, IDC_TO_MS);
    SetText(IDC_AVAILABLE, empty ? std::string()
                                 : "(" + csvrange::DateText(m_recStart, 0, interval) + " - " +
                                       csvrange::DateText(m_recStart, last, interval) + ")");
}

// Reads the range from its fields in the current form; a field that holds
// no number makes the range unusable until it is corrected.
void CConvCsvDlg::ReadRange()
{
    // Frequency limits are kept as typed; RunOne interprets them, as it has to know whether a
    // fraction was entered.
    if (m_axis != 0) {
        m_freqFrom = GetText(IDC_FROM);
        m_freqTo = GetText(IDC_TO);
        return;
    }
    // A range taken from the window or covering whole files is just displayed. Reading it back
    // could shift the exact sample positions through the rounding of the text.
    if (m_rangeSource != 0 || m_all)
        return;
    const int64_t interval = IntervalUs();
    int64_t first = 0;
    int64_t last = 0;
    bool ok = false;
    if (m_rangeKind != csvrange::kDate) {
        ok = csvrange::ParsePosition(m_rangeKind, GetText(IDC_FROM), interval, first) &&
             csvrange::ParsePosition(m_rangeKind, GetText(IDC_TO), interval, last);
    } else {
        ok = csvrange::ParseDate(m_recStart, TmOf(GetDateTime(IDC_FROM_DATE), GetDateTime(IDC_FROM_TIME)),
                                 GetText(IDC_FROM_MS), interval, first) &&
             csvrange::ParseDate(m_recStart, TmOf(GetDateTime(IDC_TO_DATE), GetDateTime(IDC_TO_TIME)),
                                 GetText(IDC_TO_MS), interval, last);
    }
    // After bad input the last good range stays in m_first and m_last, while the flag keeps RunOne
    // from using it. Order and limits are not checked here but in RunOne.
    m_rangeValid = ok;
    if (ok) {
        m_first = first;
        m_last = last;
    }
}

void CConvCsvDlg::ApplyRangeSource()
{
    const int sel = GetCurSel(IDC_RANGE_SOURCE);
    if (m_axis != 0) {
        // The item data here is 1 for the user's range and 2 for the whole area. They are stored
        // as 0 and 2, so that 0 means a typed range on both axes.
        m_rangeSource = sel >= 0 && GetItemData(IDC_RANGE_SOURCE, sel) == 2 ? 2 : 0;
        ShowFrequencyRange();
        return;
    }
    // Row 0 changes neither end, so the user starts editing from the range last in force.
    m_rangeSource = std::max(0, sel);
    if (m_rangeSource == 1) {
        m_first = m_displayed[0];
        m_last = m_displayed[1];
    } else if (m_rangeSource == 2) {
        // The two cursors can stand in either order, but a range needs its lower end first.
        m_first = std::min(m_cursors[0], m_cursors[1]);
        m_last = std::max(m_cursors[0], m_cursors[1]);
    }
    // The range now comes from sample positions or the last good values, and ShowRange replaces
    // any unreadable text in the fields.
    m_rangeValid = true;
    ShowRange();
}

// The highest upper end allowed for a spectrum range, or -1 when there is no analysis object or it
// reports no data. As a valid end is at least 0, the result -1 makes RunOne refuse every range.
int CConvCsvDlg::AnalysisLimit() const
{
    if (!m_analysis || m_analysis->GetAnalysisDataSize(1) == -1 || m_analysis->GetWaveViewSize(1) == -1)
        return -1;
    const double highest = m_analysis->GetWaveMaxFrequency(1, 1);
    if (highest == -1.0)
        return -1;
    // RunOne compares whole numbers, so the limit is rounded past the top: a highest frequency of
    // 499.5 gives 500, and an end of "499.5", read as 499, passes.
    if (m_rangeKind == 1)
        return int(highest) + 1;
    // Points count from 0: a view of 512 points ends at 511.
    return m_analysis->GetWaveViewSize(1) - 1;
}

// Sets the range to the full extent in the current form, points or frequency. What was typed
// before is replaced.
void CConvCsvDlg::ShowFrequencyRange()
{
    ShowRangeControls();
    const int limit = AnalysisLimit();
    if (m_rangeKind == 1) {
        const double highest = m_analysis ? m_analysis->GetWaveMaxFrequency(1, 1) : -1.0;
        std::string top;
        if (highest != -1.0) {
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", highest);
            top = text;
        }
        SetText(IDC_AVAILABLE, "(0.0 - " + top + ")");
        SetText(IDC_FROM, "0.0");
        SetText(IDC_TO, top);
    } else {
        SetText(IDC_AVAILABLE, "(0 - " + std::to_string(limit) + ")");
        SetText(IDC_FROM, "0");
        SetText(IDC_TO, std::to_string(std::max(0, limit)));
    }
    // Copies the new texts at once, so the stored limits match the fields even if the user never
    // enters them.
    m_freqFrom = GetText(IDC_FROM);
    m_freqTo = GetText(IDC_TO);
}

// ---- options and modes -------------------------------------------------------------------

void CConvCsvDlg::FillTimeCombos()
{
    ResetContent(IDC_RANGE_KIND);
    // The row is stored as m_rangeKind, and Options passes it on as timeForm. The ids must
    // therefore follow the order point, us, ms, s, date and time.
    for (uint32_t id = IDS_CSV_RANGE_POINTS; id <= IDS_CSV_RANGE_DATE; ++id)
        AddString(IDC_RANGE_KIND, ExportString(id));
    SetCurSel(IDC_RANGE_KIND, m_rangeKind);
    ResetContent(IDC_RANGE_SOURCE);
    for (uint32_t id = IDS_CSV_SOURCE_USER; id <= IDS_CSV_SOURCE_CURSORS; ++id) {
        const int i = AddString(IDC_RANGE_SOURCE, ExportString(id));
        SetItemData(IDC_RANGE_SOURCE, i, uintptr_t(i));
    }
    SetCurSel(IDC_RANGE_SOURCE, m_rangeSource);
}

void CConvCsvDlg::FillFrequencyCombos()
{
    ResetContent(IDC_RANGE_KIND);
    AddString(IDC_RANGE_KIND, ExportString(IDS_CSV_POINT_SPEC));
    AddString(IDC_RANGE_KIND, ExportString(IDS_CSV_FREQUENCY_SPEC));
    SetCurSel(IDC_RANGE_KIND, 0);
    ResetContent(IDC_RANGE_SOURCE);
    // The values 1 and 2 are what ApplyRangeSource looks at on this axis; the row number alone
    // would not tell it the whole area.
    SetItemData(IDC_RANGE_SOURCE, AddString(IDC_RANGE_SOURCE, ExportString(IDS_CSV_USER_SPEC)), 1);
    SetItemData(IDC_RANGE_SOURCE, AddString(IDC_RANGE_SOURCE, ExportString(IDS_CSV_WHOLE_AREA)), 2);
    SetCurSel(IDC_RANGE_SOURCE, 0);
}

// These settings shape rows over time. The call that writes spectra is not given them, so they are
// switched off on that axis.
void CConvCsvDlg::EnableTimeOptions(bool on)
{
    for (int id : {IDC_TIME_INFO, IDC_PHYSICAL, IDC_RAW, IDC_THINNING, IDC_STEP})
        Enable(id, on);
}

void CConvCsvDlg::OnAxis(int axis)
{
    // A click on the axis already chosen must not run on, as the steps below would empty the
    // selection.
    if (axis == m_axis)
        return;
    // Reading the range and clearing the selection both depend on the old axis, so they come
    // before m_axis changes. The time range read here is still in m_first and m_last on return.
    ReadRange();
    OnDeleteAll();
    m_axis = axis;
    FillSources();
    if (axis == 1) {
        // The form numbers mean different things on the two axes, so the old one cannot be carried
        // over.
        m_rangeKind = 0;
        m_rangeSource = 0;
        FillFrequencyCombos();
        EnableTimeOptions(false);
        EnableFrequencyLists();
        ShowFrequencyRange();
    } else {
        m_rangeKind = 0;
        m_rangeSource = m_fromWindow ? m_rangeSource : 0;
        FillTimeCombos();
        EnableTimeOptions(true);
        for (int id : {IDC_SOURCES, IDC_CHANNELS, IDC_SELECTED, IDC_ADD, IDC_DELETE, IDC_ADD_ALL, IDC_DELETE_ALL})
            Enable(id, true);
        Enable(IDC_RANGE_SOURCE, m_fromWindow);
        Enable(IDC_RANGE_KIND, !m_devices.empty());
        // Comes after FillTimeCombos because it takes the range source from the selected row.
        ApplyRangeSource();
    }
    ShowExample();
}

// The spectra's lists and range are offered only while there is an
// analysis object to write them; a recording opened later brings one.
void CConvCsvDlg::EnableFrequencyLists()
{
    const bool has = m_analysis != nullptr;
    for (int id : {IDC_SOURCES, IDC_CHANNELS, IDC_SELECTED, IDC_ADD, IDC_DELETE, IDC_ADD_ALL, IDC_DELETE_ALL,
                   IDC_RANGE_KIND, IDC_RANGE_SOURCE})
        Enable(id, has);
}

void CConvCsvDlg::OnAllConversion()
{
    m_all = GetCheck(IDC_ALL) ? 1 : 0;
    // Whole folders are converted over time alone. The button is set first, then OnAxis does the
    // actual change of lists and options.
    if (m_all && m_axis != 0) {
        CheckRadioButton(IDC_TIME_AXIS, IDC_FREQUENCY_AXIS, IDC_TIME_AXIS);
        OnAxis(0);
    }
    // This follows OnAxis, which enables the same lists; the other way round they would be usable
    // again in folder mode.
    const bool single = !m_all;
    for (int id : {IDC_SOURCES, IDC_CHANNELS, IDC_SELECTED, IDC_ADD, IDC_DELETE, IDC_ADD_ALL, IDC_DELETE_ALL,
                   IDC_RANGE_KIND, IDC_FREQUENCY_AXIS})
        Enable(id, single);
    Enable(IDC_RANGE_SOURCE, single && m_fromWindow);
    ShowRangeControls();
    // Both fields now name folders, so a file name in them is cut back to the folder that holds
    // it.
    if (m_all) {
        m_source = FolderOf(GetText(IDC_SOURCE));
        m_destination = FolderOf(GetText(IDC_DESTINATION));
        SetText(IDC_SOURCE, m_source);
        SetText(IDC_DESTINATION, m_destination);
    }
}

// Builds a three-line sample of the output from the separator and time column now chosen. The
// values are fixed and not read from the recording.
void CConvCsvDlg::ShowExample()
{
    // The button is asked just when the controls exist; otherwise the separator without a tab is
    // shown.
    const char s = IsCreated() && GetCheck(IDC_TAB) ? '\t' : CConvCSV::Separator(0);
    const std::string sep(1, s);
    std::string text;
    if (m_axis == 0) {
        const bool time = GetCurSel(IDC_TIME_INFO) != 0;
        text = (time ? "Time(sec)" + sep : std::string()) + "No1[V]" + sep + "No2[V]\n" +
               (time ? "0.000000" + sep : std::string()) + "1.250000" + sep + "-0.500000\n" +
               (time ? "0.001000" + sep : std::string()) + "1.375000" + sep + "-0.250000";
        // The numbers as the file writes them, with the locale's mark.
        std::replace(text.begin(), text.end(), '.', csvtext::CsvStyle::ForPeople().mark);
    } else {
        text = "Frequency[Hz]" + sep + "AS1\n0.000000" + sep + "0.000123\n1.000000" + sep + "0.513000";
    }
    SetText(IDC_EXAMPLE, text);
}

void CConvCsvDlg::OnSourceKillFocus()
{
    const std::string text = GetText(IDC_SOURCE);
    if (text == m_focusText)
        return;
    // Noted before opening, so that leaving the field again with the same text does not open the
    // file a second time.
    m_focusText = text;
    m_source = text;
    // In folder mode the text names a folder, which is not searched until RunAll.
    if (m_all)
        return;
    if (!OpenFile(text))
        m_source.clear();
    // OpenFile derived a new destination from the source. The lists are refilled even after a
    // failure, because the objects behind the old entries have been released.
    SetText(IDC_DESTINATION, m_destination);
    FillSources();
    FillSelected();
    Enable(IDC_RANGE_SOURCE, m_fromWindow);
    Enable(IDC_RANGE_KIND, !m_devices.empty());
    if (m_axis == 0) {
        ApplyRangeSource();
    } else {
        EnableFrequencyLists();
        ShowFrequencyRange();
    }
}

void CConvCsvDlg::OnDestinationKillFocus()
{
    const std::string text = GetText(IDC_DESTINATION);
    if (text == m_focusText)
        return;
    m_destination = m_all ? WithSlash(text) : CsvDestination(text);
    // RunOne recognises a missing destination by an empty name, so no extension may be added to an
    // emptied field.
    if (text.empty())
        m_destination.clear();
    // The stored name may differ from the typed one, "out.txt" having become "out.CSV".
    // Remembering the final form keeps the next focus loss from counting as a change.
    m_focusText = m_destination;
    m_overwriteConfirmed = 0;
    SetText(IDC_DESTINATION, m_destination);
}

void CConvCsvDlg::OnBrowseSource()
{
    if (m_all) {
        if (auto folder = platform::GetUi().ChooseFolder(ExportString(IDS_CSV_SOURCE_LABEL), m_source)) {
            m_source = WithSlash(*folder);
            SetText(IDC_SOURCE, m_source);
        }
        return;
    }
    platform::FileRequest request;
    request.open = true;
    request.filter = ExportString(IDS_CSV_SOURCE_FILTER);
    request.mustExist = true;
    request.initialDir = platform::FileDir(m_source);
    if (auto answer = platform::GetUi().ChooseFile(request)) {
        // With the remembered text empty, OnSourceKillFocus sees the chosen path as a change and
        // loads it, even when it is the same file as before.
        m_focusText.clear();
        SetText(IDC_SOURCE, answer->path);
        OnSourceKillFocus();
    }
}

void CConvCsvDlg::OnBrowseDestination()
{
    if (m_all) {
        if (auto folder = platform::GetUi().ChooseFolder(ExportString(IDS_CSV_DESTINATION_LABEL), m_destination)) {
            m_destination = WithSlash(*folder);
            SetText(IDC_DESTINATION, m_destination);
        }
        return;
    }
    platform::FileRequest request;
    request.open = false;
    request.filter = ExportString(IDS_CSV_FILTER);
    request.defaultExt = "CSV";
    request.overwritePrompt = true;
    request.initialDir = platform::FileDir(m_destination);
    request.fileName = platform::FileName(m_destination);
    // A cancelled dialog returns nothing, and the destination and its overwrite consent stay as
    // they were.
    if (auto answer = platform::GetUi().ChooseFile(request)) {
        m_destination = answer->path;
        SetText(IDC_DESTINATION, m_destination);
        // The file dialog has asked about replacing it already.
        m_overwriteConfirmed = 1;
    }
}

// ---- running -----------------------------------------------------------------------------

bool CConvCsvDlg::TakeOptions()
{
    m_source = GetText(IDC_SOURCE);
    m_destination = GetText(IDC_DESTINATION);
    int step = 0;
    // A step that is not a number becomes 0 and is refused below, since a row needs at least one
    // sample.
    m_step = GetInt(IDC_STEP, step) ? step : 0;
    m_header = GetCheck(IDC_HEADER) ? 1 : 0;
    m_timeInfo = std::max(0, GetCurSel(IDC_TIME_INFO));
    const int thinning = GetCurSel(IDC_THINNING);
    m_thinning = thinning < 0 ? kThinSimple : int(GetItemData(IDC_THINNING, thinning));
    m_tab = GetCheck(IDC_TAB) ? 1 : 0;
    // The raw button can hold a check while hidden, so it counts only when the user can see it.
    m_raw = IsVisible(IDC_RAW) && GetCheck(IDC_RAW) ? 1 : 0;
    ReadRange();
    if (m_step < 1) {
        Tell(IDS_CSV_BAD_STEP);
        return false;
    }
    return true;
}

CsvOptions CConvCsvDlg::Options() const
{
    CsvOptions o;
    o.header = m_header;
    o.raw = m_raw;
    o.tab = m_tab;
    o.thinning = m_thinning;
    o.step = m_step;
    o.timeInfo = m_timeInfo;
    // The time column is written in the form chosen for entering the range: a range in
    // milliseconds gives times in milliseconds.
    o.timeForm = m_rangeKind;
    return o;
}

void CConvCsvDlg::OnExecute()
{
    // Events are handled during a conversion, so a second request can arrive. Testing m_running
    // first also keeps TakeOptions from changing the members of the running job.
    if (m_running || !TakeOptions())
        return;
    if (m_all)
        RunAll();
    else
        RunOne();
}

void CConvCsvDlg::StartRun()
{
    // A stop left over from an earlier run would end this one at once.
    m_stop = 0;
    m_running = true;
    m_pendingSteps = 0;
    // Half the minimum is far enough back to be due immediately, yet subtracting it from the clock
    // cannot overflow as INT64_MIN itself would.
    m_lastPump = INT64_MIN / 2; // the first sample lets the window paint
    m_progress = MakeCsvProgressWindow();
    // The window is told to send kStopMessage to this dialog, where OnMessage turns it into
    // m_stop.
    if (m_progress)
        m_progress->Create(this, kStopMessage, ExportString(IDS_CSV_PROGRESS_TITLE),
                           ExportString(IDS_CSV_PROGRESS_TEXT));
    // Progress lets events in, so the dialog is disabled to keep options, selection and objects
    // unchanged under the conversion. EndRun must follow on every path to enable it again.
    if (QWidget* w = Widget())
        w->setEnabled(false);
}

// outcome: 1 done, 0 failed, 2 stopped, -1 nothing to tell.
void CConvCsvDlg::EndRun(int outcome)
{
    // The dialog is usable again and no longer counted as running before any message box opens or
    // the dialog ends.
    if (QWidget* w = Widget())
        w->setEnabled(true);
    if (m_progress)
        m_progress->Close();
    m_progress.reset();
    m_running = false;
    if (outcome == 1) {
        Tell(IDS_CSV_CREATED, platform::MB_ICONINFORMATION);
        // The file is made: the window has done what it was opened for.
        EndDialog(platform::IDOK);
    } else if (outcome == 2)
        Tell(IDS_CSV_STOPPED, platform::MB_ICONINFORMATION);
    else if (outcome == 0)
        Tell(IDS_CSV_FAILED);
}

// A file the user protected is not replaced, whatever the answer to the
// question whether to overwrite it would be: the user is told, naming it.
bool CConvCsvDlg::RefusedAsProtected(const std::string& destination)
{
    if (!platform::IsWriteProtected(destination))
        return false;
    PutLog("CSV conversion: %s is write-protected\n", destination.c_str());
    platform::GetUi().MessageBox(platform::SaveFailedText(destination), ExportString(IDS_CSV_TITLE),
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return true;
}

// Converts the loaded recording or its spectra. All checks and questions come before StartRun, so
// a refused run opens no progress window and needs no EndRun.
void CConvCsvDlg::RunOne()
{
    if (GetCount(IDC_SELECTED) == 0) {
        Tell(IDS_CSV_NO_CHANNEL);
        return;
    }
    if (m_destination.empty()) {
        Tell(IDS_CSV_NO_DESTINATION);
        return;
    }
    if (RefusedAsProtected(m_destination))
        return;
    // The question is skipped when the file dialog has already asked. Otherwise anything but Yes
    // leaves the existing file alone.
    if (!m_overwriteConfirmed && platform::FileExists(m_destination) &&
        Ask(IDS_CSV_OVERWRITE, platform::MB_YESNO | platform::MB_ICONQUESTION, m_destination) != platform::IDYES)
        return;
    int from = 0;
    int to = 0;
    if (m_axis == 0) {
        // Both ends are included and count from 0, so 1000 samples allow 0 to 999. An empty
        // recording allows -1 at most and fails here.
        if (!m_rangeValid || m_first < 0 || m_first > m_last || m_last > m_sampleCount - 1) {
            Tell(IDS_CSV_BAD_RANGE);
            return;
        }
    } else {
        const int limit = AnalysisLimit();
        // The limits are checked as whole numbers: "12.5" counts as 12, and text without a leading
        // number as 0.
        from = std::atoi(m_freqFrom.c_str());
        to = std::atoi(m_freqTo.c_str());
        // This also covers a missing analysis object: the limit is then -1 and the run ends here,
        // so m_analysis can be used below without a test.
        if (from < 0 || from > to || to > limit) {
            Tell(IDS_CSV_BAD_RANGE);
            return;
        }
    }

    StartRun();
    int outcome = 0;
    if (m_axis == 0) {
        // The last sample is included, hence the + 1: samples 100 to 199 make a count of 100. Null
        // devices may stay in the array, as Convert passes over them.
        const int r = m_conv.Convert(m_destination.c_str(), m_meas, m_trig, m_alrm, int(m_devices.size()),
                                     m_devices.data(), m_calc, m_first, m_last - m_first + 1, Options(),
                                     m_source.c_str(), &CConvCsvDlg::Progress, this);
        outcome = r == CConvCSV::kConvertDone ? 1 : r == CConvCSV::kConvertStopped ? 2 : 0;
        if (outcome == 0)
            PutLog("CSV conversion of %s failed: %s\n", m_source.c_str(), m_conv.GetErrorText().c_str());
    } else {
        // Unlike Convert, the spectrum call takes an explicit channel list, built here in the
        // order of the selected list.
        std::vector<int> channels;
        for (int i = 0; i < GetCount(IDC_SELECTED); ++i)
            channels.push_back(ChannelOfKey(GetItemData(IDC_SELECTED, i)));
        const int rangeOn = m_rangeSource == 0 ? 1 : 0;
        // A point in either limit selects the overload that takes the texts, so the fraction is
        // kept; otherwise the whole numbers are passed.
        const bool fractional =
            m_freqFrom.find('.') != std::string::npos || m_freqTo.find('.') != std::string::npos;
        const int r =
            fractional ? m_analysis->DoAnalysisCsvFileOut(m_source.c_str(), m_destination.c_str(), int(channels.size()),
                                                          channels.data(), m_rangeKind, rangeOn, m_freqFrom.c_str(),
                                                          m_freqTo.c_str(), m_tab, m_header)
                       : m_analysis->DoAnalysisCsvFileOut(m_source.c_str(), m_destination.c_str(), int(channels.size()),
                                                          channels.data(), m_rangeKind, rangeOn, from, to, m_tab,
                                                          m_header);
        // For this call 0 means success, the reverse of Convert, where 0 is a failure.
        outcome = r == 0 ? 1 : 0;
    }
    EndRun(outcome);
}

// Converts each ".smf" file of the source folder. ConvertFile opens every file itself, so the
// recording loaded in the dialog and its selection play no part.
void CConvCsvDlg::RunAll()
{
    const std::string sourceFolder = FolderOf(m_source);
    const std::string destinationFolder = WithSlash(m_destination);
    const std::vector<std::string> files = exportpaths::FilesWithExtension(sourceFolder, ".smf");
    StartRun();
    int converted = 0;
    bool stopped = false;
    for (const std::string& source : files) {
        // Catches a stop that came in after the previous file's last progress call, before
        // anything is done for the next one.
        if (m_stop) {
            stopped = true;
            break;
        }
        // With the folder "/out", the source "/data/run.smf" is written to "/out/run.CSV".
        const std::string destination =
            destinationFolder + CConvCSV::ChangeExtension(platform::FileName(source), ".CSV");
        if (m_progress) {
            m_progress->SetText(ExportString(IDS_CSV_PROGRESS_TEXT) + "(" + source + ")");
            // A total of 0 tells Progress to set the size again from the sample count of the next
            // file.
            m_progress->SetAllSize(0);
        }
        if (RefusedAsProtected(destination))
            continue;
        if (platform::FileExists(destination)) {
            // No skips this file, Yes replaces it, and any other answer ends the whole batch. No
            // is the default button, so a hasty Enter overwrites nothing.
            const int answer = Ask(IDS_CSV_OVERWRITE,
                                   platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2,
                                   destination);
            if (answer == platform::IDNO)
                continue;
            if (answer != platform::IDYES)
                break;
        }
        const int r = m_conv.ConvertFile(destination.c_str(), source.c_str(), Options(), &CConvCsvDlg::Progress, this);
        if (r == CConvCSV::kFileStopped) {
            stopped = true;
            break;
        }
        // One bad file does not end the batch: it is logged and reported, and the next one
        // follows.
        if (r != CConvCSV::kFileDone) {
            PutLog("CSV conversion of %s failed (%d): %s\n", source.c_str(), r, m_conv.GetErrorText().c_str());
            Tell(IDS_CSV_FAILED);
            continue;
        }
        ++converted;
    }
    // A stop outranks the rest. One converted file is enough to report success, and with none
    // there is no closing message, as when the folder is empty or every file was skipped.
    EndRun(stopped ? 2 : converted > 0 ? 1 : -1);
}

// Lets the progress window paint and its Stop be pressed between samples;
// the count reaches the window in batches, as often as events are let in.
int CConvCsvDlg::Progress(int64_t total, int64_t, void* self)
{
    // The context pointer is the dialog that was handed to Convert or ConvertFile along with this
    // function.
    auto* dlg = static_cast<CConvCsvDlg*>(self);
    ++dlg->m_pendingSteps;
    const int64_t now = platform::MonotonicMs();
    // If 500 samples pass within 50 ms, the window gets one step of 500 and events are handled
    // once; doing this for every sample would slow the conversion.
    if (now - dlg->m_lastPump >= kPumpIntervalMs) {
        dlg->m_lastPump = now;
        if (dlg->m_progress) {
            if (dlg->m_progress->GetAllSize() == 0)
                dlg->m_progress->SetAllSize(total);
            dlg->m_progress->AddSize(dlg->m_pendingSteps);
        }
        dlg->m_pendingSteps = 0;
        // This is where a press on Stop gets through: it arrives in OnMessage and sets m_stop,
        // which is tested right after.
        QCoreApplication::processEvents();
    }
    // Returning 0 makes the converter stop; the caller then sees kConvertStopped or kFileStopped.
    return dlg->m_stop ? 0 : 1;
}

// Just sets a flag, since the conversion is still on the call stack and has to end by way of
// Progress.
void CConvCsvDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kStopMessage)
        m_stop = 1;
}

// Closing is ignored during a run, because the converter still uses the dialog and its objects.
// Otherwise the marks are removed before the dialog goes.
void CConvCsvDlg::OnCancel()
{
    if (m_running)
        return;
    ClearMarks();
    Dialog::OnCancel();
}
