#include "TW8400/DataAnswerReader.h"

#include <algorithm>
#include <cstring>

#include "TW8400/InstrumentModel.h"
#include "platform/core/Bytes.h"

void CDataAnswerReader::Start(const CInstrumentModel& model, int answerLength, int64_t restWaitUs, int64_t pieceGapUs)
{
    m_model = &model;
    m_length = answerLength == 26 ? 26 : 28;
    m_restWaitUs = std::max<int64_t>(restWaitUs, 1);
    m_pieceGapUs = std::max<int64_t>(pieceGapUs, 0);
    Drop();
    m_stray = 0;
    m_strayBeganAnswer = false;
    m_takenStrayBeganAnswer = false;
    m_lastCounterKnown = false;
}

void CDataAnswerReader::Drop()
{
    NoteStrayHead();
    m_stray += m_pendingLength;
    m_pendingLength = 0;
    m_pieceAnswerAt = 0;
    m_headOfPiece = false;
}

size_t CDataAnswerReader::TakeStrayCount()
{
    const size_t n = m_stray;
    m_stray = 0;
    m_takenStrayBeganAnswer = n > 0 && m_strayBeganAnswer;
    m_strayBeganAnswer = false;
    return n;
}

void CDataAnswerReader::NoteStrayHead()
{
    if (m_stray == 0 && m_pendingLength > 0)
        m_strayBeganAnswer = m_pending[0] == '*' || m_pending[0] == 'e';
}

bool CDataAnswerReader::TakeStrangeBytes()
{
    const bool strange = m_strange;
    m_strange = false;
    return strange;
}

void CDataAnswerReader::Add(const void* bytes, size_t n, int64_t atUs)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (n > 0 && m_pendingLength == 0)
        m_headOfPiece = true;
    if (n > 0 && p[0] == '*' && m_pendingLength > 0 && m_pendingLength < size_t(m_length) && m_pending[0] == '*' &&
        m_pieceAnswerAt == 0)
        m_pieceAnswerAt = m_pendingLength;
    while (n > 0) {
        if (m_pendingLength == kMaxPending) {
            // No answer is this long: the oldest byte can begin none.
            std::memmove(m_pending, m_pending + 1, kMaxPending - 1);
            std::memmove(m_byteAtUs, m_byteAtUs + 1, (kMaxPending - 1) * sizeof(m_byteAtUs[0]));
            std::memmove(m_pieceHead, m_pieceHead + 1, (kMaxPending - 1) * sizeof(m_pieceHead[0]));
            --m_pendingLength;
            m_pieceAnswerAt = m_pieceAnswerAt > 1 ? m_pieceAnswerAt - 1 : 0;
            ++m_stray;
            m_headOfPiece = false;
        }
        const size_t take = std::min(n, kMaxPending - m_pendingLength);
        if (m_pendingLength == 0)
            m_firstAtUs = atUs;
        std::memcpy(m_pending + m_pendingLength, p, take);
        std::fill(m_byteAtUs + m_pendingLength, m_byteAtUs + m_pendingLength + take, atUs);
        std::fill(m_pieceHead + m_pendingLength, m_pieceHead + m_pendingLength + take, false);
        m_pieceHead[m_pendingLength] = p == bytes;
        m_pendingLength += take;
        p += take;
        n -= take;
    }
    m_lastAtUs = atUs;
}

int CDataAnswerReader::ShortNoDataLength() const
{
    if (m_length == 28)
        return 4;
    return m_model && m_model->shortNoDataAnswer ? 2 : 0;
}

bool CDataAnswerReader::IsShortNoData(const uint8_t* p, size_t have) const
{
    const int shortLength = ShortNoDataLength();
    if (shortLength == 0 || have < size_t(shortLength) || p[0] != '*')
        return false;
    if (m_length == 28)
        return (p[1] & 0x04) != 0 && p[3] == '\r';
    return (p[1] & 0x40) != 0;
}

int64_t CDataAnswerReader::WaitsUntil(bool shortNoData) const
{
    if (m_pendingLength == 0)
        return INT64_MAX;
    // A short "no data" that may still be the head of a whole answer: its
    // rest follows at once where it is sent whole.
    if (m_pendingLength == size_t(ShortNoDataLength()) && IsShortNoData(m_pending, m_pendingLength))
        return m_lastAtUs + (shortNoData ? m_pieceGapUs : m_restWaitUs);
    // And one followed by a line feed: the head of a whole answer whose
    // counter begins so goes on at once.
    if (m_pendingLength == size_t(ShortNoDataLength()) + 1 && IsShortNoData(m_pending, m_pendingLength) &&
        m_pending[m_pendingLength - 1] == '\n')
        return m_lastAtUs + m_pieceGapUs;
    if (m_pendingLength >= size_t(m_length) || m_trickle)
        return m_lastAtUs + m_pieceGapUs;
    return m_lastAtUs + m_restWaitUs;
}

void CDataAnswerReader::Decode(const uint8_t* p, int length, DataAnswer& out) const
{
    out.length = length;
    if (length == 26) {
        const bool invalid = (p[1] & 0x40) != 0;
        out.counter = platform::GetU32BE(p + 2);
        out.kind = invalid ? DataAnswer::Kind::Invalid : DataAnswer::Kind::Scan;
        if (!invalid)
            for (int i = 0; i < 10; ++i)
                out.values[i] = platform::GetI16BE(p + 6 + 2 * i);
        return;
    }
    const bool invalid = (p[1] & 0x04) != 0;
    out.counter = platform::GetU32BE(p + 4);
    out.kind = invalid ? DataAnswer::Kind::Invalid : DataAnswer::Kind::Scan;
    if (!invalid)
        for (int i = 0; i < 10; ++i)
            out.values[i] = platform::GetI16BE(p + 8 + 2 * i);
}

void CDataAnswerReader::ShowOtherScan(const uint8_t* p, int length, DataAnswer& out)
{
    out.scanShown = true;
    const int counterAt = length == 26 ? 2 : 4;
    out.shownCounter = platform::GetU32BE(p + counterAt);
    for (int i = 0; i < 10; ++i)
        out.shownValues[i] = platform::GetI16BE(p + counterAt + 4 + 2 * i);
}

bool CDataAnswerReader::PendingOtherScan(DataAnswer& out) const
{
    const int other = OtherLength();
    if (other > m_length || m_pendingLength != size_t(other) || !WholeScanShown(m_pending, other))
        return false;
    out = DataAnswer{};
    out.kind = DataAnswer::Kind::OtherForm;
    out.length = other;
    out.atUs = m_lastAtUs;
    out.beganUs = m_byteAtUs[0];
    ShowOtherScan(m_pending, other, out);
    return true;
}

void CDataAnswerReader::ShowCutCounter(const uint8_t* p, size_t have, DataAnswer& out) const
{
    // An answer cut short after its counter, its status a valid scan's: the
    // instrument handed that scan out, though its values are lost. (Only
    // one that came at the head of its own piece: bytes left over where
    // others were cut off may begin with what looks like an answer.)
    const size_t counterAt = m_length == 26 ? 2 : 4;
    if (out.kind != DataAnswer::Kind::TooShort || !m_headOfPiece || have < counterAt + 4 || have >= size_t(m_length) ||
        !StatusHolds(p, m_length) || (p[1] & (m_length == 26 ? 0x40 : 0x04)) != 0)
        return;
    out.counter = platform::GetU32BE(p + counterAt);
    out.counterShown = true;
}

bool CDataAnswerReader::WholeScanShown(const uint8_t* p, int length) const
{
    return m_headOfPiece && StatusHolds(p, length) && (p[1] & 0x44) == 0;
}

size_t CDataAnswerReader::ErrorAnswerPieceInside(size_t before) const
{
    const bool crlf = m_model && m_model->answerEndsWithLineFeed;
    for (size_t at = 1; at < before; ++at) {
        if (m_pending[at] != 'e' || !m_pieceHead[at] || m_byteAtUs[at] - m_byteAtUs[at - 1] < m_pieceGapUs)
            continue;
        size_t i = at + 1;
        while (i < m_pendingLength && m_pending[i] >= '0' && m_pending[i] <= '9')
            ++i;
        if (i == at + 1 || i - at > 3 || i >= m_pendingLength || m_pending[i] != '\r')
            continue;
        if (crlf && (i + 1 >= m_pendingLength || m_pending[i + 1] != '\n'))
            continue;
        return at;
    }
    return 0;
}

CDataAnswerReader::Whole CDataAnswerReader::ErrorAnswerRunsPast(size_t length, size_t& at) const
{
    const bool crlf = m_model && m_model->answerEndsWithLineFeed;
    const size_t have = m_pendingLength;
    const uint8_t* p = m_pending;
    Whole found = Whole::No;
    // "e", a code of one or two digits and the family's line end: at the
    // most five bytes, so it begins in the last four of the length.
    for (size_t k = length > 4 ? length - 4 : 1; k < length && k < have; ++k) {
        if (p[k] != 'e')
            continue;
        size_t i = k + 1;
        while (i < have && i - k <= 2 && p[i] >= '0' && p[i] <= '9')
            ++i;
        const size_t digits = i - k - 1;
        const size_t end = i + (crlf ? 2 : 1); // where it ends, once a line end follows the digits
        if (end <= length)
            continue; // whole inside: no byte past the length shows it
        if (i >= have) {
            found = Whole::TooFew; // its code or line end still to come
            continue;
        }
        if (digits == 0 || p[i] != '\r')
            continue;
        if (crlf && i + 1 >= have) {
            found = Whole::TooFew;
            continue;
        }
        if (crlf && p[i + 1] != '\n')
            continue;
        at = k;
        return Whole::Yes;
    }
    return found;
}

CDataAnswerReader::Whole CDataAnswerReader::NoDataRunsPast(size_t length, size_t& at) const
{
    const size_t have = m_pendingLength;
    const uint8_t* p = m_pending;
    if (m_length != 28)
        return Whole::No;
    Whole found = Whole::No;
    for (size_t k = 1; k < length && k < have; ++k) {
        if (p[k] != '*')
            continue;
        if (k + 3 > have) {
            found = Whole::TooFew; // its status still to come
            continue;
        }
        if ((p[k + 1] & 0x04) == 0 || !StatusHolds(p + k, 28))
            continue;
        // The short one, its CR past the length.
        if (k + 4 > length) {
            if (k + 3 >= have) {
                found = Whole::TooFew;
                continue;
            }
            if (p[k + 3] == '\r') {
                at = k;
                return Whole::Yes;
            }
        }
        // One sent whole: its counter 0, and past the length no answer
        // begins (its own bytes go on there).
        const size_t counterEnd = std::min(k + 8, have);
        bool zero = true;
        for (size_t i = k + 4; i < counterEnd; ++i)
            zero = zero && p[i] == 0;
        if (!zero)
            continue;
        if (have < k + 8 || have <= length) {
            found = Whole::TooFew;
            continue;
        }
        if (!StartsAnswer(p[length])) {
            at = k;
            return Whole::Yes;
        }
    }
    return found;
}

bool CDataAnswerReader::PendingShowsCounter() const
{
    const size_t counterAt = m_length == 26 ? 2 : 4;
    return m_headOfPiece && m_pendingLength >= counterAt + 4 && m_pendingLength < size_t(m_length) &&
           m_pending[0] == '*' && StatusHolds(m_pending, m_length) &&
           (m_pending[1] & (m_length == 26 ? 0x40 : 0x04)) == 0;
}

bool CDataAnswerReader::PendingShowsStatus() const
{
    if (!m_headOfPiece || m_pendingLength < 2 || m_pendingLength >= size_t(m_length) || m_pending[0] != '*')
        return false;
    if (m_length == 26)
        return (m_pending[1] & ~0x54) == 0;
    return (m_pending[1] & ~0x05) == 0 && (m_pendingLength < 3 || (m_pending[2] & ~0x04) == 0);
}

namespace {
// How far on from the counter before an answer's counter may go and still
// be read as going on from it.
constexpr uint32_t kCounterReach = 1u << 20;
} // namespace

bool CDataAnswerReader::StatusHolds(const uint8_t* p, int length)
{
    if (length == 26)
        return (p[1] & ~0x54) == 0;
    return (p[1] & ~0x05) == 0 && (p[2] & ~0x04) == 0;
}

bool CDataAnswerReader::BeginsAnswerAfter(const uint8_t* p, size_t at, size_t have) const
{
    // The status of an answer, and a counter at or not far after the one of
    // the answer before, whole steps on from it: values that look so are
    // rare enough to give up a scan for. (A scan's values may well hold
    // "*", a status and a counter's worth of bytes a little on from its
    // own: off the steps they are no answer's.) The answer that begins
    // there may be of the other form (the instrument answers in either):
    // its status and counter stand at that form's places.
    // Where the "*" comes before the answer's counter is whole (a short
    // "no data" that lost its line end, say), the bytes at the counter's
    // places are the next answer's head, no counter of this one's: the
    // next answer may go on from the last scan read instead, where one was
    // (taken whole, those bytes read as a flagged scan at a counter that
    // falls back, or as one off the steps).
    const size_t counterAt = m_length == 26 ? 2 : 4;
    if (counterAt + 4 > have)
        return false;
    const bool fromLastScan = at < counterAt + 4 && m_lastCounterKnown;
    const auto goesOn = [&](int length, uint32_t before) {
        const size_t afterAt = length == 26 ? 2 : 4;
        if (at + afterAt + 4 > have || !StatusHolds(p + at, length))
            return false;
        const uint32_t after = platform::GetU32BE(p + at + afterAt);
        return after >= before && after - before <= kCounterReach &&
               (m_counterStep == 0 || (after - before) % m_counterStep == 0);
    };
    const auto goesOnFrom = [&](uint32_t before) { return goesOn(m_length, before) || goesOn(OtherLength(), before); };
    return goesOnFrom(platform::GetU32BE(p + counterAt)) || (fromLastScan && goesOnFrom(m_lastCounter));
}

CDataAnswerReader::Whole CDataAnswerReader::WholeGoesOn(const uint8_t* p, size_t have) const
{
    // The counter where a whole answer has it, against the last scan read:
    // further on by whole steps, not far (a flagged scan hands out no
    // counter twice). Too few of its bytes came where those that did begin
    // as the last one's.
    const size_t counterAt = m_length == 26 ? 2 : 4;
    if (!m_lastCounterKnown || m_counterStep == 0 || have <= counterAt)
        return Whole::No;
    if (have < counterAt + 4)
        return p[counterAt] == uint8_t(m_lastCounter >> 24) ? Whole::TooFew : Whole::No;
    const uint32_t step = platform::GetU32BE(p + counterAt) - m_lastCounter;
    return step > 0 && step <= kCounterReach && step % m_counterStep == 0 ? Whole::Yes : Whole::No;
}

bool CDataAnswerReader::WholePiece(size_t length) const
{
    // The bytes kept up to length came as one piece of their own: it began
    // where they begin and ended where they end.
    if (m_pendingLength < length || length == 0 || !m_pieceHead[0])
        return false;
    for (size_t i = 1; i < length; ++i)
        if (m_pieceHead[i])
            return false;
    return m_pendingLength == length || m_pieceHead[length];
}

bool CDataAnswerReader::TwoHalves(const uint8_t* p, size_t have, bool begunAnew) const
{
    // The counter read exactly: one step on from the first half's, the scan
    // the unit hands out next. Values that look so, a "*", a status and
    // those four counter bytes at the half, are no scan's but by a chance
    // far too rare to weigh. Where begunAnew, a counter fallen back from
    // the first half's does too: the first scan of a count begun anew.
    const size_t half = size_t(m_length) / 2;
    const size_t counterAt = m_length == 26 ? 2 : 4;
    if (m_counterStep == 0 || have != size_t(m_length) || p[half] != '*' || !StatusHolds(p + half, m_length) ||
        half + counterAt + 4 > have)
        return false;
    const uint32_t step = platform::GetU32BE(p + half + counterAt) - platform::GetU32BE(p + counterAt);
    return step == m_counterStep || (begunAnew && int32_t(step) < 0);
}

bool CDataAnswerReader::MayBeginAnswerAfter(const uint8_t* p, size_t at, size_t have) const
{
    // Too few bytes came after "*" to read the counter of an answer of
    // either form, and those that came could be that form's status.
    const auto may = [&](int length) {
        const size_t counterAt = length == 26 ? 2 : 4;
        if (at + counterAt + 4 <= have)
            return false;
        if (length == 26)
            return at + 1 >= have || (p[at + 1] & ~0x54) == 0;
        return (at + 1 >= have || (p[at + 1] & ~0x05) == 0) && (at + 2 >= have || (p[at + 2] & ~0x04) == 0);
    };
    return may(m_length) || may(OtherLength());
}

// An answer cut short that ran into the next one: "*" inside its length,
// and after it a status and a counter going on from this one's, end it cut
// there (Answer); where too few of that one's bytes came to read its
// counter, NeedMore until they came or the line paused (then, where
// pausedTells, bytes past this length that begin no answer tell it cut).
// Stray: no answer begins inside.
CDataAnswerReader::Cut CDataAnswerReader::CutInside(size_t length, bool pausedTells, int64_t nowUs, DataAnswer& out,
                                                    size_t& used) const
{
    const uint8_t* p = m_pending;
    const size_t have = m_pendingLength;
    const bool paused = nowUs >= m_lastAtUs + m_pieceGapUs;
    // Whether the next answer begins where this one ends, whole: its status
    // and its counter at this one's or one step on (the next unit's scan, or
    // the unit's next). Where it does, this answer is whole, and a "*"
    // inside it is one of its values (a scan number of 42, say), however
    // well the bytes after it would read as a counter going on.
    const size_t counterAt = m_length == 26 ? 2 : 4;
    const auto nextAtEnd = [&]() -> int { // 1: it does; 0: it does not; -1: not known yet
        if (m_counterStep == 0 || !StatusHolds(p, m_length))
            return 0;
        if (have < length + counterAt + 4)
            return have > length && p[length] != '*' ? 0 : -1;
        if (p[length] != '*' || !StatusHolds(p + length, m_length))
            return 0;
        const uint32_t step = platform::GetU32BE(p + length + counterAt) - platform::GetU32BE(p + counterAt);
        return step == 0 || step == m_counterStep ? 1 : 0;
    };
    for (size_t k = 1; k < length && k < have; ++k) {
        if (p[k] != '*')
            continue;
        const bool may = MayBeginAnswerAfter(p, k, have);
        const bool begins = BeginsAnswerAfter(p, k, have);
        if (begins) {
            if (const int next = nextAtEnd(); next == 1)
                return Cut::Stray;
            else if (next < 0 && !paused)
                return Cut::NeedMore;
        }
        // On a serial line, where the line paused with this answer's length
        // come and the last of it a "*": the next answer's head, its rest
        // never sent, after this one cut short by a byte (the instrument
        // answers in turn, the next one right after this one).
        const bool headLast = m_trickle && k + 1 == length && have == length;
        if (begins || (pausedTells && may && paused && (have > length ? !StartsAnswer(p[length]) : headLast))) {
            out.kind = DataAnswer::Kind::TooShort;
            out.length = int(k);
            used = k;
            return Cut::Answer;
        }
        if (may && !paused)
            return Cut::NeedMore;
    }
    return Cut::Stray;
}

CDataAnswerReader::Cut CDataAnswerReader::Frame(int awaited, bool shortNoData, int64_t nowUs, DataAnswer& out,
                                                size_t& used)
{
    const uint8_t* p = m_pending;
    const size_t have = m_pendingLength;
    used = 0;
    if (have == 0)
        return Cut::NeedMore;
    // Nothing is awaited: whatever comes belongs to no question.
    if (awaited <= 0) {
        used = have;
        return Cut::Stray;
    }
    // On a line whose bytes come one after the other, an answer's bytes
    // follow each other closely: a pause of the piece gap ends it.
    const bool restPassed = nowUs >= m_lastAtUs + (m_trickle ? m_pieceGapUs : m_restWaitUs);
    if (p[0] == '\n' || (p[0] != '*' && p[0] != 'e')) {
        used = 1; // a line feed after an answer, or bytes no answer begins with
        m_strange = m_strange || p[0] != '\n';
        return Cut::Stray;
    }
    out = DataAnswer();
    out.atUs = m_lastAtUs;
    out.beganUs = m_byteAtUs[0];
    if (p[0] == 'e') {
        // An error answer runs to the family's line end.
        const bool crlf = m_model && m_model->answerEndsWithLineFeed;
        constexpr size_t kLongest = 8;
        size_t end = 0;
        for (size_t i = 1; i < std::min(have, kLongest); ++i) {
            if (p[i] != '\r')
                continue;
            if (!crlf)
                end = i + 1;
            else if (i + 1 < have && p[i + 1] == '\n')
                end = i + 2;
            else if (i + 1 >= have && restPassed)
                end = i + 1; // its line feed never came
            break;
        }
        if (end == 0 && (have >= kLongest || restPassed))
            end = std::min(have, kLongest);
        if (end == 0)
            return Cut::NeedMore;
        out.kind = DataAnswer::Kind::Refused;
        out.length = int(end);
        int code = 0;
        for (size_t i = 1; i < end && p[i] >= '0' && p[i] <= '9'; ++i)
            code = code * 10 + (p[i] - '0');
        out.code = code >= 1 && code <= 6 ? code : 0;
        used = end;
        return Cut::Answer;
    }
    // "*": a data answer of some form.
    const size_t shortLength = size_t(ShortNoDataLength());
    if (have < 2 || (m_length == 28 && have < 4 && (p[1] & 0x04) != 0)) {
        if (!restPassed)
            return Cut::NeedMore;
    } else if (IsShortNoData(p, have)) {
        // Followed by the start of another answer (or its line feed) it
        // was the short one; followed by anything else it is the head of
        // a whole answer with the same status.
        bool shortOne = have > shortLength ? StartsAnswer(p[shortLength])
                                           : nowUs >= WaitsUntil(shortNoData);
        // An "e" there may be a counter's first byte (a whole answer with
        // the same status): an error answer's code follows it in digits up
        // to its line end. A counter may go on with a digit too; a byte
        // after the digits that is no line end shows it one.
        if (have > shortLength && p[shortLength] == 'e') {
            if (have > shortLength + 1) {
                size_t i = shortLength + 1;
                while (i < have && p[i] >= '0' && p[i] <= '9')
                    ++i;
                shortOne = i > shortLength + 1 && (i >= have || p[i] == '\r');
            } else if (nowUs < m_lastAtUs + m_pieceGapUs) {
                return Cut::NeedMore;
            }
        }
        // So may a "*": the next answer's status (of either form) follows
        // it, where a counter goes on with bytes no status has. A counter
        // that begins so and goes on from the last scan read by whole steps
        // tells a whole answer (a flagged scan) where the next answer read
        // there would not go on as well; until its bytes came, they are
        // given the piece gap to come.
        if (have > shortLength && p[shortLength] == '*') {
            const Whole whole = WholeGoesOn(p, have);
            if (whole == Whole::Yes && !BeginsAnswerAfter(p, shortLength, have))
                shortOne = false;
            else if (whole == Whole::TooFew && nowUs < m_lastAtUs + m_pieceGapUs)
                return Cut::NeedMore;
            else if (have > shortLength + 1)
                shortOne = (p[shortLength + 1] & ~0x54) == 0 || (p[shortLength + 1] & ~0x05) == 0;
            else if (nowUs < m_lastAtUs + m_pieceGapUs)
                return Cut::NeedMore;
        }
        // So may a line feed (a counter whose first byte is 10): a stray
        // one after the short answer is followed by the next answer's head,
        // or by nothing, where a counter goes on with bytes no answer
        // begins with.
        if (have > shortLength && p[shortLength] == '\n') {
            if (have > shortLength + 1)
                shortOne = StartsAnswer(p[shortLength + 1]);
            else if (nowUs < m_lastAtUs + m_pieceGapUs)
                return Cut::NeedMore;
        }
        if (have == shortLength && !shortOne)
            return Cut::NeedMore;
        if (shortOne) {
            out.kind = DataAnswer::Kind::NoData;
            out.length = int(shortLength);
            used = shortLength;
            return Cut::Answer;
        }
    }
    const size_t length = size_t(m_length);
    // Answers cut short, each answering its own question, come as pieces of
    // their own: where another answer is awaited, a piece that begins one
    // inside an answer not yet whole ends that answer (rather than glue two
    // cut answers into one whose values are no scan's). So it does where
    // none is: an answer the PC no longer awaits (it took the instrument
    // for one that had not heard a question) that shows it is one, its
    // status and its counter going on from the cut one's.
    const size_t counterAt = m_length == 26 ? 2 : 4;
    // So it does, too, where that piece came apart from the bytes before it
    // by more than the piece gap and begins as an answer of this form does,
    // its status and a whole counter, whatever that counter (the first of a
    // count begun anew falls back): the rest of an answer hardly waits so
    // and then begins so, and glued to the cut one its bytes make values
    // that are no scan's.
    const auto cameApartAsAnAnswer = [&] {
        const size_t at = m_pieceAnswerAt;
        return at >= counterAt + 4 && at + counterAt + 4 <= have && StatusHolds(p + at, m_length) &&
               m_byteAtUs[at] - m_byteAtUs[at - 1] >= m_pieceGapUs;
    };
    if (m_pieceAnswerAt > 0 && m_pieceAnswerAt < length && !m_trickle &&
        (awaited >= 2 ||
         (m_pieceAnswerAt >= counterAt + 4 && BeginsAnswerAfter(p, m_pieceAnswerAt, have)) || cameApartAsAnAnswer())) {
        out.length = int(m_pieceAnswerAt);
        out.kind = out.length == OtherLength() ? DataAnswer::Kind::OtherForm : DataAnswer::Kind::TooShort;
        used = m_pieceAnswerAt;
        return Cut::Answer;
    }
    // So does an error answer whole in a piece that came apart from the
    // bytes before it by the piece gap or more: "e", its code in digits and
    // the family's line end. Glued to the cut answer, its head would make
    // the last values, and the answer it is would go unread. (The rest of an
    // answer that waited so and reads so is rare enough to give up a scan
    // for; on a serial line a pause ends an answer anyway.)
    if (!m_trickle)
        if (const size_t at = ErrorAnswerPieceInside(std::min(have, length)); at > 0) {
            out.length = int(at);
            out.kind = out.length == OtherLength() ? DataAnswer::Kind::OtherForm : DataAnswer::Kind::TooShort;
            used = at;
            return Cut::Answer;
        }
    if (have >= length) {
        // An answer cut short by a few bytes and the error answer to the
        // next question right after it, with no pause between them (the
        // instrument answers in turn): glued, the error answer's head makes
        // the last values, its line end left over past this form's length.
        // Where another answer is awaited, an error answer that begins
        // inside and ends whole past the length ends this one cut. (A whole
        // scan whose last values read as "e", a digit and CR, a line feed
        // after it, is rare enough to give up.) Until its line end came or
        // the line paused, the bytes are given their time.
        // So does the next answer where it holds no data, "no data" short
        // or sent whole (its counter 0), begun inside and running past the
        // length: glued to the cut answer, its "*" and status made the last
        // values.
        if (awaited >= 2)
            for (const bool noData : {false, true}) {
                size_t at = 0;
                const Whole next = noData ? NoDataRunsPast(length, at) : ErrorAnswerRunsPast(length, at);
                if (next == Whole::Yes) {
                    out.length = int(at);
                    out.kind = out.length == OtherLength() ? DataAnswer::Kind::OtherForm : DataAnswer::Kind::TooShort;
                    used = at;
                    return Cut::Answer;
                }
                if (next == Whole::TooFew && nowUs < m_lastAtUs + m_pieceGapUs)
                    return Cut::NeedMore;
            }
        // More bytes that begin no answer make it one of the longer form.
        if (m_length == 26 && have > 26 && !StartsAnswer(p[26])) {
            if (have < 28 && nowUs < m_lastAtUs + m_pieceGapUs)
                return Cut::NeedMore;
            // Unless an answer cut short ran into the next one inside them
            // (another awaited): "*" and a status there, its counter going
            // on from this one's, end this one cut; where that counter has
            // not come yet, its bytes are given their time.
            if (awaited >= 2 && (m_trickle || !WholePiece(length)))
                if (const Cut cut = CutInside(length, false, nowUs, out, used); cut != Cut::Stray)
                    return cut;
            out.kind = DataAnswer::Kind::OtherForm;
            out.length = int(std::min<size_t>(have, 28));
            used = size_t(out.length);
            // Whole in that form, on its own, its status a valid scan's in
            // either form: the instrument handed that scan out, as an
            // answer of the shorter other form shows below.
            if (out.length == 28 && WholeScanShown(p, 28))
                ShowOtherScan(p, 28, out);
            return Cut::Answer;
        }
        // An answer of the shorter form and the head of the next one are as
        // long as one of this form: "*" and an answer's status where the
        // shorter form ends, the line going on past this form's end with
        // bytes that begin no answer, tell the answer the shorter one (its
        // values would end in the next one's head). Where the line pauses
        // at this form's end, the bytes were one answer.
        if (m_length == 28 && p[26] == '*' && ((p[27] & ~0x54) == 0 || (p[27] & ~0x05) == 0)) {
            if (have == length && nowUs < m_lastAtUs + m_pieceGapUs)
                return Cut::NeedMore;
            if (have > length && !StartsAnswer(p[length])) {
                out.kind = DataAnswer::Kind::OtherForm;
                out.length = 26;
                used = 26;
                return Cut::Answer;
            }
        }
        // Where the form is in doubt, the bytes that would make it longer
        // are given their time to come.
        if (m_doubt && have == length && nowUs < m_lastAtUs + m_pieceGapUs)
            return Cut::NeedMore;
        // Answers cut short that came closer together than the piece gap
        // make one of the length whose values are no scan's: where another
        // answer is awaited, one that begins inside (its status and its
        // counter going on from this one's) ends this one, cut.
        // Where too few of that one's bytes came to read its counter, the
        // answer is decided once they came or the line paused; bytes after
        // the pause that begin no answer where this one ends tell it cut.
        // (Not where the bytes came as a piece of their own as long as an
        // answer, on a line that brings each answer so: two answers cut
        // short would hardly have come so together as to make that length;
        // the values of one may well look as above.)
        if (awaited >= 2 && (m_trickle || !WholePiece(length)))
            if (const Cut cut = CutInside(length, true, nowUs, out, used); cut != Cut::Stray)
                return cut;
        // Save where they are two halves, each as long as the other, the
        // second beginning with the next scan's status and counter: two
        // answers cut alike, read together where the PC stood still while
        // both came.
        // So too on a serial line once it paused at their end, there also
        // where the second half's counter fell back from the first's: the
        // instrument answers in turn, so two answers cut alike come one
        // right after the other with no pause between them, and the first
        // scan of a count begun anew may follow the last of the one before.
        // Where the second half's counter is the very next one, they are
        // two even where one answer is awaited: the other is one the PC
        // took for unheard, answered after all (the bytes themselves tell,
        // and read as one the second half's head would be the values).
        // On a serial line the pause at their end is waited for, not
        // taken for missing: where the gap between the halves went unseen
        // (a read that ended just as it did hands over the second half's
        // head with no pause before it), a whole answer is read at once
        // only to give the second half's head as its values.
        if (m_trickle && nowUs < m_lastAtUs + m_pieceGapUs && TwoHalves(p, have, awaited >= 2))
            return Cut::NeedMore;
        if (m_trickle ? nowUs >= m_lastAtUs + m_pieceGapUs && TwoHalves(p, have, awaited >= 2)
                      : awaited >= 2 && WholePiece(length) && TwoHalves(p, have, false)) {
            out.kind = DataAnswer::Kind::TooShort;
            out.length = int(length / 2);
            used = length / 2;
            return Cut::Answer;
        }
        // Status bits the form does not have: bytes that are not one answer
        // (an answer cut short and the next one's head, the other form).
        // None of it can be trusted.
        if (!StatusHolds(p, m_length)) {
            out.kind = m_length == 28 && StatusHolds(p, 26) ? DataAnswer::Kind::OtherForm : DataAnswer::Kind::TooShort;
            out.length = int(length);
            used = length;
            return Cut::Answer;
        }
        Decode(p, m_length, out);
        used = length;
        return Cut::Answer;
    }
    if (!restPassed)
        return Cut::NeedMore;
    // The rest never came.
    out.kind = int(have) == OtherLength() ? DataAnswer::Kind::OtherForm : DataAnswer::Kind::TooShort;
    out.length = int(have);
    used = have;
    ShowCutCounter(p, have, out);
    // A whole answer of the other form, on its own, its status a valid
    // scan's in either form (an answer of this form cut as long says "no
    // data" by the bit of its own): the instrument handed that scan out.
    if (out.kind == DataAnswer::Kind::OtherForm && WholeScanShown(p, OtherLength()))
        ShowOtherScan(p, OtherLength(), out);
    return Cut::Answer;
}

bool CDataAnswerReader::Next(DataAnswer& out, int awaited, bool shortNoData, int64_t nowUs)
{
    for (;;) {
        size_t used = 0;
        const Cut cut = Frame(awaited, shortNoData, nowUs, out, used);
        if (cut == Cut::Stray && used > 0)
            NoteStrayHead();
        if (cut == Cut::Answer && out.kind == DataAnswer::Kind::Scan) {
            m_lastCounter = out.counter;
            m_lastCounterKnown = true;
        }
        if (cut == Cut::Answer && m_byteUs > 0)
            for (size_t i = 0; i < used; ++i)
                out.sentByUs = std::min(out.sentByUs, m_byteAtUs[i] - int64_t(i + 1) * m_byteUs);
        if (used > 0) {
            std::memmove(m_pending, m_pending + used, m_pendingLength - used);
            std::memmove(m_byteAtUs, m_byteAtUs + used, (m_pendingLength - used) * sizeof(m_byteAtUs[0]));
            std::memmove(m_pieceHead, m_pieceHead + used, (m_pendingLength - used) * sizeof(m_pieceHead[0]));
            m_pendingLength -= used;
            m_pieceAnswerAt = m_pieceAnswerAt > used ? m_pieceAnswerAt - used : 0;
            m_headOfPiece = false;
        }
        if (cut == Cut::Stray) {
            m_stray += used;
            continue;
        }
        return cut == Cut::Answer;
    }
}
