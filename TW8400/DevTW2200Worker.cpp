// CDevTW2200: the command worker's dispatcher and procedures (initial read,
// measuring, monitoring and their stops, preparing the instrument) and the
// user-interface operations that queue them. The reception loop the
// measuring and monitoring end in is in DevTW2200Reception.cpp.
//
// Threads: OnCommandEvent and the procedures run on the worker; MeasureStart,
// MeasureGo, MeasureStop and the monitor operations on the user-interface
// thread. They meet through the command slot and the atomic flags of the
// device; every wait of the user-interface thread on the worker is bounded.
// Nothing here touches a window: what the worker would show is posted to
// the owner.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/ScanClock.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/Amp.h"
#include "framework/Log.h"
#include "framework/ModuleServices.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Lock.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Profile.h"

namespace {

constexpr uint32_t kWmSetCursor = 0x20;
// Notices of the device (wParam of the owner's notice message).
constexpr uint32_t kNoticeInitRead = 1;
constexpr uint32_t kNoticeCommand4 = 6;
constexpr uint32_t kNoticeEnded = 8;
constexpr int32_t kNoticeEndedError = -8;
constexpr uint32_t kNoticeNoMemoryCard = 9;
constexpr uint32_t kNoticeSelfRecording = 25;
constexpr int32_t kErrorInitRead = -7;
constexpr int32_t kErrorSettingApply = -5;
// Last errors.
constexpr int kErrLogging = 1;
// The instrument's error answers of a command it does not know, and of
// parameters it cannot read.
constexpr int kAnswerUnknownCommand = 1;
constexpr int kAnswerMalformed = 2;
constexpr int kErrInterval = 5;
constexpr int kErrInit = 26;
constexpr int kErrWrite = 18;
constexpr int kErrDiskFull = 25;
constexpr int kErrReception = 30;
// The worker did not finish what it was doing in time.
constexpr int kErrBusy = 34;
// Strings shown to the user.
constexpr uint32_t kStrBadParameter = 4002;  // "Parameter is incorrect, or out of range."
constexpr uint32_t kStrNoMemoryCard = 50301; // "Memory card is not installed."

int32_t ParseDecimal(const char* text, int length)
{
    int32_t v = 0;
    if (!text || length <= 0)
        return 0;
    const char* end = text + strnlen(text, size_t(length));
    const char* p = text;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (std::from_chars(p, end, v).ec != std::errc())
        return 0;
    return v;
}

} // namespace

// ---- the dispatcher ----

int CDevTW2200::OnCommandEvent(int code, const char* text, int length)
{
    SetCommandState(1, 0);
    SetCmdId(code);
    m_workerError = 0;
    int error = 0;
    int result = 0;
    switch (code) {
    case -1:
        SetCommandState(0, 0);
        return -1;
    case 1: {
        // The initial read writes the device's settings as the instrument
        // answers; the setup block waits for its end.
        std::lock_guard reading(m_setupLock);
        result = InitReadProc();
    }
        if (result < 0) {
            error = kErrorInitRead;
        } else {
            RememberConnection();
            SendMessageToApp(kNoticeInitRead, result);
            if (result != 0) {
                SendMessageToApp(kNoticeSelfRecording, 0);
                InternalRecordProc(1);
            }
        }
        break;
    case 2:
        result = DevSettingApplyProc(ParseDecimal(text, length));
        if (result < 0)
            error = kErrorSettingApply;
        SetAmpEvent();
        break;
    case 3:
        result = AmpSettingApplyProc(ParseDecimal(text, length));
        if (result < 0)
            error = kErrorSettingApply;
        SetAmpEvent();
        break;
    case 4:
        SetCommandState(0, 0);
        SetAmpEvent();
        SendMessageToApp(kNoticeCommand4, 0);
        result = 0;
        break;
    case 5:
        result = MeasureProc();
        break;
    case 6:
        result = MeasureStopProc();
        break;
    case 9:
        result = AmpSettingApplyCmdSendReq(ParseDecimal(text, length));
        break;
    case 10:
        result = AmpEnableProc(text, length);
        SetAmpEvent();
        break;
    case 12:
        result = AmpReadProc(-1, -1);
        SetCommandState(0, 0);
        SetAmpEvent();
        break;
    case 13:
        result = MonitorStopProc();
        break;
    case 14:
        result = MonitorProc();
        break;
    default: // 0, 7, 8, 11 and unknown codes do nothing
        result = 0;
        break;
    }
    // A stop that could not wait for the worker to leave its run left its
    // request and the exchanges cancelled: the command is over now, the
    // request has served (the next run must not begin stopped), and the
    // instrument is asked again by the next one. A close keeps them
    // cancelled.
    m_stopRequest = 0;
    if (m_driver && !m_closing) {
        m_driver->ResumeExchanges();
        if (m_closing)
            m_driver->CancelExchanges();
    }
    SetCommandState(0, 0);
    SetCmdId(0);
    if (m_owner && m_noticeMsg != 0) {
        m_owner->Post(kWmSetCursor, 0, 0);
        // A setting a starting run sends is refused to that start, which
        // tells the user which one.
        if (error != 0 && !(error == kErrorSettingApply && m_applyingForStart))
            m_owner->Post(m_noticeMsg, uintptr_t(int32_t(error)), intptr_t(MakeErrorMsgPatam(WorkerError(), m_index)));
    }
    return result;
}

void CDevTW2200::SetLastError(int code)
{
    CDevice::SetLastError(code);
    if (m_worker.IsCurrent())
        m_workerError = code;
}

void CDevTW2200::PostShowMessage(uint32_t stringId)
{
    // A message box belongs to the user-interface thread: the owner shows it.
    if (m_owner && m_noticeMsg != 0)
        m_owner->Post(m_noticeMsg, kNoticeShowMessage, intptr_t(stringId));
}

// ---- the initial read (command 1) ----

int CDevTW2200::InitReadProc()
{
    m_internalMonitor = 0;
    if (!SendInitPhaseMsg(0, 10)) {
        SetLastError(kErrInit);
        return -1;
    }
    SetLastError(0);
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_dataChannels.clear();
    if (!m_driver) {
        SetLastError(kErrLogging);
        return -1;
    }
    // An instrument that stops answering is not asked the hundreds of
    // questions that remain, each for a whole time-out: the first transport
    // failure ends the read.
    struct StopOnFailure {
        CDriverTW2200& driver;
        explicit StopOnFailure(CDriverTW2200& d) : driver(d) { driver.SetStopOnTransportFailure(true); }
        ~StopOnFailure() { driver.SetStopOnTransportFailure(false); }
    } stopOnFailure(*m_driver);
    auto answered = [this](bool ok) {
        if (m_driver->IsCancelled()) {
            PutErrorLog("CDevTW2200::InitReadProc(): the instrument does not answer (%d)\n", m_driver->GetLastCode());
            return false;
        }
        return ok;
    };
    if (!answered(DoGettingDeviceStatus())) {
        // The connection is made: an instrument that refuses the first
        // question, or lets it go unanswered, is of another series than the
        // one chosen (or not one of these instruments at all). A connection
        // that went is a connection's error.
        // Refused as a command it does not know, or answered in a form
        // this series does not use; a refusal of another kind (a value out
        // of range) is this series' own.
        const int code = m_driver->GetLastCode();
        const bool refused = m_driver->GetLastResult() == CDriverTW2200::RESULT_REFUSED &&
                             (code == kAnswerUnknownCommand || code == kAnswerMalformed ||
                              code == CDriverTW2200::ANSWER_OTHER || code == CDriverTW2200::ANSWER_FIELDS);
        const bool unanswered = m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT &&
                                m_driver->GetLastCode() == CDriverTW2200::TRANSPORT_TIMEOUT;
        m_notThisSeriesSilent = unanswered;
        SetLastError(refused || unanswered ? kErrNotThisSeries : kErrLogging);
        return -1;
    }
    int result = 0;
    if (IsRecordingStatus(m_settings.loggingStatus)) {
        m_internalMonitor = 1;
        result = 1;
    }
    auto fail = [this] {
        SetLastError(kErrInit);
        return -1;
    };
    if (!SendInitPhaseMsg(1, 10))
        return fail();
    if (!m_internalMonitor && !answered(m_driver->StopMeasureMode(1) && m_driver->SendELR()))
        return fail();
    // Before its settings are read: a run of an earlier connection may have
    // left the instrument at the run's interval.
    GiveBackOwedScanIntervalAtConnect();
    if (!SendInitPhaseMsg(2, 10) || !SendInitPhaseMsg(3, 10))
        return fail();
    if (!answered(DoGettingSystemInformation()))
        return fail();
    SetDeviceComment(m_settings.typeText.c_str());
    if (!SendInitPhaseMsg(4, 10))
        return fail();
    if (!answered(DoGettingBurnOut()) || !SendInitPhaseMsg(5, 10))
        return fail();
    m_scanner.ReadFromDevice(*m_driver);
    if (!answered(true) || !SendInitPhaseMsg(6, 10))
        return fail();
    if (!answered(DoGettingDevice()))
        return fail();
    InitTriggerInf_Dev();
    if (!ReadRecordIntervals()) {
        SetLastError(m_driver->IsCancelled() ? kErrInit : kErrInterval);
        return -1;
    }
    SetTriggerState(0);
    if (!answered(DoGettingInternalRecordProc()))
        return fail();
    if (!SendInitPhaseMsg(7, 10))
        return fail();
    if (!answered(AmpReadProc(-1, -1) == 0))
        return fail();
    if (!SendInitPhaseMsg(8, 10) || !SendInitPhaseMsg(9, 10))
        return fail();
    m_connected = 1;
    if (!SendInitPhaseMsg(10, 10))
        return fail();
    m_inited = 1;
    return result;
}

int CDevTW2200::OpeningErrorText(int code, std::string& text)
{
    if (code == kErrNotThisSeries) {
        text = FillModuleString(m_notThisSeriesSilent ? IDS_TW8400_NOT_THIS_SERIES_SILENT : IDS_TW8400_NOT_THIS_SERIES,
                                {GetDevAddrStr(), m_model.seriesName, "ILS"});
        return 1;
    }
    if (code == kErrLogging && !m_connectError.empty() && CDevice::GetLastErrorStr(code, text)) {
        text += ": " + m_connectError;
        return 1;
    }
    return 0;
}

int CDevTW2200::DevSettingApplyProc(int32_t value)
{
    if ((value & 0xFFFF) != 1001)
        return 0;
    const int ch = int((uint32_t(value) >> 16) & 0xFFFF);
    if (ch > GetAmpNum())
        return -1;
    if (GetUpdateValueEnableSuspend())
        return 0;
    ServeLiveValues(std::max(ch, 1));
    return 0;
}

void CDevTW2200::ServeLiveValues(int ch)
{
    int32_t values[kUnitChannels] = {};
    const int read = DMY_GetInstantVal(m_model.UnitOfChannel(ch), values);
    if (read == 0) {
        KeepInstantValues(values);
        HandValuesToList(values);
    }
    else if (read == 12)
        DMY_OpenDevice();
}

// ---- preparing the instrument ----

bool CDevTW2200::InitialProc()
{
    m_scanStartKnown = false;
    // Measuring mode is ended before it starts, in every record mode, unless
    // the instrument records by itself: an instrument still measuring since
    // an earlier run would otherwise hand out the scans it kept since then.
    const int32_t stopFlag = m_internalMonitor ? 1 : 0;
    if (m_recordMode == 2 || !m_internalMonitor) {
        if (!m_driver || !m_driver->StopMeasureMode(stopFlag))
            return false;
    }
    if (m_recKind == 0) {
        int32_t count = 0;
        int64_t size = 0;
        m_driver->GetFileCount(0, count, size);
    }
    if (!m_internalMonitor) {
        TakeApplicationScanInterval();
        if (!SendScanSettings())
            return false;
    }
    if (m_recKind == 0 && !DoSettingInternalRecordProc())
        return false;
    if (m_internalMonitor)
        return true;
    const int32_t multi = m_recordMode == 2 ? 0 : (GetScanMode() != 0 ? 1 : 0);
    if (!m_driver->SetMeasureMode(multi)) {
        if (m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT) {
            SetLastError(kErrInterval);
            SendMessageToApp(uint32_t(kErrorInitRead), WorkerError());
            return false;
        }
        PostShowMessage(kStrBadParameter);
    }
    // The instrument's first scan is taken as it starts: the samples are
    // timed from here.
    const DATE_TIME before = GetCurrentDateTime(m_model);
    const int64_t beforeUs = platform::MonotonicUs();
    if (!m_driver->StartMeasureMode(0))
        return false;
    // A data answer that came late to the run before, kept for the next
    // read of its unit, is a scan of the count that ended.
    m_driver->ForgetKeptDataAnswers();
    m_scanStartKnown = true;
    m_scanStartTicks = int64_t(before.day) * m_model.TicksPerDay() + before.time;
    m_scanStartUs = beforeUs;
    return true;
}

void CDevTW2200::TakeApplicationScanInterval()
{
    if (m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval) != 0 && !IsSaveMultiScan())
        return;
    const double seconds = GetScanIntervalForApplication(GetScanIntervalKind());
    {
        // The device's record is read by a save on the windows' thread.
        std::lock_guard file(m_recordFileLock);
        if (m_model.IsTW2200()) {
            const int32_t tenths = int32_t(std::llround(seconds * 10.0));
            if (tenths != GetScanIntervalTenths())
                SetScanInterval(tenths);
        } else {
            const int32_t hundredths = int32_t(std::llround(seconds * 100.0));
            if (hundredths != GetScanInterval100())
                SetScanInterval_TW8(hundredths);
        }
    }
    SetRecordPeriod(GetDeviceScanTime());
}

void CDevTW2200::SetAsideIndividualScan()
{
    if (m_recordMode != 2 || m_internalMonitor || m_individualSetAside)
        return;
    {
        // The windows' thread reads the set-aside interval as the device's.
        std::lock_guard file(m_recordFileLock);
        m_individualSetAside = true;
        m_individualOn = m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval);
        m_individualValue = m_model.IsTW2200() ? GetScanIntervalTenths() : GetScanInterval100();
        m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, 0);
    }
    // From here the instrument may scan at the run's interval: kept before
    // it is sent, so that even a killed program gives it back.
    KeepOwedScanInterval(true);
}

void CDevTW2200::RestoreIndividualScan()
{
    // A save on the windows' thread (another device's run ended) reads the
    // device's record meanwhile.
    std::lock_guard file(m_recordFileLock);
    if (!m_individualSetAside)
        return;
    m_individualSetAside = false;
    m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, m_individualOn);
    if (m_model.IsTW2200())
        SetScanInterval(m_individualValue);
    else
        SetScanInterval_TW8(m_individualValue);
    // The instrument no longer holds the device's own settings.
    m_deviceAlreadySet = 0;
}

namespace {

// The INI section of the scan intervals runs left owed, by instrument.
constexpr const char* kOwedIntervalSection = "OWED_SCAN_INTERVAL";
// The instrument needs this pause before a scan setting follows other traffic.
constexpr uint32_t kScanSettingPauseMs = 250;

} // namespace

std::string CDevTW2200::OwedScanIntervalKey()
{
    const std::string address = GetDevAddrStr();
    if (address.empty())
        return {};
    return std::string(m_model.IsTW2200() ? "TW2200@" : "TW8400@") + address;
}

void CDevTW2200::KeepOwedScanInterval(bool owed)
{
    m_scanIntervalOwed = owed;
    const std::string ini = GetIniFileName();
    const std::string key = OwedScanIntervalKey();
    if (ini.empty() || key.empty())
        return;
    std::string error;
    bool written = false;
    if (owed) {
        int32_t kind = 0;
        int32_t value = 0;
        {
            std::lock_guard file(m_recordFileLock);
            kind = GetScanIntervalKind();
            value = m_individualSetAside ? m_individualValue
                                         : (m_model.IsTW2200() ? GetScanIntervalTenths() : GetScanInterval100());
        }
        written = platform::ProfileWriteString(kOwedIntervalSection, key,
                                               std::to_string(kind) + "," + std::to_string(value), ini, &error);
    } else {
        written = platform::ProfileWriteString(kOwedIntervalSection, key, std::nullopt, ini, &error);
        // Nothing owed to any instrument: the section goes too.
        if (written && platform::ProfileKeys(kOwedIntervalSection, ini).empty())
            written = platform::ProfileDeleteSection(kOwedIntervalSection, ini, &error);
    }
    if (!written)
        PutErrorLog("CDevTW2200: the owed scan interval is not kept: %s\n", error.c_str());
}

bool CDevTW2200::GiveBackScanInterval()
{
    if (!m_scanIntervalOwed)
        return true;
    int32_t kind = 0;
    int32_t value = 0;
    {
        std::lock_guard file(m_recordFileLock);
        if (m_individualSetAside)
            return false;
        kind = GetScanIntervalKind();
        value = m_model.IsTW2200() ? GetScanIntervalTenths() : GetScanInterval100();
    }
    if (!m_driver || m_driver->IsCancelled() || value <= 0)
        return false;
    platform::SleepMs(kScanSettingPauseMs);
    const double seconds = m_model.IsTW2200() ? value / 10.0 : value / 100.0;
    if (!m_driver->SetScanInterval(kind, seconds)) {
        if (m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT) {
            PutErrorLog("CDevTW2200: the instrument's own scan interval (%g s) is not back yet (%d)\n", seconds,
                        m_driver->GetLastCode());
            return false;
        }
        // An instrument that refuses it keeps what it has: asking again
        // would change nothing.
        PutErrorLog("CDevTW2200: the instrument refused its own scan interval %g s back (e%02d)\n", seconds,
                    m_driver->GetLastCode());
    } else {
        PutLog("CDevTW2200: the instrument scans at its own interval (%g s) again\n", seconds);
    }
    KeepOwedScanInterval(false);
    return true;
}

void CDevTW2200::GiveBackOwedScanIntervalAtConnect()
{
    const std::string ini = GetIniFileName();
    const std::string key = OwedScanIntervalKey();
    if (ini.empty() || key.empty())
        return;
    const std::string text = platform::ProfileGetString(kOwedIntervalSection, key, "", ini);
    if (text.empty())
        return;
    // Written by this library; anything else is dropped as it stands.
    int32_t kind = -1;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), end, kind);
    const bool parsed = first.ec == std::errc() && first.ptr < end && *first.ptr == ',' &&
                        std::from_chars(first.ptr + 1, end, value).ec == std::errc() && kind >= 0 && kind <= 3 &&
                        value > 0;
    if (!parsed) {
        PutErrorLog("CDevTW2200: the owed scan interval \"%s\" of %s is not one: dropped\n", text.c_str(),
                    key.c_str());
        KeepOwedScanInterval(false);
        return;
    }
    if (m_internalMonitor) {
        // The instrument records by itself now: someone has set it since.
        PutErrorLog("CDevTW2200: %s records by itself: its owed scan interval is dropped\n", key.c_str());
        KeepOwedScanInterval(false);
        return;
    }
    platform::SleepMs(kScanSettingPauseMs);
    const double seconds = m_model.IsTW2200() ? value / 10.0 : value / 100.0;
    if (!m_driver->SetScanInterval(kind, seconds)) {
        if (m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT)
            return; // the read fails at its next question, and the next connect tries again
        // Refused: the instrument still scans at the run's interval, and its
        // own stays owed for the next connect to give back.
        PutErrorLog("CDevTW2200: %s refused to take back its own interval (%g s, answer %d): it stays owed\n",
                    key.c_str(), seconds, m_driver->GetLastCode());
        return;
    }
    PutLog("CDevTW2200: %s scans at its own interval (%g s) again, as a run of an earlier connection left it\n",
           key.c_str(), seconds);
    KeepOwedScanInterval(false);
}

bool CDevTW2200::SendScanSettings()
{
    if (m_followFlag) {
        const uint32_t us = uint32_t(std::max(GetUseScanInterval(true), 0)) * 1000u;
        SetRecordPeriod(us);
        if (m_writer)
            m_writer->SetViewSamplingRate(m_deviceScanTime);
        if (m_reader)
            m_reader->SetViewSamplingRate(m_deviceScanTime);
    }
    DoSettingDevice();
    return m_driver->SendELR() != 0;
}

int CDevTW2200::InternalRecordProc(int onlyState)
{
    m_recordMode = 1;
    SetRecState(2);
    SetDeviceStatus(1);
    if (onlyState)
        return 0;
    m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, 1);
    if (DoSettingInternalRecordProc())
        SetDevStateEx(DoGettingDeviceStatusEx());
    return 0;
}

// ---- measuring and monitoring (worker) ----

int CDevTW2200::MeasureProc()
{
    if (m_recKind == 0 && m_ext.I16(DEVICE_EXT_TW2200::kOutputDevice) != 1 && !m_driver->IsLoggingActive()) {
        PostShowMessage(kStrNoMemoryCard);
        SendMessageToApp(kNoticeNoMemoryCard, 0);
        return 0;
    }
    auto finish = [this](int result) {
        // The record file already holds every sample; its header is final,
        // and so are the device's records a save takes beside it.
        if (m_recWriteFile != platform::kInvalidFile)
            SaveRecordResult();
        WriteRunSettings();
        RestoreIndividualScan();
        GiveBackAtRunEnd();
        ClearRecordStatus();
        SetMonitorFlag(0);
        m_recKind = -1;
        m_startedKind = -1;
        return result;
    };
    SetRecState(m_recordMode == 1 ? 2 : 1);
    SetAsideIndividualScan();
    if (!InitialProc()) {
        // A stop asked for while the start was under way ends it: the run
        // ends as asked, with nothing recorded.
        if (m_measureStopFlag) {
            SetLastError(0);
            SendMessageToApp(kNoticeEnded, 0);
            return finish(0);
        }
        // The instrument did not take the start; nothing was recorded.
        LogStartFailure("MeasureProc");
        if (!WorkerError())
            SetLastError(kErrReception);
        SendMessageToApp(uint32_t(kNoticeEndedError), WorkerError());
        return finish(0);
    }
    // The start has settled the interval the instrument records at.
    WriteRunSettings();
    if (!TruncateRecFile())
        return finish(-1);
    SetRecState(m_recordMode == 1 ? 2 : 1);
    if (m_recWriteFile != platform::kInvalidFile && !SaveRecordHeader(nullptr, 0))
        return finish(-1);
    const int result = ReceiveProc(0);
    // Before the run's end is told: whoever saves the run meets the device
    // (and the instrument) as it will stay.
    RestoreIndividualScan();
    GiveBackAtRunEnd();
    if (result < 0) {
        // A record file that could not be written says so (a full disk).
        if (WorkerError() != kErrWrite && WorkerError() != kErrDiskFull)
            SetLastError(kErrReception);
        SendMessageToApp(uint32_t(kNoticeEndedError), WorkerError());
    } else if (const int error = RunEndError(); error != 0) {
        // The recording ended as asked, but did not record every scan: the
        // user is told why (the error's text counts each kind).
        SetLastError(error);
        SendMessageToApp(uint32_t(kNoticeEndedError), error);
    } else {
        SendMessageToApp(kNoticeEnded, 0);
    }
    return finish(result);
}

bool CDevTW2200::InstrumentAnswersLately() const
{
    return !m_instrumentSilent && m_driver && m_driver->GetLastResult() != CDriverTW2200::RESULT_TRANSPORT;
}

void CDevTW2200::GiveBackAtRunEnd()
{
    // A run the user stops gives it back once the stop has ended the run's
    // exchanges (command 6); an instrument that fell silent is asked nothing.
    if (!m_measureStopFlag && InstrumentAnswersLately())
        GiveBackScanInterval();
}

void CDevTW2200::LogStartFailure(const char* procedure)
{
    if (!m_driver) {
        PutErrorLog("CDevTW2200::%s(): no connection to the instrument: the run does not start\n", procedure);
        return;
    }
    const bool transport = m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT;
    PutErrorLog("CDevTW2200::%s(): the instrument did not take \"%s\" (%s %d%s): the run does not start\n", procedure,
                m_driver->GetLastMnemonic().c_str(), transport ? "no answer, transport code" : "answer code",
                m_driver->GetLastCode(), m_driver->IsCancelled() ? ", exchanges cancelled" : "");
}

int CDevTW2200::MonitorProc()
{
    // Monitoring shows the instrument at its own interval.
    GiveBackScanInterval();
    if (!InitialProc()) {
        LogStartFailure("MonitorProc");
        SetLastError(kErrReception);
        SendMessageToApp(uint32_t(kNoticeEndedError), WorkerError());
        return -1;
    }
    const int result = ReceiveProc(0);
    if (m_internalMonitor) {
        if (result < 0) {
            if (WorkerError() != kErrWrite && WorkerError() != kErrDiskFull)
                SetLastError(kErrReception);
            SendMessageToApp(uint32_t(kNoticeEndedError), WorkerError());
        } else {
            SendMessageToApp(kNoticeEnded, 0);
        }
    }
    return result;
}

int CDevTW2200::MeasureStopProc()
{
    SetRecState(0);
    m_recKind = -1;
    m_startedKind = -1;
    m_followFlag = 0;
    SetMonitorFlag(0);
    SetDeviceStatus(0);
    // The stop has ended the run's exchanges: the instrument takes its own
    // interval back (one that did not answer is left be until it does). The
    // run is over meanwhile: its recording is saved without waiting for it.
    if (InstrumentAnswersLately())
        GiveBackScanInterval();
    SetCommandState(0, 0);
    return 0;
}

int CDevTW2200::MonitorStopProc()
{
    SetRecState(0);
    if (m_startedKind == -1 && !m_internalMonitor) {
        // A silent instrument keeps its measuring mode rather than keep the
        // worker waiting (the next start ends it first).
        if (m_driver) {
            m_driver->SetDeadline(platform::MonotonicMs() + kStopBudgetMs);
            m_driver->StopMeasureMode(1);
            m_driver->SetDeadline(0);
        }
        m_recKind = -1;
        m_startedKind = -1;
    } else {
        m_internalMonitor = 0;
    }
    m_followFlag = 0;
    ClearRecordStatus();
    SetMonitorFlag(0);
    SetCommandState(0, 0);
    SetDeviceStatus(0);
    return 0;
}

// ---- the record files of a start (user-interface thread) ----

// Both record files start afresh on a new temporary file: the writer with
// the enabled channels and its header, the reader on the same file.
void CDevTW2200::WriteRecordFileHeader(uint32_t intervalUs)
{
    SetRecordPeriod(intervalUs);
    const std::string name = GetTmpRecFIleName(m_index);
    if (!m_tmpRecFileName.empty() && m_tmpRecFileName != name)
        RemoveTempRecordFile(m_tmpRecFileName);
    RemoveTempRecordFile(name);
    m_tmpRecFileName = name;
    if (m_writer->Open(name.c_str(), 0) != 0 || m_writer->WriteHeader() != 0 ||
        m_reader->Open(name.c_str(), 1, 2) != 0) {
        PutErrorLog("CDevTW2200::MeasureStart(): the record file %s cannot be made\n", name.c_str());
        m_startError = 1;
    }
    m_reader->CopyChannels(*m_writer);
    TakeRunSettings();
}

bool CDevTW2200::WaitForLastRunToEnd()
{
    // A stop that could not wait for the worker returned while its run was
    // still ending, its own command queued behind it: what a start resets
    // and the record file it makes anew are that run's until both are done.
    // The worker is out of them once it is seen idle, with nothing queued,
    // twice in a row (it takes a command a moment before it shows busy).
    const int64_t until = platform::MonotonicMs() + m_cmdWaitTimeout;
    for (int idle = 0; idle < 2;) {
        const bool busy = IsWorkerInRun() || (m_cmdEvent && m_cmdEvent->IsSet());
        if (!busy && ++idle == 2)
            break;
        if (busy)
            idle = 0;
        if (platform::MonotonicMs() >= until) {
            PutErrorLog("CDevTW2200: the last run has not ended within %d ms: the run does not start\n",
                        m_cmdWaitTimeout);
            SetLastError(kErrBusy);
            return false;
        }
        // The start is asked for on the window thread: the windows stay
        // drawn and their timers run while it waits (the user's input waits).
        DoEventsExceptInput();
        platform::SleepMs(10);
    }
    return true;
}

int CDevTW2200::MeasureStart(const char* fileName, int64_t limit)
{
    if (m_openMode != 1 || !m_writer || !m_reader)
        return 0;
    if (!WaitForLastRunToEnd())
        return 0;
    // The windows' settings go first, while the instrument takes settings.
    if (!ApplyShownSettings())
        return 0;
    m_startRunning = 1;
    m_startError = 0;
    m_instrumentSilent = 0;
    ForgetWaitingSample();
    m_losses.Reset();
    m_stopTicks = 0;
    m_stopUs = 0;
    m_goTicks = 0;
    if (m_event2)
        m_event2->Reset();
    SetSampleCount(0);
    if (IsExtendModule() && DoSettingDevice() != 0)
        m_startError = 1;

    // The writer's channel blocks: the enabled channels in channel order.
    m_writer->ClearAll();
    m_reader->ClearAll();
    for (int ch = 1; ch <= GetAmpNum(); ++ch)
        if (GetAmpPtr(ch) && GetAmpEnable(ch))
            m_writer->AddChannel(ch);

    if (m_recordMode != 2) {
        // The smallest multi-scan interval in record mode 1 with multi-scan on.
        const int32_t ms = GetUseScanInterval(true);
        m_deviceScanTime = uint32_t(std::max(ms, 0)) * 1000u;
        WriteRecordFileHeader(m_deviceScanTime);
        m_recKind = 0;
        m_startedKind = 0;
        m_followFlag = 1;
        SetDeviceStatus(1);
        SendRecordSettingsAtStart();
    } else {
        // A sample's time is the instrument's own: the instrument is set to
        // scan at the recording's interval (or the nearest it can).
        m_generalSampleTime = ChkSamplingRate(m_generalSampleTime);
        WriteRecordFileHeader(m_generalSampleTime);
        m_recKind = 1;
        m_startedKind = 1;
        m_followFlag = 0;
        SetDeviceStatus(2);
    }
    SetChDataIndex();
    // The instrument records at its own fixed interval: set before the
    // worker starts, as the windows read it once the start returns.
    const int32_t fixedBefore = m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval);
    if (m_recKind == 0)
        m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, 1);
    const int result = CDevice::MeasureStart(fileName, limit);
    if (result <= 0)
        m_ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, fixedBefore);
    m_startRunning = 0;
    return result;
}

void CDevTW2200::SendRecordSettingsAtStart()
{
    if (GetTriggerState() == 2) {
        if (SetTriggerInf_TW8400(0))
            SetTriggerState(3);
        else
            m_startError = 1;
    } else if (!SetIntervalInf_TW8400()) {
        m_startError = 1;
    }
}

int CDevTW2200::MeasureGo()
{
    m_goTicks = CScanClock::Now(m_model);
    return SetWaitStatus(0) == 0 ? 1 : 0;
}

int CDevTW2200::MeasureStop()
{
    const int64_t begun = platform::MonotonicMs();
    m_stopTicks = CScanClock::Now(m_model);
    m_stopUs = platform::MonotonicUs();
    m_measureStopFlag = 1;
    m_readOnStop = 1;
    EndRunExchanges(begun);
    m_readOnStop = 0;
    if (m_instrumentSilent) {
        PutErrorLog("CDevTW2200::MeasureStop(): the instrument does not answer; its measuring mode stays\n");
    } else if (m_driver) {
        // What the stop still asks of the instrument is bounded: a silent
        // or slow instrument keeps its measuring mode (the next start ends
        // it first).
        m_driver->SetDeadline(begun + kStopBudgetMs);
        if (m_recordMode == 2) {
            m_driver->StopMeasureMode(1);
        } else {
            m_driver->StopMeasureMode(0);
            m_internalMonitor = 0;
        }
        m_driver->SendELR();
        m_driver->SetDeadline(0);
    }
    m_deviceAlreadySet = 0;
    const int result = CDevice::MeasureStop();
    m_measureStopFlag = 0;
    return result ? 1 : 0;
}

bool CDevTW2200::IsWorkerInRun()
{
    return m_receiving || GetCommandState() == 1;
}

void CDevTW2200::EndRunExchanges(int64_t begun)
{
    // The reception (or a start still under way) ends at its next step; the
    // exchange it waits in ends now, whatever the instrument does.
    m_stopRequest = 1;
    if (!m_driver)
        return;
    // A recording's reception first reads what the instrument still holds
    // (bounded); a silent instrument is not waited for.
    while (m_readOnStop && m_receiving && !m_notAnswering && platform::MonotonicMs() - begun < kStopReadMs + 50)
        platform::SleepMs(5);
    if (IsWorkerInRun())
        m_driver->CancelExchanges();
    while (IsWorkerInRun() && platform::MonotonicMs() - begun < kStopWorkerWaitMs)
        platform::SleepMs(10);
    if (IsWorkerInRun()) {
        // It ends later, by itself; its exchanges stay cancelled until then.
        PutErrorLog("CDevTW2200: the worker did not leave its run within %d ms\n", int(kStopWorkerWaitMs));
        return;
    }
    if (!m_receiving)
        m_stopRequest = 0;
    if (!m_closing)
        m_driver->ResumeExchanges();
}

int CDevTW2200::MonitorStart(const char* fileName)
{
    m_instrumentSilent = 0;
    if (m_startedKind != 0) {
        m_startError = 0;
        if (m_recordMode != 1 && m_event2)
            m_event2->Reset();
        SetTriggerAddr(-1);
        if (!m_internalMonitor && IsExtendModule() && DoSettingDevice() != 0)
            m_startError = 1;
        m_writer->ClearAll();
        m_reader->ClearAll();
        for (int ch = 1; ch <= GetAmpNum(); ++ch)
            if (GetAmpPtr(ch) && GetAmpEnable(ch))
                m_writer->AddChannel(ch);
        const int32_t ms = GetUseScanInterval(false);
        m_deviceScanTime = uint32_t(std::max(ms, 0)) * 1000u;
        WriteRecordFileHeader(m_deviceScanTime);
        m_writer->SetViewSamplingRate(m_deviceScanTime);
        m_reader->SetViewSamplingRate(m_deviceScanTime);
        SetChDataIndex();
        SetDeviceStatus(3);
    }
    (void)fileName;
    m_recKind = 1;
    m_followFlag = 1;
    m_monitoring = 1;
    return 1;
}

int CDevTW2200::MonitorStart(const char* fileName, int mode)
{
    if (!ApplyShownSettings())
        return 0;
    if (m_internalMonitor)
        platform::SleepMs(1000);
    if (!MonitorStart(fileName))
        m_startError = 1;
    if (!m_internalMonitor) {
        if (m_startedKind != 0 && DoGettingDeviceStatus() && m_settings.loggingStatus != 2)
            return CDevice::MonitorStart(fileName, mode);
        return 1;
    }
    SetMonitorFlag(1);
    DEVICE_TIME now;
    SetCurrentTime(now);
    const int result = SetCommand(14, nullptr, 0, -1);
    if (!result)
        SetMonitorFlag(0);
    return result;
}

int CDevTW2200::MonitorStop()
{
    if (m_recKind == 0 || m_recKind == -1)
        return 1;
    if (m_receiving)
        EndRunExchanges(platform::MonotonicMs());
    m_recKind = -1;
    m_startedKind = -1;
    m_deviceAlreadySet = 0;
    m_followFlag = 0;
    m_monitoring = 0;
    return CDevice::MonitorStop();
}
