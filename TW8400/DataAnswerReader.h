#pragma once
// CDataAnswerReader: cuts the bytes that come back on the line after data
// reads ("RRB") into the instrument's answers and says what each one is. It
// reads no clock and does no I/O: its owner hands it the bytes with the time
// they came, tells it how many answers are awaited, and asks for the next
// answer; where the bytes so far could still be the start of a longer
// answer it says until when it waits for the rest.
//
// The forms, as the family and the answer form set make them:
// - the 28-byte form: "*", three status bytes, a 32-bit counter and ten
//   16-bit values, big-endian; without new data ("no data") the instrument
//   sends only "*", two status bytes (bit 0x04 of the first) and CR, or,
//   some instruments, the whole answer with that bit and a zero counter;
// - the 26-byte form: "*", one status byte, the counter and the values; bit
//   0x40 of the status says no valid data. A family whose "no data" is short
//   sends only "*" and that status byte;
// - an error answer: "e" and its code, ended as the family ends text answers.
// A whole answer without valid data that carries a counter is a scan the
// instrument flagged invalid; with a zero counter it is "no data" or such a
// scan without its counter, which only the unit's habits tell apart (the
// reader reports it as it is).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class CInstrumentModel;

struct DataAnswer {
    enum class Kind {
        Scan,       // valid values with the scan's counter
        Invalid,    // whole, without valid data: a flagged scan, or (counter 0) "no data" sent whole
        NoData,     // the short "no data"
        Refused,    // an error answer
        TooShort,   // the answer stopped before its length
        OtherForm,  // an answer of the other form's length
    };
    Kind kind = Kind::NoData;
    uint32_t counter = 0;
    int16_t values[10] = {};
    int code = 0;           // Refused: the error code (0 when unreadable)
    int length = 0;         // bytes the answer had
    int64_t atUs = 0;       // when its last byte came
    int64_t beganUs = INT64_MAX; // when its first byte came: its scan was taken before
    // Where the line's time for a byte is known: its sending had begun by
    // then (each byte came that many byte times after it, at the earliest),
    // and its scan was taken before (INT64_MAX: not known).
    int64_t sentByUs = INT64_MAX;
    bool counterShown = false; // TooShort: a scan's status and its counter came (values lost)
    bool scanShown = false;    // OtherForm: whole in that form, its status a valid scan's in either
    // And its counter and values, where that form lays them (not used for a
    // sample: they only tell one such scan from another of the unit's).
    uint32_t shownCounter = 0;
    int16_t shownValues[10] = {};
};

class CDataAnswerReader {
public:
    // The bytes kept while an answer is incomplete; more than this is no
    // answer of any form.
    static constexpr size_t kMaxPending = 256;

    void Start(const CInstrumentModel& model, int answerLength, int64_t restWaitUs, int64_t pieceGapUs);
    int AnswerLength() const { return m_length; }
    int OtherLength() const { return m_length == 28 ? 26 : 28; }

    // Bytes that came at atUs.
    void Add(const void* bytes, size_t n, int64_t atUs);
    // The next answer, when the bytes hold one. awaited: answers still
    // expected (the questions outstanding, this one included); shortNoData:
    // the unit answering now says "no data" in the short form, so a whole
    // answer is the exception; nowUs: the time now (a short "no data" whose
    // rest did not follow within the piece gap ends there, an answer begun
    // whose rest did not come within the rest wait ends cut).
    bool Next(DataAnswer& out, int awaited, bool shortNoData, int64_t nowUs);
    // Bytes that are no part of any answer (a line feed after an answer,
    // bytes with no answer awaited), dropped since the last call; and
    // whether any of them was more than a line feed.
    size_t TakeStrayCount();
    bool TakeStrangeBytes();
    // Whether the first of the bytes TakeStrayCount last gave began an
    // answer ("*" or "e"): an answer nobody awaited, read away as it came.
    bool StrayBeganAnswer() const { return m_takenStrayBeganAnswer; }
    // Where the answers' form is in doubt (bytes beyond an answer came
    // before), a whole answer waits the piece gap for bytes that would make
    // it longer, which a serial line brings one after the other.
    void SetFormInDoubt(bool doubt) { m_doubt = doubt; }
    // The bytes come one after the other at the line's pace (a serial
    // line): an answer ends where they pause for the piece gap.
    void SetTrickle(bool trickle) { m_trickle = trickle; }
    // The line's time for one byte, where its pace is known (0: not known).
    void SetByteUs(int64_t us) { m_byteUs = std::max<int64_t>(us, 0); }
    // The instrument's counter goes on by this much from scan to scan (0:
    // not known): an answer that begins inside another goes on from that
    // one's counter by whole steps.
    void SetCounterStep(uint32_t step) { m_counterStep = step; }
    // Until when the reader waits for more bytes of the answer begun
    // (INT64_MAX: none begun).
    int64_t WaitsUntil(bool shortNoData) const;
    bool HasPending() const { return m_pendingLength > 0; }
    // The bytes kept are a whole answer of the shorter other form that
    // shows a scan, its rest (were it one of this form) not come yet: that
    // answer as it would be cut, for the end to look at (out).
    bool PendingOtherScan(DataAnswer& out) const;
    // Whether the bytes kept hold a whole answer of the awaited length, and
    // when the last of them came.
    bool PendingWhole() const { return m_pendingLength >= size_t(m_length); }
    int64_t LastAtUs() const { return m_lastAtUs; }
    // Whether the bytes kept are the head of an answer of the awaited form,
    // a valid scan's, come as a piece of their own and long enough to hold
    // its counter: cut there, it shows the scan the instrument handed out.
    bool PendingShowsCounter() const;
    // Whether the bytes kept are the head of an answer of the awaited form,
    // come as a piece of their own, that holds its status at least.
    bool PendingShowsStatus() const;
    // Forgets the bytes kept (a connection made anew, bytes nobody awaits).
    void Drop();

private:
    enum class Cut { NeedMore, Answer, Stray };
    Cut Frame(int awaited, bool shortNoData, int64_t nowUs, DataAnswer& out, size_t& used);
    void Decode(const uint8_t* p, int length, DataAnswer& out) const;
    bool StartsAnswer(uint8_t b) const { return b == '*' || b == 'e' || b == '\n'; }
    // Notes whether the byte kept first, about to go as stray, is the
    // first stray byte since they were last taken and begins an answer.
    void NoteStrayHead();
    int ShortNoDataLength() const;
    static bool StatusHolds(const uint8_t* p, int length);
    bool BeginsAnswerAfter(const uint8_t* p, size_t at, size_t have) const;
    // Whether the bytes kept, read as one whole answer, carry a counter
    // going on from the last scan read (TooFew: its bytes have not all come).
    enum class Whole { No, Yes, TooFew };
    Whole WholeGoesOn(const uint8_t* p, size_t have) const;
    bool WholePiece(size_t length) const;
    // The bytes kept, an answer's length, are two answers cut alike at half
    // that length: the second begins at the half with a status and the next
    // scan's counter (or, where begunAnew, one fallen back: a count begun
    // anew).
    bool TwoHalves(const uint8_t* p, size_t have, bool begunAnew) const;
    bool MayBeginAnswerAfter(const uint8_t* p, size_t at, size_t have) const;
    Cut CutInside(size_t length, bool pausedTells, int64_t nowUs, DataAnswer& out, size_t& used) const;
    bool IsShortNoData(const uint8_t* p, size_t have) const;
    // Where, before the byte at before, a piece that came apart from the
    // bytes before it by the piece gap or more holds a whole error answer:
    // where it begins (0: none).
    size_t ErrorAnswerPieceInside(size_t before) const;
    // Where an error answer begins inside the first length bytes kept and
    // ends, whole, past them: where it begins (Yes); TooFew where the bytes
    // so far may still become one so (its line end not all come yet).
    Whole ErrorAnswerRunsPast(size_t length, size_t& at) const;
    // The same for a "no data" of the 28-byte form: "*" and a status
    // without new data, then either the short one's CR or the zero counter
    // of one sent whole, begun inside the first length bytes kept and
    // running past them, the bytes at the length no answer's head.
    Whole NoDataRunsPast(size_t length, size_t& at) const;
    // An answer of the other form, whole as length and on its own, whose
    // status is a valid scan's in either form: the instrument handed that
    // scan out.
    bool WholeScanShown(const uint8_t* p, int length) const;
    void ShowCutCounter(const uint8_t* p, size_t have, DataAnswer& out) const;
    // A whole answer of the other form that shows a scan: its counter and
    // values, where that form has them.
    static void ShowOtherScan(const uint8_t* p, int length, DataAnswer& out);

    const CInstrumentModel* m_model = nullptr;
    int m_length = 28;
    int64_t m_restWaitUs = 500000;
    int64_t m_pieceGapUs = 2000;
    uint8_t m_pending[kMaxPending] = {};
    size_t m_pendingLength = 0;
    int64_t m_firstAtUs = 0; // when the first byte kept came
    int64_t m_byteAtUs[kMaxPending] = {}; // when each byte kept came
    bool m_pieceHead[kMaxPending] = {};   // whether a byte kept began a piece
    int64_t m_lastAtUs = 0;  // when the last byte kept came
    size_t m_stray = 0;
    bool m_strayBeganAnswer = false;      // the first of the stray bytes not yet taken
    bool m_takenStrayBeganAnswer = false; // the first of those last taken
    bool m_strange = false;
    bool m_doubt = false;
    bool m_trickle = false;
    int64_t m_byteUs = 0;
    uint32_t m_counterStep = 0;
    // The counter of the last whole scan read (where one was): an answer
    // cut before its own counter came whole has none to go on from.
    uint32_t m_lastCounter = 0;
    bool m_lastCounterKnown = false;
    // Where a piece that came apart began an answer ("*") inside an answer
    // not yet whole: the bytes before it are that answer, cut, when another
    // answer is awaited or the piece shows itself one (0: no such piece). A
    // serial line brings its bytes in pieces of any size: there a pause ends
    // an answer instead.
    size_t m_pieceAnswerAt = 0;
    // The bytes kept begin where a piece began (nothing was cut off them).
    bool m_headOfPiece = false;
};
