// Fuzz target of the reception: arbitrary answer bytes, in arbitrary
// pieces at arbitrary times, read by the reception loop the devices run
// (FeedReception) into its core, for both families, any unit count, both
// answer forms, a LAN or a serial line. The input's first bytes choose the
// run; the rest is the line: each piece is a byte of its length (with two
// bits saying whether the connection fails, or goes quiet for a while), a
// byte of the time it takes to come, and its bytes.
//
// Besides no crash, leak or undefined behaviour, the run must keep the
// reception's own promises: samples in order of time, each with ten values
// of every unit, the loop ending once the line has nothing more, and the
// core's memory bounded.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TW8400/InstrumentModel.h"
#include "TW8400/ReceptionCore.h"
#include "TW8400/ReceptionFeed.h"

namespace {

constexpr int64_t kDayZeroTicks = 100LL * 86400 * 100;

class FuzzLine final : public IReceptionLine {
public:
    FuzzLine(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    int64_t NowUs() override
    {
        ++steps;
        return m_now;
    }
    bool Ask(int32_t) override
    {
        ++asked;
        m_now += 50;
        return !TakeFailure();
    }
    int Drain(char* buffer, int size) override
    {
        if (m_pos >= m_size || PieceDelayUs() > 0)
            return 0;
        return TakePiece(buffer, size);
    }
    int Read(char* buffer, int size, int64_t untilUs) override
    {
        if (m_pos >= m_size) {
            m_now = std::max(m_now + 1, untilUs);
            return 0;
        }
        const int64_t comes = m_now + PieceDelayUs();
        if (comes > untilUs) {
            m_now = std::max(m_now + 1, untilUs);
            // The piece's time runs on while the reception waits.
            return 0;
        }
        m_now = comes;
        return TakePiece(buffer, size);
    }
    bool Reconnect() override
    {
        m_now += 1000;
        return m_pos < m_size ? (m_data[m_pos] & 1) == 0 : true;
    }
    void PauseUntil(int64_t untilUs, bool) override { m_now = std::max(m_now, untilUs); }

    bool Exhausted() const { return m_pos >= m_size; }
    int64_t steps = 0;
    int64_t asked = 0;

private:
    // The piece ahead: [flags|length][time][bytes].
    int64_t PieceDelayUs() const
    {
        if (m_pos + 1 >= m_size)
            return 0;
        const uint8_t t = m_data[m_pos + 1];
        // Mostly short times, now and then seconds.
        return t < 200 ? int64_t(t) * 100 : int64_t(t - 199) * 250000;
    }
    bool TakeFailure()
    {
        return m_pos < m_size && (m_data[m_pos] & 0xC0) == 0xC0 && (m_data[m_pos] & 0x3F) == 0 && (++m_pos, true);
    }
    int TakePiece(char* buffer, int size)
    {
        const uint8_t head = m_data[m_pos];
        if ((head & 0xC0) == 0xC0) {
            m_pos += 1;
            return -1; // the line failed
        }
        const size_t want = size_t(head & 0x3F) + ((head & 0x40) ? 64 : 0);
        size_t from = std::min(m_pos + 2, m_size);
        const size_t n = std::min({want, m_size - from, size_t(size)});
        std::copy(m_data + from, m_data + from + n, buffer);
        m_pos = from + n;
        if (n == 0) {
            m_now += 1;
            return 0;
        }
        return int(n);
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int64_t m_now = 1000000;
};

class FuzzSink final : public IReceptionSink {
public:
    FuzzSink(FuzzLine& line, size_t units, int64_t stopAfterUs, int64_t startTicks)
        : m_line(line), m_units(units), m_stopAfterUs(stopAfterUs), m_startTicks(startTicks)
    {
    }
    bool TakeSample(const CReceptionCore::Sample& s, bool&) override
    {
        if (s.values.size() != 10 * m_units)
            std::abort(); // a sample without ten values of every unit
        if (samples > 0 && s.ticks <= m_lastTicks)
            std::abort(); // a sample going back in time
        m_lastTicks = s.ticks;
        ++samples;
        return true;
    }
    void TakeNotice(const CReceptionCore::Notice&) override {}
    bool EndOfPass(bool&) override { return true; }
    bool StopAsked(int64_t& stopUs, int64_t& goTicks, bool& readOn) override
    {
        // The user stops a while after the line has nothing more.
        if (!m_line.Exhausted()) {
            m_quietFrom = -1;
            return false;
        }
        const int64_t now = m_line.NowUs();
        if (m_quietFrom < 0)
            m_quietFrom = now;
        if (now - m_quietFrom < m_stopAfterUs)
            return false;
        stopUs = now;
        goTicks = m_startTicks;
        readOn = true;
        return true;
    }
    int64_t samples = 0;

private:
    FuzzLine& m_line;
    size_t m_units;
    int64_t m_stopAfterUs;
    int64_t m_startTicks;
    int64_t m_lastTicks = 0;
    int64_t m_quietFrom = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t a = data[0], b = data[1], c = data[2];
    const bool tw2200 = a & 1;
    static const int64_t kIntervals[] = {10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
    ReceptionPlan plan;
    plan.model = tw2200 ? &CInstrumentModel::TW2200() : &CInstrumentModel::TW8400();
    const int units = tw2200 ? 1 : 1 + ((a >> 1) & 3);
    for (int i = 0; i < units; ++i)
        plan.units.push_back(int32_t(i + ((a >> 3) & 1) * (b & 3)));
    plan.answerLength = tw2200 || (a & 0x10) ? 26 : 28;
    plan.intervalUs = kIntervals[(b >> 2) & 7];
    plan.counterTiming = (a & 0x20) == 0;
    plan.aligned = (a & 0x40) == 0;
    plan.scanStartKnown = (a & 0x80) == 0;
    plan.startUs = 1000000;
    plan.startTicks = kDayZeroTicks;
    plan.bytesTrickle = b & 0x20;
    plan.pieceGapUs = plan.bytesTrickle ? 4000 : 2000;
    plan.answerWaitUs = 3000000;
    plan.restWaitUs = 500000;
    plan.silenceLimitUs = 20000000;
    plan.reconnectAfterUs = 7000000;
    plan.countTail = (b & 0x40) == 0;

    FuzzLine line(data + 3, size - 3);
    FuzzSink sink(line, size_t(units), int64_t(c) * 20000, plan.startTicks);
    CReceptionCore core;
    core.Start(plan, line.NowUs());
    FeedReception(core, line, sink);
    if (core.End().ending == CReceptionCore::Ending::Running)
        std::abort(); // the loop left a run that had not ended
    // The loop's work is bounded by the line's pieces and the time they took.
    if (line.steps > 200 * (int64_t(size) + line.NowUs() / 10000 + 100))
        std::abort();
    if (core.KeptScans() > CReceptionCore::kMaxUnplaced + 64 + size_t(units) * 2 * 4000)
        std::abort();
    return 0;
}
