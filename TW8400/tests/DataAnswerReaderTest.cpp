// The data answers cut from the bytes of the line: each form, what comes
// between answers, and answers cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TW8400/DataAnswerReader.h"
#include "TW8400/InstrumentModel.h"

namespace {

using Kind = DataAnswer::Kind;

std::string Scan28(uint32_t counter, int16_t value)
{
    std::string a = "*";
    a += std::string(3, '\0');
    for (int i = 3; i >= 0; --i)
        a += char((counter >> (8 * i)) & 0xFF);
    for (int i = 0; i < 10; ++i) {
        a += char((uint16_t(value) >> 8) & 0xFF);
        a += char(uint16_t(value) & 0xFF);
    }
    return a;
}

// An answer of the 26-byte form (the other form where the 28-byte one is
// awaited).
std::string Scan26(uint32_t counter, int16_t value)
{
    std::string a = Scan28(counter, value);
    return a.erase(1, 2);
}

struct Piece {
    std::string bytes;
    int64_t atUs;
};

struct Case {
    const char* what;
    std::vector<Piece> pieces;
    int awaited;
    std::vector<Kind> answers; // in order, read at the end of the rest wait
    std::vector<uint32_t> counters;
    bool serial = false; // the bytes come at the line's pace: a pause ends an answer
    uint32_t step = 0;   // the counter's step from scan to scan (0: not known)
};

} // namespace

TEST(DataAnswerReader, CutsTheLineIntoAnswers)
{
    const std::string scan = Scan28(7, 100);
    const std::string noData = std::string("*\x04\x00\r", 4);
    // Scan 42 whose first value is 42 and fourth 1: from its second "*" on,
    // the bytes read as a status and a counter of 256.
    std::string starredScan = Scan28(42, 0);
    starredScan[9] = '*';
    starredScan[15] = 1;
    // "No data" sent whole: its status, a zero counter and no values.
    std::string wholeNoData = Scan28(0, 0);
    wholeNoData[1] = '\x04';
    // Scan 7 whose values, from the second byte of its first one on, read
    // as "*", that status and a zero counter: 42, 1024, 0, 0...
    std::string noDataValues = Scan28(7, 0);
    noDataValues[9] = '*';
    noDataValues[10] = '\x04';
    const Case cases[] = {
        {"a whole scan", {{scan, 0}}, 1, {Kind::Scan}, {7}},
        {"a scan in two pieces", {{scan.substr(0, 10), 0}, {scan.substr(10), 300}}, 1, {Kind::Scan}, {7}},
        {"the short \"no data\", then a scan", {{noData + scan, 0}}, 2, {Kind::NoData, Kind::Scan}, {0, 7}},
        {"a line feed after an answer", {{scan + "\n", 0}, {Scan28(8, 1), 500}}, 2, {Kind::Scan, Kind::Scan}, {7, 8}},
        {"an error answer", {{"e03\r", 0}}, 1, {Kind::Refused}, {0}},
        {"an answer whose rest never came", {{scan.substr(0, 13), 0}}, 1, {Kind::TooShort}, {0}},
        {"two answers cut short, each its own piece",
         {{scan.substr(0, 13), 0}, {Scan28(8, 1).substr(0, 13), 250}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0}},
        {"a cut answer, then a whole one",
         {{scan.substr(0, 13), 0}, {Scan28(8, 1), 250}},
         2,
         {Kind::TooShort, Kind::Scan},
         {0, 8}},
        {"two answers cut short, each its own piece, the second awaited by none",
         {{scan.substr(0, 14), 0}, {Scan28(8, 1).substr(0, 14), 1500}},
         1,
         {Kind::TooShort},
         {0}},
        {"a scan in two pieces, the second beginning with a value as \"*\"",
         {{Scan28(7, 0x2A00).substr(0, 8), 0}, {Scan28(7, 0x2A00).substr(8), 1500}},
         1,
         {Kind::Scan},
         {7}},
        {"two answers cut short, closer together than the pause that ends one",
         {{scan.substr(0, 14), 0}, {Scan28(12, 1).substr(0, 14), 1500}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0},
         true},
        {"a \"no data\" cut to its \"*\", then a scan cut by a byte",
         {{"*", 0}, {Scan28(8, 1).substr(0, 27), 1500}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0},
         true},
        {"an answer of the other form, then the head of the next one",
         {{std::string("*\x40", 2) + std::string(24, '\0'), 0}, {"*", 1000}, {"\x40", 1100}},
         1,
         {Kind::OtherForm},
         {0},
         true},
        {"an answer of the other form holding a scan, the next one at once",
         {{std::string("*\0\0\0\0\x05", 6) + std::string(20, '\x01') + Scan28(8, 1), 0}},
         2,
         {Kind::OtherForm, Kind::Scan},
         {0, 8},
         true},
        {"an answer of the other form holding a scan, the next one at once, only one awaited",
         {{std::string("*\0\0\0\0\x05", 6) + std::string(20, '\x01') + Scan28(8, 1), 0}},
         1,
         {Kind::OtherForm},
         {0},
         true},
        {"a scan cut by a byte, then an answer of the other form closer than the pause that ends one",
         {{Scan28(2000, 1).substr(0, 27), 0}, {Scan26(2200, 1), 1500}},
         2,
         {Kind::TooShort, Kind::OtherForm},
         {0, 0},
         true},
        {"a scan, then the short \"no data\" without its line end and at once an answer of the other form",
         {{Scan28(2000, 1), 0}, {noData.substr(0, 3) + Scan26(2200, 1), 1000000}},
         3,
         {Kind::Scan, Kind::TooShort, Kind::OtherForm},
         {2000, 0, 0},
         true,
         200},
        {"a scan whose last value is as \"*\" and a status, then a pause",
         {{Scan28(9, 0x2A00), 0}},
         1,
         {Kind::Scan},
         {9},
         true},
        {"a scan whose last value is as \"*\" and a status, then the next one",
         {{Scan28(9, 0x2A00) + Scan28(10, 0x2A00), 0}},
         2,
         {Kind::Scan, Kind::Scan},
         {9, 10},
         true},
        {"two answers cut in half, read together as one piece",
         {{scan.substr(0, 14) + Scan28(17, 1).substr(0, 14), 0}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0},
         false,
         10},
        {"the same, the second half's counter off the next scan's",
         {{scan.substr(0, 14) + Scan28(27, 1).substr(0, 14), 0}},
         2,
         {Kind::Scan},
         {7},
         false,
         10},
        {"the same, one answer awaited",
         {{scan.substr(0, 14) + Scan28(17, 1).substr(0, 14), 0}},
         1,
         {Kind::Scan},
         {7},
         false,
         10},
        {"a scan paused after its head, whose values hold \"*\" and a status, then bytes as a counter going on, "
         "then the next scan at once",
         {{starredScan.substr(0, 5), 0}, {starredScan.substr(5) + Scan28(43, 1), 1600000}},
         3,
         {Kind::Scan, Kind::Scan},
         {42, 43},
         true,
         1},
        {"an answer cut in half, then as a piece of its own well after it the head of the first answer of a count "
         "begun anew, one answer awaited",
         {{Scan28(1100, 11).substr(0, 14), 0}, {Scan28(0, 1).substr(0, 14), 386000}},
         1,
         {Kind::TooShort},
         {0},
         false,
         100},
        {"two answers cut in half one right after the other on a serial line, the second the first of a count "
         "begun anew, then a pause",
         {{scan.substr(0, 14) + Scan28(0, 1).substr(0, 14), 0}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0},
         true,
         10},
        {"the same, one answer awaited",
         {{scan.substr(0, 14) + Scan28(0, 1).substr(0, 14), 0}},
         1,
         {Kind::Scan},
         {7},
         true,
         10},
        {"two answers cut in half one right after the other on a serial line, the second the unit's next scan, "
         "one answer awaited, then a pause",
         {{scan.substr(0, 14) + Scan28(17, 1).substr(0, 14), 0}},
         1,
         {Kind::TooShort},
         {0},
         true,
         10},
        {"a scan on a serial line whose values hold \"*\", a status and a counter two steps on",
         {{scan.substr(0, 14) + Scan28(27, 1).substr(0, 14), 0}},
         1,
         {Kind::Scan},
         {7},
         true,
         10},
        {"a scan cut by a byte, the next answer's \"*\" right after it on a serial line, then a pause",
         {{scan.substr(0, 27) + "*", 0}},
         2,
         {Kind::TooShort, Kind::TooShort},
         {0, 0},
         true},
        {"the same, one answer awaited",
         {{scan.substr(0, 27) + "*", 0}},
         1,
         {Kind::Scan},
         {7},
         true},
        {"a scan cut by four bytes, then an error answer as a piece apart by more than the piece gap",
         {{scan.substr(0, 24), 0}, {"e03\r", 3000}},
         2,
         {Kind::TooShort, Kind::Refused},
         {0, 0}},
        {"the same, one answer awaited",
         {{scan.substr(0, 24), 0}, {"e03\r", 3000}},
         1,
         {Kind::TooShort},
         {0}},
        {"a scan in two pieces close together, its last values reading as an error answer",
         {{scan.substr(0, 24), 0}, {"e03\r", 500}},
         1,
         {Kind::Scan},
         {7}},
        // On a serial line the instrument answers in turn: a "no data" right
        // after an answer cut short, begun inside the length and running
        // past it, ends the cut one (its head would make the last values).
        {"a scan cut by three bytes, then a \"no data\" sent whole right after it on a serial line",
         {{scan.substr(0, 25) + wholeNoData, 0}},
         2,
         {Kind::TooShort, Kind::Invalid},
         {0, 0},
         true},
        {"a scan cut by a byte, then a \"no data\" sent whole, read as one piece",
         {{scan.substr(0, 27) + wholeNoData, 0}},
         2,
         {Kind::TooShort, Kind::Invalid},
         {0, 0}},
        {"a scan cut by three bytes, then the short \"no data\" right after it on a serial line",
         {{scan.substr(0, 25) + noData, 0}},
         2,
         {Kind::TooShort, Kind::NoData},
         {0, 0},
         true},
        {"the same, one answer awaited",
         {{scan.substr(0, 25) + noData, 0}},
         1,
         {Kind::Scan},
         {7},
         true},
        {"a whole scan, then a \"no data\" sent whole",
         {{scan + wholeNoData, 0}},
         2,
         {Kind::Scan, Kind::Invalid},
         {7, 0},
         true},
        {"a scan whose values read as a \"no data\" sent whole, then the next scan",
         {{noDataValues + Scan28(8, 1), 0}},
         2,
         {Kind::Scan, Kind::Scan},
         {7, 8},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
        reader.SetTrickle(c.serial);
        reader.SetCounterStep(c.step);
        int64_t last = 0;
        for (const Piece& p : c.pieces) {
            reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
            last = p.atUs;
        }
        std::vector<Kind> kinds;
        std::vector<uint32_t> counters;
        DataAnswer a;
        int awaited = c.awaited;
        while (awaited > 0 && reader.Next(a, awaited, true, last + 600000)) {
            kinds.push_back(a.kind);
            counters.push_back(a.kind == Kind::Scan ? a.counter : 0);
            --awaited;
        }
        EXPECT_EQ(kinds, c.answers);
        EXPECT_EQ(counters, c.counters);
    }
}

// An answer cut short after its counter shows the scan the instrument handed
// out; one cut before it, or one without valid data, shows none.
TEST(DataAnswerReader, AnAnswerCutAfterItsCounterShowsIt)
{
    struct Cut {
        const char* what;
        int form;
        std::string bytes;
        bool shown;
        uint32_t counter;
    };
    std::string scan26 = Scan28(9, 5).substr(2); // "*", one status byte, the counter, the values
    scan26[0] = '*';
    std::string noData26 = scan26;
    noData26[1] = '\x40';
    const Cut cuts[] = {
        {"the 28-byte form, cut within its values", 28, Scan28(7, 1).substr(0, 13), true, 7},
        {"the 28-byte form, cut within its counter", 28, Scan28(7, 1).substr(0, 7), false, 0},
        {"the 26-byte form, cut by two bytes", 26, scan26.substr(0, 24), true, 9},
        {"the 26-byte form without valid data, cut", 26, noData26.substr(0, 24), false, 0},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), c.form, 500000, 2000);
        reader.Add(c.bytes.data(), c.bytes.size(), 0);
        DataAnswer a;
        ASSERT_TRUE(reader.Next(a, 1, false, 600000));
        EXPECT_EQ(a.kind, Kind::TooShort);
        EXPECT_EQ(a.counterShown, c.shown);
        EXPECT_EQ(a.counter, c.counter);
    }
}

// A family whose "no data" is "*" and its status byte alone: a whole answer
// with that status, flagged invalid, whose counter begins with the byte an
// error answer (or any data answer, or a line feed) begins with, is one
// answer, not a "no data" and stray bytes.
TEST(DataAnswerReader, AFlaggedScanWhoseCounterBeginsLikeAnErrorAnswerIsWhole)
{
    std::string flagged = Scan28(0x659C2F0Du, 0).substr(2);
    flagged[0] = '*';
    flagged[1] = '\x40';
    std::string starred = Scan28(0x2A898E9Cu, 0).substr(2);
    starred[0] = '*';
    starred[1] = '\x40';
    std::string fed = Scan28(0x0AEAF9CFu, 0).substr(2);
    fed[0] = '*';
    fed[1] = '\x40';
    std::string coded = Scan28(0x65325A10u, 0).substr(2); // "e2" and no line end
    coded[0] = '*';
    coded[1] = '\x40';
    struct Line {
        const char* what;
        std::vector<Piece> pieces;
        int awaited;
        std::vector<Kind> answers;
        std::vector<uint32_t> counters;
        size_t stray = 0;
        uint32_t step = 0;
    };
    // Counters that begin with "*" and a byte that reads as a status, after
    // a scan whose counter begins so too.
    const std::string read = Scan26(0x2A102F95u, 7);
    std::string onward = Scan26(0x2A102FA9u, 0);
    onward[1] = '\x40';
    std::string offSteps = Scan26(0x2A102FA4u, 0);
    offSteps[1] = '\x40';
    const Line lines[] = {
        {"in one piece", {{flagged, 0}}, 1, {Kind::Invalid}, {0x659C2F0Du}},
        {"its status, then the rest", {{flagged.substr(0, 2), 0}, {flagged.substr(2), 300}}, 1, {Kind::Invalid},
         {0x659C2F0Du}},
        {"the head and the counter's first byte, then the rest",
         {{flagged.substr(0, 3), 0}, {flagged.substr(3), 300}},
         1,
         {Kind::Invalid},
         {0x659C2F0Du}},
        {"the short \"no data\", then an error answer", {{"*\x40" "e03\r\n", 0}}, 2, {Kind::NoData, Kind::Refused},
         {0, 0}},
        // The same where the error answer's digit follows too: no line end
        // after it.
        {"a counter begun with \"e\" and a digit, in one piece", {{coded, 0}}, 1, {Kind::Invalid}, {0x65325A10u}},
        {"the short \"no data\", then an error answer of one digit", {{"*\x40" "e2\r\n", 0}}, 2,
         {Kind::NoData, Kind::Refused}, {0, 0}},
        // The same where the counter begins with the byte every data
        // answer begins with.
        {"a counter begun with \"*\", in one piece", {{starred, 0}}, 1, {Kind::Invalid}, {0x2A898E9Cu}},
        {"a counter begun with \"*\": the head and that byte, then the rest",
         {{starred.substr(0, 3), 0}, {starred.substr(3), 300}},
         1,
         {Kind::Invalid},
         {0x2A898E9Cu}},
        {"the short \"no data\" twice", {{"*\x40*\x40", 0}}, 2, {Kind::NoData, Kind::NoData}, {0, 0}},
        {"the short \"no data\", then a flagged scan", {{"*\x40" + flagged, 0}}, 2, {Kind::NoData, Kind::Invalid},
         {0, 0x659C2F0Du}},
        // And where it begins with a line feed, which may follow an answer.
        {"a counter begun with a line feed, in one piece", {{fed, 0}}, 1, {Kind::Invalid}, {0x0AEAF9CFu}},
        {"a counter begun with a line feed: the head and that byte, then the rest",
         {{fed.substr(0, 3), 0}, {fed.substr(3), 300}},
         1,
         {Kind::Invalid},
         {0x0AEAF9CFu}},
        {"the short \"no data\", a line feed, then a flagged scan",
         {{"*\x40\n" + fed, 0}},
         2,
         {Kind::NoData, Kind::Invalid},
         {0, 0x0AEAF9CFu},
         1},
        {"a scan, then a flagged scan going on from it whose counter begins with \"*\" and a status",
         {{read, 0}, {onward, 300000}},
         2,
         {Kind::Scan, Kind::Invalid},
         {0x2A102F95u, 0x2A102FA9u},
         0,
         20},
        {"the same, its head and two bytes of its counter, then the rest",
         {{read, 0}, {onward.substr(0, 4), 300000}, {onward.substr(4), 300300}},
         2,
         {Kind::Scan, Kind::Invalid},
         {0x2A102F95u, 0x2A102FA9u},
         0,
         20},
        {"a scan, the short \"no data\", then the next scan going on from it",
         {{read, 0}, {"*\x40" + Scan26(0x2A102FA9u, 7), 300000}},
         3,
         {Kind::Scan, Kind::NoData, Kind::Scan},
         {0x2A102F95u, 0, 0x2A102FA9u},
         0,
         20},
        // Off the steps, the bytes after the short one are taken for the
        // next answer's head, as where the step is not known.
        {"a scan, then those bytes off the steps",
         {{read, 0}, {offSteps, 300000}},
         2,
         {Kind::Scan, Kind::NoData},
         {0x2A102F95u, 0},
         0,
         20},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW2200(), 26, 500000, 2000);
        reader.SetCounterStep(l.step);
        std::vector<Kind> kinds;
        std::vector<uint32_t> counters;
        DataAnswer a;
        int awaited = l.awaited;
        for (const Piece& p : l.pieces) {
            reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
            while (awaited > 0 && reader.Next(a, awaited, true, p.atUs)) {
                kinds.push_back(a.kind);
                counters.push_back(a.counter);
                --awaited;
            }
        }
        while (awaited > 0 && reader.Next(a, awaited, true, l.pieces.back().atUs + 600000)) {
            kinds.push_back(a.kind);
            counters.push_back(a.counter);
            --awaited;
        }
        EXPECT_EQ(kinds, l.answers);
        EXPECT_EQ(counters, l.counters);
        EXPECT_EQ(reader.TakeStrayCount(), l.stray);
    }
}

// The short "no data" and a line feed: the rest of a whole answer whose
// counter begins with that byte would follow at once, so they wait only the
// piece gap, not the rest wait of an answer begun.
TEST(DataAnswerReader, TheShortNoDataAndALineFeedWaitOnlyThePieceGap)
{
    CDataAnswerReader reader;
    reader.Start(CInstrumentModel::TW2200(), 26, 500000, 2000);
    reader.Add("*\x40\n", 3, 1000);
    EXPECT_EQ(reader.WaitsUntil(true), 3000);
    DataAnswer a;
    EXPECT_FALSE(reader.Next(a, 1, true, 2999));
    ASSERT_TRUE(reader.Next(a, 1, true, 3000));
    EXPECT_EQ(a.kind, Kind::NoData);
}

// Each answer says when its first byte came, its own and not the bytes'
// before it in the same read: the scan it hands out was taken by then,
// however late the rest of it was read.
TEST(DataAnswerReader, AnAnswerSaysWhenItBegan)
{
    struct Began {
        const char* what;
        std::vector<Piece> pieces;
        std::vector<int64_t> began; // of each answer, in order
    };
    const std::string scan = Scan28(7, 100);
    const std::string next = Scan28(8, 1);
    const Began cases[] = {
        {"a whole scan", {{scan, 40}}, {40}},
        {"its head, its rest read much later", {{scan.substr(0, 4), 1000}, {scan.substr(4), 900000}}, {1000}},
        {"a line feed, then a scan", {{"\n", 10}, {scan, 3000}}, {3000}},
        {"the rest of one with the whole next in one read",
         {{scan.substr(0, 10), 100}, {scan.substr(10) + next, 5000}},
         {100, 5000}},
        {"the rest of one and the head of the next in one read, its rest after",
         {{scan.substr(0, 10), 100}, {scan.substr(10) + next.substr(0, 6), 5000}, {next.substr(6), 7000}},
         {100, 5000}},
    };
    for (const Began& c : cases) {
        SCOPED_TRACE(c.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
        int64_t last = 0;
        for (const Piece& p : c.pieces) {
            reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
            last = p.atUs;
        }
        std::vector<int64_t> began;
        DataAnswer a;
        int awaited = int(c.began.size());
        while (awaited > 0 && reader.Next(a, awaited, true, last + 600000)) {
            EXPECT_EQ(a.kind, Kind::Scan);
            began.push_back(a.beganUs);
            --awaited;
        }
        EXPECT_EQ(began, c.began);
    }
}

// On a line whose time for a byte is known, each answer also says by when
// its sending began: every one of its bytes came that many byte times after
// it at the earliest, the bytes of a read all by the read. Its own bytes
// only, not a line feed before it; and nothing where the byte time is not
// known.
TEST(DataAnswerReader, AnAnswerSaysByWhenItsSendingBegan)
{
    struct Sent {
        const char* what;
        std::vector<Piece> pieces;
        int64_t byteUs;
        int64_t sentBy;
    };
    const std::string scan = Scan28(7, 100);
    const Sent cases[] = {
        {"a whole scan in one read", {{scan, 5000}}, 87, 5000 - 28 * 87},
        {"its head soon, its rest read much later", {{scan.substr(0, 3), 1000}, {scan.substr(3), 900000}}, 87,
         1000 - 3 * 87},
        {"its rest read soon after its head", {{scan.substr(0, 3), 1000}, {scan.substr(3), 1100}}, 87,
         1100 - 28 * 87},
        {"a line feed before it in the same read", {{"\n" + scan, 5000}}, 87, 5000 - 28 * 87},
        {"the byte time not known", {{scan, 5000}}, 0, INT64_MAX},
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
        reader.SetTrickle(true);
        reader.SetByteUs(c.byteUs);
        int64_t last = 0;
        for (const Piece& p : c.pieces) {
            reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
            last = p.atUs;
        }
        DataAnswer a;
        ASSERT_TRUE(reader.Next(a, 1, true, last + 600000));
        EXPECT_EQ(a.kind, Kind::Scan);
        EXPECT_EQ(a.sentByUs, c.sentBy);
    }
}

// A whole scan whose values hold "*", a status and four bytes that read as
// a counter a little on from its own, another answer awaited: where the
// counter's step is known, bytes off its steps begin no answer, and the scan
// is whole; where they go on from it by whole steps they may (two answers
// cut short, closer together than the pause that ends one).
TEST(DataAnswerReader, ValuesThatReadAsACounterOffTheStepsBeginNoAnswer)
{
    // Counter 420; values 42, 0, 0, wire 2 and the rest: from the byte "*"
    // (the first value's low byte) on, a status and the counter 512.
    auto scan = [](uint32_t counter, int16_t second) {
        std::string a = Scan28(counter, 0x24);
        const int16_t values[4] = {0x002A, second, 0, 0x0002};
        for (int i = 0; i < 4; ++i) {
            a[size_t(8 + 2 * i)] = char((uint16_t(values[i]) >> 8) & 0xFF);
            a[size_t(9 + 2 * i)] = char(uint16_t(values[i]) & 0xFF);
        }
        return a;
    };
    // Where the scan came as a piece of its own, it is one answer on the
    // steps too: two answers cut short would hardly make just its length.
    struct Step {
        uint32_t step;
        bool apart; // each answer a piece of its own
        std::vector<Kind> answers;
        std::vector<uint32_t> counters;
    };
    const Step steps[] = {
        {10, false, {Kind::Scan, Kind::Scan}, {420, 430}},
        {46, false, {Kind::TooShort, Kind::Scan}, {0, 512}},
        {46, true, {Kind::Scan, Kind::Scan}, {420, 430}},
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(testing::Message() << c.step << (c.apart ? " apart" : " together"));
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
        reader.SetCounterStep(c.step);
        const std::string first = scan(420, 0);
        const std::string bytes = first + Scan28(430, 1);
        if (c.apart) {
            reader.Add(first.data(), first.size(), 1000);
            reader.Add(bytes.data() + first.size(), bytes.size() - first.size(), 1000);
        } else {
            reader.Add(bytes.data(), bytes.size(), 1000);
        }
        std::vector<Kind> kinds;
        std::vector<uint32_t> counters;
        DataAnswer a;
        int awaited = 2;
        while (awaited > 0 && reader.Next(a, awaited, true, 601000)) {
            kinds.push_back(a.kind);
            counters.push_back(a.kind == Kind::Scan ? a.counter : 0);
            --awaited;
        }
        EXPECT_EQ(kinds, c.answers);
        EXPECT_EQ(counters, c.counters);
    }
}

// A whole answer of the other form on its own, shorter or longer than this
// form's, shows a scan handed out where its status is a valid scan's in
// either form; one without valid data (a whole "no data" of this form cut
// as long, too), one cut short, or one that came behind the bytes of
// another answer shows none. The scan shown reads as that form lays it out.
TEST(DataAnswerReader, AWholeAnswerOfTheOtherFormShowsAScanHandedOut)
{
    std::string noData26 = Scan26(9, 5);
    noData26[1] = '\x40';
    std::string wholeNoData = Scan28(0, 0);
    wholeNoData[1] = '\x04';
    struct Other {
        const char* what;
        std::vector<Piece> pieces;
        int answers; // the last of them is judged
        Kind kind;
        bool shown;
        int length = 28; // the reader's form
    };
    const Other others[] = {
        {"a valid scan", {{Scan26(9, 5), 0}}, 1, Kind::OtherForm, true},
        {"a valid scan, trickling in",
         {{Scan26(9, 5).substr(0, 7), 0}, {Scan26(9, 5).substr(7), 900}},
         1,
         Kind::OtherForm,
         true},
        {"without valid data", {{noData26, 0}}, 1, Kind::OtherForm, false},
        {"a whole \"no data\" of this form, cut as long", {{wholeNoData.substr(0, 26), 0}}, 1, Kind::OtherForm, false},
        {"a scan cut short", {{Scan26(9, 5).substr(0, 20), 0}}, 1, Kind::TooShort, false},
        {"behind a whole answer", {{Scan28(8, 1) + Scan26(9, 5), 0}}, 2, Kind::OtherForm, false},
        {"a valid scan of the longer form", {{Scan28(9, 5), 0}}, 1, Kind::OtherForm, true, 26},
        {"a \"no data\" of the longer form", {{wholeNoData, 0}}, 1, Kind::OtherForm, false, 26},
    };
    for (const Other& o : others) {
        SCOPED_TRACE(o.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), o.length, 500000, 2000);
        reader.SetTrickle(true);
        for (const Piece& p : o.pieces)
            reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
        DataAnswer a;
        for (int awaited = o.answers; awaited > 0; --awaited)
            ASSERT_TRUE(reader.Next(a, awaited, true, 600000));
        EXPECT_EQ(a.kind, o.kind);
        EXPECT_EQ(a.scanShown, o.shown);
        // (And that scan's counter and values, where that form has them.)
        if (o.shown) {
            EXPECT_EQ(a.shownCounter, 9u);
            EXPECT_EQ(a.shownValues[0], 5);
            EXPECT_EQ(a.shownValues[9], 5);
        }
    }
}

// On a serial line, an answer of the 26-byte form cut by two bytes and the
// next one close behind make as many bytes as an answer of the other form
// and more: where the next one is awaited too, "*" and a status where the
// cut one ends, a counter going on from its own, end the cut one there; the
// next one is read whole. (Where none is awaited after it, the bytes are
// one answer of the other form, as before.)
TEST(DataAnswerReader, AnAnswerCutShortEndsWhereTheNextOneBeginsBeforeTheOtherFormsLength)
{
    struct Row {
        const char* what;
        int awaited;
        std::vector<Kind> answers;
        std::vector<uint32_t> counters;
    };
    const std::string bytes = Scan26(0, 1).substr(0, 24) + Scan26(5, 1);
    const Row rows[] = {
        {"the next one awaited", 2, {Kind::TooShort, Kind::Scan}, {0, 5}},
        {"none awaited after it", 1, {Kind::OtherForm}, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW2200(), 26, 500000, 4168);
        reader.SetTrickle(true);
        reader.SetCounterStep(5);
        for (size_t i = 0; i < bytes.size(); ++i)
            reader.Add(bytes.data() + i, 1, int64_t(i) * 1042);
        std::vector<Kind> kinds;
        std::vector<uint32_t> counters;
        DataAnswer a;
        int awaited = r.awaited;
        while (awaited > 0 && reader.Next(a, awaited, false, int64_t(bytes.size()) * 1042 + 600000)) {
            kinds.push_back(a.kind);
            counters.push_back(a.kind == Kind::Scan ? a.counter : 0);
            --awaited;
        }
        EXPECT_EQ(kinds, r.answers);
        EXPECT_EQ(counters, r.counters);
    }
}

// On a serial line the instrument answers in turn without a pause: an
// answer cut short by a few bytes and the error answer to the next question
// right after it. Where the error answer begins inside the awaited length
// and ends past it, it ends the cut answer (its head would make the last
// values); until its line end came, the bytes wait. An error answer that
// begins past a whole answer leaves that one whole.
TEST(DataAnswerReader, AnErrorAnswerRunningPastTheLengthEndsTheCutAnswerBeforeIt)
{
    struct Row {
        const char* what;
        bool tw2200;
        std::string bytes;
        std::vector<Kind> answers;
        std::vector<uint32_t> counters;
    };
    const std::string scan26 = Scan26(10, 1);
    const std::string scan28 = Scan28(10, 1);
    const Row rows[] = {
        {"short form cut by 3", true, scan26.substr(0, 23) + "e3\r\n", {Kind::TooShort, Kind::Refused}, {0, 0}},
        {"short form cut by 1", true, scan26.substr(0, 25) + "e3\r\n", {Kind::TooShort, Kind::Refused}, {0, 0}},
        {"short form whole", true, scan26 + "e3\r\n", {Kind::Scan, Kind::Refused}, {10, 0}},
        // (As long as the other form, it reads as that.)
        {"long form cut by 2", false, scan28.substr(0, 26) + "e03\r", {Kind::OtherForm, Kind::Refused}, {0, 0}},
        {"long form cut by 1", false, scan28.substr(0, 27) + "e03\r", {Kind::TooShort, Kind::Refused}, {0, 0}},
        {"long form whole", false, scan28 + "e03\r", {Kind::Scan, Kind::Refused}, {10, 0}},
    };
    constexpr int64_t kByteUs = 1042;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDataAnswerReader reader;
        const int length = r.tw2200 ? 26 : 28;
        reader.Start(r.tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400(), length, 500000, 4168);
        reader.SetTrickle(true);
        reader.SetCounterStep(10);
        std::vector<Kind> kinds;
        std::vector<uint32_t> counters;
        int awaited = 2;
        DataAnswer a;
        const auto take = [&](int64_t nowUs) {
            while (awaited > 0 && reader.Next(a, awaited, false, nowUs)) {
                kinds.push_back(a.kind);
                counters.push_back(a.kind == Kind::Scan ? a.counter : 0);
                --awaited;
            }
        };
        // Read as the bytes come, as the reception does.
        for (size_t i = 0; i < r.bytes.size(); ++i) {
            reader.Add(r.bytes.data() + i, 1, int64_t(i) * kByteUs);
            take(int64_t(i) * kByteUs);
        }
        take(int64_t(r.bytes.size()) * kByteUs + 600000);
        EXPECT_EQ(kinds, r.answers);
        EXPECT_EQ(counters, r.counters);
    }
}

// On a serial line two answers cut alike to half their length, the second
// (the unit's next scan) right behind the first with no pause seen between
// them, as a read that ended just as the gap did hands them over: read as
// they come, the bytes of the awaited length wait for the pause at their
// end and are two cut answers there, not one whose values hold the second
// one's head. A whole scan is read as soon as it is whole.
TEST(DataAnswerReader, TwoHalvesWithNoPauseSeenBetweenThemOnASerialLineWaitForThePauseAtTheirEnd)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<Kind> answers;
        std::vector<int> lengths;
    };
    const Row rows[] = {
        {"two halves", Scan28(8, 1).substr(0, 14) + Scan28(13, 1).substr(0, 14), {Kind::TooShort, Kind::TooShort},
         {14, 14}},
        {"a whole scan", Scan28(8, 1), {Kind::Scan}, {28}},
    };
    constexpr int64_t kByteUs = 87;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 400000, 2000);
        reader.SetTrickle(true);
        reader.SetByteUs(kByteUs);
        reader.SetCounterStep(5);
        std::vector<Kind> kinds;
        std::vector<int> lengths;
        DataAnswer a;
        const auto take = [&](int64_t nowUs) {
            while (reader.Next(a, 1, false, nowUs)) {
                kinds.push_back(a.kind);
                lengths.push_back(a.length);
            }
        };
        for (size_t i = 0; i < r.bytes.size(); ++i) {
            reader.Add(r.bytes.data() + i, 1, int64_t(i) * kByteUs);
            take(int64_t(i) * kByteUs);
        }
        // A whole scan is read the moment its last byte came.
        EXPECT_EQ(kinds.size(), r.answers.size() == 1 ? 1u : 0u);
        take(int64_t(r.bytes.size()) * kByteUs + 2000);
        EXPECT_EQ(kinds, r.answers);
        EXPECT_EQ(lengths, r.lengths);
    }
}

// Bytes that answered no question say whether the first of them began an
// answer: the head of one nobody awaited, its rest still to come on a
// serial line, or a line feed after an answer, all there is. (The first
// of those taken: the rest of that answer, taken after its head, begins
// none.)
TEST(DataAnswerReader, BytesThatAnsweredNoQuestionSayWhetherTheyBeganAnAnswer)
{
    struct Row {
        const char* what;
        std::string answered; // read as the answer to the one question put
        std::string stray;    // then come with nothing awaited, one piece
        bool dropped;         // left kept, then dropped (a connection made anew)
        size_t count;
        bool beganAnswer;
    };
    const std::string scan = Scan26(420, 42);
    const Row rows[] = {
        {"a line feed after an answer", scan, "\n", false, 1, false},
        {"the head of a scan nobody awaited", scan, "*", false, 1, true},
        {"a scan nobody awaited", "", scan, false, 26, true},
        {"an error answer nobody awaited", "", "e1\r\n", false, 4, true},
        {"bytes of that scan's rest", "", scan.substr(2, 3), false, 3, false},
        {"a scan cut short, dropped", "", "", true, 13, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW2200(), 26, 500000, 4168);
        reader.SetTrickle(true);
        DataAnswer a;
        if (!r.answered.empty()) {
            reader.Add(r.answered.data(), r.answered.size(), 1000);
            ASSERT_TRUE(reader.Next(a, 1, true, 1000 + 4168));
        }
        if (r.dropped) {
            reader.Add(scan.data(), 13, 2000);
            EXPECT_FALSE(reader.Next(a, 1, true, 2000));
            reader.Drop();
        } else {
            reader.Add(r.stray.data(), r.stray.size(), 10000);
            EXPECT_FALSE(reader.Next(a, 0, true, 10000));
        }
        EXPECT_EQ(reader.TakeStrayCount(), r.count);
        EXPECT_EQ(reader.StrayBeganAnswer(), r.beganAnswer);
        // Taken, they say nothing of the bytes that come after them.
        EXPECT_EQ(reader.TakeStrayCount(), 0u);
        EXPECT_FALSE(reader.StrayBeganAnswer());
    }
}

// The bytes kept as the run ends, before the rest of an answer of this form
// had its time to come, can be looked at as the answer of the shorter other
// form they make whole: its scan shown, where its status is a valid scan's.
// Bytes of no whole answer of that form, or "no data", show none; nor does
// anything where the other form is the longer one.
TEST(DataAnswerReader, BytesKeptAtTheEndShowTheScanOfAWholeAnswerOfTheShorterForm)
{
    std::string noData26 = Scan26(7, 3);
    noData26[1] = '\x40';
    struct Kept {
        const char* what;
        std::string bytes;
        int length; // the reader's form
        bool shown;
    };
    const Kept kept[] = {
        {"a valid scan of the shorter form", Scan26(7, 3), 28, true},
        {"the head of an answer", Scan26(7, 3).substr(0, 20), 28, false},
        {"a \"no data\" of the shorter form", noData26, 28, false},
        {"the head of an answer of the longer form", Scan28(7, 3).substr(0, 20), 26, false},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), k.length, 500000, 2000);
        reader.Add(k.bytes.data(), k.bytes.size(), 1000);
        DataAnswer a;
        ASSERT_FALSE(reader.Next(a, 1, true, 2000)); // its rest is still awaited
        EXPECT_EQ(reader.PendingOtherScan(a), k.shown);
        if (k.shown) {
            EXPECT_EQ(a.kind, Kind::OtherForm);
            EXPECT_EQ(a.shownCounter, 7u);
            EXPECT_EQ(a.shownValues[0], 3);
            EXPECT_EQ(a.atUs, 1000);
        }
    }
}
