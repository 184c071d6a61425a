#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

struct Cp932Pair {
    const char* utf8;
    const char* cp932;
};

// Texts the instruments and stored records really carry, with their CP932 bytes.
const Cp932Pair kPairs[] = {
    {"Windows ｿｹｯﾄの初期化に失敗しました。",
     "Windows \xBF\xB9\xAF\xC4\x82\xCC\x8F\x89\x8A\xFA\x89\xBB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5"
     "\x82\xBD\x81\x42"},
    {"℃", "\x81\x8E"},
    {"Ω", "\x83\xB6"},
    {"με", "\x83\xCA\x83\xC3"},
    {"°F", "\x81\x8B" "F"},
    {"標準", "\x95\x57\x8F\x80"},
    {"①②", "\x87\x40\x87\x41"},        // NEC special characters
    {"ⅰ", "\xFA\x40"},                  // IBM extension
    {"ﾃﾞｰﾀ", "\xC3\xDE\xB0\xC0"},       // half-width katakana are single bytes
    {"ソ\\表", "\x83\x5C\x5C\x95\x5C"}, // 0x5C as trail byte and as itself
    {"plain ASCII 1.5 V", "plain ASCII 1.5 V"},
    {"", ""},
};

} // namespace

TEST(TextCp932, KnownTextsConvertBothWays)
{
    for (const Cp932Pair& p : kPairs) {
        SCOPED_TRACE(p.utf8);
        EXPECT_EQ(Hex(Utf8ToCp932(p.utf8)), Hex(p.cp932));
        EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8);
    }
}

TEST(TextCp932, DuplicateCodesOfTheExtensionsKeepTheCharacter)
{
    // 0xED40 (NEC-selected IBM extension) and 0xFA5C are the same character;
    // the text survives although the bytes come back as the IBM code.
    const std::string text = Cp932ToUtf8("\xED\x40");
    EXPECT_EQ(text, "纊");
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(text)), text);
}

TEST(TextCp932, UndecodableBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string cp932;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x81", kFffd},                       // lone lead byte at the end
        {"ab\x82", "ab" + kFffd},              // text cut inside a character
        {"A\x81\nB", "A" + kFffd + "\nB"},     // a byte that cannot follow the lead is kept
        {"\x85\x40" "x", kFffd + "x"},         // an unassigned pair is one character
        {"\x80", kFffd},                       // never a CP932 byte
        {"\xFD\xFE\xFF", kFffd + kFffd + kFffd},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.cp932));
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    }
}

TEST(TextCp932, CharactersCp932LacksBecomeQuestionMarks)
{
    struct Case {
        std::string utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"€", "?"},
        {"a😀b", "a?b"},
        {"한글", "??"},
        {"\xC3\x28", "?("},           // broken UTF-8
        {"x\xE3\x81", "x??"},         // UTF-8 cut inside a character
        {"\xED\xA0\x80", "???"},      // an encoded surrogate is no character
        {"〜", "\x81\x60"},           // the wave dash typed on Linux is CP932's
        {"µ", "\x83\xCA"},            // micro sign as CP932's mu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.utf8));
        EXPECT_EQ(Hex(Utf8ToCp932(c.utf8)), Hex(c.cp932));
    }
}

TEST(TextCp932, FitLengthNeverSplitsACharacter)
{
    // 'a', half-width 'ｱ', '漢' (2 bytes), 'b', '字' (2 bytes)
    const std::string text = "a\xB1\x8A\xBF" "b\x8E\x9A";
    const size_t expected[] = {0, 1, 2, 2, 4, 5, 5, 7, 7};
    for (size_t limit = 0; limit < std::size(expected); ++limit) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(Cp932FitLength(text, limit), expected[limit]);
    }
    EXPECT_EQ(Cp932FitLength(text, 1000), 7u);
    // A lead byte without its second byte is half a character and left out.
    EXPECT_EQ(Cp932FitLength("a\x81", 5), 1u);
    EXPECT_EQ(Cp932FitLength("\x81\x40\x81", 3), 2u);
}

TEST(TextCp932, FieldsAreCutAtCharactersAndPadded)
{
    const std::string text = "ｿｹｯﾄの初期化"; // 4 single bytes, then 4 double-byte characters: 12 bytes
    struct Case {
        size_t fieldSize;
        size_t kept;
        bool whole;
    };
    const Case cases[] = {
        {13, 12, true}, {12, 10, false}, {11, 10, false}, {6, 4, false}, {5, 4, false}, {2, 1, false}, {1, 0, false},
    };
    const std::string cp932 = Utf8ToCp932(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldSize);
        std::vector<uint8_t> field(c.fieldSize + 4, 0xCC);
        EXPECT_EQ(PutCp932Field(field.data(), c.fieldSize, text), c.whole);
        EXPECT_EQ(std::string(RawField(field.data(), c.fieldSize)), cp932.substr(0, c.kept));
        for (size_t i = c.kept; i < c.fieldSize; ++i)
            EXPECT_EQ(field[i], 0) << "byte " << i << " not padded";
        EXPECT_EQ(field[c.fieldSize], 0xCC) << "wrote behind the field";
        EXPECT_EQ(GetCp932Field(field.data(), c.fieldSize), Cp932ToUtf8(cp932.substr(0, c.kept)));
    }
}

TEST(TextCp932, FieldWithoutTerminatorIsReadToItsEnd)
{
    const uint8_t full[4] = {0x83, 0xB6, 'A', 'B'};
    EXPECT_EQ(GetCp932Field(full, sizeof full), "ΩAB");
    const uint8_t shortText[6] = {'O', 'K', 0, 'x', 'y', 0};
    EXPECT_EQ(RawField(shortText, sizeof shortText), "OK");
}

TEST(TextCp932, Utf8Validation)
{
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ascii", true},
        {"日本語 ﾃﾞｰﾀ", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE3\x81", false},         // cut short
        {"\x83\xB6", false},         // CP932 'Ω'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text));
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

TEST(TextCp932, TextFilesAreUtf8WhenValidElseCp932)
{
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFtime,℃\n"), "time,℃\n");
    EXPECT_EQ(DecodeTextFile("time,℃\n"), "time,℃\n");
    EXPECT_EQ(DecodeTextFile("time,\x81\x8E\n"), "time,℃\n");
    // With the mark the file is UTF-8: a bad byte is damage, not CP932.
    EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" "a\x81" "b"), "a" + kFffd + "b");
    EXPECT_EQ(DecodeTextFile(""), "");
}

TEST(TextCp932, ThreadsConvertIndependently)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                for (const Cp932Pair& p : kPairs) {
                    if (Utf8ToCp932(p.utf8) != p.cp932 || Cp932ToUtf8(p.cp932) != p.utf8)
                        ++failures;
                }
                // A failed conversion in the middle must not leave state behind.
                if (Cp932ToUtf8("\x85\x40\x82\xA0") != kFffd + "あ")
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Text, TrimBlanksAtBothEnds)
{
    EXPECT_EQ(platform::TrimBlanks("  20 mm\t"), "20 mm");
    EXPECT_EQ(platform::TrimBlanks("\t \t"), "");
    EXPECT_EQ(platform::TrimBlanks(""), "");
    EXPECT_EQ(platform::TrimBlanks("a b"), "a b");
    EXPECT_EQ(platform::TrimBlanks(" x\n"), "x\n") << "only blanks and tabs";
}
