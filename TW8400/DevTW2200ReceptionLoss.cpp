// CDevTW2200: what a reception did not record and why. Gaps between
// samples are counted as they appear; answers the reception cannot use are
// told to the window within seconds; a stop of a recording reads what the
// instrument still holds before the run ends; what lies after the last
// recorded sample at the run's end is counted by its cause; and the texts
// of the errors that end such a run name every cause with its count.

#include <algorithm>
#include <cmath>
#include <string>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/ScanClock.h"
#include "TW8400/TW8400Strings.h"
#include "platform/core/Clock.h"

namespace {

// The longest a restarted count is read on to learn where it began.
constexpr int64_t kRestartReadLimitMs = 1000;
// How often it is asked meanwhile once it has nothing new.
constexpr uint32_t kRestartPollMs = 5;

// A text of the table with its "%s" and "%d" filled in.
std::string Filled(uint32_t id, const std::string& s, int64_t d)
{
    std::string text = LoadModuleString(id);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, s);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(d));
    return text;
}

// Whole seconds, at least one, for a user to read.
std::string Seconds(int64_t ms) { return std::to_string(std::max<int64_t>(1, (ms + 500) / 1000)); }

} // namespace

int CDevTW2200::GetLastErrorStr(int code, std::string& text)
{
    if (code == kErrSettingRefused) {
        text = m_refusedSetting;
        return text.empty() ? 0 : 1;
    }
    if (OpeningErrorText(code, text))
        return 1;
    const int result = CDevice::GetLastErrorStr(code, text);
    // Answers that could be used again let the run go on: then only some
    // of them could not.
    const bool still = m_unusableAtEnd.load();
    uint32_t head = 0;
    if (code == kErrAnswersTooShort)
        head = still ? IDS_TW8400_ANSWERS_TOO_SHORT : IDS_TW8400_SOME_ANSWERS_TOO_SHORT;
    else if (code == kErrAnswersOtherForm)
        head = still ? IDS_TW8400_ANSWERS_OTHER_FORM : IDS_TW8400_SOME_ANSWERS_OTHER_FORM;
    else if (code == kErrScansNotRecorded)
        head = IDS_TW8400_SCANS_NOT_RECORDED;
    else if (code != kErrOverrun)
        return result;
    if (head != 0)
        text = LoadModuleString(head);
    const ScanLosses losses = m_losses.Totals();
    auto add = [&text](uint32_t id, int64_t count, const std::string& seconds = {}) {
        if (count <= 0)
            return;
        text += (text.empty() || text.back() == ' ' ? "" : " ") + Filled(id, seconds, count) + ".";
    };
    add(IDS_TW8400_SCANS_LOST, losses.overflowed);
    add(IDS_TW8400_SCANS_SILENT, losses.silent, Seconds(losses.silentMs));
    add(IDS_TW8400_SCANS_UNREAD, losses.unread);
    add(IDS_TW8400_SCANS_UNUSABLE, losses.unusable);
    add(IDS_TW8400_SCANS_FLAGGED, losses.flagged);
    return text.empty() ? result : 1;
}

int CDevTW2200::RunEndError() const
{
    const ScanLosses losses = m_losses.Totals();
    if (losses.Lost() == 0 && losses.flagged == 0)
        return 0;
    if (losses.unusable > 0 && m_unusableError != 0)
        return m_unusableError;
    return losses.overflowed > 0 ? kErrOverrun : kErrScansNotRecorded;
}

void CDevTW2200::NoteScanGap(const CScanAssembler::Gap& gap, int64_t ticks, int& logged, bool counted)
{
    if ((gap.lost > 0 || gap.flagged > 0) && logged++ < kScanGapLogLimit) {
        if (gap.lost > 0)
            PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans missing before %lld\n", (long long)gap.lost,
                        (long long)ticks);
        if (gap.flagged > 0)
            PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans before %lld flagged invalid by the instrument\n",
                        (long long)gap.flagged, (long long)ticks);
    }
    if (counted)
        m_losses.CountGap(gap.lost, gap.flagged);
}

void CDevTW2200::CountGapsAtStart(int64_t written, const CScanAssembler::Gap& beforeStart,
                                  const CScanAssembler::Gap& thisPass)
{
    // Of a longer history the gaps are not told apart by sample: all of
    // those while waiting count (the most that can be in it).
    if (written <= 0)
        return;
    const CScanAssembler::Gap& within = written == 1 ? thisPass : beforeStart;
    m_losses.CountGap(within.lost, within.flagged);
}

void CDevTW2200::LogScanLoss()
{
    const ScanLosses l = m_losses.Totals();
    if (l.Lost() > 0)
        PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans lost in all: %lld to the instrument's buffer overflowing, "
                    "%lld while it did not answer (%lld ms), %lld left unread at the end, %lld to answers that "
                    "could not be used\n",
                    (long long)l.Lost(), (long long)l.overflowed, (long long)l.silent, (long long)l.silentMs,
                    (long long)l.unread, (long long)l.unusable);
    if (l.flagged > 0)
        PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans in all flagged invalid by the instrument\n",
                    (long long)l.flagged);
}

bool CDevTW2200::IsNothingNew(const RunWatch& run, int32_t unit, const TW2DRV_INF_UNIT_DATA& data) const
{
    // Without a counter only a whole answer from a unit that says "nothing
    // new" in the short form can be a scan.
    const bool shortNoData = unit >= 0 && unit < 32 && (run.shortNoData >> unit) & 1u;
    return data.invalidCounter == 0 && (!data.flagged || !shortNoData);
}

bool CDevTW2200::TakeFlaggedAnswer(RunWatch& run, CScanAssembler& assembler, int32_t unit,
                                   const TW2DRV_INF_UNIT_DATA& data, bool madeUp, int64_t latestTicks, bool counted)
{
    if (madeUp)
        return false; // the transport's, not the instrument's
    if (!data.flagged && data.invalidCounter == 0 && unit >= 0 && unit < 32)
        run.shortNoData |= 1u << unit;
    uint32_t counter = data.invalidCounter;
    if (counter != 0) {
        // The counter of a scan the unit has not handed out yet.
        if (!assembler.IsFlaggedScan(unit, counter) || RefuseCounter(run, assembler, unit, counter, latestTicks))
            return false;
    } else {
        if (IsNothingNew(run, unit, data))
            return false;
        if (!assembler.NextCounter(unit, counter)) {
            // The unit's first scan: none to place it after.
            if (counted)
                m_losses.CountFlagged(1);
            return true;
        }
        if (assembler.TicksOf(counter) > latestTicks)
            return false; // no scan can be due yet
    }
    assembler.TakeFlagged(unit, counter);
    return true;
}

int64_t CDevTW2200::LatestScanTicks(const CScanClock& clock, bool counterTiming) const
{
    if (!counterTiming || !clock.IsFixed())
        return INT64_MAX;
    const int64_t now = clock.TicksNow();
    const int64_t slack = kCounterSlackMs * m_model.ticksPerSecond / 1000;
    return now + std::max(slack, now / 100);
}

bool CDevTW2200::RefuseCounter(RunWatch& run, const CScanAssembler& assembler, int32_t unit, uint32_t counter,
                               int64_t latestTicks)
{
    if (assembler.TicksOf(counter) <= latestTicks)
        return false;
    if (run.countersRefused++ < kScanGapLogLimit)
        PutErrorLog("CDevTW2200::ReceiveProc(): unit %d answered a counter (%u) beyond any scan the instrument can "
                    "have taken by now: the answer is not used\n",
                    int(unit), counter);
    // What its scan's place costs belongs to an answer that could not be used.
    m_losses.UnusableEnded();
    return true;
}

void CDevTW2200::NoteDataAnswer(RunWatch& run, int rc, bool madeUp)
{
    if (madeUp)
        return; // the transport's, not the instrument's
    const int64_t now = platform::MonotonicMs();
    if (rc == CDriverTW2200::ANSWER_TOO_SHORT || rc == CDriverTW2200::ANSWER_OTHER_FORM) {
        const int error = rc == CDriverTW2200::ANSWER_TOO_SHORT ? kErrAnswersTooShort : kErrAnswersOtherForm;
        run.unusable = error;
        run.unusableSeen = error;
        m_unusableError = error;
        m_unusableAtEnd = true;
        if (!run.unusableTold && now - run.lastUsable >= kUnusableNoticeMs) {
            run.unusableTold = true;
            PutErrorLog("CDevTW2200::ReceiveProc(): the instrument's data answers cannot be used (%d) for %lld ms\n",
                        error, (long long)(now - run.lastUsable));
            SendMessageToApp(kNoticeStatusText, error);
        }
        return;
    }
    if (rc != CDriverTW2200::ANSWER_OK && rc != CDriverTW2200::ANSWER_INVALID)
        return;
    if (run.unusable) {
        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument's data answers can be used again after %lld ms\n",
                    (long long)(now - run.lastUsable));
        m_losses.UnusableEnded();
        run.unusable = 0;
        run.unusableTold = false;
        m_unusableAtEnd = false;
    }
    run.lastUsable = now;
}

uint32_t CDevTW2200::ReceptionAnswerWaitMs() const
{
    return uint32_t(std::clamp<int64_t>(m_silenceLimitMs / (2 * kReconnectShareOfLimit), 500, kReceptionAnswerWaitMs));
}

bool CDevTW2200::EndsNow(RunWatch& run, bool recording, bool silent)
{
    if (!m_stopRequest)
        return false;
    if (!m_readOnStop || !recording || m_closing)
        return true;
    // The stop of a recording: what the instrument still holds is read
    // first, while it can be, for a bounded time.
    const int64_t now = platform::MonotonicMs();
    if (!run.reading) {
        run.reading = true;
        run.readUntil = now + kStopReadMs;
    }
    return run.caughtUp || silent || run.unusable != 0 || now >= run.readUntil;
}

bool CDevTW2200::ReadsOnAtOnce(int& rereads, int64_t passMs, int64_t readUs, int64_t intervalUs)
{
    if (m_stopRequest || GetCancelFlg() > 0 || rereads >= kMaxRereads)
        return false;
    // A unit whose answer took an interval or more cannot catch up by being
    // read again at once: that only leaves the other units unread while
    // their instrument buffers drop the scans the sample needs.
    if (readUs >= intervalUs)
        return false;
    if (platform::MonotonicMs() - passMs >= kRereadMs)
        return false;
    ++rereads;
    return true;
}

void CDevTW2200::CountRunTail(const RunWatch& run, const CScanAssembler& assembler, const SilenceWatch& silence,
                              int64_t scanOriginTicks, int64_t intervalTicks)
{
    if (run.endedAtItsEnd || intervalTicks <= 0)
        return;
    // A run that never went recorded nothing, and so lost nothing, unless
    // its answers could not be used (then no first scan could let it go).
    if (!run.haveSample && GetWaitStatus() != 0 && run.unusable == 0)
        return;
    const int64_t stop = m_stopTicks.load();
    const int64_t end = stop != 0 ? stop : CScanClock::Now(m_model);
    // What the counters read since the last sample show missing.
    const CScanAssembler::Gap gap = run.haveSample ? assembler.PendingGap() : CScanAssembler::Gap();
    const int64_t skipped = gap.lost + gap.flagged;
    if (skipped > 0)
        m_losses.CountGap(gap.lost, gap.flagged);
    // An instrument that had nothing more when last asked holds nothing.
    if (run.caughtUp && !silence.silent && run.unusable == 0)
        return;
    int64_t scans = 0;
    if (run.haveSample) {
        scans = (end - run.lastSampleTicks) / intervalTicks;
    } else {
        // No sample at all: the scans taken from the go to the end.
        const int64_t go = std::max(m_goTicks.load(), scanOriginTicks);
        const int64_t first = (go - scanOriginTicks + intervalTicks - 1) / intervalTicks;
        scans = end >= scanOriginTicks ? (end - scanOriginTicks) / intervalTicks - first + 1 : 0;
    }
    scans -= skipped;
    if (scans <= 0)
        return;
    const int64_t now = platform::MonotonicMs();
    CScanLossLedger::Cause cause = CScanLossLedger::Cause::Unread;
    if (silence.silent)
        cause = CScanLossLedger::Cause::Silence;
    else if (run.unusable != 0)
        cause = CScanLossLedger::Cause::Unusable;
    m_losses.CountTail(scans, cause, silence.silent ? now - silence.lastAnswer : 0);
    PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans after the last sample were not recorded (%s)\n",
                (long long)scans,
                cause == CScanLossLedger::Cause::Silence    ? "the instrument did not answer"
                : cause == CScanLossLedger::Cause::Unusable ? "its answers could not be used"
                                                            : "still in the instrument at the end");
}

void CDevTW2200::NoteScanRead(RunWatch& run, const CScanAssembler& assembler, const UnitScan& scan) const
{
    const int64_t tickUs = 1000000 / m_model.ticksPerSecond;
    run.zeroUs = std::min(run.zeroUs, scan.readUs - assembler.TicksOf(scan.counter) * tickUs);
}

UnitScan ScanOfRead(const TW2DRV_INF_UNIT_DATA& data)
{
    UnitScan scan;
    scan.counter = data.value;
    std::copy(std::begin(data.data), std::end(data.data), scan.values);
    scan.readUs = platform::MonotonicUs();
    return scan;
}

void CDevTW2200::PlaceRestartedCount(CDriverTW2200& driver, CScanAssembler& assembler, const UnitScan& first,
                                     std::vector<std::deque<UnitScan>>& held, int32_t unit, RunWatch& run)
{
    // A scan of the new count read at r with counter c was taken no later
    // than r - c after the count began: the newest scans bound it best.
    const int64_t tickUs = 1000000 / m_model.ticksPerSecond;
    int64_t originUs = first.readUs - int64_t(first.counter) * tickUs;
    const int64_t until = platform::MonotonicMs() + kRestartReadLimitMs;
    auto& queue = held[size_t(unit)];
    uint32_t last = first.counter;
    // Scans that waited in the unit were read late and bound the origin
    // loosely; the first one read after "nothing new" was read as soon as
    // it was taken, which bounds it best.
    bool caughtUp = false;
    while (!m_stopRequest && platform::MonotonicMs() < until) {
        TW2DRV_INF_UNIT_DATA data;
        const int rc = driver.ReadUnitData(unit, data);
        if (rc == CDriverTW2200::ANSWER_INVALID && driver.GetLastCode() == CDriverTW2200::ANSWER_INVALID &&
            !driver.IsLastAnswerMadeUp() && IsNothingNew(run, unit, data)) {
            caughtUp = true;
            platform::SleepMs(kRestartPollMs);
            continue;
        }
        if (rc != CDriverTW2200::ANSWER_OK)
            break; // the loop's to judge
        const UnitScan scan = ScanOfRead(data);
        queue.push_back(scan);
        if (int32_t(data.value - last) > 0)
            originUs = std::min(originUs, scan.readUs - int64_t(data.value) * tickUs);
        last = data.value;
        if (caughtUp)
            break;
    }
    DropScansOfEndedCount(driver, assembler, held, unit);
    if (run.zeroUs != INT64_MAX)
        assembler.PlaceRestart(std::llround(double(originUs - run.zeroUs) / double(tickUs)));
    // The run's ticks now follow the new count.
    run.zeroUs = INT64_MAX;
    NoteScanRead(run, assembler, first);
}

void CDevTW2200::DropScansOfEndedCount(CDriverTW2200& driver, const CScanAssembler& assembler,
                                       std::vector<std::deque<UnitScan>>& held, int32_t restarted)
{
    for (const int32_t unit : assembler.Units()) {
        if (unit == restarted)
            continue;
        auto& queue = held[size_t(unit)];
        // Answers that came late were asked before the restart was seen:
        // they follow what the unit handed out before them. (Each read
        // takes one; the count bounds the loop whatever the driver does.)
        for (size_t n = driver.GetLateAnswerCount(); n > 0 && driver.HasKeptDataAnswer(unit); --n) {
            TW2DRV_INF_UNIT_DATA data;
            if (driver.ReadUnitData(unit, data) != CDriverTW2200::ANSWER_OK)
                continue; // "nothing new" or a flagged scan of then: nothing to take
            queue.push_back(ScanOfRead(data));
        }
        uint32_t last = 0;
        if (!assembler.LastOfEndedCount(unit, last))
            continue; // nothing taken of the unit yet: nothing tells the counts apart
        size_t ended = 0;
        while (ended < queue.size() && int32_t(queue[ended].counter - last) > 0)
            last = queue[ended++].counter;
        if (ended == 0)
            continue;
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(ended));
        PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans of unit %d read before the count began again belong to "
                    "the count that ended: not used\n",
                    (long long)ended, int(unit));
    }
}
