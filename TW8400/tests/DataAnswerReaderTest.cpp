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
};

} // namespace

TEST(DataAnswerReader, CutsTheLineIntoAnswers)
{
    const std::string scan = Scan28(7, 100);
    const std::string noData = std::string("*\x04\x00\r", 4);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataAnswerReader reader;
        reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
        reader.SetTrickle(c.serial);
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

// An answer's first byte came with the piece that brought it: where the
// answer before ended in that piece, or a line feed came before it, not
// with the first piece of the bytes kept.
TEST(DataAnswerReader, TellsWhenAnAnswersFirstByteCame)
{
    const std::string a = Scan28(7, 1);
    const std::string b = Scan28(8, 2);
    CDataAnswerReader reader;
    reader.Start(CInstrumentModel::TW8400(), 28, 500000, 2000);
    const Piece pieces[] = {{"\n", 50}, {a.substr(0, 10), 100}, {a.substr(10) + b.substr(0, 5), 400}, {b.substr(5), 900}};
    for (const Piece& p : pieces)
        reader.Add(p.bytes.data(), p.bytes.size(), p.atUs);
    DataAnswer first;
    DataAnswer second;
    ASSERT_TRUE(reader.Next(first, 2, false, 600000));
    ASSERT_TRUE(reader.Next(second, 1, false, 600000));
    EXPECT_EQ(first.counter, 7u);
    EXPECT_EQ(first.firstAtUs, 100);
    EXPECT_EQ(second.counter, 8u);
    EXPECT_EQ(second.firstAtUs, 400);
    EXPECT_EQ(second.atUs, 900);
}
