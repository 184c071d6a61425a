#include "TW8400/ReceptionCore.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>

#include "TW8400/InstrumentModel.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The pause between asks of a unit that has nothing new: half the interval,
// 5 ms at least and a second at most.
int64_t PaceUs(int64_t intervalUs) { return std::clamp<int64_t>(intervalUs / 2, 5000, 1000000); }

constexpr int kErrAnswersTooShort = 37;
constexpr int kErrAnswersOtherForm = 38;
// Lines of the error log a run writes one by one; the totals come at its end.
constexpr int64_t kLogLimit = 40;

} // namespace

// ---- time ----

int64_t CReceptionCore::TickUs() const
{
    const int32_t tps = m_plan.model && m_plan.model->ticksPerSecond > 0 ? m_plan.model->ticksPerSecond : 100;
    return 1000000 / tps;
}

int64_t CReceptionCore::IntervalTicks() const
{
    const int64_t tick = TickUs();
    return std::max<int64_t>(1, (m_plan.intervalUs + tick / 2) / tick);
}

int64_t CReceptionCore::PcTicksOfUs(int64_t us) const
{
    return m_plan.startTicks + FloorDiv(us - m_plan.startUs, TickUs());
}

// The latest the scan an answer hands out can have been taken. The unit
// hands out the newest scan it holds when it reads the question; the rest of
// its answer's time is its sending, and the PC's reading late. A question
// put on a quiet line, every one before it answered, was read as soon as it
// reached the unit (a question's bytes at the line's pace): the answer's
// time, however long, tells nothing more. Else the instrument may have read
// it only after answering others: the answer's arrival bounds it, its
// first byte's (it was sent once the scan was taken), not its last one's;
// where the line's byte time is known, the time its sending began.
int64_t CReceptionCore::TakenByUs(const Question& q, int64_t answerUs) const
{
    if (!q.alone)
        return answerUs;
    const int64_t reach = m_plan.bytesTrickle ? 2 * m_plan.pieceGapUs : kQuestionReachUs;
    return std::min(answerUs, q.putUs + reach);
}

int64_t CReceptionCore::UsOfTicks(int64_t ticks) const { return m_plan.startUs + (ticks - m_plan.startTicks) * TickUs(); }

// ---- start ----

void CReceptionCore::Start(const ReceptionPlan& plan, int64_t nowUs)
{
    *this = CReceptionCore();
    m_plan = plan;
    m_plan.intervalUs = std::max<int64_t>(plan.intervalUs, 1000);
    if (!m_plan.model)
        m_plan.model = &CInstrumentModel::TW8400();
    m_reader.Start(*m_plan.model, m_plan.answerLength, m_plan.restWaitUs, m_plan.pieceGapUs);
    m_reader.SetFormInDoubt(m_plan.bytesTrickle && m_plan.answerLength == 26);
    m_reader.SetTrickle(m_plan.bytesTrickle);
    m_reader.SetByteUs(m_plan.bytesTrickle ? m_plan.byteUs : 0);
    // (Only where every counter is a scan of the interval's grid: other
    // scan modes step by other amounts.)
    if (m_plan.aligned && m_plan.intervalUs % TickUs() == 0)
        m_reader.SetCounterStep(uint32_t(IntervalTicks()));
    const int64_t window = std::max<int64_t>(kWindowUs, 64 * m_plan.intervalUs) / TickUs();
    m_merger.Start(m_plan.units, IntervalTicks(), window);
    for (const int32_t id : m_plan.units) {
        UnitState u;
        u.id = id;
        u.nextAskUs = nowUs;
        m_units.push_back(u);
    }
    Count first;
    first.beganUs = nowUs;
    m_counts.push_back(first);
    m_lastAnswerUs = nowUs;
    m_lastUsableUs = nowUs;
    m_lastPassEndUs = nowUs;
    m_answersBefore = std::max(plan.answersOfRunBefore, 0);
}

CReceptionCore::UnitState* CReceptionCore::Unit(int32_t unit)
{
    return const_cast<UnitState*>(std::as_const(*this).Unit(unit));
}

const CReceptionCore::UnitState* CReceptionCore::Unit(int32_t unit) const
{
    for (const UnitState& u : m_units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

size_t CReceptionCore::KeptScans() const
{
    size_t n = m_unplaced.size() + m_out.size();
    for (const int32_t id : m_plan.units)
        n += m_merger.Waiting(id);
    return n;
}

void CReceptionCore::Log(std::string text)
{
    if (m_logged++ >= kLogLimit)
        return;
    Notice n;
    n.kind = Notice::Kind::Log;
    n.text = std::move(text);
    m_notices.push_back(std::move(n));
}

void CReceptionCore::Tell(Notice::Kind kind, int64_t value)
{
    Notice n;
    n.kind = kind;
    n.value = value;
    m_notices.push_back(n);
}

bool CReceptionCore::TakeNotice(Notice& out)
{
    if (m_notices.empty())
        return false;
    out = std::move(m_notices.front());
    m_notices.pop_front();
    return true;
}

bool CReceptionCore::TakeSample(Sample& out)
{
    if (m_out.empty())
        return false;
    out = std::move(m_out.front());
    m_out.pop_front();
    return true;
}

// ---- what to do next ----

bool CReceptionCore::AllCaughtUpSince(int64_t us) const
{
    return std::all_of(m_units.begin(), m_units.end(),
                       [us](const UnitState& u) { return u.caughtUp && u.caughtUpAskedUs >= us; });
}

CReceptionCore::Step CReceptionCore::Next(int64_t nowUs)
{
    const Step step = Decide(nowUs);
    m_readUntilUs = step.what == Do::Read ? step.untilUs : INT64_MIN;
    return step;
}

CReceptionCore::Step CReceptionCore::Decide(int64_t nowUs)
{
    Step step;
    step.what = Do::End;
    if (m_end.ending != Ending::Running)
        return step;
    Process(nowUs);
    if (m_end.ending != Ending::Running)
        return step;
    // Nothing said otherwise for a while: the count did begin anew.
    if (m_restart.active && nowUs - m_restart.atUs >= std::max<int64_t>(kSettleAfterRestartUs, 3 * m_plan.intervalUs))
        ConfirmRestart();
    if (m_late.active && !m_late.untilHeard &&
        nowUs - m_late.atUs >= std::max<int64_t>(kSettleAfterRestartUs, 3 * m_plan.intervalUs))
        LateScanLapsed();
    Settle(nowUs, false);
    Emit(nowUs);
    if (m_stopped) {
        // A stop ends the run once what the instrument held is read (a
        // recording's, bounded), at once where nothing more can be read.
        const bool over = nowUs >= StopReadEndUs();
        // (An answer whose bytes all came, kept only for the piece gap in
        // case more follow that make it one of the other form, is read to
        // its end first, even where the answers before it could not be
        // used: its scan may be usable, and what it shows of the count
        // bounds where the samples still to go out lie.)
        const bool wholeWaits = m_readOnAtStop && !over && m_reader.HasPending() && m_reader.PendingWhole() &&
                                nowUs < m_reader.WaitsUntil(false) && !m_questions.empty();
        if (!m_readOnAtStop || ((m_silent || m_unusable != 0) && !wholeWaits) || over ||
            (m_questions.empty() && AllCaughtUpSince(m_stopUs))) {
            Finish(Ending::Stopped, nowUs);
            return step;
        }
    }
    if (!m_questions.empty()) {
        if (m_followUntilUs != INT64_MAX && nowUs >= m_followUntilUs) {
            // The questions put again that the instrument never heard: no
            // answer of theirs can be taken for a later question, so what
            // the units reached by then stays theirs.
            NoteGivenUp(false);
            m_questions.clear();
            m_allAnswered = false;
            m_followUntilUs = INT64_MAX;
            m_reader.Drop();
        } else {
            const int64_t due = m_questions.front().putUs + UnitWaitUs(m_questions.front().unit);
            // An answer begun has its rest wait, however late it began; and
            // a worker that woke only after the wait looks at the line first.
            const bool restComing = m_reader.HasPending() && nowUs < m_reader.WaitsUntil(false);
            if (nowUs >= due && m_lastLookUs < due) {
                step.what = Do::Read;
                step.unit = m_questions.front().unit;
                step.untilUs = nowUs;
                return step;
            }
            if (nowUs < due || m_followUntilUs != INT64_MAX || restComing || m_holding) {
                const UnitState* u = Unit(m_questions.front().unit);
                step.what = Do::Read;
                const int64_t until = m_followUntilUs != INT64_MAX ? m_followUntilUs
                                      : restComing                    ? m_reader.WaitsUntil(false)
                                      : m_holding                     ? m_holdUntilUs
                                                                      : due;
                step.untilUs = std::min(until, m_reader.WaitsUntil(u ? ShortNoData(*u) : true));
                if (m_holding && !m_reader.HasPending())
                    step.untilUs = std::min(step.untilUs, std::max(m_holdUntilUs, nowUs));
                if (m_stopped)
                    step.untilUs = std::min(step.untilUs, StopReadEndUs());
                step.unit = m_questions.front().unit;
                return step;
            }
            return Silence(nowUs);
        }
    }
    // On a line whose bytes come one after the other, an answer nobody
    // awaited (one to a question given up, answered in turn all the same)
    // may be coming, its head read away as bytes that answered no question:
    // the next question waits until its bytes pause for the piece gap. Put
    // at once, the rest of that answer would be taken for the new
    // question's, a value byte in it that reads as an answer's head ("*")
    // for the head of one, and the answers after it cut astray. (Only for
    // an answer's head: a line feed after an answer is all there is.)
    if (m_plan.bytesTrickle && !m_lineGone && m_strayRun > 0 && m_strayRunBeganAnswer &&
        nowUs < m_reader.LastAtUs() + m_plan.pieceGapUs) {
        step.what = Do::Read;
        step.unit = m_units.empty() ? 0 : m_units.front().id;
        step.untilUs = m_reader.LastAtUs() + m_plan.pieceGapUs;
        if (m_stopped)
            step.untilUs = std::min(step.untilUs, std::max(nowUs, StopReadEndUs()));
        return step;
    }
    if (m_silent || m_lineGone)
        return Silence(nowUs);
    return NextQuestion(nowUs);
}

CReceptionCore::Step CReceptionCore::Silence(int64_t nowUs)
{
    Step step;
    if (!m_silent) {
        m_silent = true;
        m_firstUnansweredUs = m_questions.empty() ? nowUs : m_questions.front().putUs;
    }
    if (!m_toldNotAnswering) {
        m_toldNotAnswering = true;
        Log("the instrument does not answer; asking again");
        Tell(Notice::Kind::NotAnswering, 0);
    }
    const int64_t silentFor = nowUs - m_firstUnansweredUs;
    if (silentFor >= m_plan.silenceLimitUs) {
        Log("the instrument has not answered for " + std::to_string(silentFor / 1000) + " ms: the recording ends");
        Finish(Ending::Lost, nowUs);
        step.what = Do::End;
        return step;
    }
    if (m_stopped) {
        Finish(Ending::Stopped, nowUs);
        step.what = Do::End;
        return step;
    }
    // The instrument is asked again on the same connection: one made anew
    // may lose what the instrument holds. Only a connection that went, or a
    // silence of a good share of the limit, is worth a new one.
    const bool reconnect = m_lineGone ? (m_lastReconnectUs == INT64_MIN || nowUs - m_lastReconnectUs >= kSilentPassPauseUs)
                                      : silentFor >= m_plan.reconnectAfterUs &&
                                            (m_lastReconnectUs == INT64_MIN ||
                                             nowUs - m_lastReconnectUs >= m_plan.reconnectAfterUs);
    if (reconnect) {
        m_reconnectBeganUs = nowUs;
        step.what = Do::Reconnect;
        return step;
    }
    if (m_lineGone) {
        step.what = Do::Pause;
        step.untilUs = m_lastReconnectUs + kSilentPassPauseUs;
        return step;
    }
    const int32_t unit = !m_questions.empty() ? m_questions.back().unit : m_units.empty() ? 0 : m_units.front().id;
    // The question is put again once the last one had its wait, and a
    // moment more: an answer may still come meanwhile.
    const int64_t again = m_lastPutUs + UnitWaitUs(unit) + kSilentPassPauseUs;
    if (m_lastPutUs != INT64_MIN && nowUs < again && !m_questions.empty()) {
        step.what = Do::Read;
        step.unit = unit;
        step.untilUs = again;
        return step;
    }
    if (m_questions.empty() && !m_units.empty()) {
        // Asked anew after a connection was made or its questions went:
        // whichever unit is due.
        return NextQuestion(nowUs);
    }
    step.what = Do::Ask;
    step.unit = unit;
    m_pendingAsk = unit;
    m_askPending = true;
    return step;
}

CReceptionCore::Step CReceptionCore::NextQuestion(int64_t nowUs)
{
    Step step;
    const int64_t pace = PaceUs(m_plan.intervalUs);
    if (m_units.empty()) {
        // Without units every pass is a sample of no values.
        if (nowUs >= m_lastPassEndUs + pace || m_lastPassEndUs == nowUs) {
            Sample s;
            s.ticks = PcTicksOfUs(nowUs);
            if (m_haveSample && s.ticks <= m_lastSampleTicks)
                s.ticks = m_lastSampleTicks + 1;
            m_haveSample = true;
            m_lastSampleTicks = s.ticks;
            m_out.push_back(s);
            m_lastPassEndUs = nowUs + 1;
        }
        step.what = Do::Pause;
        step.untilUs = m_lastPassEndUs + pace;
        return step;
    }
    UnitState* best = nullptr;
    int64_t bestReached = 0;
    int64_t wake = INT64_MAX;
    for (UnitState& u : m_units) {
        if (m_stopped && u.caughtUp && u.caughtUpAskedUs >= m_stopUs)
            continue; // it has given all it held at the stop
        if (!m_plan.aligned && u.askedThisPass)
            continue;
        // A stop reads what every unit held at it: one last asked before it
        // is asked again at once, whenever its answer came.
        const bool dueAtStop = m_stopped && u.lastAskedUs < m_stopUs;
        if (u.nextAskUs > nowUs && !dueAtStop) {
            wake = std::min(wake, u.nextAskUs);
            continue;
        }
        const int64_t reached = m_plan.aligned ? m_merger.Reached(u.id) : 0;
        if (!best || reached < bestReached || (reached == bestReached && u.lastAskedUs < best->lastAskedUs)) {
            best = &u;
            bestReached = reached;
        }
    }
    // A pass ends when every unit was asked in it, or none is due: the
    // worker's own duties of a pass come then.
    const bool everyAsked =
        std::all_of(m_units.begin(), m_units.end(), [](const UnitState& u) { return u.askedThisPass; });
    if (!best || everyAsked) {
        for (UnitState& u : m_units)
            u.askedThisPass = false;
        if (!m_plan.aligned)
            EmitUnaligned(nowUs);
        m_lastPassEndUs = nowUs;
        step.what = Do::Pause;
        step.untilUs = best ? nowUs : wake == INT64_MAX ? nowUs + pace : wake;
        if (m_stopped)
            step.untilUs = std::min(step.untilUs, StopReadEndUs());
        return step;
    }
    step.what = Do::Ask;
    step.unit = best->id;
    m_pendingAsk = best->id;
    m_askPending = true;
    return step;
}

// ---- what the worker did ----

void CReceptionCore::Asked(int64_t atUs, int64_t sentUs)
{
    if (!m_askPending)
        return;
    m_askPending = false;
    const bool alone = m_questions.empty() && m_allAnswered && !m_reader.HasPending();
    const bool quietButGivenUp =
        !m_reader.HasPending() && (m_questions.empty() || m_questions.back().unit != m_pendingAsk);
    if (!m_questions.empty() && m_questions.back().unit != m_pendingAsk) {
        // Another unit's question was left: it had its time.
        NoteGivenUp();
        m_questions.clear();
        m_allAnswered = false;
        m_reader.Drop();
    }
    const bool ownRun = alone || (!m_questions.empty() && m_questions.back().ownRun && m_givenUpForgotten == 0);
    m_questions.push_back({m_pendingAsk, atUs, alone, std::min(sentUs, atUs), quietButGivenUp});
    m_questions.back().ownRun = ownRun;
    if (const UnitState* u = Unit(m_pendingAsk)) {
        m_questions.back().unitAskedBeforeUs = u->lastAskedUs;
        m_questions.back().unitSentBeforeUs = u->lastSentUs;
    }
    if (m_questions.size() > kMaxUnanswered) {
        m_questions.pop_front();
        m_allAnswered = false;
    }
    if (UnitState* u = Unit(m_pendingAsk)) {
        u->lastAskedUs = atUs;
        u->lastSentUs = std::min(sentUs, atUs);
        u->askedThisPass = true;
        u->askedSinceScan = std::min<int64_t>(u->askedSinceScan + 1, int64_t(1) << 20);
    }
    m_lastPutUs = atUs;
    m_quietAtLastPut = !m_reader.HasPending();
}

void CReceptionCore::Bytes(const void* bytes, size_t n, int64_t atUs)
{
    m_lastLookUs = std::max(m_lastLookUs, atUs);
    if (n == 0 || m_end.ending != Ending::Running)
        return;
    // On a line whose bytes come one after the other, a piece that begins
    // as an answer does ("*" or "e") and comes once the line paused for the
    // piece gap is the next answer: the answer begun before ended at the
    // pause, whole or cut, and is read so first. (Glued to it, the next
    // answer's head, a cut "no data" say, would make its last values, a
    // scan the instrument never took.) Only where the read it came in
    // ended by its time: bytes handed over by a worker that stood still
    // past it came when it is not known, the pause perhaps none. And not
    // a piece that begins as no answer does: the rest of the same answer,
    // held up on the line.
    const uint8_t head = n > 0 ? *static_cast<const uint8_t*>(bytes) : 0;
    if (m_plan.bytesTrickle && m_reader.HasPending() && (head == '*' || head == 'e') &&
        atUs >= m_reader.LastAtUs() + m_plan.pieceGapUs && atUs <= m_readUntilUs) {
        Process(atUs);
        if (m_end.ending != Ending::Running)
            return;
    }
    m_reader.Add(bytes, n, atUs);
    Process(atUs);
}

void CReceptionCore::NothingCame(int64_t atUs)
{
    m_lastLookUs = std::max(m_lastLookUs, atUs);
    Process(atUs);
}

void CReceptionCore::LineFailed(int64_t atUs)
{
    m_givenUpForgotten = 0;
    m_heldInDoubt = false;
    m_answersBefore = 0;
    m_holding = false;
    m_heldPair = false;
    m_givenUp.clear();
    m_lateHeld.clear();
    if (!m_silent) {
        m_silent = true;
        m_firstUnansweredUs = m_questions.empty() ? atUs : m_questions.front().putUs;
    }
    m_lineGone = true;
    m_questions.clear();
    m_allAnswered = false;
    m_followUntilUs = INT64_MAX;
    m_askPending = false;
    m_reader.Drop();
}

void CReceptionCore::Reconnected(bool up, int64_t atUs)
{
    m_givenUpForgotten = 0;
    m_heldInDoubt = false;
    m_answersBefore = 0;
    m_holding = false;
    m_heldPair = false;
    m_givenUp.clear();
    m_lateHeld.clear();
    m_lastReconnectUs = atUs;
    m_questions.clear();
    m_allAnswered = false;
    m_followUntilUs = INT64_MAX;
    m_reader.Drop();
    m_lineGone = !up;
    if (up)
        Log("the connection was made anew");
    // An instrument may drop what it held on a new connection: the next gap
    // is the silence's.
    PendCause(Cause::Silence);
    m_causeAtUs = atUs;
    for (UnitState& u : m_units) {
        // No answer to a question given up comes on the new connection: a
        // unit none of whose answers was taken since the first was given
        // up reached what it handed out, and what it hands out now is its
        // own.
        if (m_merger.Reached(u.id) == u.reachedBeforeGivenUp)
            u.reachedBeforeGivenUp = INT64_MAX;
        u.nextAskUs = atUs;
        u.plainSinceReconnect = up;
        u.skippedAtReconnect = false;
        u.unusableSinceReconnect = 0;
    }
}

int64_t CReceptionCore::StopReadEndUs() const
{
    // The stop's reads end a while after it; an answer whose bytes came
    // whole by then, kept only for the piece gap in case bytes follow that
    // make it one of the longer form, is still read to its end: its scan
    // tells what the instrument held (where its counter skipped, that its
    // buffer overflowed), left unread it would be told left in it.
    // So too one awaited whose last bytes the worker read only after that
    // while (it stood still meanwhile): its bytes are all in hand, and
    // reading it waits only the piece gap, not the line. (Left unread, a
    // count it shows begun anew went unseen, and every scan since the last
    // sample was told left in the instrument.)
    const int64_t endUs = m_stopUs + kStopReadUs;
    if (m_reader.HasPending() && m_reader.PendingWhole() && (m_reader.LastAtUs() <= endUs || !m_questions.empty()))
        return std::max(endUs, m_reader.WaitsUntil(false));
    // So too one begun by then whose bytes already hold its counter, a
    // valid scan's: where its rest never comes it ends cut, and its counter
    // still shows the scan the instrument handed out (and the scans it
    // skipped gone from it), which the end would otherwise tell left in it.
    if (m_reader.HasPending() && m_reader.PendingShowsCounter() && m_reader.LastAtUs() <= endUs)
        return std::max(endUs, m_reader.WaitsUntil(false));
    // And one begun by then, its head showing the unit's status, that is
    // the unit's first word on a connection made anew (none of its answers
    // taken on it yet): the instrument may have dropped what it held as the
    // connection was made, and what the unit says first shows whether it
    // did. Whole or cut it tells the end that much; left unread, every
    // scan since the unit's last would be told left in the instrument.
    if (m_reader.HasPending() && m_reader.PendingShowsStatus() && m_reader.LastAtUs() <= endUs &&
        m_lastReconnectUs != INT64_MIN && !m_questions.empty() && m_questions.front().putUs >= m_lastReconnectUs) {
        const UnitState* u = Unit(m_questions.front().unit);
        if (u && u->plainSinceReconnect && (!u->caughtUp || u->caughtUpAskedUs < m_lastReconnectUs))
            return std::max(endUs, m_reader.WaitsUntil(false));
    }
    return endUs;
}

void CReceptionCore::Stop(int64_t atUs, int64_t stopUs, int64_t goTicks, bool readOn)
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_readOnAtStop = readOn;
    m_stopUs = atUs;
    // On the run's own time axis (the steady clock from its start).
    m_stopTicks = PcTicksOfUs(std::min(stopUs, atUs));
    m_goTicks = goTicks;
    for (UnitState& u : m_units)
        u.nextAskUs = std::min(u.nextAskUs, atUs);
}

void CReceptionCore::EndAtLastSample()
{
    if (m_end.ending == Ending::Running)
        Finish(Ending::AtItsEnd, m_lastAnswerUs);
    // The run is over at the sample the run took last (its end sample, its
    // stop trigger's count), also where a stop ended the reads before: the
    // samples decided after it are no part of the recording.
    m_out.clear();
}

void CReceptionCore::Abort(int64_t atUs)
{
    if (m_end.ending == Ending::Running)
        Finish(Ending::Aborted, atUs);
}

// ---- answers ----

bool CReceptionCore::ScanDue(const UnitState& u, int64_t atUs) const
{
    const Count& c = m_counts.back();
    const int64_t reached = m_merger.Reached(u.id);
    if (!c.settled || !m_plan.counterTiming || reached == INT64_MIN)
        return false;
    return UsOfTicks(c.originTicks + reached + IntervalTicks()) + m_plan.intervalUs <= atUs;
}

bool CReceptionCore::ShortNoData(const UnitState& u) const
{
    // Its last answers without data tell how the unit says "no data": the
    // short one until it has said it whole more often lately.
    int whole = 0;
    for (int i = 0; i < 8; ++i)
        whole += (u.noDataForms >> i) & 1;
    const int seen = std::min(u.shortNoData + u.wholeNoData, 8);
    return whole * 2 <= seen;
}

void CReceptionCore::Process(int64_t nowUs)
{
    m_takenAtUs = std::max(m_takenAtUs, nowUs);
    DataAnswer a;
    bool framed = false;
    bool givenUpSkipped = false;
    for (;;) {
        givenUpSkipped = false;
        // (Only while that scan is the only one read, or, where it held
        // none, while no scan is read, placed nowhere yet, no questions given
        // up since.)
        if (const Count& c = m_counts.back();
            m_heldInDoubt && (m_counts.size() != 1 || c.settled ||
                              (m_heldInDoubtNoScan ? c.scansRead != 0
                                                   : c.scansHeldBefore == 0 || c.scansRead != c.scansHeldBefore) ||
                              m_restart.active || !m_givenUp.empty())) {
            // (The answers held after it already outnumber the questions put
            // since, waiting only for more the run before left: it was that
            // run's.)
            if (m_lateHeld.size() > m_questions.size()) {
                ForgetHeldInDoubt();
            } else {
                m_heldInDoubt = false;
                if (!m_lateHeld.empty() && !TakeLateHeld())
                    return;
            }
        }
        const int awaited =
            m_questions.empty() ? 0 : int(m_questions.size()) + m_givenUpForgotten + (m_answersBefore > 0 ? 1 : 0);
        const UnitState* u = awaited > 0 ? Unit(m_questions.front().unit) : nullptr;
        if (!m_lateHeld.empty() && !m_holding && !m_questions.empty()) {
            a = m_lateHeld.front();
            m_lateHeld.pop_front();
        } else if (!m_reader.Next(a, awaited, u ? ShortNoData(*u) : true, nowUs)) {
            // (An answer begun meanwhile follows it, once whole or cut.)
            if (!m_holding || nowUs < m_holdUntilUs || m_questions.empty() || m_reader.HasPending())
                break;
            if (!m_lateHeld.empty()) {
                // (Held in doubt, more than the questions put since: it was
                // the run before's, and so were those beyond them.)
                if (m_heldInDoubt && m_lateHeld.size() > m_questions.size())
                    ForgetHeldInDoubt();
                else if (!TakeLateHeld())
                    return;
                continue;
            }
            // Nothing followed: it was the answer to this run's question (or
            // the run before's where this run's went unheard). One that came
            // far later than the instrument's answers do, the line quiet, may
            // be one the run before left, this run's question still to be
            // answered: so where it holds no scan (the question is put again
            // if need be), or a scan its counter says was taken before the
            // instrument was told to start. A scan this run can have taken
            // is its own: a PC or an instrument slow at the run's first
            // answer must not cost the run its first scans.
            // A scan taken before the start whose counter goes on from the
            // last one the run before read is that count's however soon it
            // came, and also where this run's question had gone unanswered
            // past its wait by then (the instrument fell silent a while, and
            // this run's own answer is still to come): the instrument told
            // to start let go of what it held, so only an answer already on
            // its way carries it. (Its counter alone does not tell where the
            // count need not begin at 0.)
            // Beyond that counter, not at it: where the last scan the run
            // before read was the first of a count, this run's count, begun
            // at the same counter, hands that counter out first.
            m_holding = false;
            const Question& first = m_questions.front();
            const bool beforeStart = m_held.kind == DataAnswer::Kind::Scan && m_plan.scanStartKnown &&
                                     m_plan.counterTiming &&
                                     m_held.atUs - m_merger.TicksOf(m_held.counter) * TickUs() < m_plan.startUs - TickUs();
            const bool goesOnFromBefore = beforeStart && m_plan.haveCounterOfRunBefore &&
                                          int32_t(m_held.counter - m_plan.counterOfRunBefore) > 0;
            // One that holds no scan costs, if it was this run's after all,
            // only the question put again: it is the run before's where it
            // came far later than that unit's answers took then, though
            // sooner than the wait for a following answer.
            const int64_t lateUs = m_held.kind == DataAnswer::Kind::Scan
                                       ? std::max(kFollowingAnswerWaitUs, 2 * m_plan.answerTimeOfRunBeforeUs)
                                       : std::max(kNoScanOfRunBeforeLateUs, 2 * m_plan.answerTimeOfRunBeforeUs);
            // So too a scan taken before the start that came alone, no
            // answer following it, later than that after the question put
            // again last: this run's questions out wait for answers of its
            // own, which the instrument gives in turn after the run
            // before's. (Taken for this run's first, the unit's later
            // counters went on from it by less than the answers it could
            // not read since, and a count begun anew was seen where there
            // was none. Where one followed it, the two answer the questions
            // put, as below.)
            const bool beforeStartAfterSilence = m_questions.size() > 1 && !m_heldPair && beforeStart &&
                                                 m_held.atUs - m_questions.back().putUs > lateUs;
            if ((m_questions.size() == 1 &&
                 (goesOnFromBefore ||
                  (!m_silent && m_held.atUs - first.putUs > lateUs &&
                   (m_held.kind != DataAnswer::Kind::Scan || beforeStart)))) ||
                beforeStartAfterSilence) {
                Log("an answer the run before left unanswered came late: not used");
                // (Set aside for its lateness alone, it may still have been
                // this run's: not one whose counter goes on from the run
                // before's, of that count for sure.)
                if (!goesOnFromBefore)
                    SetScanAside(first.unit, m_held);
                --m_answersBefore;
                continue;
            }
            // A scan that came that late, taken as this run's, may still be
            // the run before's, this run's answer held up past it: the
            // answers after it tell (ForgetHeldInDoubt). So too one that came
            // sooner whose counter says it was taken before the instrument
            // was told to start, where the run before left one question
            // unanswered: this run's own answer may come after it as late as
            // a unit turned slow answers, past the wait for a following one.
            // (Taken for this run's without doubt, every later answer went
            // to the question after its own, the units' values changing
            // places.)
            // So too one without a scan, where the run before left one
            // question unanswered: come about as soon as the unit answers, it
            // may be that one's, late, from a unit turned slow, this run's
            // own answer coming as late after it. (Taken for this run's
            // without doubt, the next unit's question was given that answer,
            // and every later answer the question after its own.)
            // A scan taken before the start is in doubt so too where the run
            // before left more than one question unanswered (the same one put
            // again to a unit that fell silent): the held one may be the
            // first of their answers, the others and this run's own coming
            // after it as late as the unit answers now.
            const bool noScan = m_held.kind == DataAnswer::Kind::NoData ||
                                (m_held.kind == DataAnswer::Kind::Invalid && m_held.counter == 0);
            m_heldInDoubt = !m_heldPair && m_units.size() > 1 && m_questions.size() == 1 && Unit(first.unit) &&
                            ((m_held.kind == DataAnswer::Kind::Scan &&
                              (m_held.atUs - first.putUs > lateUs || (beforeStart && m_answersBefore >= 1))) ||
                             (noScan && m_answersBefore == 1));
            m_heldInDoubtNoScan = m_heldInDoubt && noScan;
            m_heldInDoubtFollowing = m_heldInDoubt ? std::max(m_answersBefore - 1, 0) : 0;
            if (m_heldInDoubt) {
                m_heldQuestion = first;
                m_heldUnitBefore = *Unit(first.unit);
                m_heldEndHadCounter = m_end.haveCounter;
                m_heldEndCounter = m_end.lastCounter;
            }
            a = m_held;
            m_heldBehindOthers = m_answersBefore < m_plan.answersOfRunBefore;
            m_answersBefore = 0;
            m_takingHeld = true;
            m_onlyHeldHeard = !m_strayHeard;
            // (No third came: the one after it answered the question put
            // again, and is taken next.)
            if (m_heldPair)
                m_lateHeld.push_back(m_heldNext);
            m_heldPair = false;
        } else if (m_answersBefore > 0) {
            // The instrument answers in turn: an answer the run before left
            // comes before this run's, and taken for it, would make every
            // later answer taken for the question after its own.
            if (m_holding && m_heldPair) {
                // A third: the first was the run before's, the two after it
                // this run's, in turn.
                Log("an answer the run before left unanswered came late: not used");
                m_heldPair = false;
                if (m_answersBefore <= 1) {
                    m_answersBefore = 0;
                    m_holding = false;
                    m_lateHeld.push_back(m_heldNext);
                    m_lateHeld.push_back(a);
                    continue;
                }
                // (Where the run before left more, the second was its too,
                // as it is where no pair was held: this one is the first
                // that may be this run's.)
                Log("an answer the run before left unanswered came late: not used");
                m_answersBefore -= 2;
                m_holding = false;
            }
            // A held scan whose counter falls back from the last one the run
            // before read is of a count begun anew since: the one the
            // instrument began when told to start, or one it began on its
            // own after the run before's last read, whose scans the
            // questions that run left may carry. Both are alike to the
            // counter and to the time the answer came; the answers that
            // follow tell, as they do after one that came as soon as the
            // unit answers. Thrown away as the run before's where it was
            // this run's first, its scan would leave the count to the reads
            // after it, which may lag far behind: the count would lie later
            // than its reads allow.
            const bool heldOfCountBegunAnew = m_holding && m_held.kind == DataAnswer::Kind::Scan &&
                                              m_plan.scanStartKnown && m_plan.counterTiming &&
                                              m_plan.haveCounterOfRunBefore &&
                                              int32_t(m_held.counter - m_plan.counterOfRunBefore) < 0;
            if (m_holding && ((m_heldSoon && m_answersBefore == 1) || heldOfCountBegunAnew) &&
                m_questions.size() >= 2) {
                // The held one came as soon as the unit answers after this
                // run's question was put again (or is of a count begun
                // anew), and this one follows it: the two may answer this
                // run's two questions, or the run before's and this run's
                // first. Only the answer to the question put again, still to
                // come, tells: it follows this one as this one followed the
                // held one.
                m_heldPair = true;
                m_heldNext = a;
                m_holdUntilUs =
                    a.atUs + std::max(kFollowingAnswerWaitUs,
                                      std::min(2 * (a.atUs - m_held.atUs),
                                               std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2)));
                continue;
            }
            if (m_holding) {
                Log("an answer the run before left unanswered came late: not used");
                // (Judged so only as it came first: it may still have been
                // this run's, the unit's own answers held up.)
                if (!m_questions.empty())
                    SetScanAside(m_questions.front().unit, m_held);
                --m_answersBefore;
            }
            m_holding = m_answersBefore > 0;
            if (m_holding) {
                m_held = a;
                m_heldPair = false;
                // The answer after it comes within the unit's answer time,
                // which the run before saw: twice that, bounded as a unit's
                // wait is, not only the wait for one answer, which a unit
                // slower than half of it passes. (Not where this run's
                // question was put again and this one came as soon as the
                // unit answers: then the one after it may answer the question
                // put again, this one the first, both this run's.)
                const bool waitLong = m_questions.size() <= 1 ||
                                  a.atUs - m_questions.front().putUs > 2 * m_plan.answerTimeOfRunBeforeUs;
                m_heldSoon = !waitLong;
                m_holdUntilUs = a.atUs + std::max(kFollowingAnswerWaitUs,
                                                  std::min(2 * m_plan.answerTimeOfRunBeforeUs,
                                                           waitLong ? std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2)
                                                                    : m_plan.answerWaitUs));
                // Where it came later after this run's only question than
                // twice the units' answers took in the run before, it is the
                // run before's, late, or the units answer slower now: this
                // run's own answer may then come as late as its question's
                // wait, and is waited for so long. (Taken for this run's,
                // every later answer would go to the question after its own;
                // waiting for one that never comes costs only time.)
                if (m_questions.size() == 1 &&
                    a.atUs - m_questions.front().putUs > 2 * m_plan.answerTimeOfRunBeforeUs + kAnswerTimeSlackUs)
                    m_holdUntilUs = std::max(m_holdUntilUs,
                                             m_questions.front().putUs + UnitWaitUs(m_questions.front().unit));
                continue;
            }
        } else if (m_heldInDoubt && !m_questions.empty()) {
            // The answers after the held one taken in doubt: where they come
            // to one more than the questions put since, it was the run
            // before's, and each of them answers the question before the one
            // it would be taken for (the instrument answers in turn); where
            // none more follows within the units' answer time, it was this
            // run's. Where the run before left more answers to come after
            // the held one, they may follow too, ahead of this run's: the
            // answers are held until they come to as many more as that, or
            // none more follows (ForgetHeldInDoubt gives those beyond the
            // questions to the run before).
            m_lateHeld.push_back(a);
            if (m_lateHeld.size() <= m_questions.size() + size_t(m_heldInDoubtFollowing)) {
                m_holding = true;
                const int64_t within = std::max(LastHeardWithinUs(m_heldQuestion.unit),
                                                LastHeardWithinUs(m_questions.back().unit));
                m_holdUntilUs = a.atUs + std::max(kFollowingAnswerWaitUs, std::min(within, m_plan.answerWaitUs));
                // Already more than the questions put since: the held one
                // was the run before's, and these may be more of its, the
                // last question's own answer still to come, after them, as
                // late as its unit answers. (Taken in turn as they stand,
                // each would go to the question after its own.)
                if (m_lateHeld.size() > m_questions.size())
                    m_holdUntilUs = std::max(m_holdUntilUs, a.atUs + UnitWaitUs(m_questions.back().unit));
                continue;
            }
            ForgetHeldInDoubt();
            continue;
        } else if (!m_givenUp.empty() && !(givenUpSkipped = LateHeldSkipped(a))) {
            // Questions given up may still be answered, in turn, before the
            // ones put since: the answers are held until no other follows
            // (or every question may have had its own), and those beyond the
            // questions out answered the first ones given up. Taken for the
            // questions put since, every answer after them would be credited
            // to the question before its own, the units' values changing
            // places.
            m_lateHeld.push_back(a);
            if (m_lateHeld.size() < m_givenUp.size() + m_questions.size()) {
                m_holding = true;
                // The answer after it comes within the time the questions'
                // units take to answer: twice their slowest answers lately,
                // bounded as a unit's wait is (a unit turned slow answers
                // later than the wait for one answer). This one came unlike
                // the unit asked last answers (else it was its own); where
                // it came far later, whichever question it answers, the
                // instrument answers that slowly now, and the one after it,
                // its turn come, may take as long (bounded so too). Taken
                // for the question out as nothing followed sooner, the
                // answers would change units.
                const int64_t within = std::max(LastHeardWithinUs(m_givenUp.front().unit),
                                                LastHeardWithinUs(m_questions.front().unit));
                const int64_t slowNow = std::min(2 * (a.atUs - m_lastPutUs),
                                                 std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2));
                m_holdUntilUs =
                    a.atUs + std::max({kFollowingAnswerWaitUs,
                                       std::min(within, std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2)),
                                       slowNow});
                continue;
            }
            if (!TakeLateHeld())
                return;
            continue;
        }
        framed = true;
        Question q = m_questions.front();
        const bool batch = m_questions.size() > 1;
        // Of questions put again the answer may be to any (one not heard).
        q.alone = q.alone && !batch;
        q.ownAfterGivenUp = givenUpSkipped && q.quietButGivenUp && !batch;
        // The first answer to questions put again that came within the
        // unit's own answer time of the last one put, the line quiet until
        // then: most likely the instrument heard only that one.
        // Of several units, only where it took about as long as the unit's
        // answers lately do (their spread and a little more): one that came
        // sooner, or well later, may be the late answer to the question
        // before, the one put again still to be answered after it; taken for
        // the last one, the next unit's question would be given that one's
        // answer. (A unit alone gets its own answer either way.)
        bool likeItsOwn = m_units.size() == 1;
        if (const UnitState* h = Unit(q.unit); h && h->durationCount > 0 && !likeItsOwn) {
            const auto [lo, hi] = std::minmax_element(h->durations, h->durations + std::min(h->durationCount, 8));
            const int64_t slack = (*hi - *lo) / 2 + kAnswerTimeSlackUs;
            likeItsOwn = a.atUs - m_lastPutUs >= *lo - slack && a.atUs - m_lastPutUs <= *hi + slack;
        }
        const bool lastOnlyHeard = batch && m_followUntilUs == INT64_MAX && m_quietAtLastPut && a.atUs >= m_lastPutUs &&
                                   a.atUs - m_lastPutUs <= LastHeardWithinUs(q.unit) && likeItsOwn;
        m_questions.pop_front();
        if (m_questions.empty()) {
            m_allAnswered = true;
            // (Answers beyond the questions are read as bytes nobody awaits.)
            m_givenUpForgotten = 0;
        }
        // An answer's time: a question's alone, the time since the one
        // before it for the following answers of questions put again (the
        // first of those may have waited out a silence: it tells nothing).
        const bool following = m_followUntilUs != INT64_MAX;
        if (UnitState* u = Unit(q.unit); u && (!batch || following))
            NoteDuration(*u, a.atUs - (following ? m_lastAnswerInBatchUs : q.putUs));
        m_lastAnswerInBatchUs = a.atUs;
        TakeAnswer(q, a);
        m_takingHeld = false;
        if (m_end.ending != Ending::Running)
            return;
        // The same question put again: the instrument that heard it
        // answers it after this one, each in its time (as long as this one
        // took, for all the PC can tell); one it did not hear is given up
        // once the last one put had its wait. Until then no other unit is
        // asked: its answer could be taken for this unit's.
        // Where the answer says the instrument heard only the last one, the
        // others are given up once the unit's own answer time after it
        // brought nothing more (the reads go on soon after a silence); an
        // answer that comes all the same is taken in turn, and the rest
        // wait as above.
        if (std::exchange(m_owedFollows, false)) {
            // (Its wait is set.)
        } else if (m_questions.empty()) {
            m_followUntilUs = INT64_MAX;
        } else if (lastOnlyHeard) {
            m_followUntilUs = a.atUs + std::max(kFollowingAnswerWaitUs, LastHeardWithinUs(q.unit));
        } else {
            const int64_t wait = UnitWaitUs(m_questions.front().unit);
            const int64_t took = std::min(2 * (a.atUs - q.putUs), std::max(wait, m_plan.reconnectAfterUs / 2));
            m_followUntilUs = std::max({a.atUs + kFollowingAnswerWaitUs, m_lastPutUs + wait,
                                        following ? m_followUntilUs : a.atUs + took});
        }
    }
    if (const size_t stray = m_reader.TakeStrayCount(); stray > 0) {
        Log(std::to_string(stray) + " bytes on the line answered no question: not used");
        m_strayHeard = true;
        // Before this run put its first question, they were answers the
        // run before left: each whole one, and a rest of more than half an
        // answer (the tail of one whose head that run read), is one fewer
        // still to come. (Still awaited, the next answer, this run's first,
        // is held for the run before's, and a count begun anew soon after
        // shows it that run's: the run's first scans go, and the count
        // begun anew is taken for the one the start began.)
        if (m_lastPutUs == INT64_MIN && m_answersBefore > 0)
            if (const int length = m_reader.AnswerLength(); length > 0) {
                const size_t came = stray / size_t(length) + (stray % size_t(length) > size_t(length) / 2 ? 1 : 0);
                m_answersBefore = int(std::max<int64_t>(0, int64_t(m_answersBefore) - int64_t(came)));
            }
        m_onlyHeldHeard = false;
        // A whole answer among them came past its wait (the PC had given
        // its question up): the scan it carried reached the PC and made no
        // sample.
        // (Its bytes may come one by one on a slow line, each of them
        // stray on its own: they count together until an answer is taken.)
        if (framed || m_strayRun == 0)
            m_strayRunBeganAnswer = m_reader.StrayBeganAnswer();
        m_strayRun = (framed ? 0 : m_strayRun) + stray;
        if (const int length = m_reader.AnswerLength(); length > 0 && m_strayRun >= size_t(length)) {
            PendingHere().strayScans += int64_t(m_strayRun / size_t(length));
            m_strayRun %= size_t(length);
        }
    } else if (framed) {
        m_strayRun = 0;
    }
    // Bytes beyond an answer that were more than a line feed: the answers
    // may be longer than their form; from now on a whole one waits for them.
    if (m_reader.TakeStrangeBytes())
        m_reader.SetFormInDoubt(true);
}

void CReceptionCore::NoteDuration(UnitState& u, int64_t us)
{
    u.durations[u.durationCount % 8] = std::max<int64_t>(us, 0);
    ++u.durationCount;
}

int64_t CReceptionCore::UsualDurationUs(const UnitState& u, int atLeast)
{
    const int n = std::min(u.durationCount, 8);
    if (n == 0 || n < atLeast)
        return 0;
    int64_t d[8];
    std::copy(u.durations, u.durations + n, d);
    std::nth_element(d, d + n / 2, d + n);
    return d[n / 2];
}

int64_t CReceptionCore::LongestDurationUs(const UnitState& u)
{
    return *std::max_element(u.durations, u.durations + std::clamp(u.durationCount, 1, 8));
}

int64_t CReceptionCore::UnitWaitUs(int32_t unit) const
{
    // A unit whose answers have taken long lately is given twice that: its
    // answer is no silence, and one asked after it must not be taken for
    // it when it comes. Until the unit answered in this run, the run
    // before tells: its slowest unit's answers took that long, and this one
    // may be it.
    const UnitState* u = Unit(unit);
    const int64_t longest = u && u->durationCount > 0 ? LongestDurationUs(*u) : m_plan.answerTimeOfRunBeforeUs;
    return std::clamp<int64_t>(2 * longest, m_plan.answerWaitUs, std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2));
}

int64_t CReceptionCore::LastHeardWithinUs(int32_t unit) const
{
    // Twice the longest of the unit's last answers (-1: none known yet).
    const UnitState* u = Unit(unit);
    const int64_t longest = u ? LongestDurationUs(*u) : 0;
    return longest > 0 ? 2 * longest : -1;
}

int64_t CReceptionCore::RoundUs() const
{
    int64_t sum = 0;
    for (const UnitState& u : m_units) {
        if (u.durationCount < 3)
            return 0;
        sum += UsualDurationUs(u, 3);
    }
    return sum;
}

void CReceptionCore::NoteAnswered(int64_t atUs)
{
    m_answerEndsSilence = m_silent;
    if (m_silent) {
        const int64_t ms = std::max<int64_t>(0, (atUs - m_firstUnansweredUs) / 1000);
        Log("the instrument answers again after " + std::to_string(ms) + " ms");
        Tell(Notice::Kind::AnswersAgain, ms);
        m_causeAtUs = atUs;
        // What the silence cost shows as the next gap.
        if (Pending& p = PendingHere(); p.cause == Cause::None || p.cause == Cause::Silence) {
            p.cause = Cause::Silence;
            p.silentMs += ms;
        }
        m_silent = false;
        m_toldNotAnswering = false;
    }
    m_lineGone = false;
    m_lastAnswerUs = atUs;
}

void CReceptionCore::NoteUnusable(int error, int64_t atUs)
{
    m_unusable = error;
    m_end.unusableError = error;
    m_end.unusableAtEnd = true;
    if (!m_unusableTold && atUs - m_lastUsableUs >= kUnusableNoticeUs) {
        m_unusableTold = true;
        Log("the instrument's data answers cannot be used (" + std::to_string(error) + ") for " +
            std::to_string((atUs - m_lastUsableUs) / 1000) + " ms");
        Tell(Notice::Kind::Unusable, error);
    }
}

void CReceptionCore::NoteUsable(int64_t atUs)
{
    if (m_unusable != 0) {
        Log("the instrument's data answers can be used again after " + std::to_string((atUs - m_lastUsableUs) / 1000) +
            " ms");
        m_causeAtUs = atUs;
        PendCause(Cause::Unusable);
        m_unusable = 0;
        m_unusableTold = false;
        m_end.unusableAtEnd = false;
    }
    m_lastUsableUs = atUs;
    m_refusedSinceUs = -1;
}

void CReceptionCore::NoteOtherScan(UnitState& u, const DataAnswer& a)
{
    // Such an answer gives the counter of one before again, with other
    // values: the unit handed out a scan of a count begun anew since that
    // one. Neither makes a sample, but the end must not tell the scans the
    // count before held as still in the instrument.
    if (m_plan.aligned && m_plan.counterTiming && u.hasOtherScan && u.otherCounter == a.shownCounter &&
        !std::equal(a.shownValues, a.shownValues + 10, u.otherValues)) {
        if (m_otherFellBackByUs == INT64_MAX)
            Log("unit " + std::to_string(u.id) + " gave the counter " + std::to_string(a.shownCounter) +
                " again with other values, in answers it could not use: the count began anew unseen");
        m_otherFellBackByUs = std::min({a.atUs, a.beganUs, a.sentByUs});
    }
    u.hasOtherScan = true;
    u.otherCounter = a.shownCounter;
    std::copy(a.shownValues, a.shownValues + 10, u.otherValues);
}

void CReceptionCore::TakeAnswer(const Question& q, const DataAnswer& a)
{
    m_owedFollows = false;
    m_onlyHeldHeard = m_onlyHeldHeard && m_takingHeld;
    UnitState* u = Unit(q.unit);
    if (!u)
        return;
    NoteAnswered(a.atUs);
    const int64_t pace = PaceUs(m_plan.intervalUs);
    switch (a.kind) {
    case DataAnswer::Kind::Refused:
        if (m_refusedSinceUs < 0) {
            m_refusedSinceUs = a.atUs;
        } else if (a.atUs - m_refusedSinceUs >= kRefusalRunUs) {
            Log("the instrument refuses the data read (e" + std::to_string(a.code) + ") for " +
                std::to_string((a.atUs - m_refusedSinceUs) / 1000) + " ms");
            // The run ends as the answer is taken, not as it came: one held
            // until it was clear whom it answered ends the run that much
            // later, and the instrument scanned on meanwhile.
            Finish(Ending::Refused, std::max(a.atUs, m_takenAtUs));
            return;
        }
        u->nextAskUs = a.atUs + pace;
        return;
    case DataAnswer::Kind::TooShort:
    case DataAnswer::Kind::OtherForm:
        m_refusedSinceUs = -1;
        // A scan handed out cut short, its counter come: the unit cannot
        // hand out that scan, nor one before it, again in this count. (Not
        // a counter beyond any scan the count can have taken by now. A
        // count begun anew and not yet placed is bounded by the earliest
        // its counter's 0 can lie, for an answer to a question put once it
        // was seen: a unit whose scans of it all came cut short has no
        // whole scan to show how far it went, and its counter falling back
        // later shows the count begun anew once more. So too the run's
        // first count, not yet placed, by the start where the instrument
        // was told to start scanning then and no read says it counted from
        // before: a unit whose answers all came cut short from the start
        // shows by them how far it went.)
        if (const Count& c = m_counts.back(); a.counterShown && m_plan.aligned && m_plan.counterTiming &&
                                              !m_restart.active) {
            int64_t loUs = c.loUs;
            if (m_counts.size() == 1 && m_plan.scanStartKnown && ReadsAllowStart(c))
                loUs = std::max(loUs, m_plan.startUs - TickUs());
            if (c.settled ? UsOfTicks(c.originTicks + m_merger.TicksOf(a.counter)) <= a.atUs + m_plan.intervalUs
                          : loUs != INT64_MIN && q.putUs >= c.beganUs &&
                                loUs + m_merger.TicksOf(a.counter) * TickUs() <= a.atUs + m_plan.intervalUs)
                u->cutTicks = std::max(u->cutTicks, m_merger.TicksOf(a.counter));
        }
        if (const int64_t furthest = std::max({m_merger.Reached(u->id), u->cutTicks, u->cutFellTicks});
            a.counterShown && m_plan.aligned && m_plan.counterTiming && q.alone && furthest != INT64_MIN &&
            m_merger.TicksOf(a.counter) < furthest) {
            u->cutFellTicks = m_merger.TicksOf(a.counter);
            u->cutFellAtUs = a.atUs;
        }
        // The unit's own answer (to its question put on a quiet line, every
        // one before it answered), cut short, gives the counter of its last
        // scan, a whole one, again, none of its answers since having gone
        // past it or back from it: one count hands out no scan twice, so
        // the count began anew and this was its scan of the new count, as a
        // whole scan's counter given again with other values shows. Its
        // next scans tell, going on from it (a cut answer has no values to
        // compare, and makes no sample: the scan is lost, not flagged).
        if (a.counterShown && m_plan.aligned && m_plan.counterTiming && q.alone && !m_restart.active &&
            u->hasValues && !u->lastFlagged && u->lastCounter == a.counter &&
            m_merger.Reached(u->id) != INT64_MIN && m_merger.TicksOf(a.counter) == m_merger.Reached(u->id) &&
            u->cutTicks <= m_merger.Reached(u->id) && u->cutFellTicks == INT64_MIN) {
            m_restart.active = true;
            m_restart.sameCounter = true;
            m_restart.noneBeyond = true;
            for (const UnitState& v : m_units)
                m_restart.noneBeyond = m_restart.noneBeyond && m_merger.Reached(v.id) <= m_merger.TicksOf(a.counter);
            SeeRestart(*u, q, a, nullptr);
            m_restart.cut = true;
            u->caughtUp = false;
        }
        u->unusableSince = std::min<int64_t>(u->unusableSince + 1, int64_t(1) << 20);
        if (m_lastReconnectUs != INT64_MIN && q.putUs >= m_lastReconnectUs)
            u->unusableSinceReconnect = std::min<int64_t>(u->unusableSinceReconnect + 1, int64_t(1) << 20);
        u->plainSinceReconnect = false;
        if (a.scanShown && q.alone) {
            u->scansUnread = std::min<int64_t>(u->scansUnread + 1, int64_t(1) << 20);
            NoteOtherScan(*u, a);
        }
        // Such a scan in the unit's own answer (to a question put alone,
        // the one that came as soon as it answers after questions given up,
        // or one of a run of questions put to it alone) is its next one: it
        // may bound a count begun anew that its next scan shows.
        if (a.scanShown && (q.alone || q.ownAfterGivenUp || q.ownRun) && m_plan.aligned && m_plan.counterTiming) {
            u->otherShown[u->otherShownCount % UnitState::kOtherKept] = {
                m_merger.TicksOf(a.shownCounter), TakenByUs(q, std::min({a.atUs, a.beganUs, a.sentByUs}))};
            u->otherShownCount = std::min<int64_t>(u->otherShownCount + 1, int64_t(1) << 40);
        }
        u->unusableAtUs = a.atUs;
        NoteUnusable(a.kind == DataAnswer::Kind::TooShort ? kErrAnswersTooShort : kErrAnswersOtherForm, a.atUs);
        m_reader.SetFormInDoubt(true);
        u->nextAskUs = a.atUs + pace;
        return;
    case DataAnswer::Kind::NoData:
        NoteUsable(a.atUs);
        TakeNoData(*u, q, a, false);
        return;
    case DataAnswer::Kind::Invalid:
        NoteUsable(a.atUs);
        if (a.counter != 0) {
            u->unusableSince = 0;
            u->unusableSinceReconnect = 0;
            const int64_t scansUnread = u->scansUnread;
            u->scansUnread = 0;
            TakeScan(*u, q, a, nullptr, scansUnread); // the counter of a scan flagged invalid
            u->otherShownCount = 0;
        } else if ((m_reader.AnswerLength() == 28 || m_plan.model->shortNoDataAnswer) && u->shortNoData > 0 &&
                   ShortNoData(*u)) {
            // Whole and without a counter from a unit whose "no data" is
            // short: a scan it flagged invalid, as its next counter will show
            // by the scans it skips. (Where "no data" comes whole too, the
            // two are the same bytes: such a scan can only be told lost.)
            if (m_plan.aligned) {
                if (m_merger.PendingWithoutCounter(u->id) == 0)
                    u->firstBlankAskedUs = q.putUs;
                u->blankAskedUs[m_merger.PendingWithoutCounter(u->id) % UnitState::kBlanksKept] = q.putUs;
                u->plainSinceReconnect = false;
                m_merger.TakeFlaggedWithoutCounter(u->id);
            }
            if (m_restart.active && u->id == m_restart.unit)
                ++m_restart.flaggedSince;
            u->caughtUp = false;
            u->nextAskUs = a.atUs;
        } else {
            TakeNoData(*u, q, a, true);
        }
        return;
    case DataAnswer::Kind::Scan: {
        NoteUsable(a.atUs);
        // (Those since the connection was made anew, where it was: one that
        // dropped what the unit held leaves it only scans taken since. Not
        // for a scan the count at the start took before that connection:
        // the answers before it may have handed out the scans before this
        // one, where that connection dropped nothing.)
        const bool takenBeforeReconnect =
            m_lastReconnectUs != INT64_MIN && m_plan.scanStartKnown && m_plan.counterTiming &&
            m_plan.startUs + m_merger.TicksOf(a.counter) * TickUs() < m_lastReconnectUs;
        const int64_t unusable = m_lastReconnectUs == INT64_MIN || takenBeforeReconnect ? u->unusableSince
                                                                                          : u->unusableSinceReconnect;
        u->unusableSince = 0;
        u->unusableSinceReconnect = 0;
        const int64_t scansUnread = u->scansUnread;
        u->scansUnread = 0;
        TakeScan(*u, q, a, a.values, scansUnread, unusable);
        u->otherShownCount = 0;
        return;
    }
    }
}

void CReceptionCore::TakeNoData(UnitState& u, const Question& asked, const DataAnswer& a, bool whole)
{
    // An answer that came far sooner after the question than the unit
    // answers lately (a quarter of that sooner, from when the question
    // began to go out) is not that question's: the instrument answers in
    // turn, and it answers one put before (given up, or one whose answer
    // was taken for the one before it, an answer nobody awaited coming
    // between), the question's own still to come. Its "no data" tells what
    // the unit held when that one met it, not this one: taken at this
    // question's time, a question put after the stop would have the
    // instrument hold nothing at the stop, the scans it took before still
    // in it, or handed out unawaited, told of nowhere.
    Question q = asked;
    if (const int64_t usual = UsualDurationUs(u, 3);
        usual > 0 && q.unitAskedBeforeUs != INT64_MIN &&
        a.atUs - q.sentUs < usual - usual / 4 - kAnswerTimeSlackUs) {
        q.putUs = q.unitAskedBeforeUs;
        q.sentUs = std::min(q.unitSentBeforeUs, q.unitAskedBeforeUs);
    }
    if (whole)
        ++u.wholeNoData;
    else
        ++u.shortNoData;
    u.noDataForms = uint8_t((u.noDataForms << 1) | (whole ? 1 : 0));
    u.askedSinceScan = std::max<int64_t>(0, u.askedSinceScan - 1); // that question handed out nothing
    // Another unit's first scan handed out long after this unit's last one
    // waits for this unit's next counter, or its "no data": in a count
    // begun anew since this unit's last question it would hold its scan of
    // the late one's counter, so having nothing shows the count as it was.
    // Not once a connection was made anew since that question: the new
    // connection may have dropped what the unit held, and its "no data"
    // tells neither count; the wait goes on for its next counter.
    // Nor, where the while runs out on its own, where the count as it was
    // had taken the unit's scan after those it can have handed out before
    // the question met it (its counter's 0 lies no later than the reads
    // allow): in that count too the unit held a scan, so its "no data" was
    // untrue and tells neither count; the while waits for its next counter
    // or its end. (A while with no end of its own still ends on it: that
    // judgement leans on the PC's clock keeping pace with the counter.)
    const int64_t owedTicks = m_merger.Reached(u.id) == INT64_MIN
                                  ? INT64_MIN
                                  : m_merger.Reached(u.id) +
                                        (m_merger.PendingWithoutCounter(u.id) + u.askedSinceScan + 1) * IntervalTicks();
    const Count& going = m_counts.back();
    const bool owedScan = m_plan.aligned && m_plan.counterTiming && !m_restart.active && owedTicks != INT64_MIN &&
                          going.hiUs != INT64_MAX && (m_lastReconnectUs == INT64_MIN || m_lastReconnectUs <= u.scanPutUs) &&
                          going.hiUs + owedTicks * TickUs() + kQuestionHeldUpUs < q.sentUs;
    if ((!m_late.active || !m_late.untilHeard || m_lastReconnectUs == INT64_MIN ||
         m_lastReconnectUs <= u.scanPutUs) &&
        !(m_late.active && !m_late.untilHeard && u.id != m_late.unit && owedScan))
        HeardAfterLateScan(u, q);
    u.caughtUp = true;
    u.caughtUpAskedUs = q.putUs;
    u.caughtUpSentUs = q.sentUs;
    u.nextAskUs = a.atUs + PaceUs(m_plan.intervalUs);
    // The unit had not taken the scan after its last one when it met the
    // question, no earlier than the question began to go out. (Its last
    // one: the scans it flagged without a counter since its last counter
    // are scans of its own, each an interval on.)
    Count& c = m_counts.back();
    const int64_t reached = m_merger.Reached(u.id);
    const int64_t flaggedOn = m_plan.aligned ? m_merger.PendingWithoutCounter(u.id) * IntervalTicks() : 0;
    // While a counter that fell back is in doubt, "no data" bounds the
    // count the unit's next scans show it to be in: the unit that fell back
    // had nothing after the fallen-back scan (and those it flagged since),
    // which a count begun anew bounds; the count as it was only if it goes
    // on.
    if (m_plan.aligned && m_restart.active) {
        // (Its flagged scans since that go on from its scans of the count
        // as it was, waiting for the judgment, are of that count where it
        // goes on: its last one is the furthest of them.)
        int64_t onOld = reached;
        if (u.id == m_restart.unit && reached != INT64_MIN)
            for (const auto& [counter, atUs] : m_restart.flaggedOn)
                if (!m_merger.FallsBack(u.id, counter))
                    onOld = std::max(onOld, m_merger.TicksOf(counter));
        if (u.id == m_restart.unit)
            m_restart.newLoUs =
                std::max(m_restart.newLoUs, q.sentUs - (m_merger.TicksOf(m_restart.counter) +
                                                        (m_restart.flaggedSince + 1) * IntervalTicks()) *
                                                           TickUs());
        if (reached != INT64_MIN)
            m_restart.oldLoUs =
                std::max(m_restart.oldLoUs, q.sentUs - (onOld + flaggedOn + IntervalTicks()) * TickUs());
    } else if (m_plan.aligned && !c.settled && reached != INT64_MIN) {
        c.loUs = std::max(c.loUs, q.sentUs - (reached + flaggedOn + IntervalTicks()) * TickUs());
    } else if (m_plan.aligned && !c.settled && m_counts.size() > 1 && c.haveFirst && q.putUs >= c.firstReadUs) {
        // A unit that handed out nothing of a count begun anew, asked once
        // a scan of it had come, had not taken the count's first scan: a
        // bound past the scans read shows its "no data" untrue.
        c.loUs = std::max(c.loUs, q.sentUs - c.firstTicks * TickUs());
    }
    m_lastOldQuestionUs = std::max(m_lastOldQuestionUs, q.sentUs);
    Settle(a.atUs, false);
    Emit(a.atUs);
}

void CReceptionCore::SeeRestart(const UnitState& u, const Question& q, const DataAnswer& a, const int16_t* values,
                                int64_t setAsideTakenByUs)
{
    // (So too the unit's own answer, come as soon as it answers, to a
    // question put on a quiet line once the questions out were given up:
    // no late answer of those, which would have come before it, was taken
    // for it.)
    m_restart.alone = q.alone || q.ownAfterGivenUp || q.ownRun;
    m_restart.afterSilence = m_answerEndsSilence && q.unit == u.id;
    m_restart.unit = u.id;
    m_restart.counter = a.counter;
    m_restart.flagged = values == nullptr;
    m_restart.cut = false;
    std::fill(m_restart.values, m_restart.values + 10, int16_t(0));
    if (values)
        std::copy(values, values + 10, m_restart.values);
    m_restart.putUs = q.putUs;
    m_restart.atUs = a.atUs;
    m_restart.takenByUs = TakenByUs(q, std::min({a.atUs, a.beganUs, a.sentByUs}));
    m_restart.setAsideTakenByUs = setAsideTakenByUs;
    // The unit's scans of the other form since its last one, going on to
    // this one interval by interval back to one that fell back from its
    // scans of the count before (or gave one of them again): that count
    // hands out no scan twice, and the unit hands out its scans in turn,
    // so they were all scans of the count that shows here. Each was taken
    // by the time its answer tells: where the count began anew, it began
    // by then less that scan's counter, however late this one came.
    m_restart.otherTakenHiUs = INT64_MAX;
    if (const int64_t reached = m_merger.Reached(u.id);
        reached != INT64_MIN && m_plan.aligned && m_plan.counterTiming) {
        const int64_t kept = std::min<int64_t>(u.otherShownCount, UnitState::kOtherKept);
        int64_t expect = m_merger.TicksOf(a.counter) - IntervalTicks();
        int64_t hiUs = INT64_MAX;
        for (int64_t k = u.otherShownCount - 1; k >= u.otherShownCount - kept; --k, expect -= IntervalTicks()) {
            const auto& [ticks, takenByUs] = u.otherShown[k % UnitState::kOtherKept];
            if (ticks != expect)
                break;
            hiUs = std::min(hiUs, takenByUs - ticks * TickUs());
            if (ticks <= reached)
                m_restart.otherTakenHiUs = hiUs;
        }
    }
    m_restart.oldQuestionUs = m_lastOldQuestionUs;
    m_restart.newLoUs = INT64_MIN;
    m_restart.oldLoUs = INT64_MIN;
    m_restart.flaggedSince = 0;
    m_restart.flaggedOnOwn = false;
    m_restart.flaggedOnOwnCounter = 0;
    m_restart.later.clear();
    m_restart.flaggedOn.clear();
}

void CReceptionCore::TakeScan(UnitState& u, const Question& q, const DataAnswer& a, const int16_t* values,
                              int64_t scansUnread, int64_t unusable)
{
    m_asideFellBackByUs = INT64_MAX;
    if (!m_plan.aligned) {
        if (values) {
            std::copy(values, values + 10, u.newest);
            u.hasNewest = true;
            u.newSincePass = true;
        }
        u.caughtUp = false;
        u.nextAskUs = a.atUs;
        return;
    }
    // A counter beyond any scan the instrument can have taken by now is the
    // bytes of something else: not used.
    // (Against the earliest the count can have begun: a count placed late
    // refuses nothing the instrument can have taken.)
    const Count& placed = m_counts.back();
    const int64_t earliest = placed.originTicks == m_plan.startTicks && m_counts.size() == 1 && m_plan.scanStartKnown
                                 ? m_plan.startUs - TickUs()
                                 : placed.loUs;
    if (placed.settled && m_plan.counterTiming && m_merger.Reached(u.id) != INT64_MIN && earliest != INT64_MIN) {
        const int64_t scanUs = earliest + m_merger.TicksOf(a.counter) * TickUs();
        const int64_t slack = std::max<int64_t>(kCounterSlackUs, (a.atUs - m_plan.startUs) / 100) + m_plan.intervalUs;
        if (scanUs > a.atUs + slack) {
            if (m_countersRefused++ < 20)
                Log("unit " + std::to_string(u.id) + " answered a counter (" + std::to_string(a.counter) +
                    ") beyond any scan the instrument can have taken by now: the answer is not used");
            PendCause(Cause::Unusable);
            u.nextAskUs = a.atUs;
            return;
        }
    }
    const int64_t setAsideTakenByUs = TakeSetAside(u.id, a.counter);
    HeardAfterLateScan(u, q,
                       values && m_merger.Reached(u.id) != INT64_MIN &&
                           (m_merger.FallsBack(u.id, a.counter) || m_merger.TicksOf(a.counter) <= m_merger.Reached(u.id)));
    if (m_restart.active && values)
        JudgeRestart(u, a);
    // The run's only scan read is its first answer, which the run before
    // may have left (held, and taken only as none followed in time): a
    // counter after it that falls back, or gives it again with other
    // values, shows it was the run before's. (This run's count, begun anew
    // when the instrument was told to start, hands out its oldest scan
    // first: that answer is the one this one goes on from.)
    if (values && !m_restart.active && u.hasValues && m_merger.Reached(u.id) != INT64_MIN &&
        (m_merger.FallsBack(u.id, a.counter) || (m_merger.TicksOf(a.counter) == m_merger.Reached(u.id) &&
                                                  !std::equal(values, values + 10, u.lastValues))) &&
        (HeldOfRunBefore(u, a) || HeldOfRunBeforeAmongOthers(u, a))) {
        // (Out when the held answer came, this question waited behind the
        // one that answer was taken for, the same unit's: the instrument
        // answers in turn, so this answer is that one's, and this one's own
        // may still follow, before any other unit's. Taken for the next
        // unit's question, every answer after it would change units.)
        const bool owed = q.putUs < m_counts.back().firstReadUs;
        if (m_counts.back().scansRead > m_counts.back().scansHeldBefore) {
            // (The other units' scans read since go with it: the count is
            // placed anew from the reads to come.)
            Log("unit " + std::to_string(u.id) + " gave the counter of the run's first answer (" +
                std::to_string(a.counter) + ") again with other values: that answer was the run before's, the " +
                std::to_string(m_counts.back().scansRead) + " scan(s) read so far not used");
            DropReadsOfRunBefore();
        } else {
            ForgetRunBefore(u, a);
        }
        if (owed) {
            m_questions.push_front(q);
            m_allAnswered = false;
            m_followUntilUs = a.atUs + std::max(kFollowingAnswerWaitUs, LastHeardWithinUs(q.unit));
            m_owedFollows = true;
        }
    }
    // So does another unit's first scan before it: the count the instrument
    // was told to start hands out its oldest scan first on every unit (they
    // take the same scans and hold as many), so no unit's first scan of it
    // lies before another's first one.
    else if (values && !m_restart.active && m_merger.Reached(u.id) == INT64_MIN && HeldPassedBy(u, a))
        ForgetRunBefore(u, a, true);
    // The unit's last counter again with other values: a count begun anew
    // within its first scan (no unit hands out a scan twice).
    if (values && !m_restart.active && u.hasValues && m_merger.Reached(u.id) != INT64_MIN &&
        m_merger.TicksOf(a.counter) == m_merger.Reached(u.id) && !std::equal(values, values + 10, u.lastValues)) {
        m_restart.active = true;
        m_restart.sameCounter = true;
        m_restart.noneBeyond = true;
        for (const UnitState& v : m_units)
            m_restart.noneBeyond = m_restart.noneBeyond && m_merger.Reached(v.id) <= m_merger.TicksOf(a.counter);
        SeeRestart(u, q, a, values, setAsideTakenByUs);
        std::copy(values, values + 10, u.lastValues);
        u.caughtUp = false;
        u.nextAskUs = a.atUs;
        // Another unit gave the same counter again (or fell back to it)
        // since this unit's last scan, and that was judged none of its
        // scans: two units agree, the count began anew.
        if (m_dropped.active && m_dropped.unit != u.id && m_dropped.counter == a.counter &&
            m_dropped.atUs > u.scanAtUs)
            ConfirmRestart();
        return;
    }
    if (values) {
        std::copy(values, values + 10, u.lastValues);
        u.hasValues = true;
    }
    // Scans that said the count began before the known start, and a
    // counter that falls back further than this run's count can have gone
    // on since: those were the run before's answers, still on the line.
    if (values && !m_restart.active && m_merger.FallsBack(u.id, a.counter) && OfRunBefore(u, a))
        ForgetRunBefore(u, a);
    // A counter before one the unit handed out cut short in this count
    // falls back as well (where no whole scan of the count showed it).
    const bool belowCut = BelowCut(u, a.counter);
    // So does a first scan of a count begun anew before the unit's flagged
    // one that may have been of it.
    const bool belowFlaggedInDoubt = values && u.flaggedInDoubt && m_merger.Reached(u.id) == INT64_MIN &&
                                     int32_t(a.counter - u.flaggedInDoubtCounter) < 0;
    // Another unit's own answer cut short (to its question put on a quiet
    // line) gave a counter that fell back from its scans of the count going
    // on, before this question was put: the count began anew by then, and
    // the instrument answers in turn, so this scan is of the new count. As
    // the unit's first of the count going on, at or before a scan another
    // unit handed out in it, it would join that count's scans: it falls
    // back from them. No later scan can tell it again (the unit that fell
    // back may hand out nothing but answers cut short): it is confirmed at
    // once.
    bool afterCutFell = false;
    if (values && !m_restart.active && m_merger.Reached(u.id) == INT64_MIN) {
        int64_t othersReached = INT64_MIN;
        for (const UnitState& v : m_units)
            if (v.id != u.id)
                othersReached = std::max(othersReached, m_merger.Reached(v.id));
        for (const UnitState& v : m_units)
            afterCutFell = afterCutFell || (v.id != u.id && v.cutFellTicks != INT64_MIN && v.cutFellAtUs < q.putUs &&
                                            othersReached != INT64_MIN &&
                                            m_merger.TicksOf(a.counter) <= othersReached);
    }
    // The unit handed out scans in answers it could not read since its last
    // one, and its counter goes on by no more than those: one count gives
    // no scan twice, so the count began anew among them, the answers being
    // the unit's own (a whole answer of its form to its own question, on a
    // quiet line, every question before it answered). No later scan of the
    // unit can tell it again: it is confirmed at once. (So does a lone
    // unit's flagged counter: its answers are its own, as below.)
    const int64_t reached = m_merger.Reached(u.id);
    const bool pastUnread = (values || m_units.size() == 1) && !m_restart.active && scansUnread > 0 && q.alone &&
                            reached != INT64_MIN &&
                            m_merger.TicksOf(a.counter) > reached &&
                            m_merger.TicksOf(a.counter) <= reached + scansUnread * IntervalTicks();
    // The unit that fell back hands out a flagged scan going on from the
    // counter that fell back, at or before the scan it had reached in the
    // count as it was, to its own question (put on a quiet line, every one
    // before it answered): that count hands out no scan twice, so the
    // flagged scan is the new count's, and a scan going on from it shows
    // the count begun anew.
    const bool flaggedOnOwn = !values && m_restart.active && u.id == m_restart.unit && q.alone &&
                              reached != INT64_MIN && int32_t(a.counter - m_restart.counter) > 0 &&
                              m_merger.TicksOf(a.counter) <= reached;
    if (flaggedOnOwn && (!m_restart.flaggedOnOwn || int32_t(a.counter - m_restart.flaggedOnOwnCounter) > 0)) {
        m_restart.flaggedOnOwn = true;
        m_restart.flaggedOnOwnCounter = a.counter;
    }
    // A lone unit's flagged scan with its last counter again: it hands out
    // no scan twice, and no other unit's answer can have been taken for
    // its own, so the count began anew and the scan is of the new one, as
    // a whole scan's counter given again with other values shows (a
    // flagged one has no values to compare).
    const bool flaggedAgainAlone = !values && !m_restart.active && m_units.size() == 1 && reached != INT64_MIN &&
                                   m_merger.TicksOf(a.counter) == reached;
    if (m_merger.FallsBack(u.id, a.counter) || belowCut || belowFlaggedInDoubt || pastUnread || flaggedOnOwn ||
        flaggedAgainAlone || afterCutFell) {
        // A flagged scan's counter restarts no count where other units are
        // read: their answers, come late, may be taken for its. A lone
        // unit's answers are its own, and it hands out no scan twice: its
        // flagged counter that falls back shows the count begun anew as a
        // whole scan's would, in doubt alike (answers that could not be
        // used may have carried all its whole scans of the new count).
        const bool flaggedAlone = !values && !m_restart.active && m_units.size() == 1;
        if ((!values && !flaggedAlone) || m_restart.active) {
            // (It is told flagged in the count begun anew, where that is
            // shown: the unit handed it out.)
            if (!values && m_restart.active && u.id == m_restart.unit &&
                int32_t(a.counter - m_restart.counter) > 0 && m_restart.flaggedOn.size() < 4096)
                m_restart.flaggedOn.emplace_back(a.counter, a.atUs);
            u.nextAskUs = a.atUs;
            return;
        }
        // The count began anew, or the answer is none of the unit's scans:
        // its next scans tell (the unit is read on at once).
        m_restart.active = true;
        m_restart.sameCounter = flaggedAgainAlone;
        m_restart.noneBeyond = flaggedAgainAlone;
        SeeRestart(u, q, a, values, setAsideTakenByUs);
        u.caughtUp = false;
        u.nextAskUs = a.atUs;
        if (pastUnread)
            Log("unit " + std::to_string(u.id) + " handed out " + std::to_string(scansUnread) +
                " scan(s) it could not read, and its counter went on by less: the count began anew among them");
        // Another unit showed the same counter fallen back, or given again
        // with other values, since this unit's last scan, and that was
        // judged none of its scans: two units agree, the count began anew.
        if (afterCutFell)
            Log("unit " + std::to_string(u.id) + " handed out its first scan of the count going on (" +
                std::to_string(a.counter) + ") after another unit's answer cut short fell back: the count began anew");
        if (pastUnread || afterCutFell ||
            (m_dropped.active && m_dropped.unit != u.id && m_dropped.counter == a.counter &&
             m_dropped.atUs > u.scanAtUs))
            ConfirmRestart();
        return;
    }
    // The unit whose counter showed a count begun anew flags a scan going
    // on from that counter, one the new count can have given by now: it is
    // the new count's scan where the count began anew, the count's as it was
    // where not. It waits for the judgment, as one that falls back does
    // (taken in the count as it was only where that goes on).
    if (!values && m_restart.active && u.id == m_restart.unit && int32_t(a.counter - m_restart.counter) > 0 &&
        MayBeOfRestart(m_merger.TicksOf(a.counter), a.atUs) && m_restart.flaggedOn.size() < 4096) {
        m_restart.flaggedOn.emplace_back(a.counter, a.atUs);
        u.caughtUp = false;
        u.nextAskUs = a.atUs;
        return;
    }
    // A unit's first scan, come after its own "no data" to a question that
    // began to go out an interval and more after the run's first count, at
    // the start, had taken that scan: the unit would have held it then (it
    // hands out its scans oldest first, and what a connection made anew
    // dropped it took before that question). The count began anew after
    // the other units' scans read, every one of them before this one, that
    // a silence, a connection made anew or answers that could not be used
    // kept unread since: no counter of theirs could fall back to show it.
    // The count as it was ends there; the new one began after that question
    // less this scan's counter, and its reads place it.
    // (Not where the unit's answers that could not be used since the run
    // began, or since the connection was made anew where it was and this
    // scan's counter says it was taken after that, are at least as many as
    // the scans the count at the start took before this one: those answers
    // may have handed them all out, and this scan is the count's next. Its
    // "no data" alone says otherwise, and a unit that holds scans says it
    // all the same now and then.)
    if (values && m_plan.aligned && m_plan.counterTiming && m_plan.scanStartKnown && !m_restart.active &&
        m_counts.size() == 1 && m_merger.Reached(u.id) == INT64_MIN && u.caughtUp &&
        u.shortNoData + u.wholeNoData > 0) {
        const Count& c = m_counts.back();
        const int64_t ticks = m_merger.TicksOf(a.counter);
        const bool unusableMayHoldThem = unusable * IntervalTicks() >= ticks;
        bool othersBefore = c.haveFirst;
        for (const UnitState& v : m_units)
            othersBefore = othersBefore && (&v == &u || m_merger.Reached(v.id) < ticks);
        if (othersBefore && !unusableMayHoldThem && !c.settled && ReadsAllowStart(c) &&
            m_causeAtUs > c.lastReadUs && ticks >= 0 &&
            u.caughtUpSentUs > m_plan.startUs + (ticks + IntervalTicks()) * TickUs() + kQuestionHeldUpUs) {
            Log("unit " + std::to_string(u.id) + " handed out a scan (counter " + std::to_string(a.counter) +
                ") the count begun at the start had taken before it said it had nothing: the count began anew");
            Tell(Notice::Kind::CountRestarted, a.counter);
            m_lastOldQuestionUs = u.caughtUpSentUs;
            m_late.active = false;
            NewCount(a.atUs);
        }
    }
    const bool afterNoData = u.caughtUp;
    const int64_t before = m_merger.Reached(u.id);
    // Whole answers without a counter since the unit's last scan, taken for
    // scans it flagged (its "no data" was short): the last one's question.
    const int64_t pendingBlanks = m_merger.PendingWithoutCounter(u.id);
    const int64_t blanks = m_plan.aligned ? pendingBlanks : 0;
    const int64_t lastBlankPutUs = blanks > 0 ? u.blankAskedUs[(blanks - 1) % UnitState::kBlanksKept] : INT64_MIN;
    const CScanMerger::Took took = m_merger.Take(u.id, a.counter, values, a.atUs);
    // Whole answers without a counter beyond the scans this counter skipped
    // said "no data": the unit says it whole now, and its next such answer
    // is read as one.
    if (took == CScanMerger::Took::New && pendingBlanks > 0 && before != INT64_MIN) {
        const int64_t skipped = std::max<int64_t>(0, (m_merger.Reached(u.id) - before) / IntervalTicks() - 1);
        for (int64_t k = std::min<int64_t>(pendingBlanks - std::min(pendingBlanks, skipped), 8); k > 0; --k) {
            u.noDataForms = uint8_t((u.noDataForms << 1) | 1);
            ++u.wholeNoData;
        }
    }
    const int64_t oldQuestionBeforeUs = m_lastOldQuestionUs;
    if (!m_restart.active)
        m_lastOldQuestionUs = std::max(m_lastOldQuestionUs, q.sentUs);
    if (took == CScanMerger::Took::Repeat) {
        u.nextAskUs = a.atUs + PaceUs(m_plan.intervalUs);
        return;
    }
    if (took == CScanMerger::Took::New && values && m_restart.active && u.id != m_restart.unit &&
        a.atUs > m_restart.atUs) {
        RestartSeen::Later l;
        l.unit = u.id;
        l.counter = a.counter;
        std::copy(values, values + 10, l.values);
        l.atUs = a.atUs;
        l.takenByUs = TakenByUs(q, a.atUs);
        l.afterUs = u.scanAtUs;
        l.unusableAtUs = u.unusableAtUs;
        m_restart.later.push_back(l);
    }
    if (took == CScanMerger::Took::New) {
        // Its first scan since the connection was made anew, its last scan
        // before it this count's: a unit hands out its scans oldest first,
        // each once, so scans it skipped that it took before that
        // connection went out of the instrument with it. (Each question
        // since its last scan but this one may have handed out the next of
        // them, its answer thrown away with the connection or given up.)
        if (u.plainSinceReconnect && m_lastReconnectUs != INT64_MIN && q.putUs >= m_lastReconnectUs) {
            const Count& c = m_counts.back();
            const int64_t next =
                before == INT64_MIN ? INT64_MIN : before + std::max<int64_t>(1, u.askedSinceScan) * IntervalTicks();
            u.skippedAtReconnect = !m_restart.active && values && c.settled && m_plan.counterTiming &&
                                   next != INT64_MIN && m_merger.TicksOf(a.counter) > next &&
                                   u.scanPutUs < m_lastReconnectUs &&
                                   c.originTicks + next < PcTicksOfUs(m_lastReconnectUs);
            u.plainSinceReconnect = false;
        }
        // Its questions put after the one this scan answered, still out (or
        // given up), may each hand out its next scan yet.
        const auto ofUnit = [&](const Question& o) { return o.unit == u.id; };
        u.askedSinceScan = std::count_if(m_questions.begin(), m_questions.end(), ofUnit) +
                           std::count_if(m_givenUp.begin(), m_givenUp.end(), ofUnit);
        if (values) {
            m_end.haveCounter = true;
            m_end.lastCounter = a.counter;
            u.recent[u.recentCount++ % UnitState::kRecent] = {m_merger.Reached(u.id), a.atUs};
            if (u.recentCount >= 2 * UnitState::kRecent)
                u.recentCount -= UnitState::kRecent;
        }
        const int64_t putBeforeUs = u.scanPutUs;
        u.scanPutUs = q.putUs;
        u.lastFlagged = !values;
        u.lastCounter = a.counter;
        u.flaggedInDoubt = false;
        Count& c = m_counts.back();
        const int64_t ticks = m_merger.Reached(u.id);
        // Far less on than the time since the unit's last scan: held by the
        // instrument, or of a count begun anew meanwhile (a silence or
        // answers that could not be used between).
        // (The unit's first scan of a count placed already: far behind
        // its place, long after the unit's last scan.)
        const int64_t lateUs = std::max<int64_t>(2 * m_plan.intervalUs, 500000);
        const bool firstLate = before == INT64_MIN && c.settled && m_plan.counterTiming && u.scanAtUs != INT64_MIN &&
                               a.atUs - u.scanAtUs >= lateUs &&
                               (PcTicksOfUs(a.atUs) - c.originTicks - ticks) * TickUs() >= lateUs;
        const bool ownLate = firstLate || (before != INT64_MIN && u.scanAtUs != INT64_MIN &&
                                           a.atUs - u.scanAtUs - (ticks - before) * TickUs() >= lateUs);
        // The unit's first scan of the count, come long after another unit
        // that is at it or past it was asked for its last scan: the count
        // may have begun anew after that question, this scan its, at a
        // counter it can have given by now; the other's scans of the count
        // as it was would go with it. The other unit's next counter tells
        // (falling back, or going on); until then it is a scan handed out
        // late, whose while runs out only at the end: the reads of other
        // units may keep that one waiting past it. (A cause since that
        // question is what kept the other unread.)
        // (The instrument's counts begin at 0, or no further on than the
        // count going on showed by its first scan read: a count begun anew
        // counts from there again.)
        // (Where the unit said "no data" to a question that began to go out
        // after the count as it was had taken that scan, which the unit
        // would have held then, the scan is not that count's, whatever came
        // between. Known only of the first count where it lies at the start,
        // the instrument told then to scan and no scan read says it counted
        // from before: a count begun anew is placed no nearer than the
        // reads allow.)
        const bool startHolds = m_counts.size() == 1 && m_plan.scanStartKnown && m_plan.counterTiming &&
                                ReadsAllowStart(c) &&
                                (!c.settled || c.originTicks == m_plan.startTicks);
        const bool saidNone = startHolds && u.shortNoData + u.wholeNoData > 0 &&
                              u.caughtUpSentUs > UsOfTicks(m_plan.startTicks + ticks) + TickUs();
        // (Where it said so, the other unit's question need not lie long
        // before this scan came: the count began anew after the other's
        // scan of that counter was taken, however soon after the other's
        // question this one came. A slow unit answers seconds after its
        // question, and the count may have begun anew in between.)
        // (So too where the unit said "no data" to a question that began to
        // go out after another unit had handed out its scan of that counter
        // or one past it: the unit would have held that scan of the count as
        // it was.)
        // (Long after: more than an interval, not the twice that a unit's
        // own scan must lag its time by to be late. A count begun anew in
        // between shows nothing in this scan's counter, whatever the time
        // since; the interval only spares the normal round, where the
        // others are read again soon, the wait. A slow unit's answer alone
        // can take an interval, and the count can begin anew meanwhile.)
        const int64_t otherLateUs = std::max<int64_t>(m_plan.intervalUs, 500000);
        int64_t otherPutUs = INT64_MAX;
        bool saidNoneAfterOther = false;
        if (before == INT64_MIN && !m_restart.active)
            for (const UnitState& v : m_units) {
                if (&v == &u || v.scanPutUs == INT64_MIN)
                    continue;
                const int64_t canHaveGiven = (a.atUs - v.scanPutUs) / TickUs() + 1;
                const bool passed = m_merger.Reached(v.id) != INT64_MIN && m_merger.Reached(v.id) >= ticks;
                const bool saidNoneAfterV = afterNoData && v.scanAtUs != INT64_MIN && u.caughtUpSentUs > v.scanAtUs;
                if (passed && (a.atUs - v.scanPutUs >= otherLateUs || saidNone || saidNoneAfterV) &&
                    (ticks <= canHaveGiven || (c.haveFirst && ticks - c.firstTicks <= canHaveGiven))) {
                    otherPutUs = std::min(otherPutUs, v.scanPutUs);
                    saidNoneAfterOther = saidNoneAfterOther || saidNoneAfterV;
                }
            }
        const bool saidNoneAfter = otherPutUs != INT64_MAX && (saidNone || saidNoneAfterOther);
        if (ownLate || otherPutUs != INT64_MAX) {
            m_late.ticks = m_late.active ? std::min(m_late.ticks, ticks) : ticks;
            m_late.caused = (m_late.active && m_late.caused) || (ownLate && m_causeAtUs > putBeforeUs) ||
                            (otherPutUs != INT64_MAX && m_causeAtUs > otherPutUs);
            m_late.contradicted = (m_late.active && m_late.contradicted) || saidNoneAfter;
            m_late.untilHeard = (!m_late.active || m_late.untilHeard) && !ownLate;
            m_late.sinceUs = m_late.active ? std::min(m_late.sinceUs, putBeforeUs) : putBeforeUs;
            m_late.oldQuestionUs = m_late.active ? m_late.oldQuestionUs : oldQuestionBeforeUs;
            m_late.active = true;
            m_late.unit = u.id;
            m_late.atUs = a.atUs;
            m_late.heard.assign(m_units.size(), false);
            m_late.heard[size_t(&u - m_units.data())] = true;
        }
        // (Of a count begun anew not yet placed, where a silence, a new
        // connection or unusable answers came since the unit's question
        // before, and the scan skipped more scans than the unit's answers
        // that could not be used since its last can have carried: the
        // count may have begun anew once more, unseen, after that scan
        // before came, its counters going on past it. A unit that only
        // held its scans meanwhile hands out the next one, oldest first;
        // one that skips them lost them to its buffer or to a count begun
        // anew. Where every unit's scans read since then bound it is kept:
        // where its "no data" says so, it is placed by them (Settle).)
        const bool skippedUnread =
            before != INT64_MIN && (ticks - before) / IntervalTicks() - 1 > std::max<int64_t>(0, unusable + scansUnread);
        if (ownLate && skippedUnread && values && m_counts.size() > 1 && !c.settled && m_plan.counterTiming &&
            m_plan.aligned && m_causeAtUs > putBeforeUs && c.haveFirst && u.scanAtUs != INT64_MIN &&
            u.scanAtUs >= c.firstReadUs) {
            c.unseenAfterUs = u.scanAtUs;
            c.hiSinceUs = INT64_MAX;
            c.improvedSinceUs = a.atUs;
            for (const UnitState& v : m_units)
                for (int k = std::max(0, v.recentCount - UnitState::kRecent); k < v.recentCount; ++k) {
                    const auto [t, atUs] = v.recent[k % UnitState::kRecent];
                    if (atUs <= c.unseenAfterUs)
                        continue;
                    if (c.hiSinceUs == INT64_MAX || t < c.firstTicksSince)
                        c.firstTicksSince = t;
                    if (c.hiSinceUs == INT64_MAX || atUs < c.firstReadSinceUs)
                        c.firstReadSinceUs = atUs;
                    c.hiSinceUs = std::min(c.hiSinceUs, atUs - t * TickUs());
                }
        }
        const int64_t lastScanAtUs = u.scanAtUs;
        u.scanAtUs = a.atUs;
        u.cutFellTicks = INT64_MIN;
        // (An answer begun shows its scan taken by then, however late its
        // rest was read.)
        const int64_t takenByUs = TakenByUs(q, std::min({a.atUs, a.beganUs, a.sentByUs}));
        // (The first count, placed by its scans read, is placed anew where a
        // scan read bounds it tighter until its first sample goes out: reads
        // far behind the instrument, the units caught up after them (what
        // they held dropped on a new connection), bound it loosely, and no
        // sample holds that place yet.)
        const bool placedByReads = c.settled && m_counts.size() == 1 && !m_haveSample && m_plan.counterTiming &&
                                   m_plan.aligned && c.hiUs != INT64_MAX &&
                                   !(m_plan.scanStartKnown && c.originTicks == m_plan.startTicks) &&
                                   c.originTicks == PcTicksOfUs(c.hiUs);
        int64_t hiUs = takenByUs - ticks * TickUs();
        if (setAsideTakenByUs != INT64_MAX)
            hiUs = std::min(hiUs, setAsideTakenByUs - (ticks - IntervalTicks()) * TickUs());
        // (So too a count begun anew, none of its samples out yet, where
        // this scan came before the time it was placed at: the reads it was
        // placed by lagged behind the instrument, held scans of units that
        // had caught up since only without a counter. It is placed anew by
        // what the reads allow now.)
        const bool placedTooLate = c.settled && m_counts.size() > 1 && !c.sampled && m_plan.counterTiming &&
                                   m_plan.aligned && PcTicksOfUs(hiUs) < c.originTicks;
        if (values && !c.settled && c.unseenAfterUs != INT64_MIN && a.atUs > c.unseenAfterUs) {
            if (c.hiSinceUs == INT64_MAX || ticks < c.firstTicksSince)
                c.firstTicksSince = ticks;
            if (c.hiSinceUs == INT64_MAX || a.atUs < c.firstReadSinceUs)
                c.firstReadSinceUs = a.atUs;
            if (hiUs < c.hiSinceUs) {
                c.hiSinceUs = hiUs;
                c.improvedSinceUs = a.atUs;
            }
        }
        if ((!c.settled || placedByReads || placedTooLate) && hiUs < c.hiUs) {
            c.hiUs = hiUs;
            c.improvedUs = a.atUs;
            BoundByForgottenPastBefore();
            if (placedByReads)
                c.originTicks = PcTicksOfUs(c.hiUs);
            if (placedTooLate) {
                c.settled = false;
                Settle(a.atUs, true);
            }
        }
        if (before == INT64_MIN && m_counts.size() > 1 && values)
            BoundByForgotten(u.id, ticks, lastScanAtUs, u.unusableAtUs);
        if (!c.haveFirst) {
            c.firstReadUs = a.atUs;
            if (c.firstAfterUs != INT64_MIN)
                c.loUs = std::max(c.loUs, c.firstAfterUs - ticks * TickUs());
        }
        // Reading that went on without a long break since then.
        if (!c.haveFirst || a.atUs - c.lastReadUs > std::max(kSettleAfterRestartUs, 3 * m_plan.intervalUs))
            c.readingSinceUs = a.atUs;
        c.lastReadUs = a.atUs;
        ++c.scansRead;
        if (m_takingHeld) {
            ++c.scansHeldBefore;
            c.heldUnit = u.id;
            c.heldCounter = a.counter;
        }
        c.firstTicks = c.haveFirst ? std::min(c.firstTicks, ticks) : ticks;
        c.haveFirst = true;
        // Scans skipped with no other cause: the instrument's buffer
        // overflowed, and handed out the oldest it held, this far behind.
        // (Not as far as whole answers' worth of bytes that answered no
        // question since the last gap carried them: the instrument handed
        // those scans out, their questions given up, and dropped none.)
        int64_t strayScans = 0;
        for (const Pending& p : m_pending)
            strayScans += p.strayScans;
        if (c.settled && before != INT64_MIN && ticks > before + IntervalTicks() &&
            !CausePending(Cause::Silence) && !CausePending(Cause::Unusable) &&
            (ticks - before) / IntervalTicks() - 1 > strayScans)
            m_overflowLagTicks = std::max(m_overflowLagTicks, PcTicksOfUs(a.atUs) - c.originTicks - ticks);
        // The scan after the last one, just after "no data": it was taken
        // between the two questions.
        // (Whole answers without a counter before it, where it skips no
        // scan, were no flagged scans: the unit says "no data" whole now.
        // The last of them bounds the count as "no data" does: the unit had
        // not taken this scan when it met that question.)
        const bool onByOne = before != INT64_MIN && ticks == before + IntervalTicks();
        const bool afterWholeNoData = onByOne && blanks > 0 && !m_restart.active;
        if (afterWholeNoData && !c.settled)
            c.loUs = std::max(c.loUs, lastBlankPutUs - ticks * TickUs());
        if ((afterNoData || afterWholeNoData) && onByOne)
            c.seenAppear = true;
    }
    u.caughtUp = false;
    u.newSincePass = true;
    u.nextAskUs = a.atUs;
    // The units scan together: a unit that had nothing new when asked has
    // this scan too by now, and is asked at once instead of after its pause
    // (else the reads of this one run ahead of it, past the window).
    if (took == CScanMerger::Took::New)
        for (UnitState& v : m_units)
            if (&v != &u && v.caughtUp && v.nextAskUs > a.atUs && m_merger.Reached(v.id) < m_merger.Reached(u.id))
                v.nextAskUs = a.atUs;
    Settle(a.atUs, false);
    Emit(a.atUs);
}

// ---- counts and their places ----

void CReceptionCore::JudgeRestart(const UnitState& u, const DataAnswer& a)
{
    // The unit goes on from the counter that fell back: the count began
    // anew; another unit's counter falls back too: so it did. The unit, or
    // another, goes on with the count as it was: the answer was none of
    // the unit's scans (bytes of something else read as one).
    const bool same = u.id == m_restart.unit;
    // A unit that gave its last counter once more with other values, where
    // no unit was read past it, handed out no scan of the count it was in
    // (none twice): the count began anew within its first scan, and its
    // next counters are those the old count would have given. The unit
    // going on from it shows it, or another unit doing the same.
    bool again = m_merger.TicksOf(m_restart.counter) == m_merger.Reached(m_restart.unit);
    for (const UnitState& v : m_units)
        again = again && m_merger.Reached(v.id) <= m_merger.TicksOf(m_restart.counter);
    // (Other units' scans taken since, going on from it, may be the new
    // count's: where none was read past it when it was given again, that
    // holds.)
    again = again || (m_restart.sameCounter && m_restart.noneBeyond);
    // One unit alone: its last counter again with other values, on from
    // it, is a count begun anew, as no other unit's answer (which has the
    // same counter) can have been taken for the unit's. So too where every
    // other unit has handed out its scan of that counter, or passed it
    // (none of them holds it any more), and it answered a question put on
    // a quiet line, every one before it answered (no answer of another
    // unit's, come late, was taken for it, nor the other way round).
    // (What a unit reached counts only as far as before questions were
    // last given up: an answer to one of them that came after all would
    // be taken for the question after its own, another unit's.)
    // (Answers taken for a unit since then may be other units' come late.
    // Where every other unit had surely passed the counter by then, and the
    // unit that gave it again had surely handed it out, such an answer at
    // that counter or before it would be one of theirs falling back: the
    // count began anew all the same. A unit read up to the counter since
    // holds it no more there either.)
    const int64_t againTicks = m_merger.TicksOf(m_restart.counter);
    const auto surely = [this](const UnitState& v) {
        return std::min(m_merger.Reached(v.id), v.reachedBeforeGivenUp);
    };
    bool noOtherHoldsIt = m_restart.sameCounter && (m_units.size() == 1 || m_restart.alone);
    for (const UnitState& v : m_units) {
        if (v.id == m_restart.unit || !noOtherHoldsIt)
            continue;
        bool othersPassed = true;
        for (const UnitState& w : m_units)
            othersPassed = othersPassed && (&w == &v || (w.id == m_restart.unit ? surely(w) >= againTicks
                                                                                 : surely(w) > againTicks));
        noOtherHoldsIt = m_merger.Reached(v.id) != INT64_MIN &&
                         (surely(v) >= againTicks || (m_merger.Reached(v.id) >= againTicks && othersPassed));
    }
    // A unit that said "no data" since hands out a scan taken after that
    // question: where the count as it was would have taken this one well
    // before (the unit on past it, its scans held until then dropped, as a
    // new connection may), it is no scan of that count. (Well before: two
    // intervals after where that count was placed, or an interval after
    // the latest its own reads allow it to have taken the scan, whichever
    // comes first.)
    const Count& was = m_counts.back();
    const int64_t wasTicks = m_merger.TicksOf(a.counter);
    const int64_t wasTakenByUs =
        std::min(UsOfTicks(was.originTicks + wasTicks) + 2 * m_plan.intervalUs,
                 was.hiUs == INT64_MAX ? INT64_MAX : was.hiUs + wasTicks * TickUs() + m_plan.intervalUs);
    const bool afterNoDataNotOld =
        u.caughtUp && was.settled && m_plan.counterTiming && wasTakenByUs < u.caughtUpAskedUs;
    const bool takenAfterNoData = same && afterNoDataNotOld;
    // (The scans it flagged without a counter since are scans of its own
    // too: the count as it was would have given a counter past them all.)
    // One unit alone: no other unit's answer can have been taken for the
    // one that fell back, and it hands out no scan twice, so going on from
    // it shows the count begun anew, wherever its counters lie against the
    // count as it was.
    // The counter fell back in the first answer after a silence, to the
    // unit's own question: the instrument heard no other question of it
    // meanwhile, and what it took in the silence may have been lost since
    // (a buffer that overflowed), so the scans after it, the unit's or
    // another's, lie far on from either count's last ones. A scan the new
    // count can have given by the time it came keeps it; the unit's own
    // shows it.
    const bool onAfterSilence = m_restart.afterSilence && int32_t(a.counter - m_restart.counter) >= 0 &&
                                MayBeOfRestart(m_merger.TicksOf(a.counter), a.atUs);
    // The answer that fell back was the unit's own whole scan (to its own
    // question, put on a quiet line, every one before it answered), and it
    // goes on from it past scans the count as it was would have handed it
    // first, to a counter the count begun anew can have given by now: the
    // count as it was gives it no scan after one of another count, so the
    // count began anew. (Another unit skipping scans the same way shows
    // nothing either way: see below.)
    const int64_t reachedOld = m_merger.Reached(u.id);
    const int64_t flaggedOld = m_merger.PendingWithoutCounter(u.id) * IntervalTicks();
    const bool skipsOld = reachedOld != INT64_MIN && m_restart.alone && !m_restart.flagged &&
                          int32_t(a.counter - m_restart.counter) > 0 &&
                          m_merger.TicksOf(a.counter) > reachedOld + flaggedOld + IntervalTicks() &&
                          MayBeOfRestart(m_merger.TicksOf(a.counter), a.atUs);
    // (Going on from its own flagged scan since, one the count as it was
    // cannot give again, goes on in the count begun anew.)
    const bool onFromIt = same && int32_t(a.counter - m_restart.counter) > 0 &&
                          (again || onAfterSilence || skipsOld ||
                           m_merger.TicksOf(a.counter) <=
                               m_merger.Reached(u.id) + m_restart.flaggedSince * IntervalTicks() ||
                           m_merger.TicksOf(a.counter) <= u.cutTicks ||
                           (u.flaggedInDoubt && int32_t(a.counter - u.flaggedInDoubtCounter) <= 0) ||
                           noOtherHoldsIt || takenAfterNoData ||
                           (m_restart.flaggedOnOwn && int32_t(a.counter - m_restart.flaggedOnOwnCounter) > 0) ||
                           m_units.size() == 1);
    // Another unit that gives its last counter once more with other values
    // shows the same as a counter that falls back.
    const bool againToo = u.hasValues && m_merger.Reached(u.id) != INT64_MIN &&
                          m_merger.TicksOf(a.counter) == m_merger.Reached(u.id) &&
                          !std::equal(a.values, a.values + 10, u.lastValues);
    // So does another unit's scan that is no scan of the count as it was,
    // taken after its own "no data", at a counter the count begun anew can
    // have given by now.
    const bool takenAfterNoDataToo =
        afterNoDataNotOld && MayBeOfRestart(m_merger.TicksOf(a.counter), a.atUs);
    // (A unit falls back from its scans cut short as from its whole ones:
    // one whose answers of the count as it was all came cut short, or in a
    // form not read, shows the count begun anew by a whole scan before the
    // furthest of them.)
    const bool othersToo =
        !same && (m_merger.FallsBack(u.id, a.counter) || BelowCut(u, a.counter) || againToo || takenAfterNoDataToo);
    if (onFromIt || othersToo) {
        ConfirmRestart();
        return;
    }
    if (same && a.counter == m_restart.counter) {
        // The same scan once more; or, with other values, a count begun
        // anew once more (no unit hands out a scan twice): this answer may
        // begin the count the unit's next scans go on in, and is judged as
        // the counter that fell back instead. The one seen before, a count
        // of its own with no reads to place it by but its own answer's, came
        // whole and makes no sample.
        if (!m_restart.flagged && std::equal(a.values, a.values + 10, m_restart.values))
            return;
        m_restart.active = false;
        Log("unit " + std::to_string(u.id) + " answered its counter (" + std::to_string(a.counter) +
            ") once more with other values: the count began anew again, the scan before is not used");
        ++PendingHere().strayScans;
        return;
    }
    // Where no unit was read past the counter given again, another unit
    // at it or going on from it shows nothing: its last scan may be the new
    // count's first as well as the old one's. The unit itself tells.
    if (!same && ((again && int32_t(a.counter - m_restart.counter) >= 0) || onAfterSilence))
        return;
    // Nor does another unit going on from a scan it handed out after the
    // unit was asked for its last scan of the count as it was, at a counter
    // the count begun anew can have given by then (or, where it has handed
    // out none of the count going on, handing out such a scan): either count
    // gives it those scans.
    const int64_t reached = m_merger.Reached(u.id);
    if (!same && int32_t(a.counter - m_restart.counter) >= 0 &&
        (reached != INT64_MIN ? MayBeOfRestart(reached, u.scanAtUs)
                              : MayBeOfRestart(m_merger.TicksOf(a.counter), a.atUs)))
        return;
    // Nor does another unit that skips scans the count as it was would have
    // handed it first (its buffer overflowed in that count, or the count
    // began anew and it went on in the new one), to a counter the count
    // begun anew can have given by now, where the answer that fell back was
    // the unit's own whole scan: either count gives it that one. The unit
    // that fell back tells.
    if (!same && skipsOld)
        return;
    DropRestart();
}

bool CReceptionCore::BelowCut(const UnitState& u, uint32_t counter) const
{
    // Before the furthest scan the unit handed out cut short in this count;
    // or the very counter of the scan it handed out cut short as this
    // count's first, its counter fallen back from the count before's: one
    // count gives no scan twice.
    const int64_t ticks = m_merger.TicksOf(counter);
    return (u.cutTicks != INT64_MIN && ticks < u.cutTicks) ||
           (u.cutGivenTicks != INT64_MIN && ticks <= u.cutGivenTicks);
}

bool CReceptionCore::MayBeOfRestart(int64_t ticks, int64_t atUs) const
{
    // The count began anew after the unit was asked for its last scan of
    // the old one, and no further back than its counter fell back to; its
    // counters count from 0.
    const UnitState* r = nullptr;
    for (const UnitState& v : m_units)
        if (v.id == m_restart.unit)
            r = &v;
    if (!r || r->scanPutUs == INT64_MIN)
        return false;
    const int64_t since = r->scanPutUs;
    if (atUs <= since)
        return false;
    const int64_t tick = TickUs();
    const int64_t at = m_merger.TicksOf(m_restart.counter);
    const int64_t back = (m_restart.atUs - since) / tick + 1;
    // (A counter further on than the time since then is no new count's:
    // the answer that showed it was none of the unit's scans, or the count
    // began before, and nothing of the other units is in doubt. A counter
    // given again where no unit was read past it is the new count's first,
    // wherever the counters begin. The count going on, the run's first as
    // well as one begun anew, shows by its first scan read where the
    // instrument's counts begin, which need not be 0: they begin no further
    // on than that.)
    const Count& going = m_counts.back();
    const bool fromCountsStart = going.haveFirst && at - going.firstTicks <= back;
    if ((at < 0 || at > back) && !fromCountsStart && !(m_restart.sameCounter && m_restart.noneBeyond))
        return false;
    return ticks - at >= -back && ticks - at <= (atUs - since) / tick + 1;
}

bool CReceptionCore::ReadsAllowStart(const Count& c) const
{
    return c.hiUs == INT64_MAX || c.hiUs >= m_plan.startUs - TickUs();
}

bool CReceptionCore::OfRunBefore(const UnitState& u, const DataAnswer& a) const
{
    const Count& c = m_counts.back();
    if (m_counts.size() != 1 || !m_plan.scanStartKnown || !m_plan.counterTiming || c.settled || !c.haveFirst ||
        ReadsAllowStart(c))
        return false;
    // Only the unit's own scans go: another unit's are this run's.
    for (const UnitState& v : m_units)
        if (v.id != u.id && m_merger.Reached(v.id) != INT64_MIN)
            return false;
    // The instrument counted anew from its origin when told to start, and a
    // count begun anew since starts from it again: the first scan read lies
    // no further beyond the counter fallen back than the time from the
    // start to its read allows.
    const int64_t back = c.firstTicks - m_merger.TicksOf(a.counter);
    return back * TickUs() > c.firstReadUs - m_plan.startUs + m_plan.intervalUs + TickUs();
}

bool CReceptionCore::HeldOfRunBefore(const UnitState& u, const DataAnswer& a) const
{
    const Count& c = m_counts.back();
    if (m_counts.size() != 1 || !m_plan.scanStartKnown || !m_plan.counterTiming || c.settled || !c.haveFirst ||
        c.scansHeldBefore == 0 || c.scansRead != c.scansHeldBefore)
        return false;
    for (const UnitState& v : m_units)
        if (v.id != u.id && m_merger.Reached(v.id) != INT64_MIN)
            return false;
    // (A counter this run's count can have given by now, counted from
    // where the instrument's counts begin: from 0, or no further on than
    // the held answer's counter where that one fell back from the last one
    // the run before read: its count began anew since, at the counts'
    // start or after it.)
    const int64_t sinceStartUs = a.atUs - m_plan.startUs + m_plan.intervalUs;
    if (m_merger.TicksOf(a.counter) * TickUs() <= sinceStartUs)
        return true;
    const bool heldBegunAnew =
        m_plan.haveCounterOfRunBefore && int32_t(c.heldCounter - m_plan.counterOfRunBefore) < 0;
    return heldBegunAnew && (m_merger.TicksOf(a.counter) - m_merger.TicksOf(c.heldCounter)) * TickUs() <= sinceStartUs;
}

bool CReceptionCore::HeldOfRunBeforeAmongOthers(const UnitState& u, const DataAnswer& a) const
{
    // The unit's only scan read is the run's first answer, held while the
    // run before left more than that one unanswered, and it gives that
    // counter again with other values: the held one was another unit's
    // answer to a question the run before left, come after the start, this
    // run's question to the unit gone unheard. The other units read since
    // go on as this run's count, which began at the start; a count begun
    // anew within that while, the held answer this unit's, is the less
    // likely of the two, and taken for it, the run's count lay as late as
    // those reads.
    const Count& c = m_counts.back();
    if (m_counts.size() != 1 || !m_plan.scanStartKnown || !m_plan.counterTiming || c.settled || !c.haveFirst ||
        c.scansHeldBefore != 1 || c.heldUnit != u.id || a.counter != c.heldCounter || !m_heldBehindOthers ||
        m_merger.Reached(u.id) != m_merger.TicksOf(a.counter))
        return false;
    // (A counter this run's count can have given by now.)
    return m_merger.TicksOf(a.counter) * TickUs() <= a.atUs - m_plan.startUs + m_plan.intervalUs;
}

bool CReceptionCore::HeldPassedBy(const UnitState& u, const DataAnswer& a) const
{
    const Count& c = m_counts.back();
    if (m_counts.size() != 1 || !m_plan.scanStartKnown || !m_plan.counterTiming || c.settled || !c.haveFirst ||
        c.scansHeldBefore == 0 || c.scansRead != c.scansHeldBefore)
        return false;
    const int64_t ticks = m_merger.TicksOf(a.counter);
    bool passed = false;
    for (const UnitState& v : m_units)
        passed = passed || (v.id != u.id && m_merger.Reached(v.id) != INT64_MIN && ticks < m_merger.Reached(v.id));
    // (A counter this run's count can have given by now.)
    return passed && ticks * TickUs() <= a.atUs - m_plan.startUs + m_plan.intervalUs;
}

void CReceptionCore::ForgetScansRead()
{
    const int64_t window = std::max<int64_t>(kWindowUs, 64 * m_plan.intervalUs) / TickUs();
    m_merger.Start(m_plan.units, IntervalTicks(), window);
    Count first;
    first.beganUs = m_counts.front().beganUs;
    m_counts.assign(1, first);
    m_forgotten.clear();
    m_unplaced.clear();
    m_asideFellBackByUs = INT64_MAX;
    m_otherFellBackByUs = INT64_MAX;
    for (UnitState& u : m_units) {
        u.recentCount = 0;
        u.hasOtherScan = false;
        u.otherShownCount = 0;
        u.cutFellTicks = INT64_MIN;
    }
}

void CReceptionCore::DropReadsOfRunBefore()
{
    ForgetScansRead();
    m_dropped.active = false;
    m_lastOldQuestionUs = INT64_MIN;
    for (UnitState& v : m_units) {
        v.hasValues = false;
        v.caughtUp = false;
        v.reachedBeforeGivenUp = INT64_MAX;
        v.cutTicks = INT64_MIN;
        v.cutGivenTicks = INT64_MIN;
        v.cutFellTicks = INT64_MIN;
    }
}

void CReceptionCore::ForgetRunBefore(const UnitState& u, const DataAnswer& a, bool otherUnit)
{
    if (otherUnit)
        Log("unit " + std::to_string(u.id) + "'s first scan (counter " + std::to_string(a.counter) +
            ") lies before the " + std::to_string(m_counts.back().scansRead) +
            " scan(s) read so far: those were the run before's, not used");
    else
        Log("unit " + std::to_string(u.id) + " answered " + std::to_string(m_counts.back().scansRead) +
            " scan(s) of the run before (counter " + std::to_string(a.counter) + " fell back): not used");
    DropReadsOfRunBefore();
}

void CReceptionCore::HeardAfterLateScan(const UnitState& u, const Question& q, bool fellBack)
{
    if (!m_late.active || q.putUs <= m_late.atUs)
        return;
    // Its counter falls back (or comes again): the count began anew after
    // its question before the late scan. Where the late unit's own "no
    // data" showed its scan of another count than the one going on then,
    // the scan is of the one begun anew (or of one between), and the
    // others' scans of its counters handed out before it make no sample
    // with it: the while ends as if it had run out.
    // (Its question, and those answered after it, were answered in the
    // count begun anew: the last one answered in the count as it was came
    // before it.)
    if (fellBack && m_late.contradicted && u.id != m_late.unit) {
        m_lastOldQuestionUs = std::min(m_lastOldQuestionUs, m_late.oldQuestionUs);
        LateScanLapsed();
        return;
    }
    m_late.heard[size_t(&u - m_units.data())] = true;
    if (std::all_of(m_late.heard.begin(), m_late.heard.end(), [](bool b) { return b; }))
        m_late.active = false;
}

// Drops the samples not yet placed of the count going on in which a unit
// other than `except` holds a scan in doubt; their flagged and dropped
// counts go on to the next sample of their count. The other units' scans of
// those samples are noted in *forgotten where given. Returns the first
// tick dropped (INT64_MAX: none).
template <typename Doubt>
int64_t CReceptionCore::ForgetUnplacedInDoubt(int32_t except, Doubt doubt,
                                              std::vector<CScanMerger::Forgotten>* forgotten)
{
    int64_t from = INT64_MAX;
    for (auto it = m_unplaced.begin(); it != m_unplaced.end();) {
        bool inDoubt = false;
        for (size_t i = 0; it->count == m_merger.Count() && i < m_units.size() && i < it->unitAtUs.size(); ++i)
            inDoubt = inDoubt || (m_units[i].id != except && doubt(it->ticks, it->unitAtUs[i]));
        if (!inDoubt) {
            ++it;
            continue;
        }
        from = std::min(from, it->ticks);
        if (forgotten)
            for (size_t i = 0; i < m_units.size() && i < it->unitAtUs.size(); ++i)
                if (m_units[i].id != except)
                    forgotten->push_back({m_units[i].id, it->ticks, it->unitAtUs[i]});
        if (auto next = std::next(it); next != m_unplaced.end() && next->count == it->count) {
            next->flagged += it->flagged;
            next->dropped += it->dropped;
        }
        it = m_unplaced.erase(it);
    }
    return from;
}

void CReceptionCore::LateScanLapsed()
{
    if (!m_late.active)
        return;
    m_late.active = false;
    // Not every other unit was read after the scan handed out late, which
    // a silence, a connection made anew or answers that could not be used
    // kept back since the unit's question before it: the count may have
    // begun anew after that question, and what the others handed out of
    // those counters between it and the late scan, of the count as it was,
    // cannot be told from the new one's. Those scans make no sample with
    // the late unit's: a gap, that cause's. (Without such a cause the scan
    // was only read late: the PC's own pause, the unit's slow answers, the
    // scans it flagged.)
    const Cause cause = CausePending(Cause::Silence)    ? Cause::Silence
                        : CausePending(Cause::Unusable) ? Cause::Unusable
                                                        : Cause::None;
    // (Nor where the late unit's own "no data" shows its scan of another
    // count: the others' scans of those counters make no sample with it,
    // whatever the cause.)
    if (!m_plan.aligned || ((cause == Cause::None || !m_late.caused) && !m_late.contradicted))
        return;
    const LateScan late = m_late;
    const auto doubt = [&late](int64_t ticks, int64_t atUs) {
        return ticks >= late.ticks && atUs > late.sinceUs && atUs < late.atUs;
    };
    std::vector<CScanMerger::Forgotten> forgotten;
    m_merger.ForgetInDoubt(late.unit, doubt, &forgotten);
    int64_t from = INT64_MAX;
    for (const CScanMerger::Forgotten& f : forgotten)
        from = std::min(from, f.ticks);
    from = std::min(from, ForgetUnplacedInDoubt(late.unit, doubt, nullptr));
    // The gap they leave owes the cause, whatever sample comes before it.
    if (from != INT64_MAX && cause != Cause::None && m_pending.size() < kMaxPending) {
        Pending p;
        p.cause = cause;
        p.count = m_merger.Count();
        p.from = from;
        m_pending.push_back(p);
    }
}

void CReceptionCore::DropRestart()
{
    if (!m_restart.active)
        return;
    m_restart.active = false;
    if (UnitState* r = Unit(m_restart.unit))
        r->flaggedInDoubt = false;
    Log("unit " + std::to_string(m_restart.unit) + " answered a counter (" + std::to_string(m_restart.counter) +
        ") that fell back, and no scan since went on from it: that answer was none of its scans");
    Count& c = m_counts.back();
    if (!c.settled)
        c.loUs = std::max(c.loUs, m_restart.oldLoUs);
    // An answer of the unit's that could not be used: the scans it handed
    // out before and after it need not be of one count.
    if (UnitState* u = Unit(m_restart.unit))
        u->unusableAtUs = std::max(u->unusableAtUs, m_restart.atUs);
    // The unit's flagged scans since that go on from its scans of the count
    // as it was are that count's.
    for (const auto& [counter, atUs] : m_restart.flaggedOn)
        if (!m_merger.FallsBack(m_restart.unit, counter))
            m_merger.Take(m_restart.unit, counter, nullptr, atUs);
    m_restart.flaggedOn.clear();
    m_dropped.active = true;
    m_dropped.unit = m_restart.unit;
    m_dropped.counter = m_restart.counter;
    m_dropped.atUs = m_restart.atUs;
    PendCause(Cause::Unusable);
}

void CReceptionCore::ConfirmRestart()
{
    if (!m_restart.active)
        return;
    m_restart.active = false;
    Log("the instrument counts from " + std::to_string(m_restart.counter) + " again");
    Tell(Notice::Kind::CountRestarted, m_restart.counter);
    // The questions answered since it was seen were answered in the new
    // count: the last one of the old count is the one before.
    m_lastOldQuestionUs = m_restart.oldQuestionUs;
    // What the other units handed out since the unit was asked for its
    // last scan of the old count, with counters the new count can have
    // given by then, may be of either count: the PC cannot tell the two
    // apart, so those scans make no sample of the old count nor begin the
    // new one; they are a gap.
    m_forgotten.clear();
    if (UnitState* r = Unit(m_restart.unit); r && r->scanPutUs != INT64_MIN && m_plan.aligned) {
        const auto doubt = [this](int64_t ticks, int64_t atUs) { return MayBeOfRestart(ticks, atUs); };
        for (RestartSeen::Later& l : m_restart.later)
            l.inDoubt = doubt(m_merger.TicksOf(l.counter), l.atUs);
        bool forgot = m_merger.ForgetInDoubt(m_restart.unit, doubt, &m_forgotten);
        if (ForgetUnplacedInDoubt(m_restart.unit, doubt, &m_forgotten) != INT64_MAX)
            forgot = true;
        // So too their scans in doubt the merger decided as a gap (a unit
        // went past them without them): they made no sample, and are in
        // doubt all the same. (While the count that ends is not placed, no
        // sample of it went out: every other scan in doubt was forgotten.)
        if (!m_counts.back().settled) {
            const size_t found = m_forgotten.size();
            for (const UnitState& v : m_units) {
                if (v.id == m_restart.unit)
                    continue;
                for (int k = std::max(0, v.recentCount - UnitState::kRecent); k < v.recentCount; ++k) {
                    const int64_t ticks = v.recent[k % UnitState::kRecent].first;
                    const int64_t atUs = v.recent[k % UnitState::kRecent].second;
                    const auto known = m_forgotten.begin() + std::ptrdiff_t(found);
                    if (doubt(ticks, atUs) && std::none_of(m_forgotten.begin(), known, [&](const auto& f) {
                            return f.unit == v.id && f.ticks == ticks;
                        })) {
                        m_forgotten.push_back({v.id, ticks, atUs});
                        forgot = true;
                    }
                }
            }
        }
        std::sort(m_forgotten.begin(), m_forgotten.end(), [](const auto& a, const auto& b) {
            return a.unit != b.unit ? a.unit < b.unit : a.ticks < b.ticks;
        });
        // The last question surely answered in the old count is the unit's.
        if (forgot)
            m_lastOldQuestionUs = std::min(m_lastOldQuestionUs, r->scanPutUs);
    }
    m_late.active = false;
    // A unit whose last scan, flagged invalid, came after the unit that
    // fell back was asked for its last scan of the old count, with a
    // counter the new count can have given by then, may have been in the
    // new count already: its first scan of it, with a counter before that
    // one, may fall back from it (the count begun anew once more). (Not
    // one that came before the new count can have taken that scan: the
    // unit that fell back had nothing after it when asked since, so the new
    // count began after that question less the scans it had taken.)
    std::vector<std::pair<int32_t, uint32_t>> flaggedInDoubt;
    if (const UnitState* r = Unit(m_restart.unit); r && r->scanPutUs != INT64_MIN && m_plan.aligned)
        for (const UnitState& v : m_units)
            if (v.id != m_restart.unit && v.lastFlagged && v.scanAtUs < m_restart.atUs &&
                m_merger.Reached(v.id) == m_merger.TicksOf(v.lastCounter) &&
                MayBeOfRestart(m_merger.TicksOf(v.lastCounter), v.scanAtUs) &&
                (m_restart.newLoUs == INT64_MIN ||
                 v.scanAtUs > m_restart.newLoUs + m_merger.TicksOf(v.lastCounter) * TickUs()))
                flaggedInDoubt.emplace_back(v.id, v.lastCounter);
    // The count that ends took the unit's scans before the new one began,
    // and so before the scan that showed it, taken by the time its answer
    // tells. Placed now, the count that ends lies where its samples leave
    // that scan its place on the grid, an interval after the last of them;
    // else the new count would go past what its reads allow. (Not before
    // what the count that ends was read to allow: then the new one began
    // off the grid, within an interval of the scan before. Nor where that
    // count's reads disagree, the earliest start they allow after the
    // latest: they cannot tell that the new one began on the grid.)
    if (Count& was = m_counts.back(); m_plan.aligned && m_plan.counterTiming && !was.settled && m_counts.size() > 1) {
        const int64_t reachedOld = m_merger.Reached(m_restart.unit);
        // (Nor a count met at once: its first scan read came within an
        // interval of the latest point its reads allow for it, and those
        // reads place it; the new one may have begun off the grid.)
        const bool metLate = was.haveFirst && was.hiUs != INT64_MAX &&
                             was.firstReadUs - (was.hiUs + was.firstTicks * TickUs()) >= IntervalTicks() * TickUs();
        // (Nor where the scan that showed the new count, taken after the
        // last question answered in the count that ends and by the time its
        // answer tells, a question held up a little allowed for, lies off
        // every point of the recording's grid between the two: the new one
        // began off the grid, and the count that ends keeps what its own
        // reads allow.)
        const Count& prev = m_counts[m_counts.size() - 2];
        const bool startsGrid =
            m_counts.size() == 2 && m_plan.scanStartKnown && prev.originTicks == m_plan.startTicks;
        bool newOffGrid = false;
        if (const int64_t fromUs = m_lastOldQuestionUs, toUs = m_restart.takenByUs + kQuestionHeldUpUs;
            (m_haveSample || (prev.settled && (prev.haveFirst || startsGrid))) && fromUs != INT64_MIN && fromUs < toUs) {
            const int64_t anchor = m_haveSample     ? m_lastSampleTicks
                                   : prev.haveFirst ? prev.originTicks + prev.firstTicks
                                                    : prev.originTicks;
            const int64_t interval = IntervalTicks();
            const int64_t nextPoint = anchor + (FloorDiv(PcTicksOfUs(fromUs) - anchor, interval) + 1) * interval;
            newOffGrid = UsOfTicks(nextPoint) > toUs;
        }
        if (reachedOld != INT64_MIN && metLate && !newOffGrid) {
            const int64_t capUs = m_restart.takenByUs - (reachedOld + IntervalTicks()) * TickUs();
            if (capUs < was.hiUs && (was.loUs == INT64_MIN || capUs > was.loUs))
                was.hiUs = capUs;
        }
    }
    // A unit's answer cut short since its last scan, its counter fallen
    // back from its scans of the count that ends, where the new count can
    // have given it: that scan was the new count's, and the unit cannot
    // give it, nor one before it, again in it. (Not the unit that fell
    // back, where that answer came before the scan that showed the new
    // count and its counter is not before that scan's: one count hands out
    // its scans in turn, so the cut one was of a count between the two,
    // begun anew and gone again with no whole scan of it read.)
    std::vector<std::pair<int32_t, int64_t>> cutFell;
    for (UnitState& v : m_units) {
        const bool ofCountBetween = v.id == m_restart.unit && v.cutFellAtUs <= m_restart.atUs &&
                                    v.cutFellTicks >= m_merger.TicksOf(m_restart.counter);
        if (v.cutFellTicks != INT64_MIN && m_plan.aligned && !ofCountBetween &&
            MayBeOfRestart(v.cutFellTicks, v.cutFellAtUs))
            cutFell.emplace_back(v.id, v.cutFellTicks);
        v.cutFellTicks = INT64_MIN;
    }
    // A unit that had nothing more for a question that began to go out
    // after the answer that showed the new count came, and after every
    // scan of its own the new count takes from the while in doubt, said
    // so in the new count: it had begun by then. It stays caught up (the
    // new count forgets only what was heard in the count that ends). Else
    // a run that ends in that while has the scans the instrument took
    // after the last ones read still in it, where every unit had nothing
    // more at the end.
    std::vector<int32_t> caughtUpInNew;
    for (const UnitState& v : m_units) {
        if (!v.caughtUp || v.caughtUpSentUs < m_restart.atUs)
            continue;
        bool after = v.id != m_restart.unit || v.caughtUpAskedUs > m_restart.atUs;
        for (const RestartSeen::Later& l : m_restart.later)
            after = after && (l.unit != v.id || v.caughtUpAskedUs > l.atUs);
        if (v.id == m_restart.unit)
            for (const auto& [counter, atUs] : m_restart.flaggedOn)
                after = after && v.caughtUpAskedUs > atUs;
        if (after)
            caughtUpInNew.push_back(v.id);
    }
    NewCount(m_restart.atUs);
    for (const int32_t unit : caughtUpInNew)
        if (UnitState* v = Unit(unit))
            v->caughtUp = true;
    for (const auto& [unit, ticks] : cutFell)
        if (UnitState* v = Unit(unit)) {
            v->cutTicks = ticks;
            v->cutGivenTicks = ticks;
        }
    for (const auto& [unit, counter] : flaggedInDoubt)
        if (UnitState* v = Unit(unit)) {
            v->flaggedInDoubt = true;
            v->flaggedInDoubtCounter = counter;
        }
    // (A scan whose answer was cut short is no sample's: it bounds the new
    // count all the same, and the unit cannot give it, nor one before it,
    // again in it.)
    if (m_restart.cut ||
        m_merger.Take(m_restart.unit, m_restart.counter, m_restart.flagged ? nullptr : m_restart.values,
                      m_restart.atUs) == CScanMerger::Took::New) {
        // Its last scan is this one now: of the new count, not the old.
        if (UnitState* r = Unit(m_restart.unit)) {
            r->scanPutUs = m_restart.putUs;
            r->lastCounter = m_restart.counter;
            r->lastFlagged = m_restart.flagged;
            if (m_restart.cut) {
                r->cutTicks = m_merger.TicksOf(m_restart.counter);
                r->cutGivenTicks = r->cutTicks;
            }
        }
        Count& c = m_counts.back();
        const int64_t ticks = m_restart.cut ? m_merger.TicksOf(m_restart.counter) : m_merger.Reached(m_restart.unit);
        c.hiUs = std::min({c.hiUs, m_restart.takenByUs - ticks * TickUs(), m_restart.otherTakenHiUs});
        if (m_restart.setAsideTakenByUs != INT64_MAX)
            c.hiUs = std::min(c.hiUs, m_restart.setAsideTakenByUs - (ticks - IntervalTicks()) * TickUs());
        c.improvedUs = m_restart.atUs;
        c.readingSinceUs = m_restart.atUs;
        if (c.firstAfterUs != INT64_MIN)
            c.loUs = std::max(c.loUs, c.firstAfterUs - ticks * TickUs());
        c.loUs = std::max(c.loUs, m_restart.newLoUs);
        c.lastReadUs = m_restart.atUs;
        c.firstTicks = ticks;
        c.haveFirst = true;
        c.firstReadUs = m_restart.atUs;
        // What the other units handed out after the answer that showed it
        // was of this count, not in doubt: taken in it (a counter of theirs
        // that falls back from one of those shows a count begun anew once
        // more).
        for (const RestartSeen::Later& l : m_restart.later)
            if (l.inDoubt && m_merger.Take(l.unit, l.counter, l.values, l.atUs) == CScanMerger::Took::New) {
                c.hiUs = std::min(c.hiUs, l.takenByUs - m_merger.Reached(l.unit) * TickUs());
                BoundByForgotten(l.unit, m_merger.Reached(l.unit), l.afterUs, l.unusableAtUs);
            }
        for (const auto& [counter, atUs] : m_restart.flaggedOn)
            m_merger.Take(m_restart.unit, counter, nullptr, atUs);
    }
    m_restart.later.clear();
    m_restart.flaggedOn.clear();
    m_lastOldQuestionUs = m_restart.putUs;
}

void CReceptionCore::BoundByForgotten(int32_t unit, int64_t ticks, int64_t afterUs, int64_t unusableAtUs)
{
    // (What a unit held of the count before went with it: where its first
    // scan of this one is the very next after the scan it handed out last,
    // forgotten as in doubt, it went on from that one, taken in this count;
    // and so on back, scan by scan. Not past an answer it could not use:
    // the scans it carried may have been those between two counts.)
    Count& c = m_counts.back();
    if (c.settled) {
        m_forgotten.clear();
        return;
    }
    auto it = std::lower_bound(m_forgotten.begin(), m_forgotten.end(), std::make_pair(unit, ticks),
                               [](const CScanMerger::Forgotten& f, const std::pair<int32_t, int64_t>& k) {
                                   return f.unit != k.first ? f.unit < k.first : f.ticks < k.second;
                               });
    while (it != m_forgotten.begin()) {
        --it;
        if (it->unit != unit || it->ticks != ticks - IntervalTicks() || it->atUs > afterUs ||
            it->atUs <= unusableAtUs || (ticks == m_merger.Reached(unit) && it->atUs != afterUs))
            break;
        ticks = it->ticks;
        c.hiUs = std::min(c.hiUs, it->atUs - ticks * TickUs());
    }
    BoundByForgottenPastBefore();
}

void CReceptionCore::BoundByForgottenPastBefore()
{
    // (A scan forgotten as in doubt whose counter no count before this one
    // can have reached by the time this one began, as its reads bound it:
    // the counts before began no earlier than the run's first did, and
    // ended as this one began. The scan was this count's, taken by the
    // time it came, and bounds where it began as the unit's own scan of it
    // would. Not one at or past the unit's scans of this count read since:
    // a unit hands out its scans in turn. Only where the run's first count
    // began at the known start, from counter 0: then every count's counter
    // 0 lies where it began, no earlier than the start. Where the counts
    // begin at another counter, or the first was counting before, a
    // counter tells nothing of when a count before began.)
    Count& c = m_counts.back();
    if (c.settled || m_counts.size() < 2 || !m_plan.aligned || !m_plan.counterTiming)
        return;
    const Count& first = m_counts.front();
    if (!m_plan.scanStartKnown || !first.settled || first.originTicks != m_plan.startTicks)
        return;
    const int64_t earliestUs = m_plan.startUs - TickUs();
    for (bool tightened = true; tightened && c.hiUs != INT64_MAX;) {
        tightened = false;
        for (const CScanMerger::Forgotten& f : m_forgotten) {
            const int64_t reached = m_merger.Reached(f.unit);
            const int64_t hiUs = f.atUs - f.ticks * TickUs();
            if (f.ticks < 0 || earliestUs + f.ticks * TickUs() < c.hiUs ||
                (reached != INT64_MIN && f.ticks >= reached) || hiUs >= c.hiUs ||
                (c.loUs != INT64_MIN && c.loUs <= c.hiUs && hiUs <= c.loUs))
                continue;
            c.hiUs = hiUs;
            tightened = true;
        }
    }
}

void CReceptionCore::SetScanAside(int32_t unit, const DataAnswer& a)
{
    if (a.kind != DataAnswer::Kind::Scan) {
        m_setAside.active = false;
        return;
    }
    // (The unit's scan after one set aside, come after it, goes on from
    // it: a unit hands out its scans in turn, so the one before was taken
    // an interval earlier still, and bounds this one's the closer.)
    int64_t takenByUs = std::min({a.atUs, a.beganUs, a.sentByUs});
    if (m_setAside.active && m_setAside.unit == unit && m_plan.counterTiming &&
        int64_t(int32_t(a.counter - m_setAside.counter)) == IntervalTicks() && m_setAside.cameUs <= a.atUs)
        takenByUs = std::min(takenByUs, m_setAside.takenByUs + IntervalTicks() * TickUs());
    m_setAside.active = true;
    m_setAside.unit = unit;
    m_setAside.counter = a.counter;
    m_setAside.takenByUs = takenByUs;
    m_setAside.cameUs = a.atUs;
}

int64_t CReceptionCore::TakeSetAside(int32_t unit, uint32_t counter)
{
    if (!m_setAside.active || m_setAside.unit != unit)
        return INT64_MAX;
    m_setAside.active = false;
    return m_plan.counterTiming && int64_t(int32_t(counter - m_setAside.counter)) == IntervalTicks()
               ? m_setAside.takenByUs
               : INT64_MAX;
}

bool CReceptionCore::LateHeldSkipped(const DataAnswer& a)
{
    // An answer that came as soon as the unit asked answers is its own. (Only
    // the first answer after them is judged so.) One that came far sooner
    // than it usually answers may be the late answer to another unit's
    // question given up, the asked unit's own to follow; one that came far
    // later, where that unit's own questions were given up, its own scan
    // but perhaps the answer to one of those, the question out still to be
    // answered after it. Taken for the question out, the next unit's
    // question would be given the answer still to come, and every answer
    // after it the question before its own, the units' values changing
    // places: such an answer is held as the others after questions given
    // up are. (A unit alone gets its own answers whichever question they
    // answer.)
    if (!m_lateHeld.empty())
        return false;
    const UnitState* h = Unit(m_questions.front().unit);
    const bool sameUnit = m_givenUp.front().unit == m_questions.front().unit;
    bool own = sameUnit && (m_units.size() == 1 || !h || h->durationCount == 0);
    if (!own && h && h->durationCount > 0) {
        // About as long as it usually answers: a quarter of that sooner at
        // the most (from when the question began to go out), later by as
        // much and, the same unit's questions given up, what a PC busy
        // elsewhere adds; another unit's questions given up, no later than
        // its slowest answer lately either. (Where another unit's question
        // was given up, an answer read that much later may be that one's,
        // come late just after the question out was put, the asked unit's
        // own following it: nothing the PC reads tells it from its own,
        // read late. Held, its own costs only the wait; taken, the other
        // unit's would have every answer after it go to the question
        // after its own.)
        const int64_t usual = UsualDurationUs(*h, 1);
        const int64_t took = a.atUs - m_lastPutUs;
        own = a.atUs - m_questions.back().sentUs >= usual - usual / 4 - kAnswerTimeSlackUs &&
              took <= usual + usual / 4 + kAnswerTimeSlackUs + (sameUnit ? kReadStallUs : 0) &&
              (sameUnit || took <= LongestDurationUs(*h) + kAnswerTimeSlackUs);
    }
    if (own) {
        m_givenUpForgotten = std::min<int>(m_givenUpForgotten + int(m_givenUp.size()), int(kMaxUnanswered));
        m_givenUp.clear();
        return true;
    }
    return false;
}

void CReceptionCore::ForgetHeldInDoubt()
{
    Log("an answer the run before left unanswered came late, taken for this run's first: not used");
    DropReadsOfRunBefore();
    // Its unit as it was, but for the questions put to it since.
    if (UnitState* u = Unit(m_heldQuestion.unit)) {
        const UnitState now = *u;
        *u = m_heldUnitBefore;
        u->nextAskUs = now.nextAskUs;
        u->lastAskedUs = now.lastAskedUs;
        u->lastSentUs = now.lastSentUs;
        u->askedThisPass = now.askedThisPass;
        u->askedSinceScan = std::min<int64_t>(u->askedSinceScan + now.askedSinceScan, int64_t(1) << 20);
    }
    m_end.haveCounter = m_heldEndHadCounter;
    m_end.lastCounter = m_heldEndCounter;
    m_onlyHeldHeard = false;
    m_heldInDoubt = false;
    m_holding = false;
    m_questions.push_front(m_heldQuestion);
    // The answers held beyond the questions out came first: the others the
    // run before left, answered in turn before this run's.
    while (m_lateHeld.size() > m_questions.size()) {
        Log("an answer the run before left unanswered came late: not used");
        m_lateHeld.pop_front();
    }
}

bool CReceptionCore::TakeLateHeld()
{
    m_heldInDoubt = false;
    m_holding = false;
    const size_t out = m_questions.size();
    while (m_lateHeld.size() > out && !m_givenUp.empty()) {
        const Question given = m_givenUp.front();
        m_givenUp.pop_front();
        Log("an answer to a question given up came late");
        TakeAnswer(given, m_lateHeld.front());
        m_lateHeld.pop_front();
        if (m_end.ending != Ending::Running)
            return false;
    }
    // A lone answer held after another unit's question given up, come far
    // later after the question out than its unit ever answers: it may be
    // the one given up, answered in turn by an instrument now slow, the
    // question out still to be answered; or the unit asked last turned
    // slow. Taken for the question out where it was the other unit's,
    // every answer after it would go to the question after its own. It is
    // not used (its scan is told lost), and the question out keeps its
    // wait: put again, the unit's own answer tells. (Not an answer only as
    // late as a PC busy elsewhere reads one: the unit's own, most likely.)
    if (m_lateHeld.size() == 1 && out == 1 && !m_givenUp.empty() &&
        m_givenUp.back().unit != m_questions.front().unit) {
        const UnitState* h = Unit(m_questions.front().unit);
        if (h && h->durationCount > 0 &&
            m_lateHeld.front().atUs - m_questions.front().putUs >
                std::max(LastHeardWithinUs(h->id) + kAnswerTimeSlackUs, kReadStallUs)) {
            Log("an answer came far later than its unit answers after another unit's question was given up: not used");
            SetScanAside(m_questions.front().unit, m_lateHeld.front());
            // Each unit hands out its scans oldest first, each once: a scan
            // behind every unit's last one (as far as they surely reached,
            // before questions were given up) is none the count going on
            // can give, whichever of them handed it out.
            if (const DataAnswer& aside = m_lateHeld.front();
                aside.kind == DataAnswer::Kind::Scan && m_plan.counterTiming && !m_restart.active &&
                m_answersBefore == 0) {
                bool behindEvery = !m_units.empty();
                for (const UnitState& v : m_units) {
                    const int64_t reached = m_merger.Reached(v.id);
                    behindEvery = behindEvery && reached != INT64_MIN &&
                                  m_merger.TicksOf(aside.counter) < std::min(reached, v.reachedBeforeGivenUp);
                }
                if (behindEvery)
                    m_asideFellBackByUs = std::min({aside.atUs, aside.beganUs, aside.sentByUs});
            }
            ++PendingHere().strayScans;
            m_lateHeld.clear();
            m_givenUp.clear();
            return true;
        }
    }
    // The rest are the answers to the questions out, taken in turn.
    m_givenUp.clear();
    return true;
}

void CReceptionCore::NoteGivenUp(bool mayBeAnswered)
{
    if (m_questions.empty())
        return;
    if (mayBeAnswered)
        for (UnitState& u : m_units)
            u.reachedBeforeGivenUp = std::min(u.reachedBeforeGivenUp, m_merger.Reached(u.id));
    m_givenUp.assign(m_questions.begin(), m_questions.end());
}

void CReceptionCore::NewCount(int64_t nowUs)
{
    m_dropped.active = false;
    Settle(nowUs, true);
    Emit(nowUs);
    m_merger.NewCount();
    m_asideFellBackByUs = INT64_MAX;
    m_otherFellBackByUs = INT64_MAX;
    for (UnitState& u : m_units) {
        u.hasOtherScan = false;
        u.otherShownCount = 0;
    }
    Count c;
    c.beganUs = nowUs;
    // The last question answered in the count that ended was answered
    // before the new one's first scan was taken.
    c.firstAfterUs = m_lastOldQuestionUs;
    m_counts.push_back(c);
    for (UnitState& u : m_units) {
        u.caughtUp = false;
        u.nextAskUs = std::min(u.nextAskUs, nowUs);
        u.recentCount = 0;
        u.reachedBeforeGivenUp = INT64_MAX;
        u.cutTicks = INT64_MIN;
        u.cutGivenTicks = INT64_MIN;
        // (A cut counter that fell back from the count before's scans says
        // nothing of the new one's.)
        u.cutFellTicks = INT64_MIN;
        u.flaggedInDoubt = false;
    }
}

void CReceptionCore::Settle(int64_t nowUs, bool force)
{
    Count& c = m_counts.back();
    if (c.settled)
        return;
    if (!m_plan.counterTiming || !m_plan.aligned) {
        c.settled = true;
        return;
    }
    const bool first = m_counts.size() == 1;
    // "No data" that says a count begun anew began later than its scans
    // read show, where the scans read since a unit handed out one far
    // behind the time since its scan before, skipping scans its unusable
    // answers cannot have carried (a cause between), bound it no earlier:
    // the count may have begun anew once more after that scan before,
    // unseen, its counters going on past the count before's, whose the
    // scans read before it were; or the "no data" came from a unit that
    // held scans all the same, the scans since read behind. Where
    // both bounds stand a while, every unit caught up (reads behind would
    // have bounded it tighter meanwhile), the scans since place it. (Not
    // where a sample waiting holds a scan read before it: whose count that
    // is, the reads do not tell.)
    const bool unseenAnew =
        !first && c.loUs != INT64_MIN && c.loUs > c.hiUs + kQuestionHeldUpUs && c.unseenAfterUs != INT64_MIN &&
        c.hiSinceUs != INT64_MAX && c.loUs <= c.hiSinceUs + kQuestionHeldUpUs &&
        std::none_of(m_unplaced.begin(), m_unplaced.end(), [&](const CScanMerger::Decided& d) {
            return d.count == m_merger.Count() &&
                   std::any_of(d.unitAtUs.begin(), d.unitAtUs.end(), [&](int64_t at) { return at <= c.unseenAfterUs; });
        });
    const int64_t hiUs = unseenAnew ? c.hiSinceUs : c.hiUs;
    const int64_t improvedUs = unseenAnew ? c.improvedSinceUs : c.improvedUs;
    // A unit that said "no data" and then handed out its next scan showed
    // where the count lies within the time between the two: placed then,
    // or after a while in any case.
    const int64_t wait = std::max(first ? kSettleAtStartUs : kSettleAfterRestartUs, 3 * m_plan.intervalUs);
    // Otherwise once the units have caught up with it and the bound stood
    // for a while, or long after its first scan in any case.
    // (After a count begun anew, "no data" that says the count began after
    // its scans read show it had begun came from a unit that held scans all
    // the same: neither caught up it was, nor did a scan appear after it.
    // The first count lies where the instrument was told to start. Bounds
    // that cross by a few milliseconds came of a question held up on its
    // way, the upper bound's allowance for it passed: they hold.)
    const bool noDataHolds = first || !(c.loUs != INT64_MIN && c.loUs > hiUs + kQuestionHeldUpUs);
    bool caught = c.haveFirst && !m_units.empty() && noDataHolds;
    for (const UnitState& u : m_units)
        caught = caught && u.caughtUp && u.caughtUpAskedUs >= c.firstReadUs;
    // Reads far behind the instrument bound the count loosely until they
    // have caught up: the samples wait for that, as long as they may.
    const bool late = c.haveFirst && ((caught && nowUs >= improvedUs + wait) ||
                                      (c.scansRead >= 16 && nowUs >= c.readingSinceUs + std::max(4 * wait, kSettleAtMostUs)) ||
                                      m_unplaced.size() >= kMaxUnplaced);
    if (c.hiUs == INT64_MAX && !force)
        return; // nothing of it was read yet
    // Scans that say the count began before the known start, and "no data"
    // that says it began after them: the scans may be the run before's
    // answers still on the line (a counter falling back will tell). Placed
    // once more scans were read than a run leaves unanswered, or once the
    // longest wait for an answer of the run before is over.
    const int64_t runBeforeWaitUs =
        std::max(m_plan.answerWaitUs, m_plan.reconnectAfterUs / 2) + kFollowingAnswerWaitUs;
    if (first && m_plan.scanStartKnown && !force && c.hiUs < m_plan.startUs - TickUs() && c.loUs > c.hiUs &&
        c.scansRead <= int64_t(kMaxUnanswered) && nowUs - m_plan.startUs < runBeforeWaitUs)
        return;
    if (!(force || (c.seenAppear && noDataHolds && !unseenAnew) || late))
        return;
    c.settled = true;
    if (unseenAnew) {
        Log("\"no data\" says the count began " + std::to_string((c.loUs - c.hiUs) / 1000) +
            " ms later than its first scans read show: it began anew once more, unseen, in the " +
            std::to_string((nowUs - c.unseenAfterUs) / 1000) + " ms before, and the scans read since place it");
        c.hiUs = c.hiSinceUs;
        c.firstTicks = c.firstTicksSince;
        c.firstReadUs = c.firstReadSinceUs;
    }
    const int64_t hiTicks = c.hiUs == INT64_MAX ? PcTicksOfUs(nowUs) : PcTicksOfUs(c.hiUs);
    if (first) {
        // The count began when the instrument was told to scan, unless a
        // scan read says it was counting before.
        if (m_plan.scanStartKnown && ReadsAllowStart(c))
            c.originTicks = m_plan.startTicks;
        else
            c.originTicks = hiTicks;
        return;
    }
    // A count begun anew lies on the recording's grid of intervals where
    // the bounds hold a point of it, at least an interval after the last
    // sample; else as late as the reads allow.
    c.originTicks = hiTicks;
    // (Where the count before made samples that were all forgotten as in
    // doubt, its scans keep the grid. So too where it made none at all: the
    // recording's first sample, whichever count gives it, lies on the grid
    // of the count before, the start's where the instrument was told then
    // to start scanning.)
    const Count& before = m_counts[m_counts.size() - 2];
    const bool startsGrid = m_counts.size() == 2 && m_plan.scanStartKnown && before.originTicks == m_plan.startTicks;
    const bool gridOfBefore = !m_haveSample && before.settled && (before.haveFirst || startsGrid);
    if (!m_haveSample && !gridOfBefore)
        return;
    const int64_t lastTicks = m_haveSample    ? m_lastSampleTicks
                              : before.haveFirst ? before.originTicks + before.firstTicks
                                                 : before.originTicks;
    // The grid is the scans': the count's first scan read lies on it.
    const int64_t interval = IntervalTicks();
    const int64_t f = c.haveFirst ? c.firstTicks : 0;
    // A lower bound past the upper one came of "no data" from a unit that
    // held scans (or had counted anew) all the same: the scans read hold.
    const int64_t loTicks = c.loUs == INT64_MIN || c.loUs > c.hiUs ? INT64_MIN : PcTicksOfUs(c.loUs);
    // (A count that began off the grid is placed on it all the same, the
    // nearest point to what the reads allow: the recording keeps one grid.
    // Never one after its first scan read came, which was taken by then:
    // where no point lies between the bounds and the one after the upper
    // bound is that late, the lower bound came of "no data" from a unit
    // that held the count's first scan all the same.)
    int64_t steps = FloorDiv(hiTicks + f - lastTicks, interval);
    if (loTicks != INT64_MIN && lastTicks + steps * interval <= loTicks + f) {
        const int64_t nearest = FloorDiv(hiTicks + f - lastTicks + interval / 2, interval);
        if (!c.haveFirst || lastTicks + nearest * interval <= PcTicksOfUs(c.firstReadUs))
            steps = nearest;
    }
    // (At least an interval after the last sample; where the run has none,
    // the count before's first scan, its samples forgotten as in doubt, may
    // have been this count's own: the grid holds, no later than the reads
    // allow.)
    c.originTicks = lastTicks + std::max<int64_t>(steps, m_haveSample ? 1 : 0) * interval - f;
}

CReceptionCore::Pending& CReceptionCore::PendingHere()
{
    const int count = m_merger.Count();
    const int64_t from = m_merger.HasDecided() ? m_merger.DecidedUpTo() : INT64_MIN;
    if (m_pending.empty() ||
        ((m_pending.back().count != count || m_pending.back().from != from) && m_pending.size() < kMaxPending)) {
        Pending p;
        p.count = count;
        p.from = from;
        m_pending.push_back(p);
    }
    Pending& here = m_pending.back();
    for (const int32_t id : m_plan.units)
        here.reached = std::max(here.reached, m_merger.Reached(id));
    return here;
}

bool CReceptionCore::CausePending(Cause cause) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [cause](const Pending& p) { return p.cause == cause; });
}

void CReceptionCore::PendCause(Cause cause)
{
    if (Pending& p = PendingHere(); p.cause == Cause::None)
        p.cause = cause;
}

CReceptionCore::Losses CReceptionCore::ClassifyGap(int64_t missing, int64_t flagged, int64_t dropped, int count,
                                                   int64_t ticks)
{
    Losses g;
    missing = std::max<int64_t>(missing, 0);
    // (Before the first sample every cause goes: none is owed by a gap.)
    const bool noGap = missing == 0 && m_haveSample;
    // Whole answers that answered no question after a unit had handed out
    // the first sample's scan carried scans beyond it: the first sample
    // does not take them, the gap after it owes them.
    const bool firstWhole = missing == 0 && !m_haveSample;
    g.flagged = std::min(flagged, missing);
    // A sample the merger had decided before the cause came: its gap is
    // not that cause's, and the cause waits for the next one. So too a
    // sample with nothing missing before it that no further on than a unit
    // had handed out when the cause came: the scans the cause can have cost
    // lie beyond (a connection that went as an answer came carried off its
    // scan, past the others' last).
    Cause cause = Cause::None;
    int64_t silentMs = 0;
    int64_t strayScans = 0;
    bool owed = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (count < it->count ||
            (count == it->count && (ticks < it->from || ((noGap || (firstWhole && it->strayScans > 0)) &&
                                                         ticks <= it->reached)))) {
            ++it;
            continue;
        }
        if (cause == Cause::None)
            cause = it->cause;
        if (it->cause == Cause::Silence)
            silentMs += it->silentMs;
        strayScans += it->strayScans;
        owed = true;
        it = m_pending.erase(it);
    }
    if (!owed) {
        g.tooSlow = std::min(dropped, missing - g.flagged);
        g.overflowed = missing - g.flagged - g.tooSlow;
        return g;
    }
    g.tooSlow = std::min(dropped + strayScans, missing - g.flagged);
    const int64_t lost = missing - g.flagged - g.tooSlow;
    switch (cause) {
    case Cause::Silence:
        g.silent = lost;
        if (lost > 0)
            g.silentMs = silentMs;
        break;
    case Cause::Unusable:
        g.unusable = lost;
        break;
    case Cause::None:
        g.overflowed = lost;
        break;
    }
    return g;
}

void CReceptionCore::Emit(int64_t nowUs)
{
    CScanMerger::Decided d;
    while (m_merger.TakeSample(d))
        m_unplaced.push_back(std::move(d));
    const int64_t interval = IntervalTicks();
    while (!m_unplaced.empty()) {
        CScanMerger::Decided& next = m_unplaced.front();
        const Count& c = m_counts[size_t(std::clamp<int>(next.count, 0, int(m_counts.size()) - 1))];
        if (m_plan.counterTiming && !c.settled)
            break;
        // While a counter fallen back is in doubt, the count's samples may
        // hold scans of the count begun anew: they wait until it is judged
        // (a while at most).
        if (m_restart.active && next.count == m_merger.Count())
            break;
        // So do those from a scan handed out late, until the other units
        // were read after it.
        if (m_late.active && next.count == m_merger.Count() && next.ticks >= m_late.ticks)
            break;
        int64_t ticks = m_plan.counterTiming ? c.originTicks + next.ticks : PcTicksOfUs(next.atUs);
        const bool beforeStart = m_plan.counterTiming && next.count == 0 && ticks < m_plan.startTicks;
        const bool afterStop = m_stopped && ticks > m_stopTicks;
        if (beforeStart || afterStop) {
            // No part of the run: taken before it began, or after its stop.
            // (The scans flagged or dropped before one after the stop are
            // the end's gap, up to the stop.)
            if (afterStop) {
                m_flaggedCarried += next.flagged;
                m_droppedCarried += next.dropped;
            }
            m_unplaced.pop_front();
            continue;
        }
        Sample s;
        if (m_haveSample) {
            if (ticks <= m_lastSampleTicks) {
                Log("a sample placed at or before the one before it goes on after it");
                ticks = m_lastSampleTicks + 1;
            }
            s.gap = ClassifyGap((ticks - m_lastSampleTicks) / interval - 1, next.flagged, next.dropped, next.count,
                                next.ticks);
        } else {
            // What went before the first sample is no gap of the recording:
            // a cause that came before it (a silence as the run began) is
            // told of none of the gaps after it.
            ClassifyGap(0, 0, 0, next.count, next.ticks);
        }
        s.ticks = ticks;
        s.values = std::move(next.values);
        s.count = next.count;
        if (next.count >= 0 && size_t(next.count) < m_counts.size())
            m_counts[size_t(next.count)].sampled = true;
        s.scanTicks = next.ticks;
        m_haveSample = true;
        m_lastSampleTicks = ticks;
        m_out.push_back(std::move(s));
        m_unplaced.pop_front();
    }
    // Answers too slow for the interval: the instrument drops scans while
    // the PC reads; told once it lasts.
    const int64_t round = RoundUs();
    if (round >= m_plan.intervalUs) {
        if (m_slowSinceUs < 0)
            m_slowSinceUs = nowUs;
        if (!m_slowTold && nowUs - m_slowSinceUs >= kTooSlowNoticeUs) {
            m_slowTold = true;
            m_end.tooSlow = true;
            Log("the units' answers take " + std::to_string(round / 1000) + " ms a round, longer than the interval");
            Tell(Notice::Kind::TooSlow, round / 1000);
        }
    } else {
        m_slowSinceUs = -1;
    }
}

void CReceptionCore::EmitUnaligned(int64_t nowUs)
{
    bool all = !m_units.empty();
    bool fresh = false;
    for (const UnitState& u : m_units) {
        all = all && u.hasNewest;
        fresh = fresh || u.newSincePass;
    }
    if (!all || !fresh)
        return;
    Sample s;
    s.ticks = PcTicksOfUs(nowUs);
    if (m_haveSample && s.ticks <= m_lastSampleTicks)
        s.ticks = m_lastSampleTicks + 1;
    for (UnitState& u : m_units) {
        s.values.insert(s.values.end(), u.newest, u.newest + 10);
        u.newSincePass = false;
    }
    if (m_stopped && s.ticks > m_stopTicks)
        return;
    m_haveSample = true;
    m_lastSampleTicks = s.ticks;
    m_out.push_back(std::move(s));
}

// ---- the end ----

void CReceptionCore::Finish(Ending ending, int64_t nowUs)
{
    if (m_end.ending != Ending::Running)
        return;
    m_takenAtUs = std::max(m_takenAtUs, nowUs);
    // Answers held after questions given up are taken as they stand.
    if (!m_lateHeld.empty() && !m_questions.empty()) {
        if (TakeLateHeld())
            Process(nowUs);
        if (m_end.ending != Ending::Running)
            return;
    }
    // The run ends with no scan read but the first answer, which the run
    // before may have left, and its counter says it was taken before the
    // instrument was told to start: the run before's (no later answer came
    // to show it, its questions unheard). So too where it was all the run
    // heard and its counter lies past the count's first scan: told to
    // start, the instrument hands out its scans oldest first, so its first
    // answer of this run holds scan 0 (no answer the PC could not read came
    // before it); a later one is another count's.
    if (const Count& c = m_counts.back(); !m_restart.active && m_counts.size() == 1 && !c.settled &&
                                          m_plan.scanStartKnown && m_plan.counterTiming && m_plan.aligned &&
                                          c.haveFirst && c.scansRead == c.scansHeldBefore &&
                                          (c.hiUs < m_plan.startUs - TickUs() ||
                                           (m_onlyHeldHeard && c.firstTicks > 0))) {
        Log("the first answer, the run before's, was the only scan read: not used");
        ForgetScansRead();
    }
    ConfirmRestart();
    LateScanLapsed();
    Settle(nowUs, true);
    Emit(nowUs);
    // A question cut that had waited long, for this unit's answers, was
    // one the instrument did not answer. (One whose answer has begun to
    // come was answered: a worker that stood still only saw it late.)
    bool silentAtEnd = m_silent;
    if (!m_questions.empty() && !m_reader.HasPending()) {
        const UnitState* u = Unit(m_questions.front().unit);
        const int64_t usual = u ? UsualDurationUs(*u, 3) : 0;
        silentAtEnd = silentAtEnd || nowUs - m_questions.front().putUs >= std::max(kSilentAtStopUs, 2 * usual);
    }
    // (Silent since that question, where no wait had run out before.)
    if (silentAtEnd && !m_silent)
        m_firstUnansweredUs = m_questions.front().putUs;
    m_end.silentAtEnd = silentAtEnd;
    m_end.ending = ending;
    // The last answer, of the other form, came whole as the run ended, to
    // its unit's own question: its counter tells the count as its
    // answers taken would.
    if (DataAnswer pending; !m_questions.empty() && m_questions.front().alone && m_reader.PendingOtherScan(pending))
        if (UnitState* u = Unit(m_questions.front().unit))
            NoteOtherScan(*u, pending);
    if (ending != Ending::AtItsEnd && m_plan.countTail && m_plan.aligned)
        CountTail(nowUs);
    m_end.haveSample = m_haveSample;
    m_end.lastSampleTicks = m_lastSampleTicks;
    for (const Question& q : m_questions) {
        m_end.unanswered.emplace_back(q.unit, q.putUs);
        m_end.answersMayComeUntilUs =
            std::max(m_end.answersMayComeUntilUs, q.putUs + UnitWaitUs(q.unit) + kFollowingAnswerWaitUs);
    }
    // (A unit whose last answer took longer than its answers usually did
    // has just turned slow: it answers so from then on.)
    for (const UnitState& u : m_units) {
        const int64_t last = u.durationCount > 0 ? u.durations[(u.durationCount - 1) % 8] : 0;
        m_end.answerTimeUs = std::max({m_end.answerTimeUs, UsualDurationUs(u, 1), last});
    }
    m_questions.clear();
}

void CReceptionCore::CountTail(int64_t nowUs)
{
    const int64_t interval = IntervalTicks();
    const int64_t end = m_stopped ? m_stopTicks : PcTicksOfUs(nowUs);
    const Count& c = m_counts.back();
    const int64_t origin = m_plan.counterTiming && c.settled ? c.originTicks : m_plan.startTicks;
    int64_t base = 0;
    if (m_haveSample) {
        base = m_lastSampleTicks;
    } else {
        // No sample at all: the scans taken from the go to the end, where
        // the run went (or its answers could not be used, which kept it
        // from going).
        if (m_goTicks == 0 && m_unusable == 0)
            return;
        const int64_t go = std::max(m_goTicks, m_plan.startTicks);
        base = origin + (FloorDiv(go - origin + interval - 1, interval) - 1) * interval;
    }
    int64_t total = FloorDiv(end - base, interval);
    // The run's only count, placed where the instrument was told to start
    // scanning and no read says it counted before: its grid is the
    // instrument's, but for the moment the start took to reach it.
    const bool onTheInstrumentsGrid = m_counts.size() == 1 && m_plan.scanStartKnown && c.settled &&
                                      c.originTicks == m_plan.startTicks && ReadsAllowStart(c);
    // A unit that had nothing more for a question that began to go out at
    // or after the stop, its last scan the one before the stop's tick, held
    // no scan past it then: the instrument had taken none before the stop
    // either (its units scan together), though the grid of a count begun
    // off the PC's own puts the next one in the stop's tick. (Not where a
    // connection made anew since its last scan may have dropped what it
    // held, nor where answers that could not be used, or whole ones
    // without a counter, may have handed out more: a unit whose "no data"
    // came whole may have said so in the bytes of a scan it flagged.)
    if (m_stopped && m_plan.counterTiming && m_plan.aligned && c.settled && !m_restart.active && m_unusable == 0 &&
        total > 0) {
        const bool nothingAtTheStop = std::any_of(m_units.begin(), m_units.end(), [&](const UnitState& u) {
            const int64_t reached = m_merger.Reached(u.id);
            // (On that grid a scan due well before the stop's tick was
            // taken before the stop, whatever the unit said after it.)
            const bool nextInStopTick =
                !onTheInstrumentsGrid || reached == INT64_MIN ||
                origin + reached + interval >= end - (kQuestionHeldUpUs + TickUs() - 1) / TickUs();
            return u.caughtUp && u.caughtUpSentUs >= m_stopUs && reached != INT64_MIN && u.unusableSince == 0 &&
                   u.wholeNoData == 0 && m_merger.PendingWithoutCounter(u.id) == 0 &&
                   (m_lastReconnectUs == INT64_MIN || m_lastReconnectUs <= u.scanPutUs) &&
                   FloorDiv(origin + reached - base, interval) == total - 1 && nextInStopTick;
        });
        if (nothingAtTheStop)
            --total;
    }
    if (total <= 0)
        return;
    // What the units' counters passed since the last sample is decided; an
    // instrument that had nothing more at the end held nothing else.
    int64_t decidedEnd = INT64_MIN; // the scans before it are decided
    if (m_merger.HasDecided() && c.settled)
        decidedEnd = origin + m_merger.DecidedUpTo();
    else if (m_counts.size() > 1 && c.settled && c.haveFirst && m_plan.counterTiming)
        decidedEnd = origin + c.firstTicks; // what the old count held went with it
    // The last scan read, not used as its question was in doubt, showed the
    // count begun anew by the time it was taken: what the count before
    // held went with it. A count begun anew lies as late as its reads
    // allow, no later: its scans before that one's are none the
    // instrument still holds.
    if (m_asideFellBackByUs != INT64_MAX && m_plan.counterTiming)
        decidedEnd = std::max(decidedEnd, PcTicksOfUs(m_asideFellBackByUs));
    // So too where a unit's answers that could not be used gave one counter
    // twice with other values: the count going on began anew unseen by the
    // time the second was taken.
    if (m_otherFellBackByUs != INT64_MAX && m_plan.counterTiming)
        decidedEnd = std::max(decidedEnd, PcTicksOfUs(m_otherFellBackByUs));
    // Beyond what every unit has passed lie the scans no unit handed out:
    // still in the instrument, unless it did not answer or could not be read.
    int64_t decided = decidedEnd == INT64_MIN ? 0 : std::max<int64_t>(0, FloorDiv(decidedEnd - 1 - base, interval));
    decided = std::min(decided, total);
    int64_t rest = total - decided;
    // Every unit had nothing more when last asked (after the stop where
    // the stop could read on): the instrument held nothing.
    // (A stop whose last reads were cut short takes the instrument at its
    // last word.) What some unit handed out beyond the others then is no
    // sample any more: a gap.
    bool caught = !m_units.empty() && !m_end.silentAtEnd && m_unusable == 0 && m_stopped;
    int64_t furthest = INT64_MIN;
    for (const UnitState& u : m_units) {
        caught = caught && u.caughtUp && (m_end.ending == Ending::Aborted || u.caughtUpAskedUs >= m_stopUs);
        furthest = std::max(furthest, m_merger.Reached(u.id));
    }
    if (caught) {
        if (furthest != INT64_MIN && c.settled)
            decided = std::clamp<int64_t>(FloorDiv(origin + furthest - base, interval), decided, total);
        rest = 0;
        // A stop cut short before every unit spoke again: what the
        // instrument took after the oldest of those words (its questions
        // unanswered since, a silence too short to be told) is still in it.
        int64_t lastWordUs = INT64_MAX;
        for (const UnitState& u : m_units)
            lastWordUs = std::min(lastWordUs, u.caughtUpAskedUs);
        if (lastWordUs < m_stopUs)
            rest = total - std::clamp<int64_t>(FloorDiv(PcTicksOfUs(lastWordUs) - base, interval), decided, total);
    }
    // A unit that gave answers which could not be used since its last scan
    // handed out its next scans in them (as many at most): what the others
    // handed out that far (all it took, where every unit had nothing more)
    // is out of the instrument, lost to those answers, not left in it.
    // (So too as far as a unit's whole answers of the other form that
    // carried a scan reach past its last one: it hands out its scans
    // oldest first, each once, so those were its next ones.) Those of a
    // unit that showed a scan (whole in the other form, a valid scan's
    // status, to its own question on a quiet line) each handed out one:
    // that far the unit passed, however far the others went.
    int64_t handedUnusable = 0;
    if (furthest != INT64_MIN && c.settled && decidedEnd != INT64_MIN) {
        int64_t shownFurthest = furthest;
        if (!m_restart.active)
            for (const UnitState& u : m_units)
                if (const int64_t reached = m_merger.Reached(u.id); reached != INT64_MIN)
                    shownFurthest = std::max(shownFurthest,
                                             reached + std::min<int64_t>(u.scansUnread, int64_t(1) << 20) * interval);
        int64_t passed = INT64_MAX / 2;
        for (const UnitState& u : m_units) {
            const int64_t reached = m_merger.Reached(u.id);
            const int64_t from = reached != INT64_MIN ? reached : decidedEnd - origin - interval;
            const int64_t mayHave = from + u.unusableSince * interval;
            const int64_t shown = from + std::min(u.scansUnread, u.unusableSince) * interval;
            passed = std::min(passed, caught ? mayHave : std::max(std::min(mayHave, shownFurthest), shown));
        }
        const int64_t upTo = std::clamp<int64_t>(FloorDiv(origin + passed - base, interval), decided,
                                                 caught ? total - rest : decided + rest);
        handedUnusable = upTo - decided;
        if (!caught)
            rest -= handedUnusable;
    }
    // Every unit had nothing more, though a silence or a connection made
    // anew came since the last sample: what the instrument took until then
    // and no unit handed out went with it, not left out of the account.
    // So too where answers that could not be used came since: the scans
    // the instrument took went out in them (a cut answer hands out its
    // scan all the same), or with a count they showed begun anew.
    // (Without such a cause "no data" is taken at its word: the instrument
    // took no more than it handed out.)
    const bool causeCame =
        std::any_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.cause != Cause::None; });
    if (caught && causeCame)
        decided = std::max(decided, total - rest - handedUnusable);
    // Not every unit was heard to have nothing more at the end (the stop's
    // last questions unanswered): a unit hands out its scans oldest first,
    // each once, so one that handed out a scan holds none before it, and
    // one that had nothing more when asked after a connection made anew
    // holds nothing it took before that connection (the instrument dropped
    // what it held). What such a unit did not hand out by then is out of
    // the instrument, no sample can be made of it: lost, not left in it.
    // ("No data" alone, where the clock says a scan was due, names no
    // cause: the tail stays as it was.)
    if (!caught && rest > 0 && !m_end.silentAtEnd && m_unusable == 0) {
        int64_t skipped = 0;
        // The instrument dropped what it held on the connection made anew,
        // as a unit shows that skipped, in its first scan since, scans it
        // took before it; or one that said only "no data" on it since its
        // last scan (short: none of it a flagged scan's bytes), though the
        // instrument had taken the scan after those the unit can have
        // handed out before the worker began to make that connection (the
        // count's reads put it no later).
        const auto noneLeftOnConnect = [&](const UnitState& v) {
            const int64_t reached = m_merger.Reached(v.id);
            if (!v.caughtUp || v.caughtUpAskedUs < m_lastReconnectUs || reached == INT64_MIN ||
                v.scanPutUs >= m_lastReconnectUs || !v.plainSinceReconnect || v.wholeNoData > 0 ||
                m_merger.PendingWithoutCounter(v.id) > 0 || m_restart.active || !c.settled ||
                !m_plan.counterTiming || c.hiUs == INT64_MAX || m_reconnectBeganUs == INT64_MIN)
                return false;
            const int64_t next = reached + (std::min<int64_t>(v.askedSinceScan, int64_t(1) << 20) + 1) * interval;
            return c.hiUs + next * TickUs() < m_reconnectBeganUs;
        };
        const bool droppedByAnother =
            m_lastReconnectUs != INT64_MIN && std::any_of(m_units.begin(), m_units.end(), [&](const UnitState& v) {
                return v.skippedAtReconnect || noneLeftOnConnect(v);
            });
        for (const UnitState& u : m_units) {
            const bool dropped = m_lastReconnectUs != INT64_MIN && u.shortNoData + u.wholeNoData > 0 &&
                                 u.caughtUpAskedUs >= m_lastReconnectUs;
            int64_t goneTicks = dropped ? PcTicksOfUs(m_lastReconnectUs) : INT64_MIN;
            // So too every unit where one of them skipped, in its first scan
            // since that connection, scans it took before it: the
            // instrument dropped what it held on that connection, and it
            // holds the scans of all its units alike.
            if (droppedByAnother)
                goneTicks = std::max(goneTicks, PcTicksOfUs(m_lastReconnectUs));
            // Its answers since that connection that could not be used each
            // handed out the next scan the instrument took after it (no
            // further than it had taken when the last of them came).
            if (droppedByAnother && u.unusableSinceReconnect > 0)
                goneTicks = std::max(goneTicks, std::min(PcTicksOfUs(m_lastReconnectUs) +
                                                             u.unusableSinceReconnect * interval,
                                                         PcTicksOfUs(u.unusableAtUs)));
            // So too one that had nothing more when asked after answers of
            // its own that could not be used since its last scan: what it
            // took before that question went out in them. (Their cause is
            // pending, or another that came with them took its place: an
            // answer that ends a silence and those answers both tells the
            // silence first, and a gap owes one cause.)
            if (u.caughtUp && u.unusableSince > 0 && causeCame)
                goneTicks = std::max(goneTicks, PcTicksOfUs(u.caughtUpAskedUs));
            const int64_t reached = m_merger.Reached(u.id);
            if (reached != INT64_MIN && c.settled && m_plan.counterTiming)
                goneTicks = std::max(goneTicks, origin + reached);
            // So too one whose last whole answers without a counter since
            // its last scan outnumber the scans it can have taken by the
            // last of them: not all were flagged scans, one at least said
            // "no data", and what it took before the first of them went
            // out by then.
            if (const int64_t blanks = m_merger.PendingWithoutCounter(u.id);
                blanks > 0 && reached != INT64_MIN && c.settled && m_plan.counterTiming) {
                const int64_t last = u.blankAskedUs[(blanks - 1) % UnitState::kBlanksKept];
                const int64_t most = std::max<int64_t>(0, FloorDiv(PcTicksOfUs(last) - origin - reached, interval)) + 1;
                if (most < std::min<int64_t>(blanks, UnitState::kBlanksKept))
                    goneTicks = std::max(goneTicks,
                                         PcTicksOfUs(u.blankAskedUs[(blanks - 1 - most) % UnitState::kBlanksKept]));
                // So too where all of them came after the connection was
                // last made anew: each was a scan it flagged (the next one
                // it held), or "no data" after the instrument dropped on
                // that connection what it held. Either way what it took
                // before that connection went out of it, as far as those
                // scans reach.
                if (m_lastReconnectUs != INT64_MIN && u.firstBlankAskedUs >= m_lastReconnectUs) {
                    const int64_t flaggedTo = origin + reached + std::min<int64_t>(blanks, int64_t(1) << 20) * interval;
                    goneTicks = std::max(goneTicks, std::min(flaggedTo, PcTicksOfUs(m_lastReconnectUs)));
                }
            }
            if (goneTicks == INT64_MIN)
                continue;
            const int64_t gone = std::clamp<int64_t>(FloorDiv(goneTicks - base, interval), decided, total);
            // Its scans waiting for the others come first; those the others
            // handed out in answers that could not be used are counted
            // already only as far as they reach past them.
            const int64_t waiting = int64_t(m_merger.Waiting(u.id));
            skipped = std::max(skipped, gone - decided - waiting - std::max<int64_t>(0, handedUnusable - waiting));
        }
        const int64_t more = std::clamp<int64_t>(skipped, 0, rest);
        decided += more;
        rest -= more;
    }
    // Whole answers' worth of bytes that answered no question since the
    // last sample each carried a scan the instrument handed out: out of it,
    // not left in it. (Those the gap decided already holds are its own.)
    if (rest > 0 && !m_end.silentAtEnd && m_unusable == 0) {
        int64_t stray = 0;
        for (const Pending& p : m_pending)
            stray += p.strayScans;
        const int64_t flagged = m_merger.PendingFlagged() + m_merger.PendingWithoutCounter() + m_flaggedCarried;
        const int64_t room =
            std::max<int64_t>(0, decided - std::min(flagged, decided) - m_merger.PendingDropped() - m_droppedCarried);
        const int64_t handedStray = std::clamp<int64_t>(stray - room, 0, rest);
        decided += handedStray;
        rest -= handedStray;
    }
    Losses tail =
        ClassifyGap(decided, m_merger.PendingFlagged() + m_merger.PendingWithoutCounter() + m_flaggedCarried,
                    m_merger.PendingDropped() + m_droppedCarried);
    tail.unusable += handedUnusable;
    if (rest > 0) {
        if (m_end.silentAtEnd) {
            tail.silent += rest;
            tail.silentMs += (nowUs - m_firstUnansweredUs) / 1000;
        } else if (m_unusable != 0) {
            tail.unusable += rest;
        } else if (m_overflowLagTicks >= 0) {
            // The instrument's buffer overflowed in the run: it holds no
            // more than its reads were behind then, and what the end left
            // beyond that went the same way (answers too slow for the
            // interval leave the reads further behind than it holds).
            const int64_t held = std::min(rest, m_overflowLagTicks / interval + 1);
            tail.unread += held;
            tail.overflowed += rest - held;
        } else {
            tail.unread += rest;
        }
    }
    m_end.tail = tail;
}
