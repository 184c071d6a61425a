#pragma once
// CConvCsvDlg: the conversion dialog (1512, "Conversion"). The user converts
// one recording with chosen channels and a chosen range to CSV, or every
// recording (*.smf) of a folder ("All conversion"); for one recording the
// spectra of its analysis channels can be written instead ("Frequency
// Axis"). The dialog either borrows the objects of the analysis window that
// opened it (SetSource) or owns those of a file it opened itself.
//
// A run shows a progress window whose Stop ends it; a stopped run writes no
// file (the engine writes through a temporary file).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/export/ConvCSV.h"
#include "framework/MeasureFileSections.h"
#include "platform/ui/Dialog.h"

class CAnalysisDevice;
class CCalc;
class CDevice;
class CsvProgressWindow;

class CConvCsvDlg : public platform::Dialog {
public:
    static constexpr int IDD = 1512;
    static constexpr int IDC_EXECUTE = 3;
    static constexpr int IDC_RANGE_KIND = 1015;
    static constexpr int IDC_TIME_INFO = 1051;
    static constexpr int IDC_RAW = 1113;
    static constexpr int IDC_PHYSICAL = 1117;
    static constexpr int IDC_FROM_DATE = 1127;
    static constexpr int IDC_FROM_TIME = 1138;
    static constexpr int IDC_TO_DATE = 1141;
    static constexpr int IDC_TO_TIME = 1144;
    static constexpr int IDC_ADD_ALL = 1218;
    static constexpr int IDC_DELETE_ALL = 1225;
    static constexpr int IDC_RANGE_SOURCE = 1236;
    static constexpr int IDC_ALL = 1238;
    static constexpr int IDC_SOURCE = 1500;
    static constexpr int IDC_FROM = 1502;
    static constexpr int IDC_TO = 1503;
    static constexpr int IDC_DESTINATION = 1504;
    static constexpr int IDC_TO_MS = 1505;
    static constexpr int IDC_FROM_MS = 1507;
    static constexpr int IDC_TIME_AXIS = 1519;
    static constexpr int IDC_FREQUENCY_AXIS = 1522;
    static constexpr int IDC_BROWSE_SOURCE = 1527;
    static constexpr int IDC_SOURCES = 1528;
    static constexpr int IDC_CHANNELS = 1529;
    static constexpr int IDC_ADD = 1530;
    static constexpr int IDC_DELETE = 1531;
    static constexpr int IDC_SELECTED = 1532;
    static constexpr int IDC_HEADER = 1533;
    static constexpr int IDC_COMMA = 1534;
    static constexpr int IDC_TAB = 1535;
    static constexpr int IDC_THINNING = 1536;
    static constexpr int IDC_STEP = 1537;
    static constexpr int IDC_BROWSE_DESTINATION = 1538;
    static constexpr int IDC_EXAMPLE = 1539;
    static constexpr int IDC_AVAILABLE = 1540;
    static constexpr int IDC_DASH = 1541;
    // The progress window's Stop; the spectrum object's notices.
    static constexpr uint32_t kStopMessage = 0x0400 + 1;
    static constexpr uint32_t kAnalysisNotice = 0x0400 + 103;
    // Sources of the channel lists besides the devices (0, 1, ...).
    static constexpr int kCalcSource = -1;
    static constexpr int kAnalysisSource = -2;

    CConvCsvDlg();
    ~CConvCsvDlg() override;

    // The objects of the analysis window that opens the dialog (borrowed):
    // every device is selected; the range sources 1 and 2 take the displayed
    // and the cursor range.
    void SetSource(int deviceCount, CDevice* const* devices, CCalc* calc, std::array<int64_t, 2> displayed,
                   std::array<int64_t, 2> cursors, int rangeSource, const CDataPubMeas& meas,
                   const CDataPubTrig& trig, const CDataPubAlrm& alrm, CAnalysisDevice* analysis,
                   const std::string& sourcePath);
    // A recording to open when the dialog starts (no objects given).
    void SetSourcePath(const std::string& path) { m_source = path; }

    // Opens a recording (its devices, calculation channels and spectrum
    // analysis); false, with the user told why, when it cannot.
    bool OpenFile(const std::string& path);

    // What the dialog holds (for the window that shows it and for tests).
    int64_t GetFirst() const { return m_first; }
    int64_t GetLast() const { return m_last; }
    int64_t GetSampleCount() const { return m_sampleCount; }
    int GetDeviceCount() const { return int(m_devices.size()); }
    CCalc* GetCalc() const { return m_calc; }
    CAnalysisDevice* GetAnalysis() const { return m_analysis; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetDestination() const { return m_destination; }
    // The separator button's caption: "Comma(,)", or "Semicolon" where the
    // locale writes a decimal comma.
    static std::string CommaCaption();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {} // Enter converts nothing: only Execute does
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    struct Entry {
        int source = 0;
        int ch = 0;
    };

    void Bind();
    void ReleaseObjects();
    void ClearMarks();
    void ApplyFileObjects(int64_t samples, std::optional<int64_t> start);
    int64_t IntervalUs() const;

    // Channel lists.
    void FillSources();
    void FillChannels();
    void FillSelected();
    int CurrentSource() const;
    std::string SourceText(int source) const;
    std::string ChannelText(int source, int ch) const;
    bool IsMarked(int source, int ch) const;
    void Mark(int source, int ch, bool on);
    void InsertSelected(const Entry& e);
    void OnAdd();
    void OnDelete();
    void OnAddAll();
    void OnDeleteAll();

    // Range.
    void ShowRange();
    void ReadRange();
    void ApplyRangeSource();
    void ShowRangeControls();
    int AnalysisLimit() const;
    void ShowFrequencyRange();

    // Options and modes.
    void OnAllConversion();
    void OnAxis(int axis);
    void FillTimeCombos();
    void FillFrequencyCombos();
    void EnableTimeOptions(bool on);
    void EnableFrequencyLists();
    void ShowExample();
    void OnSourceKillFocus();
    void OnDestinationKillFocus();
    void OnBrowseSource();
    void OnBrowseDestination();

    // Running.
    void OnExecute();
    bool TakeOptions();
    CsvOptions Options() const;
    bool RefusedAsProtected(const std::string& destination);
    void RunOne();
    void RunAll();
    void StartRun();
    void EndRun(int outcome);
    static int Progress(int64_t total, int64_t current, void* self);

    // Dialog state.
    std::string m_source;
    std::string m_destination;
    std::string m_focusText;
    int m_step = 1;
    int m_header = 1;
    int m_rangeKind = 0;
    int m_raw = 0;
    int m_timeInfo = 1;
    int m_rangeSource = 0;
    int m_all = 0;
    int m_axis = 0;
    int m_tab = 0;
    int m_thinning = kThinSimple;
    int m_overwriteConfirmed = 0;
    int m_stop = 0;
    bool m_rangeValid = true;
    bool m_fromWindow = false;
    bool m_running = false;
    int64_t m_first = 0;
    int64_t m_last = 0;
    int64_t m_sampleCount = 1; // of the recording, once one is open (may be 0)
    std::array<int64_t, 2> m_displayed{};
    std::array<int64_t, 2> m_cursors{};
    std::optional<int64_t> m_recStart; // local calendar seconds; none: no start
    std::string m_freqFrom = "0";
    std::string m_freqTo = "0";

    // The recording's objects: borrowed, or owned (the m_own* keep them).
    std::vector<CDevice*> m_devices;
    CCalc* m_calc = nullptr;
    CAnalysisDevice* m_analysis = nullptr;
    std::vector<CDevice*> m_ownDevices;
    std::unique_ptr<CCalc> m_ownCalc;
    std::unique_ptr<CAnalysisDevice> m_ownAnalysis;
    CDataPubMeas m_meas;
    CDataPubTrig m_trig;
    CDataPubAlrm m_alrm;

    std::unique_ptr<CsvProgressWindow> m_progress;
    int64_t m_pendingSteps = 0;
    int64_t m_lastPump = 0;
    CConvCSV m_conv;
};
