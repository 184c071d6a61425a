#include "TW8400/tests/ReceptionSim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "TW8400/InstrumentModel.h"
#include "TW8400/ReceptionFeed.h"
#include "TW8400/ScanLossLedger.h"
#include "testing/sim/SimInstrument.h"

namespace receptionsim {

namespace {

using Kind = Event::Kind;
using kxsim::SimFault;
using kxsim::SimFaultKind;

// The PC's ticks of virtual time 0: some day of the instrument's calendar.
constexpr int64_t kDayZeroTicks = 100LL * 86400 * 100;
constexpr int64_t kBacklog = kxsim::SimInstrument::kScanBacklog;

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::FullNoData: return "FullNoData";
    case Kind::InvalidData: return "InvalidData";
    case Kind::Flagged: return "Flagged";
    case Kind::FlaggedNoCounter: return "FlaggedNoCounter";
    case Kind::StrayLineFeed: return "StrayLineFeed";
    case Kind::CutAnswer: return "CutAnswer";
    case Kind::HeldAnswer: return "HeldAnswer";
    case Kind::Silence: return "Silence";
    case Kind::NeverHeard: return "NeverHeard";
    case Kind::Overflow: return "Overflow";
    case Kind::Restart: return "Restart";
    case Kind::SlowUnit: return "SlowUnit";
    case Kind::Stall: return "Stall";
    case Kind::OtherForm: return "OtherForm";
    case Kind::ErrorAnswer: return "ErrorAnswer";
    case Kind::DropConnection: return "DropConnection";
    case Kind::DropOnConnect: return "DropOnConnect";
    }
    return "?";
}

// How long the PC waits for an answer before it tells the instrument silent
// (until it has seen how long a unit's answers take).
int64_t AnswerWaitUs(const Schedule& s)
{
    return s.serial ? 2400000 : 3000000;
}

// One byte string on its way to the PC: byte i arrives at startUs + (i + 1) x byteUs.
struct Delivery {
    int64_t startUs = 0;
    int64_t byteUs = 0;
    std::string bytes;
    size_t taken = 0;
    size_t handed = SIZE_MAX; // its place among the answers handed out
    int64_t ArrivalOf(size_t i) const { return startUs + int64_t(i + 1) * byteUs; }
};

// What the instrument handed out to one question, for the checks.
struct Handed {
    int64_t putUs = 0;
    int64_t processedUs = 0;
    int64_t arrivedUs = 0;
    int epoch = -1;
    int64_t scan = -1; // -1: no valid scan
    int place = -1;    // the unit asked
    int64_t overflowed = 0; // scans the instrument's full backlog dropped as it read this one
    // The connection went (or was made anew) before all of its bytes came:
    // the PC never read it whole, whatever arrivedUs says.
    bool thrownAway = false;
    // Its first byte came while the PC's worker stood still: the worker
    // read it first then (INT64_MIN: it read it as it came, or never).
    bool cameWhileStill = false;
    int64_t readAfterStillUs = INT64_MIN;
    // The PC's worker took its last byte from the line (else the run ended,
    // or the connection went, before all of it was read).
    bool readWhole = false;
    int64_t readWholeUs = INT64_MIN; // and took it then
    // A data answer (a scan, flagged or not, "no data", cut or whole), not
    // an error: it shows where the unit's scans stand.
    bool data = false;
    int64_t askIndex = -1; // its question was the unit's this many'th (from 0)
    // Whole in the run's form with a counter (a valid scan, or one flagged
    // with its counter): it shows the PC where the unit's scans stand.
    bool counterShown = false;
    // Whole in the run's form, no counter in it: where "no data" is said
    // whole, the PC cannot tell it from a scan flagged without one.
    bool wholeBlank = false;
};

class World {
public:
    explicit World(const Schedule& s)
        : m_s(s), m_sim(s.tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400()), m_rng(s.seed * 7919 + 17)
    {
        m_sim.Clock().SetWallTime(false);
        for (int i = 0; i < s.units; ++i)
            m_wire.push_back(s.tw2200 ? 0 : i + 1);
        if (!s.tw2200)
            for (int i = 0; i < s.units; ++i)
                m_sim.SetUnit(m_wire[size_t(i)], 1);
        m_sim.SetSampleAnswerType(s.answerLength == 26 ? 1 : 0);
        m_sim.SetCounterOrigin(s.counterOrigin);
        m_events = s.events;
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event& a, const Event& b) { return a.atUs < b.atUs; });
        m_slowUntil.assign(size_t(s.units), 0);
        m_slowExtra.assign(size_t(s.units), 0);
        m_askedOf.assign(size_t(s.units), 0);
        m_dropShownBy.assign(size_t(s.units), false);
    }

    // ---- the instrument's side ----

    const Schedule& S() const { return m_s; }
    kxsim::SimInstrument& Sim() { return m_sim; }
    int Wire(int place) const { return m_wire[size_t(place)]; }
    int Units() const { return m_s.units; }

    void SetClock(int64_t us)
    {
        const int64_t now = m_sim.Clock().NowUs();
        if (us > now)
            m_sim.Clock().Advance(us - now);
    }

    // The instrument starts scanning now: a count of its own.
    void StartCount(int64_t atUs)
    {
        SetClock(atUs);
        m_origins.push_back(atUs);
        m_onGrid.push_back(true);
        m_unreadAtRestart.push_back(0);
        SetSignals();
        // A new interval setting starts the count anew; the same one does
        // not, so the count restarts explicitly.
        m_sim.SetSetting("SSI", {}, {"0", FormatSeconds(m_s.intervalUs)});
        m_sim.RestartCounting();
    }

    void SetSignals()
    {
        const int epoch = int(m_origins.size()) - 1;
        for (int i = 0; i < m_s.units; ++i) {
            const int first = m_s.tw2200 ? 1 : (m_wire[size_t(i)] - 1) * 10 + 1;
            m_sim.SetSignal(first, kxsim::SimSignal::ScanBits(0));
            m_sim.SetSignal(first + 1, kxsim::SimSignal::ScanBits(15));
            m_sim.SetSignal(first + 2, kxsim::SimSignal::Constant(epoch));
            m_sim.SetSignal(first + 3, kxsim::SimSignal::Constant(m_wire[size_t(i)]));
            for (int c = 4; c < 10; ++c)
                m_sim.SetSignal(first + c, kxsim::SimSignal::Constant(m_wire[size_t(i)] * 16 + c));
        }
    }

    static std::string FormatSeconds(int64_t us)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", double(us) / 1e6);
        return text;
    }

    int64_t NextActivityUs() const
    {
        int64_t t = INT64_MAX;
        if (!m_questions.empty())
            t = std::min(t, std::max(m_questions.front().arriveUs, m_busyUntil));
        if (m_nextEvent < m_events.size())
            t = std::min(t, m_events[m_nextEvent].atUs);
        for (const Delivery& d : m_out)
            if (d.taken < d.bytes.size()) {
                t = std::min(t, d.ArrivalOf(d.taken));
                break;
            }
        return t;
    }

    // Everything the instrument does up to time x.
    void AdvanceTo(int64_t x)
    {
        for (;;) {
            const int64_t tq = m_questions.empty() ? INT64_MAX : std::max(m_questions.front().arriveUs, m_busyUntil);
            const int64_t te = m_nextEvent < m_events.size() ? m_events[m_nextEvent].atUs : INT64_MAX;
            const int64_t t = std::min(tq, te);
            if (t > x || t == INT64_MAX)
                return;
            if (te <= tq)
                Apply(m_events[m_nextEvent++], te);
            else
                Process(tq);
        }
    }

    void Apply(const Event& e, int64_t at)
    {
        SetClock(at);
        const int wire = e.unit >= 0 && e.unit < m_s.units ? m_wire[size_t(e.unit)] : -1;
        auto fault = [&](SimFault f) {
            if (wire >= 0 || m_s.units == 1)
                f = f.OnUnit(wire >= 0 ? wire : m_wire[0]);
            m_sim.InjectFault(f);
        };
        const int count = int(std::clamp<int64_t>(e.count, 1, 1 << 30));
        switch (e.kind) {
        case Kind::FullNoData:
            fault(SimFault{SimFaultKind::FullNoData, 0, "RRB", e.count <= 0 ? (1 << 30) : count});
            // A unit that said "no data" short and then goes on to say it
            // whole: its first whole ones look like flagged scans.
            // (Where the interval is long, one "no data" said short before
            // the switch is enough: the PC learnt the short form from it.)
            m_noDataSwitched = m_noDataSwitched || at > m_s.intervalUs || m_shortNoDataSaid;
            break;
        case Kind::InvalidData:
            fault(SimFault{SimFaultKind::InvalidData, 0, "RRB", count});
            // "No data" while it holds scans: at the stop the PC takes its
            // word for it.
            m_lyingUntil = std::max(m_lyingUntil, at + count * std::max<int64_t>(m_s.intervalUs, 5000) * 4);
            break;
        case Kind::Flagged:
        case Kind::FlaggedNoCounter: {
            const int64_t first = m_sim.ScansTaken();
            m_sim.FlagScansInvalid(first, e.count, e.kind == Kind::Flagged, wire);
            m_flaggedMade += e.count;
            // Without its counter a flagged scan can be the same bytes as
            // "no data": then it can only be told lost.
            m_ambiguousFlagged = m_ambiguousFlagged || e.kind == Kind::FlaggedNoCounter;
            break;
        }
        case Kind::StrayLineFeed: fault(SimFault{SimFaultKind::StrayLineFeed, int(e.value), "RRB", count}); break;
        case Kind::CutAnswer:
            fault(SimFault{SimFaultKind::ShortAnswer, int(e.value), "RRB", count});
            m_unusableMade = true;
            // A short answer cut by its length leaves nothing: a silence.
            m_silenceMade = true;
            break;
        case Kind::HeldAnswer:
            fault(SimFault{SimFaultKind::HeldAnswer, int(std::max<int64_t>(e.value / 1000, 1)), "RRB", 1});
            // To the PC the instrument is silent while it holds the answer.
            m_silenceMade = true;
            break;
        case Kind::Silence:
            m_sim.SetSilent(e.value > 0);
            if (e.value > 0) {
                Event end = e;
                end.atUs = at + e.value;
                end.value = 0;
                InsertEvent(end);
                m_silenceMade = true;
            }
            break;
        case Kind::NeverHeard: fault(SimFault{SimFaultKind::Silence, 0, "RRB", count}); m_silenceMade = true; break;
        case Kind::Overflow:
            m_sim.SetScanBacklog(e.value > 0 ? e.value : kBacklog);
            if (e.value > 0) {
                Event end = e;
                end.atUs = at + std::max<int64_t>(e.count, 1);
                end.value = 0;
                InsertEvent(end);
            }
            break;
        case Kind::Restart: {
            // A restart due between two runs, met only once the next run
            // had started its own count: that start, later, began the
            // count going on and dropped what the units held, so this one
            // left nothing of its own. (Taken as a count beginning at its
            // own moment, it lay before the start and made the run's
            // count begin before the instrument was told to start.)
            if (!m_origins.empty() && at < m_origins.back())
                break;
            // What a unit still held of the count that ends is gone.
            int64_t held = 0;
            for (int i = 0; i < m_s.units; ++i)
                held = std::max(held, m_sim.ScansHeld(m_wire[size_t(i)]));
            m_heldAtRestarts += held;
            int64_t unread = 0;
            for (int i = 0; i < m_s.units; ++i)
                unread = std::max(unread, m_sim.ScansUnread(m_wire[size_t(i)]));
            m_unreadAtRestart.push_back(unread);
            m_origins.push_back(at);
            m_onGrid.push_back(e.value == 1);
            m_sim.RestartCounting();
            SetSignals();
            break;
        }
        case Kind::SlowUnit:
            for (int i = 0; i < m_s.units; ++i)
                if (e.unit < 0 || e.unit == i) {
                    m_slowUntil[size_t(i)] = at + e.count;
                    m_slowExtra[size_t(i)] = e.value;
                }
            m_silenceMade = m_silenceMade || e.value >= 1000000;
            break;
        case Kind::Stall: m_stallFrom = at; m_stallUntil = at + e.value; break;
        case Kind::OtherForm: fault(SimFault{SimFaultKind::OtherForm, 0, "RRB", count}); m_unusableMade = true; break;
        case Kind::ErrorAnswer: fault(SimFault{SimFaultKind::ErrorAnswer, 3, "RRB", count}); break;
        case Kind::DropConnection: m_sim.InjectFault(SimFault{SimFaultKind::DropConnection, 0, "RRB", 1}); break;
        case Kind::DropOnConnect: m_sim.SetDropScansOnConnect(true); break;
        }
    }

    void InsertEvent(const Event& e)
    {
        auto it = std::upper_bound(m_events.begin() + std::ptrdiff_t(m_nextEvent), m_events.end(), e,
                                   [](const Event& a, const Event& b) { return a.atUs < b.atUs; });
        m_events.insert(it, e);
    }

    int64_t AnswerUs(int place, int64_t at)
    {
        int64_t us = m_s.answerUs;
        if (place < int(m_s.unitExtraUs.size()))
            us += m_s.unitExtraUs[size_t(place)];
        if (at < m_slowUntil[size_t(place)])
            us += m_slowExtra[size_t(place)];
        // A little jitter, and now and then a long one.
        std::uniform_int_distribution<int64_t> jitter(0, std::max<int64_t>(us / 4, 20));
        us += jitter(m_rng);
        return us;
    }

    void Process(int64_t at)
    {
        const Question q = m_questions.front();
        m_questions.pop_front();
        SetClock(at);
        int64_t delayUs = 0;
        int64_t heldUs = 0;
        const int64_t heldBefore = m_sim.ScansHeld(m_wire[size_t(q.place)]);
        const int64_t overflowedBefore = m_sim.ScansOverflowed();
        const kxsim::SimReply reply = m_sim.ReplyNow(q.command, delayUs, heldUs);
        Handed h;
        h.putUs = q.putUs;
        h.place = q.place;
        h.askIndex = q.index;
        h.processedUs = at;
        if (reply.drop) {
            m_lineDown = true;
            ThrowAwayOut();
            m_questions.clear();
            m_busyUntil = at;
            m_dropMade = true;
            return;
        }
        if (reply.bytes.empty()) {
            m_busyUntil = at; // not heard (silent)
            return;
        }
        DecodeHanded(reply.bytes, h);
        h.data = reply.bytes[reply.bytes[0] == '\n' && reply.bytes.size() > 1 ? 1 : 0] == '*';
        m_shortNoDataSaid = m_shortNoDataSaid || (reply.bytes.size() <= 4 && reply.bytes[0] == '*');
        h.overflowed = m_sim.ScansOverflowed() - overflowedBefore;
        // Flagged scans after the last valid one: where they come in the
        // bytes of a whole "no data", no counter after them shows them.
        if (h.scan >= 0)
            m_flaggedSinceValid = 0;
        else if (m_sim.ScansHeld(m_wire[size_t(q.place)]) == heldBefore - 1)
            ++m_flaggedSinceValid;
        // "No data" from a unit that holds scans: the instrument's word the
        // PC must take. (A stray line feed sent before it is no part of it.)
        const std::string_view said = !reply.bytes.empty() && reply.bytes[0] == '\n'
                                          ? std::string_view(reply.bytes).substr(1)
                                          : std::string_view(reply.bytes);
        if (h.scan < 0 && m_sim.ScansHeld(m_wire[size_t(q.place)]) > 0 &&
            (said.size() <= 4 || (uint8_t(said[1]) & 0x44) != 0))
            m_lastLieUs = at;
        const int64_t start = at + AnswerUs(q.place, at) + delayUs + heldUs;
        Delivery d;
        d.startUs = start;
        d.byteUs = m_s.serial ? m_s.byteUs : 0;
        d.bytes = reply.bytes;
        if (!m_s.serial)
            d.startUs += 20; // the wire
        h.arrivedUs = d.ArrivalOf(d.bytes.size() - 1);
        // An answer that comes longer after its question than the PC waits
        // for one (before it has seen how long a unit's answers take) is,
        // to the PC, an answer the instrument held: a silence it tells of,
        // with what a silence may cost. (Nothing it was handed tells a slow
        // unit's first answer from a held one.)
        if (h.arrivedUs - q.putUs >= AnswerWaitUs(m_s))
            m_silenceMade = true;
        d.handed = m_handed.size();
        m_out.push_back(d);
        m_handed.push_back(h);
        // It answers in order: nothing else until this one is sent.
        m_busyUntil = h.arrivedUs;
    }

    // The connection goes: what is on its way to the PC never comes.
    void ThrowAwayOut()
    {
        for (const Delivery& d : m_out)
            if (d.taken < d.bytes.size() && d.handed < m_handed.size())
                m_handed[d.handed].thrownAway = true;
        m_out.clear();
    }

    // The scan a valid answer carries, from its values.
    void DecodeHanded(const std::string& b, Handed& h) const
    {
        // A stray line feed sent before the answer is no part of it: the
        // scan the answer carries was handed out all the same, and bounds
        // where its count can lie.
        const std::string_view a = !b.empty() && b[0] == '\n' ? std::string_view(b).substr(1) : std::string_view(b);
        const auto* p = reinterpret_cast<const uint8_t*>(a.data());
        int values = -1;
        if (a.size() >= 28 && p[0] == '*' && (p[1] & 0x04) == 0 && m_s.answerLength == 28)
            values = 8;
        else if (a.size() >= 26 && p[0] == '*' && (p[1] & 0x40) == 0 && m_s.answerLength == 26 && a.size() <= 27)
            values = 6;
        // (Its counter: the four bytes before the values, where it came whole.)
        const int counterEnd = m_s.answerLength == 28 ? (a.size() >= 28 ? 8 : -1)
                                                      : (a.size() == 26 || a.size() == 27 ? 6 : -1);
        if (counterEnd > 0 && p[0] == '*') {
            h.counterShown = values > 0 || (p[counterEnd - 4] | p[counterEnd - 3] | p[counterEnd - 2] |
                                            p[counterEnd - 1]) != 0;
            h.wholeBlank = !h.counterShown;
        }
        if (values < 0)
            return;
        auto v = [&](int i) { return int64_t(uint16_t((p[values + 2 * i] << 8) | p[values + 2 * i + 1])); };
        h.scan = v(0) | (v(1) << 15);
        h.epoch = int(v(2));
    }

    // ---- the PC's side ----

    int64_t Now() const { return m_now; }

    // The worker stands still: now and then by chance, and where a stall
    // was made.
    void Stall()
    {
        const int64_t stillFrom = m_now;
        if (m_now >= m_stallFrom && m_now < m_stallUntil)
            m_now = m_stallUntil;
        if (m_s.stallChance > 0) {
            std::uniform_real_distribution<double> chance(0, 1);
            if (chance(m_rng) < m_s.stallChance) {
                // Heavy-tailed: mostly short, sometimes far longer.
                std::uniform_real_distribution<double> u(1e-6, 1);
                const double pareto = double(m_s.stallMeanUs) / 3.0 / std::pow(u(m_rng), 1.0 / 1.5);
                m_now += int64_t(std::min(pareto, 5e6));
            }
        }
        // The answers that began to come meanwhile are read only now.
        if (m_now > stillFrom) {
            AdvanceTo(m_now);
            for (const Delivery& d : m_out)
                if (d.taken == 0 && d.handed < m_handed.size() && d.ArrivalOf(0) >= stillFrom &&
                    d.ArrivalOf(0) < m_now)
                    m_handed[d.handed].cameWhileStill = true;
        }
    }

    bool Ask(int32_t unit)
    {
        Stall();
        AdvanceTo(m_now);
        if (m_lineDown)
            return false;
        m_sentUs = m_now;
        m_now += 30;
        int place = 0;
        for (int i = 0; i < m_s.units; ++i)
            if (m_wire[size_t(i)] == unit)
                place = i;
        ++m_asked;
        const int64_t heldUp = m_asked % std::max(m_s.heldUpEvery, 1) == 0 ? m_s.heldUpUs : 0;
        m_questions.push_back({m_now + 20 + heldUp, "RRB " + std::to_string(unit), place, m_now,
                               m_askedOf[size_t(place)]++});
        if (m_asked % std::max(m_s.standEvery, 1) == 0)
            m_now += m_s.standAfterAskUs;
        return true;
    }
    int64_t SentUs() const { return m_sentUs; }

    int Collect(char* buffer, int size)
    {
        int n = 0;
        while (!m_out.empty() && n < size) {
            Delivery& d = m_out.front();
            if (d.taken == 0 && d.ArrivalOf(0) <= m_now && n < size && d.handed < m_handed.size() &&
                m_handed[d.handed].cameWhileStill)
                m_handed[d.handed].readAfterStillUs = m_now;
            while (d.taken < d.bytes.size() && n < size && d.ArrivalOf(d.taken) <= m_now)
                buffer[n++] = d.bytes[d.taken++];
            if (d.taken < d.bytes.size())
                break;
            if (d.handed < m_handed.size()) {
                m_handed[d.handed].readWhole = true;
                m_handed[d.handed].readWholeUs = m_now;
            }
            m_out.pop_front();
        }
        return n;
    }

    int Drain(char* buffer, int size)
    {
        Stall();
        AdvanceTo(m_now);
        if (m_lineDown)
            return -1;
        return Collect(buffer, size);
    }

    int Read(char* buffer, int size, int64_t untilUs)
    {
        Stall();
        for (;;) {
            AdvanceTo(m_now);
            if (m_lineDown)
                return -1;
            if (const int n = Collect(buffer, size); n > 0)
                return n;
            const int64_t next = NextActivityUs();
            if (next > untilUs) {
                m_now = std::max(m_now, untilUs);
                AdvanceTo(m_now);
                return m_lineDown ? -1 : Collect(buffer, size);
            }
            const bool byteComes = NextByteUs() == next;
            m_now = std::max(m_now, next);
            if (byteComes) {
                // The reader wakes a moment after the first byte (its poll).
                std::uniform_int_distribution<int64_t> poll(0, m_s.serial ? 1000 : 30);
                m_now = std::min(untilUs, m_now + poll(m_rng));
            }
        }
    }

    int64_t NextByteUs() const
    {
        for (const Delivery& d : m_out)
            if (d.taken < d.bytes.size())
                return d.ArrivalOf(d.taken);
        return INT64_MAX;
    }

    bool Reconnect()
    {
        Stall();
        m_now += 1000;
        AdvanceTo(m_now);
        ThrowAwayOut();
        m_questions.clear();
        m_lineDown = false;
        std::vector<int64_t> unread(size_t(m_s.units), 0);
        for (int i = 0; i < m_s.units; ++i)
            unread[size_t(i)] = m_sim.ScansUnread(m_wire[size_t(i)]);
        // The unit's questions put since the last of its answers the PC
        // read whole: each may have handed out a scan that never came.
        std::vector<int64_t> unanswered(m_askedOf);
        std::vector<bool> found(size_t(m_s.units), false);
        for (size_t k = m_handed.size(); k-- > 0;) {
            const Handed& h = m_handed[k];
            if (h.place < 0 || h.place >= m_s.units || found[size_t(h.place)] || !h.readWhole || h.thrownAway)
                continue;
            found[size_t(h.place)] = true;
            unanswered[size_t(h.place)] = m_askedOf[size_t(h.place)] - 1 - h.askIndex;
        }
        m_sim.Connected();
        m_droppedAtLastConnect = 0;
        for (int i = 0; i < m_s.units; ++i) {
            const int64_t dropped = unread[size_t(i)] - m_sim.ScansUnread(m_wire[size_t(i)]);
            m_droppedAtLastConnect = std::max(m_droppedAtLastConnect, dropped);
            m_dropShownBy[size_t(i)] = dropped > unanswered[size_t(i)];
        }
        m_handedAtLastConnect = m_handed.size();
        ++m_reconnects;
        return true;
    }

    void PauseUntil(int64_t untilUs, int64_t stopUs)
    {
        int64_t to = untilUs;
        if (stopUs > m_now)
            to = std::min(to, stopUs);
        m_now = std::max(m_now, to);
        AdvanceTo(m_now);
    }

    void Forward(int64_t us) { m_now = std::max(m_now, us); }

    // Truth.
    const std::vector<int64_t>& Origins() const { return m_origins; }
    const std::vector<bool>& OnGrid() const { return m_onGrid; }
    const std::vector<Handed>& HandedOut() const { return m_handed; }
    int64_t Asked() const { return m_asked; }
    int64_t HeldAtRestarts() const { return m_heldAtRestarts; }
    // The most scans a unit had not handed out of the count before when
    // the count that begins at that origin began.
    int64_t UnreadAtRestart(int epoch) const { return m_unreadAtRestart[size_t(epoch)]; }
    int64_t FlaggedMade() const { return m_flaggedMade; }
    bool SilenceMade() const { return m_silenceMade; }
    bool UnusableMade() const { return m_unusableMade; }
    bool DropMade() const { return m_dropMade; }
    bool AmbiguousFlagged() const { return m_ambiguousFlagged; }
    int64_t FlaggedSinceValid() const { return m_flaggedSinceValid; }
    int64_t LyingUntil() const { return m_lyingUntil; }
    int64_t LastLie() const { return m_lastLieUs; }
    bool NoDataSwitched() const { return m_noDataSwitched; }
    int Reconnects() const { return m_reconnects; }
    // The most scans a unit held that the instrument dropped as the
    // connection was last made anew, and the answers handed out before it.
    int64_t DroppedAtLastConnect() const { return m_droppedAtLastConnect; }
    // The unit held, as the connection was last made anew, more scans the
    // instrument dropped than its questions unanswered then can have
    // handed out: its answers since show the drop.
    bool DropShownBy(int place) const { return m_dropShownBy[size_t(place)]; }
    size_t HandedAtLastConnect() const { return m_handedAtLastConnect; }

private:
    struct Question {
        int64_t arriveUs = 0;
        std::string command;
        int place = 0;
        int64_t putUs = 0;
        int64_t index = 0; // the unit's this many'th question
    };

    const Schedule& m_s;
    kxsim::SimInstrument m_sim;
    std::mt19937_64 m_rng;
    std::vector<int> m_wire;
    std::vector<Event> m_events;
    size_t m_nextEvent = 0;
    std::deque<Question> m_questions;
    std::deque<Delivery> m_out;
    int64_t m_busyUntil = 0;
    bool m_lineDown = false;
    int64_t m_now = 0;
    int64_t m_stallFrom = 0;
    int64_t m_stallUntil = 0;
    std::vector<int64_t> m_slowUntil;
    std::vector<int64_t> m_slowExtra;
    int64_t m_heldAtRestarts = 0;
    std::vector<int64_t> m_unreadAtRestart;
    std::vector<int64_t> m_origins;
    std::vector<bool> m_onGrid;
    std::vector<Handed> m_handed;
    int64_t m_asked = 0;
    int64_t m_flaggedMade = 0;
    bool m_silenceMade = false;
    bool m_unusableMade = false;
    bool m_dropMade = false;
    bool m_ambiguousFlagged = false;
    int64_t m_flaggedSinceValid = 0;
    int64_t m_lyingUntil = 0;
    int64_t m_lastLieUs = 0;
    bool m_noDataSwitched = false;
    int64_t m_sentUs = INT64_MIN; // the last question began to go out then
    bool m_shortNoDataSaid = false; // a data question was answered with the short "no data"
    int m_reconnects = 0;
    int64_t m_droppedAtLastConnect = 0;
    std::vector<int64_t> m_askedOf;   // the questions put to each unit
    std::vector<bool> m_dropShownBy;
    size_t m_handedAtLastConnect = 0;
};

class Line : public IReceptionLine {
public:
    Line(World& w, int64_t stopUs, int64_t cutStopAfterUs)
        : m_w(w), m_stopUs(stopUs), m_cutStopAfterUs(cutStopAfterUs)
    {
    }
    int64_t NowUs() override { return m_w.Now(); }
    bool Ask(int32_t unit) override
    {
        ++ops;
        // As the driver does: answers a run before left unanswered are let
        // come and go before anything else is asked.
        if (settleUntilUs > m_w.Now()) {
            char sink[512];
            while (m_w.Read(sink, int(sizeof sink), settleUntilUs) > 0) {
            }
            settleUntilUs = 0;
        }
        firstAskUs = std::min(firstAskUs, m_w.Now());
        Trace("ask %d", unit);
        return m_w.Ask(unit);
    }
    int64_t AskSentUs() override { return m_w.SentUs(); }
    int64_t settleUntilUs = 0;
    int64_t firstAskUs = INT64_MAX; // the run's first question was put then
    int Drain(char* b, int n) override
    {
        ++ops;
        const int r = m_w.Drain(b, n);
        if (r != 0) {
            std::string hex;
            for (int i = 0; i < r && i < 64; ++i) {
                char x[4];
                std::snprintf(x, sizeof x, "%02x", uint8_t(b[i]));
                hex += x;
            }
            Trace("drained %d %s", r, hex.c_str());
        }
        return r;
    }
    int Read(char* b, int n, int64_t untilUs) override
    {
        ++ops;
        const int64_t from = m_w.Now();
        // A cancel cuts the wait short, as the drivers' waits are.
        if (m_cutStopAfterUs >= 0 && from < m_stopUs + m_cutStopAfterUs)
            untilUs = std::min(untilUs, m_stopUs + m_cutStopAfterUs);
        const int r = m_w.Read(b, n, untilUs);
        std::string hex;
        for (int i = 0; i < r && i < 40; ++i) {
            char x[4];
            std::snprintf(x, sizeof x, "%02x", uint8_t(b[i]));
            hex += x;
        }
        Trace("read until %lld from %lld: %d %s", (long long)untilUs, (long long)from, r, hex.c_str());
        return r;
    }
    bool Reconnect() override
    {
        ++ops;
        Trace("reconnect");
        return m_w.Reconnect();
    }
    void PauseUntil(int64_t untilUs, bool) override
    {
        ++ops;
        Trace("pause until %lld", (long long)untilUs);
        m_w.PauseUntil(untilUs, m_stopped ? 0 : m_stopUs);
    }
    template <typename... A>
    void Trace(const char* format, A... a)
    {
        static const bool on = std::getenv("KX_RECEPTION_TRACE") != nullptr;
        if (!on || m_traced > 3000000)
            return;
        ++m_traced;
        std::printf("%10lld ", (long long)m_w.Now());
        std::printf(format, a...);
        std::printf("\n");
    }
    int64_t m_traced = 0;
    void Stopped() { m_stopped = true; }
    // A loop that goes round without time going on is a fault of the core:
    // the run is cut there.
    bool Cancelled() override
    {
        if (m_cutStopAfterUs >= 0 && m_w.Now() >= m_stopUs + m_cutStopAfterUs)
            return true;
        if (m_w.Now() != m_lastNow) {
            m_lastNow = m_w.Now();
            m_still = 0;
        } else if (++m_still > 100000) {
            stuck = true;
        }
        return stuck;
    }
    int64_t ops = 0;
    bool stuck = false;

private:
    World& m_w;
    int64_t m_stopUs;
    int64_t m_cutStopAfterUs;
    bool m_stopped = false;
    int64_t m_lastNow = -1;
    int64_t m_still = 0;
};

struct Recorded {
    CReceptionCore::Sample sample;
    int epoch = -1;
    int64_t scan = -1;
    int64_t emittedUs = 0; // when the core handed it out
};

class Sink : public IReceptionSink {
public:
    Sink(World& w, Line& line, const Schedule& s, int64_t stopUs, int64_t startTicks)
        : m_w(w), m_line(line), m_s(s), m_stopUs(stopUs), m_startTicks(startTicks)
    {
    }

    bool TakeSample(const CReceptionCore::Sample& s, bool&) override
    {
        ++emitted;
        Recorded r;
        r.sample = s;
        r.emittedUs = m_w.Now();
        if (!Decode(s, r))
            return true;
        m_line.Trace("sample %lld: count %d scan %lld at %lld (core: count %d ticks %lld)", (long long)emitted,
                     r.epoch, (long long)r.scan, (long long)s.ticks, s.count, (long long)s.scanTicks);
        CheckBounds();
        if (r.epoch >= 0 && !firstOut.count(r.epoch))
            firstOut[r.epoch] = r.emittedUs;
        if (m_s.triggerAt > 0 && !started) {
            ring.push_back(r);
            while (int64_t(ring.size()) > m_s.preTrigger + 1)
                ring.pop_front();
            if (emitted < m_s.triggerAt)
                return true;
            started = true;
            for (Recorded& x : ring)
                Record(x);
            ring.clear();
        } else {
            started = true;
            Record(r);
        }
        if (m_s.stopCount > 0 && int64_t(recorded.size()) >= m_s.stopCount) {
            endedAtItsEnd = true;
            return false;
        }
        return true;
    }

    void Record(const Recorded& r)
    {
        if (!recorded.empty())
            CScanLossLedger::Accumulate(losses, r.sample.gap);
        recorded.push_back(r);
    }

    bool Decode(const CReceptionCore::Sample& s, Recorded& r)
    {
        const size_t units = size_t(m_s.units);
        std::vector<std::string> texts;
        std::vector<std::pair<int, int64_t>> parts; // each unit's count and scan
        if (s.values.size() != units * 10) {
            Fail("a sample of " + std::to_string(s.values.size()) + " values");
            return false;
        }
        for (size_t i = 0; i < units; ++i) {
            const int16_t* v = s.values.data() + i * 10;
            const int64_t scan = int64_t(uint16_t(v[0])) | (int64_t(uint16_t(v[1])) << 15);
            const int epoch = v[2];
            const int wire = m_w.Wire(int(i));
            bool ok = v[3] == wire;
            for (int c = 4; c < 10; ++c)
                ok = ok && v[c] == wire * 16 + c;
            if (!ok) {
                std::string text = "sample " + std::to_string(emitted) + ": unit " + std::to_string(wire) +
                                   "'s values are not its own:";
                for (int c = 0; c < 10; ++c)
                    text += " " + std::to_string(v[c]);
                Fail(text);
            }
            parts.emplace_back(epoch, scan);
            if (i == 0) {
                r.scan = scan;
                r.epoch = epoch;
            } else if (scan != r.scan || epoch != r.epoch) {
                texts.push_back("sample " + std::to_string(emitted) + " mixes scans: " + std::to_string(r.epoch) + "/" +
                                std::to_string(r.scan) + " and " + std::to_string(epoch) + "/" + std::to_string(scan));
            }
        }
        // (Judged once the run has ended: whether the PC could tell the
        // counts apart depends on every answer it got.)
        if (!texts.empty()) {
            // Where it could not, the sample is the earlier count's scan for
            // all the PC can know, bytes and time: it is held to that one's
            // time. (Where it could, the mix fails on its own.)
            bool sameScan = true;
            int earliest = r.epoch;
            for (const auto& [epoch, scan] : parts) {
                sameScan = sameScan && scan == r.scan;
                earliest = std::min(earliest, epoch);
            }
            if (sameScan && earliest >= 0)
                r.epoch = earliest;
            mixes.push_back({std::move(texts), std::move(parts)});
        }
        return true;
    }

    void CheckBounds()
    {
        if (core && core->KeptScans() > maxKept)
            maxKept = core->KeptScans();
    }

    void TakeNotice(const CReceptionCore::Notice& n) override
    {
        m_line.Trace("notice %d %lld %s", int(n.kind), (long long)n.value, n.text.c_str());
        notices.push_back({m_w.Now(), n});
    }
    bool EndOfPass(bool&) override
    {
        CheckBounds();
        return true;
    }
    bool StopAsked(int64_t& stopUs, int64_t& goTicks, bool& readOn) override
    {
        if (m_w.Now() < m_stopUs)
            return false;
        readOn = true;
        stopUs = m_stopUs;
        goTicks = started ? m_startTicks : 0;
        m_line.Stopped();
        stopTold = !core || core->End().ending == CReceptionCore::Ending::Running;
        return true;
    }
    void Fail(std::string text) { failures.push_back(std::move(text)); }

    World& m_w;
    Line& m_line;
    const Schedule& m_s;
    int64_t m_stopUs;
    int64_t m_startTicks;
    int64_t m_startUs = 0;
    int64_t tickUs = 10000;
    CReceptionCore* core = nullptr;
    size_t maxKept = 0;
    int64_t emitted = 0;
    bool started = false;
    bool stopTold = false; // the core was told of the stop before it ended
    bool endedAtItsEnd = false;
    std::deque<Recorded> ring;
    std::vector<Recorded> recorded;
    // When the core handed out the first sample of each count, recorded or
    // not (before a trigger most are not).
    std::map<int, int64_t> firstOut;
    std::vector<std::pair<int64_t, CReceptionCore::Notice>> notices; // with their virtual time
    std::vector<std::string> failures;
    struct Mix {
        std::vector<std::string> texts;
        std::vector<std::pair<int, int64_t>> parts; // each unit's count and scan
    };
    std::vector<Mix> mixes; // samples that join scans of more than one
    CDevice::ScanLosses losses;
};

const CInstrumentModel& ModelOf(const Schedule& s)
{
    return s.tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400();
}

// One run of the reception from startUs to stopUs, checked.
void RunOnce(World& w, const Schedule& s, int64_t startUs, int64_t stopUs, bool knownStart, Outcome& out,
             int64_t& settleUntilUs, int& answersOfRunBefore, int64_t& answerTimeOfRunBeforeUs,
             std::optional<uint32_t>& counterOfRunBefore)
{
    const CInstrumentModel& model = ModelOf(s);
    const int64_t tickUs = 1000000 / model.ticksPerSecond;
    // The run's first count: the one it starts, or the one going on.
    const int firstEpoch = int(w.Origins().size()) - (knownStart ? 0 : 1);
    w.Forward(startUs);
    if (knownStart)
        w.StartCount(startUs);
    w.AdvanceTo(startUs);

    ReceptionPlan plan;
    plan.model = &model;
    for (int i = 0; i < s.units; ++i)
        plan.units.push_back(w.Wire(i));
    plan.answerLength = s.answerLength;
    plan.intervalUs = s.intervalUs;
    plan.scanStartKnown = knownStart;
    plan.startUs = startUs;
    plan.startTicks = kDayZeroTicks + startUs / tickUs;
    plan.answerWaitUs = AnswerWaitUs(s);
    plan.restWaitUs = s.serial ? 400000 : 500000;
    plan.bytesTrickle = s.serial;
    plan.byteUs = s.serial ? s.byteUs : 0;
    plan.pieceGapUs = s.serial ? std::max<int64_t>(2000, 4 * s.byteUs) : 2000;
    plan.silenceLimitUs = 60000000;
    plan.reconnectAfterUs = 20000000;
    plan.answersOfRunBefore = answersOfRunBefore;
    plan.answerTimeOfRunBeforeUs = answerTimeOfRunBeforeUs;
    plan.haveCounterOfRunBefore = counterOfRunBefore.has_value();
    plan.counterOfRunBefore = counterOfRunBefore.value_or(0);
    CReceptionCore core;
    core.Start(plan, w.Now());
    Line line(w, stopUs, s.cutStopAfterUs);
    line.settleUntilUs = settleUntilUs;
    Sink sink(w, line, s, stopUs, plan.startTicks);
    sink.m_startUs = startUs;
    sink.tickUs = tickUs;
    sink.core = &core;
    const size_t handedBefore = w.HandedOut().size();
    const int reconnectsBefore = w.Reconnects();
    FeedReception(core, line, sink);
    const CReceptionCore::EndInfo& end = core.End();
    out.ending = end.ending;
    out.tooSlowAtEnd = out.tooSlowAtEnd || end.tooSlow;
    for (const auto& n : sink.notices)
        out.notices.push_back({n.first - startUs, n.second});
    settleUntilUs = end.unanswered.empty() ? 0 : end.answersMayComeUntilUs;
    answersOfRunBefore = int(end.unanswered.size());
    answerTimeOfRunBeforeUs = end.answerTimeUs;
    counterOfRunBefore.reset();
    if (end.haveCounter)
        counterOfRunBefore = end.lastCounter;
    if (line.stuck)
        out.failures.push_back("the reception went round without time going on at " + std::to_string(w.Now()) +
                               " us: cut there");
    CDevice::ScanLosses losses = sink.losses;
    if (end.ending != CReceptionCore::Ending::AtItsEnd && sink.started && !sink.endedAtItsEnd)
        CScanLossLedger::Accumulate(losses, end.tail);
    out.samples += int64_t(sink.recorded.size());
    for (const Recorded& r : sink.recorded)
        out.sampleTimes.push_back(r.emittedUs - startUs);
    out.answers += int64_t(w.HandedOut().size() - handedBefore);
    CScanLossLedger::Accumulate(out.losses, losses);
    for (auto& f : sink.failures)
        out.failures.push_back(f);
    auto fail = [&](const std::string& text) { out.failures.push_back(text); };

    // A lone unit's answer to the run before's last question, come only
    // after this run put its own, and the only answer the run read before
    // its first sample went out: where its counter says the scan may have
    // been taken since the start, it is alike, bytes and time, to the answer
    // of this run's count's scan of that counter to a later question of
    // this run, the run before's question and this run's earlier ones gone
    // unheard. The PC takes it for that (a slow unit must not cost a run its
    // first scan); it is checked as that scan.
    if (!sink.recorded.empty() && s.units == 1 && knownStart && s.counterOrigin == 0 && !s.countFromBefore &&
        sink.recorded.front().epoch >= 0 && sink.recorded.front().epoch < firstEpoch) {
        Recorded& r = sink.recorded.front();
        int readBefore = 0;
        bool alike = false;
        for (size_t k = 0; k < handedBefore; ++k) {
            const Handed& h = w.HandedOut()[k];
            if (!h.readWhole || h.thrownAway || h.arrivedUs < line.firstAskUs || h.arrivedUs > r.emittedUs)
                continue;
            ++readBefore;
            alike = alike || (h.epoch == r.epoch && h.scan == r.scan && h.putUs < startUs &&
                              h.arrivedUs - r.scan * s.intervalUs >= startUs - tickUs);
        }
        alike = alike && readBefore == 1;
        for (size_t k = handedBefore; k < w.HandedOut().size(); ++k) {
            const Handed& h = w.HandedOut()[k];
            if (h.readWhole && !h.thrownAway && h.arrivedUs <= r.emittedUs)
                alike = false;
        }
        if (alike)
            r.epoch = firstEpoch;
    }

    // Every sample once, in order, each a scan of this run.
    const std::vector<int64_t>& origins = w.Origins();
    int64_t unknownLateTicks = 0; // how far off the PC's axis lies where it could not know
    // A count is placed once, when its first sample goes out: the reads
    // until then are what the PC knew. (Before a trigger that sample need
    // not be one recorded: the reads after it did not move the count.)
    std::vector<int64_t> firstEmitted(origins.size(), INT64_MAX);
    for (const Recorded& r : sink.recorded)
        if (r.epoch >= 0 && r.epoch < int(origins.size()))
            firstEmitted[size_t(r.epoch)] = std::min(firstEmitted[size_t(r.epoch)], r.emittedUs);
    for (const auto& [epoch, us] : sink.firstOut)
        if (epoch < int(origins.size()))
            firstEmitted[size_t(epoch)] = std::min(firstEmitted[size_t(epoch)], us);
    // A count begun anew shows only where a unit's counter falls back (or
    // gives its last counter again, with other values): where every unit's
    // first scan read of it lies beyond its last one of the count before,
    // it goes on as that count for all the PC can tell. (Unit by unit: the
    // first scan of all units read of it may be one beyond the last of the
    // count before while the other units show the count begun anew; the
    // PC that places it then is held to what the reads allow, not to the
    // offset between the two counts, which holds only where it goes on.)
    std::vector<bool> unseen(origins.size(), false);
    std::vector<bool> read(origins.size(), false); // a scan of the count reached the PC
    {
        const size_t units = size_t(s.units);
        std::vector<std::vector<int64_t>> lastScan(origins.size(), std::vector<int64_t>(units, -1));
        std::vector<std::vector<bool>> began(origins.size(), std::vector<bool>(units, false));
        std::vector<bool> seen(origins.size(), false);
        std::vector<bool> shown(origins.size(), false);
        for (size_t k = handedBefore; k < w.HandedOut().size(); ++k) {
            const Handed& h = w.HandedOut()[k];
            if (h.epoch < 0 || h.scan < 0 || h.epoch >= int(origins.size()) || h.place < 0 || size_t(h.place) >= units)
                continue;
            // (One the connection threw away before it came whole the PC
            // never read: its counter shows the PC nothing.)
            if (h.thrownAway)
                continue;
            const size_t e = size_t(h.epoch);
            const size_t u = size_t(h.place);
            // (Against the last count the unit was read in: of a count
            // between of which it handed out nothing the PC knows nothing,
            // but it sees the counter fall back from the last one it read,
            // and holds the count begun anew to what its reads allow.
            // Not where another unit's scan of a count between had reached
            // the PC already: that count began anew after the unit's last
            // scan read, and the fall back is that count's for all the PC
            // can tell. The unit read nothing of it, so its first scan, of
            // a count begun anew once more, gives a counter and bytes that
            // count's backlog could hold, and goes on as that count.)
            if (!began[e][u] && h.epoch > firstEpoch && e > 0) {
                size_t before = e - 1;
                while (before > size_t(std::max(firstEpoch, 0)) && lastScan[before][u] < 0)
                    --before;
                bool betweenRead = false;
                for (size_t b = before + 1; b < e; ++b)
                    betweenRead = betweenRead || seen[b];
                if (lastScan[before][u] >= 0 && h.scan <= lastScan[before][u] && !betweenRead)
                    shown[e] = true;
            }
            began[e][u] = true;
            seen[e] = true;
            lastScan[e][u] = std::max(lastScan[e][u], h.scan);
        }
        read = seen;
        for (size_t e = size_t(std::max(firstEpoch + 1, 1)); e < unseen.size(); ++e)
            unseen[e] = seen[e] && !shown[e];
        for (size_t e = 1; e < unseen.size(); ++e)
            unseen[e] = unseen[e] || unseen[e - 1];
    }
    // A sample joins the same scan of two counts only where the PC could
    // not tell them apart: the unit of the later count handed out nothing
    // from the earlier one on, the units of the earlier one nothing of the
    // later one or between, so that no counter fell back (nor came again)
    // across a restart, and the later count's units said no "no data" after
    // the earlier count had taken that scan (they would have held it). Then
    // its bytes and times are those of the earlier count's scan for all the
    // PC can know. (An answer that had not come whole by the run's last
    // read, or that the connection threw away, the PC never read: held back
    // past the stop, it shows the PC nothing of the count it carries.)
    for (const Sink::Mix& m : sink.mixes) {
        bool canTell = false;
        int first = INT32_MAX;
        int last = -1;
        for (const auto& [epoch, scan] : m.parts) {
            canTell = canTell || scan != m.parts[0].second || epoch < 0 || epoch >= int(origins.size());
            first = std::min(first, epoch);
            last = std::max(last, epoch);
        }
        const int64_t scan = m.parts[0].second;
        for (size_t u = 0; u < m.parts.size() && !canTell; ++u) {
            int prevEpoch = -1;
            int64_t prevScan = -1;
            const int epoch = m.parts[u].first;
            const int64_t firstTakenUs = origins[size_t(first)] + scan * s.intervalUs;
            for (size_t k = handedBefore; k < w.HandedOut().size(); ++k) {
                const Handed& h = w.HandedOut()[k];
                // (An answer the PC never read whole, its bytes still on
                // their way as the run ended, or thrown away with the
                // connection, tells it nothing: the unit of the earlier
                // count whose next scan, of the later one, came only then
                // left the two alike to it.)
                if (h.place != int(u) || h.thrownAway || !h.readWhole)
                    continue;
                // (An error answer is not "no data": the unit that gave it
                // still holds what it held, and shows the PC nothing of it.)
                if (h.scan < 0) {
                    if (h.data && epoch > first && h.processedUs >= firstTakenUs &&
                        (prevEpoch < epoch || (prevEpoch == epoch && prevScan < scan)))
                        canTell = true;
                    continue;
                }
                if (prevEpoch >= first && h.epoch > prevEpoch && h.epoch <= last && h.scan <= prevScan)
                    canTell = true;
                prevEpoch = h.epoch;
                prevScan = h.scan;
            }
        }
        if (canTell)
            for (const std::string& text : m.texts)
                fail(text);
    }
    // (Counts of which no scan reached the PC lie between, out of its
    // sight: it goes on with the last count it read a scan of.)
    int64_t unseenOffsetUs = 0;
    for (size_t e = size_t(std::max(firstEpoch, 1)); e < origins.size(); ++e)
        if (unseen[e]) {
            size_t before = e - 1;
            while (before > size_t(std::max(firstEpoch, 0)) && !read[before])
                --before;
            unseenOffsetUs = std::max(unseenOffsetUs, origins[e] - origins[before]);
        }
    auto byReadsAlone = [&](int epoch) {
        if (knownStart && s.counterOrigin == 0)
            return false;
        for (int e = std::max(firstEpoch, 0); e < epoch; ++e)
            if (read[size_t(e)])
                return false;
        return true;
    };
    // A restart on the instrument's grid of the first run lies on the
    // recording's grid only where this run's count began on it too: a
    // second run's samples lie on the grid from its own start, and a count
    // begun anew off it can be placed no nearer than a grid point.
    auto onRecordingGrid = [&](int e) {
        return w.OnGrid()[size_t(e)] && (origins[size_t(e)] - origins[size_t(firstEpoch)]) % s.intervalUs == 0;
    };
    auto onGridCount = [&](int epoch) {
        bool on = knownStart && !s.countFromBefore && s.counterOrigin == 0;
        for (int e = firstEpoch + 1; e <= epoch && e < int(w.OnGrid().size()); ++e)
            on = on && onRecordingGrid(e);
        return on;
    };
    // A count begun anew goes on after the sample before it, an interval
    // on at least (no sample goes back): where the count before was placed
    // late, as far as its own reads allowed when it was placed, the new one
    // follows it at least that late, whatever its own reads say; the PC
    // cannot take back the samples it handed out.
    std::vector<int64_t> afterSampleBefore(origins.size(), 0);
    const int64_t intervalTicks = std::max<int64_t>(1, (s.intervalUs + tickUs / 2) / tickUs);
    for (size_t i = 0; i < sink.recorded.size(); ++i) {
        const Recorded& r = sink.recorded[i];
        if (r.epoch < firstEpoch || r.epoch >= int(origins.size())) {
            fail("sample " + std::to_string(i) + " is a scan of count " + std::to_string(r.epoch) +
                 ", none of this run's");
            continue;
        }
        if (i > 0) {
            const Recorded& p = sink.recorded[i - 1];
            if (r.sample.ticks <= p.sample.ticks)
                fail("sample " + std::to_string(i) + " goes back or repeats a time");
            if (r.epoch < p.epoch || (r.epoch == p.epoch && r.scan <= p.scan))
                fail("sample " + std::to_string(i) + " goes back or repeats a scan");
        }
        // Its time is the instrument's time of its scan.
        const int64_t trueUs = origins[size_t(r.epoch)] + r.scan * s.intervalUs;
        const int64_t trueTicks = plan.startTicks + (trueUs - startUs) / tickUs;
        const int64_t late = r.sample.ticks - trueTicks;
        const bool firstCount = r.epoch == firstEpoch;
        if (i > 0 && sink.recorded[i - 1].epoch < r.epoch)
            afterSampleBefore[size_t(r.epoch)] =
                std::max<int64_t>(0, sink.recorded[i - 1].sample.ticks + intervalTicks - trueTicks);
        // A count that begins at a counter other than 0 began before the
        // run as far as the PC can tell.
        if (firstCount && knownStart && s.counterOrigin == 0) {
            if (late != 0)
                fail("sample " + std::to_string(i) + " (scan " + std::to_string(r.scan) + ") is " +
                     std::to_string(late) + " ticks off its time");
            continue;
        }
        // (Not where no scan of a count before it reached the PC in this
        // run and the run's count began where its start does not place it
        // (it counted before the run, or from a counter other than 0):
        // nothing ties the count to one before it, and the PC places it by
        // its reads alone, as any count it cannot place by the start; it is
        // held to what those allow.)
        if (unseen[size_t(r.epoch)] && !byReadsAlone(r.epoch))
            continue;
        // A count begun anew (or before the run): never later than the
        // reads allow, and exact where the question that met it was put
        // within an interval of its start, on the recording's grid.
        const int64_t origin = origins[size_t(r.epoch)];
        int64_t bound = INT64_MAX;
        int64_t met = INT64_MAX;
        bool metPrompt = false; // the answer to the question that met the count came at once
        int64_t metTakenByUs = INT64_MAX; // its answer's arrival less its sending: its scan was taken by then
        for (size_t k = handedBefore; k < w.HandedOut().size(); ++k) {
            const Handed& h = w.HandedOut()[k];
            // An answer that began to come while the PC's worker stood
            // still came, for all the PC can tell, when the worker read it
            // on going on: nothing it read tells how long it had waited on
            // the line. (Only the worker's standing still: where the PC
            // chose not to read, it is held to when its answers came.)
            const int64_t arrivedUs = std::max(h.arrivedUs, h.readAfterStillUs);
            if (h.epoch != r.epoch || h.scan < 0 || arrivedUs > firstEmitted[size_t(r.epoch)])
                continue;
            // An answer that came before the run put its first question
            // answered one the run before left: the line lets those come
            // and go unread before anything is asked, so the reception
            // never sees its scan, and the count is placed without it.
            if (h.arrivedUs < line.firstAskUs)
                continue;
            // Nor does one the connection threw away before it came whole
            // (made anew, or gone): the PC never read its counter, and
            // nothing it did read tells when that scan was handed out.
            if (h.thrownAway)
                continue;
            bound = std::min(bound, arrivedUs - h.scan * s.intervalUs - origin);
            if (h.putUs < met) {
                met = h.putUs;
                metPrompt = arrivedUs - h.putUs < s.intervalUs / 2;
                metTakenByUs = arrivedUs - s.answerLength * (s.serial ? s.byteUs : 0);
                // Over the LAN an answer's bytes come at once, and the PC
                // sees them only when its worker reads them (its poll a
                // moment after they came): nothing it read tells that they
                // came before, nor that the scan was taken before that.
                if (!s.serial && h.readWhole)
                    metTakenByUs = std::max(metTakenByUs, h.readWholeUs);
            }
        }
        // A count begun anew within two intervals of the one before gives
        // the counters that one gave: the PC cannot tell them apart.
        const bool tooSoon = r.epoch > 0 && origin - origins[size_t(r.epoch - 1)] < 2 * s.intervalUs;
        // What the core can know when it places the count: the reads until
        // a unit was seen to take a scan, which the pace and the answers'
        // time bound.
        const int64_t pace = std::clamp<int64_t>(s.intervalUs / 2, 5000, 1000000);
        const int64_t slack = pace + 2 * (s.answerUs + 30 * s.byteUs) + (s.stallChance > 0 ? 5000000 : 0);
        // Off the recording's grid a count is placed on it all the same:
        // up to an interval off.
        const int64_t offGridUs = onGridCount(r.epoch) && !tooSoon ? 0 : 2 * s.intervalUs;
        const int64_t boundTicks = bound == INT64_MAX ? 0 : (bound + slack + offGridUs + tickUs - 1) / tickUs + 1;
        bool onGrid = knownStart && !s.countFromBefore && s.counterOrigin == 0;
        for (int e = firstEpoch + 1; e <= r.epoch; ++e)
            onGrid = onGrid && onRecordingGrid(e);
        // (Exact only where that answer shows its scan taken before the
        // grid point after the count's start: a question put just before
        // it may reach the unit after it, its bytes trickling, and the PC
        // cannot tell the two points apart.)
        const bool exact = !firstCount && onGrid && !tooSoon && met != INT64_MAX && met - origin < s.intervalUs &&
                           met >= origin && metPrompt && metTakenByUs < origin + s.intervalUs;
        if (!exact) {
            unknownLateTicks = std::max<int64_t>(unknownLateTicks, late < 0 ? -late : late);
            // (So too by less than a tick: a count begun between two of the
            // PC's ticks, placed on one, lies that much off the instrument's
            // time though no tick shows it, and a stop inside that stretch
            // may come before or after the count's scan there. Its bounds
            // hold both, the PC cannot tell which.)
            const int64_t offUs = (r.sample.ticks - plan.startTicks) * tickUs - (trueUs - startUs);
            if (offUs != 0)
                unknownLateTicks = std::max<int64_t>(unknownLateTicks, (std::llabs(offUs) + tickUs - 1) / tickUs);
        }
        if (!firstCount)
            out.restartedLateTicks = std::max<int64_t>(out.restartedLateTicks, late < 0 ? -late : late);
        // (Exact is at its time; or, where the count before was placed
        // late, as far as its own reads allowed, so that its last sample
        // lies less than an interval before that time, an interval after
        // that sample: the PC cannot take back the samples it handed out,
        // and no time nearer the instrument's goes on from them.)
        const int64_t exactLate = std::max<int64_t>(0, afterSampleBefore[size_t(r.epoch)]);
        if (exact && late != exactLate)
            fail("sample " + std::to_string(i) + " of restarted count " + std::to_string(r.epoch) + " is " +
                 std::to_string(late) + " ticks off its time");
        else if (late > std::max(boundTicks, afterSampleBefore[size_t(r.epoch)]) || late < -(offGridUs / tickUs) - 1)
            fail("sample " + std::to_string(i) + " of count " + std::to_string(r.epoch) + " is " +
                 std::to_string(late) + " ticks off its time (the reads allow " + std::to_string(boundTicks) + ")");
    }

    // A run its stop count ends holds that many samples, none after it (or
    // the samples kept from before its trigger with the trigger's own, where
    // they are more).
    const int64_t mostSamples = std::max<int64_t>(s.stopCount, s.triggerAt > 0 ? int64_t(s.preTrigger) + 1 : 0);
    if (s.stopCount > 0 && int64_t(sink.recorded.size()) > mostSamples)
        fail(std::to_string(sink.recorded.size()) + " samples recorded; the stop count was " +
             std::to_string(s.stopCount));

    // A count begun anew of which no scan reached the PC is out of its
    // sight: the scans the count before still held went with it, and the
    // PC, which saw no counter fall back, tells them left in it. (So too
    // each count before it that began anew unseen: the PC saw none of them
    // fall back either.)
    auto heldAtUnseenRestarts = [&] {
        int64_t held = 0;
        for (int last = int(origins.size()) - 1; last > firstEpoch; --last) {
            bool lastSeen = false;
            int64_t handedOfBefore = -1;
            for (size_t k = handedBefore; k < w.HandedOut().size(); ++k) {
                const Handed& h = w.HandedOut()[k];
                // (One that came after the run had ended reached no PC.)
                lastSeen = lastSeen || (h.epoch == last && h.scan >= 0 && h.arrivedUs <= w.Now());
                if (h.epoch == last - 1)
                    handedOfBefore = std::max(handedOfBefore, h.scan);
            }
            const int64_t takenBefore = (origins[size_t(last)] - 1 - origins[size_t(last - 1)]) / s.intervalUs + 1;
            // (Nor does it see what a unit further behind had not handed
            // out when the count began anew: held, or dropped from a full
            // backlog, of which the PC knows no size.)
            if (lastSeen)
                break;
            held += std::max<int64_t>({0, takenBefore - handedOfBefore - 1, w.UnreadAtRestart(last)});
        }
        return held;
    };

    // Every scan from the first recorded sample to the end is recorded or
    // told lost.
    if (!sink.recorded.empty()) {
        const Recorded& first = sink.recorded.front();
        const int64_t firstUs = origins[size_t(std::max(first.epoch, 0))] + first.scan * s.intervalUs;
        int64_t endUs = stopUs;
        if (end.ending == CReceptionCore::Ending::AtItsEnd || sink.endedAtItsEnd) {
            const Recorded& last = sink.recorded.back();
            endUs = origins[size_t(std::max(last.epoch, 0))] + last.scan * s.intervalUs;
        } else if (end.ending == CReceptionCore::Ending::Lost || end.ending == CReceptionCore::Ending::Refused) {
            // (A run the core was told the user had stopped before it ended
            // so ends at the stop: what the instrument took after it is no
            // part of it. One that ended in the read during which the stop
            // came had not been told of it.)
            endUs = sink.stopTold ? std::min(w.Now(), stopUs) : w.Now();
        }
        // The instrument's scans in [first, end], count by count.
        int64_t taken = 0;
        int offGrid = 0;
        for (size_t e = size_t(std::max(first.epoch, 0)); e < origins.size(); ++e) {
            const int64_t from = std::max(origins[e], firstUs);
            const int64_t to = std::min(e + 1 < origins.size() ? origins[e + 1] - 1 : endUs, endUs);
            if (to < from)
                continue;
            const int64_t k0 = (from - origins[e] + s.intervalUs - 1) / s.intervalUs;
            const int64_t k1 = (to - origins[e]) / s.intervalUs;
            taken += std::max<int64_t>(0, k1 - k0 + 1);
            // (On the instrument's grid of a first run is off this run's
            // grid where this run's count began off it: the PC can place
            // such a count no nearer than a point of its own grid, and
            // cannot tell whether the scan of the count before at that
            // point was taken before the restart.)
            if (e > size_t(first.epoch) && !onRecordingGrid(int(e)))
                ++offGrid;
        }
        // Where the PC could not know where the count began, its time axis
        // lies up to an interval off the instrument's, and the scans it
        // counts to the end one more or fewer.
        const bool unknownOrigin = s.countFromBefore || s.counterOrigin != 0;
        const int64_t intervalTicks = s.intervalUs / tickUs;
        const int64_t offBy = (unknownLateTicks == 0 ? 0 : (unknownLateTicks + intervalTicks - 1) / intervalTicks + 1) +
                              unseenOffsetUs / s.intervalUs + (unseenOffsetUs ? 1 : 0);
        const int64_t told = int64_t(sink.recorded.size()) + losses.Lost() + losses.flagged;
        // An instrument that said "no data" while it held scans as the run
        // stopped is taken at its word: those scans were never told of.
        const bool lied = w.LyingUntil() >= stopUs || w.LastLie() >= stopUs;
        // Flagged scans in the bytes of a whole "no data" after the last
        // valid one are "no data" for all the PC can tell: never told of.
        const int64_t unseenFlagged = w.AmbiguousFlagged() ? w.FlaggedSinceValid() : 0;
        // Where the last answer the PC read, come after such a count began
        // anew, reads as "no data" (or is a scan flagged without its counter,
        // the same bytes), the PC takes the instrument at its word, as it
        // does where the units that said so held scans: the scans that went
        // with the count it did not see may go untold. (Told fewer only.)
        const Handed* lastRead = nullptr;
        for (size_t k = handedBefore; k < w.HandedOut().size(); ++k)
            if (const Handed& h = w.HandedOut()[k]; h.data && h.readWhole && !h.thrownAway && h.arrivedUs <= w.Now())
                lastRead = &h;
        const bool noneAtItsWord = lastRead != nullptr && lastRead->scan < 0 && int(origins.size()) - 1 > firstEpoch &&
                                   lastRead->arrivedUs >= origins.back();
        const int64_t untoldAtRestarts = told < taken && noneAtItsWord ? heldAtUnseenRestarts() : 0;
        if (!lied && std::llabs(told - taken) > offGrid + offBy + unseenFlagged + untoldAtRestarts +
                                                    (unknownOrigin ? 1 : 0) +
                                                    (end.ending == CReceptionCore::Ending::Lost ? 2 : 0))
            fail(std::to_string(taken) + " scans taken from the first sample to the end, " +
                 std::to_string(sink.recorded.size()) + " recorded and " +
                 std::to_string(losses.Lost() + losses.flagged) + " told lost");
        // Scans told left in the instrument: it held them at the end (save
        // flagged ones in the bytes of a whole "no data", which the PC
        // cannot tell from one).
        int64_t held = 0;
        // What a backlog shrunk by an overflow dropped since the PC's last
        // read: the PC knows no size of the instrument's backlog, and one
        // that overflowed only after its last read (in a silence past the
        // stop) it cannot tell from one that holds all.
        int64_t droppedUnread = 0;
        // The instrument's clock goes on only as far as the last question
        // it heard: what it held is what it had taken by the stop.
        if (end.ending == CReceptionCore::Ending::Stopped && stopUs <= w.Now()) {
            w.AdvanceTo(stopUs);
            w.SetClock(stopUs);
        }
        // (What the backlog dropped as the instrument read a scan whose
        // answer never reached the PC counts the same: to the PC that read
        // never came.)
        // (So too where no answer of that unit with a counter the PC could
        // read came after it: answers of the other form or cut short show
        // it no skip. Taking them at their count, it tells the scans they
        // cannot have handed out left in the instrument.)
        std::vector<int64_t> droppedUnseen(size_t(s.units), 0);
        std::vector<bool> readLater(size_t(s.units), false);
        for (size_t k = w.HandedOut().size(); k-- > handedBefore;) {
            const Handed& h = w.HandedOut()[k];
            if (h.place < 0 || h.place >= s.units)
                continue;
            const bool read = h.arrivedUs <= w.Now() && !h.thrownAway;
            if (!read || !readLater[size_t(h.place)])
                droppedUnseen[size_t(h.place)] += h.overflowed;
            readLater[size_t(h.place)] = readLater[size_t(h.place)] || (read && h.counterShown);
        }
        for (int i = 0; i < s.units; ++i) {
            held = std::max(held, w.Sim().ScansHeld(w.Wire(i)));
            droppedUnread = std::max(droppedUnread, w.Sim().ScansUnread(w.Wire(i)) - w.Sim().ScansHeld(w.Wire(i)) +
                                                        droppedUnseen[size_t(i)]);
        }
        // (And what went with a count begun anew out of its sight.)
        held += heldAtUnseenRestarts();
        // A unit that went on to say "no data" whole, asked on a connection
        // made anew on which the instrument dropped what it held: its whole
        // "no data" has the bytes of a scan it flagged without a counter,
        // the next one of a backlog kept across that connection. No answer
        // the PC was handed tells the two apart, and in the other the
        // scans dropped are still held.
        int64_t droppedUnseenOnConnect = w.NoDataSwitched() ? w.Sim().ScansDroppedOnConnect() : 0;
        // What the instrument dropped as the connection was last made anew,
        // where no data answer reached the PC since (error answers, or none,
        // to every question put on it): nothing it was handed tells such a
        // backlog from one kept across that connection. So too where the
        // data answers since came only from units that held no more then
        // than their questions left unanswered by it can have handed out:
        // they go on as they would after a backlog kept, what those
        // questions handed out lost with the connection. So too where the
        // only data answers since were whole without a counter, and a unit
        // may say "no data" whole: each may be a flagged scan of a backlog
        // kept, and the units not asked since gave no word at all.
        if (w.Reconnects() > reconnectsBefore) {
            bool dataSince = false;
            for (size_t k = w.HandedAtLastConnect(); k < w.HandedOut().size(); ++k) {
                const Handed& h = w.HandedOut()[k];
                const bool tellsNothing = h.wholeBlank && w.NoDataSwitched();
                dataSince = dataSince || (h.data && !tellsNothing && !h.thrownAway && h.arrivedUs <= w.Now() &&
                                          h.place >= 0 && h.place < s.units && w.DropShownBy(h.place));
            }
            if (!dataSince)
                droppedUnseenOnConnect = std::max(droppedUnseenOnConnect, w.DroppedAtLastConnect());
        }
        if (!lied && !w.AmbiguousFlagged() && end.ending == CReceptionCore::Ending::Stopped &&
            losses.unread > held + droppedUnread + droppedUnseenOnConnect + 1 + offGrid + offBy + (unknownOrigin ? 1 : 0))
            fail(std::to_string(losses.unread) + " scans told left in the instrument; it held " +
                 std::to_string(held));
    }

    // Causes: each only where the schedule made it.
    if (losses.flagged > 0 && w.FlaggedMade() == 0 && !w.NoDataSwitched())
        fail(std::to_string(losses.flagged) + " scans told flagged, none was");
    // Scans an instrument held behind a "no data" are out of the PC's
    // sight: when the other units' scans of them cannot wait any longer,
    // their loss looks like the instrument's own.
    const bool heldBehindNoData = w.LastLie() > 0;
    if (losses.unusable > 0 && !w.UnusableMade() && !heldBehindNoData)
        fail(std::to_string(losses.unusable) + " scans told lost to unusable answers, none was");
    const bool instrumentDropped = w.Sim().ScansOverflowed() > 0 || origins.size() > size_t(firstEpoch) + 1 ||
                                   w.Sim().ScansDroppedOnConnect() > 0;
    if (losses.overflowed > 0 && !instrumentDropped && !w.UnusableMade() && !w.AmbiguousFlagged() &&
        !heldBehindNoData)
        fail(std::to_string(losses.overflowed) + " scans told lost to an overflow; the instrument dropped none");
    if (losses.silent > 0 && !w.SilenceMade() && !w.DropMade() && w.Reconnects() == 0)
        fail(std::to_string(losses.silent) + " scans told lost to a silence; there was none");
    if (end.ending == CReceptionCore::Ending::Lost && !w.SilenceMade())
        fail("the run ended as lost without a silence");
    // What the core keeps is bounded: a window of scans a unit, and the
    // samples of a count not placed yet.
    if (sink.maxKept > CReceptionCore::kMaxUnplaced + 64 +
                           size_t(2 * s.units) * size_t(std::max<int64_t>(2000000, 64 * s.intervalUs) / s.intervalUs + 8))
        fail("the core kept " + std::to_string(sink.maxKept) + " scans");
    const int64_t answered = int64_t(w.HandedOut().size() - handedBefore) + 1;
    if (line.ops > 40 * (answered + w.Asked() + (stopUs - startUs) / 20000 + 10))
        fail("the loop took " + std::to_string(line.ops) + " steps for " + std::to_string(answered) + " answers");
}

} // namespace

std::string Schedule::Describe() const
{
    std::ostringstream os;
    os << "seed " << seed << ": " << (tw2200 ? "TW2200" : "TW8400") << ", " << units << " unit(s), "
       << intervalUs / 1000 << " ms, " << answerLength << "-byte form, " << (serial ? "serial" : "LAN")
       << ", answers " << answerUs << " us";
    for (size_t i = 0; i < unitExtraUs.size(); ++i)
        if (unitExtraUs[i] > 0)
            os << " (+" << unitExtraUs[i] << " us on unit " << i << ")";
    if (stallChance > 0)
        os << ", stalls " << stallChance << " x ~" << stallMeanUs << " us";
    os << ", run " << runUs / 1000 << " ms";
    if (countFromBefore)
        os << ", counting from before";
    if (counterOrigin)
        os << ", counter origin " << counterOrigin;
    if (stopCount)
        os << ", stop count " << stopCount;
    if (cutStopAfterUs >= 0)
        os << ", stop cut short after " << cutStopAfterUs << " us";
    if (triggerAt)
        os << ", trigger at sample " << triggerAt << " keeping " << preTrigger;
    if (secondRun)
        os << ", a second run";
    for (const Event& e : events)
        os << "\n  at " << e.atUs / 1000 << " ms " << KindName(e.kind) << " unit " << e.unit << " value " << e.value
           << " count " << e.count;
    return os.str();
}

Schedule MakeSchedule(uint64_t seed, bool clean)
{
    std::mt19937_64 rng(seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    Schedule s;
    s.seed = seed;
    s.tw2200 = chance(0.3);
    s.units = s.tw2200 ? 1 : int(pick(1, 4));
    const int64_t intervals8400[] = {10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
    const int64_t intervals2200[] = {100000, 200000, 500000, 1000000, 2000000};
    s.intervalUs = s.tw2200 ? intervals2200[pick(0, 4)] : intervals8400[pick(0, 7)];
    s.answerLength = s.tw2200 ? 26 : (chance(0.3) ? 26 : 28);
    s.serial = chance(0.35);
    // 9600 baud where the interval leaves room for every unit's answer, else 115200.
    s.byteUs = s.serial ? (30 * 1042 * s.units * 4 < s.intervalUs && chance(0.5) ? 1042 : 87) : 0;
    // A serial line too slow to carry every unit's answer twice an interval
    // is no line for such a run: it goes over the LAN.
    if (s.serial && 2 * 30 * s.byteUs * s.units > s.intervalUs) {
        s.serial = false;
        s.byteUs = 0;
    }
    // Answers that fit the interval: every unit read well inside it.
    const int64_t wire = s.serial ? 30 * s.byteUs : 0;
    const int64_t room = std::max<int64_t>(s.intervalUs / (4 * s.units) - wire, 100);
    s.answerUs = pick(100, std::min<int64_t>(room, 3000));
    s.runUs = pick(3000, clean ? 20000 : 60000) * 1000;
    s.runUs = std::max<int64_t>(s.runUs, 8 * s.intervalUs);
    s.counterOrigin = chance(0.2) ? uint32_t(pick(0, 0xFFFFFFFFLL)) : 0;
    if (clean)
        return s;
    s.countFromBefore = chance(0.1);
    if (chance(0.15))
        s.stopCount = pick(5, 400);
    if (chance(0.1)) {
        s.triggerAt = pick(2, 50);
        s.preTrigger = pick(0, 20);
    }
    s.secondRun = chance(0.1);
    if (chance(0.25)) {
        s.stallChance = 0.002 * double(pick(1, 20));
        s.stallMeanUs = pick(1, 60) * 1000;
    }
    s.unitExtraUs.assign(size_t(s.units), 0);
    if (chance(0.2))
        s.unitExtraUs[size_t(pick(0, s.units - 1))] = pick(0, 3 * s.intervalUs / 2);
    const int n = int(pick(0, 8));
    for (int i = 0; i < n; ++i) {
        Event e;
        e.atUs = pick(0, s.runUs);
        e.kind = Kind(pick(0, int(Kind::DropOnConnect)));
        e.unit = int(pick(-1, s.units - 1));
        e.count = pick(1, 20);
        switch (e.kind) {
        case Kind::FullNoData: e.count = chance(0.5) ? 0 : pick(1, 200); break;
        case Kind::StrayLineFeed: e.value = chance(0.3) ? 1 : 0; break;
        case Kind::CutAnswer: e.value = chance(0.5) ? 0 : -pick(1, 3); break;
        case Kind::HeldAnswer: e.value = pick(10, 8000) * 1000; break;
        case Kind::Silence: e.value = pick(100, chance(0.1) ? 70000 : 15000) * 1000; break;
        case Kind::Overflow:
            e.value = pick(2, 50);
            e.count = pick(1, 20) * 100000;
            break;
        case Kind::Restart: e.value = chance(0.7) ? 1 : 0; break;
        case Kind::SlowUnit:
            e.value = pick(1, 3 * s.intervalUs);
            e.count = pick(1, 10) * 1000000;
            break;
        case Kind::Stall: e.value = pick(1, 3000) * 1000; break;
        default: break;
        }
        s.events.push_back(e);
    }
    // A restart on the grid of scans happens at one of its scans.
    return s;
}

Outcome RunSchedule(const Schedule& s)
{
    Outcome out;
    // A count on the grid: restarts placed on it land on scans.
    const int64_t start = 1000000;
    std::vector<Event> events = s.events;
    for (Event& e : events) {
        e.atUs += start;
        if (e.kind == Kind::Restart && e.value == 1)
            e.atUs = start + (e.atUs - start + s.intervalUs - 1) / s.intervalUs * s.intervalUs;
    }
    Schedule shifted = s;
    shifted.events = events;
    World world(shifted);
    if (s.countFromBefore) {
        // The instrument counted for a while before the run began.
        world.StartCount(start / 2);
    }
    int64_t settleUntilUs = 0;
    int answersOfRunBefore = 0;
    int64_t answerTimeOfRunBeforeUs = 0;
    std::optional<uint32_t> counterOfRunBefore;
    RunOnce(world, shifted, start, start + s.runUs, !s.countFromBefore, out, settleUntilUs, answersOfRunBefore,
            answerTimeOfRunBeforeUs, counterOfRunBefore);
    if (s.secondRun) {
        // A second run on the same connection: whatever of the first is
        // still on the line is none of it.
        const int64_t second = world.Now() + 50000;
        RunOnce(world, shifted, second, second + std::max<int64_t>(s.runUs / 2, 10 * s.intervalUs), true, out,
                settleUntilUs, answersOfRunBefore, answerTimeOfRunBeforeUs, counterOfRunBefore);
    }
    out.virtualUs = world.Now();
    out.scansTaken = world.Sim().ScansTaken();
    out.heldAtRestarts = world.HeldAtRestarts();
    out.ok = out.failures.empty();
    return out;
}

} // namespace receptionsim
