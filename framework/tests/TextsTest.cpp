/*
 * Checks the text and number helpers: formatting and parsing of doubles under two locales,
 * rounding, binary and padded texts, bounded copies, CSV splitting, unit names, range lists and
 * the default range fields of a binary record. Most tests walk a table of cases, and SCOPED_TRACE
 * names the failing row. The C locale and the current language are shared by the whole process, so
 * tests change them through scoped objects that put the old value back on every way out, a failed
 * ASSERT or a skip included.
 */
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/GaugeworksStrings.h"
#include "framework/Texts.h"
#include "platform/core/Bytes.h"
#include "platform/core/Strings.h"
#include "platform/core/Text.h"

namespace {

// Switches the C locale for one test and restores it.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
    {
        // A null name only queries the locale. The string returned may be overwritten by the next
        // setlocale call, so it is copied into m_old before the switch.
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_old = old ? old : "C";
        // An unknown locale name returns null and leaves the current locale in force; the
        // destructor then merely sets the same locale again.
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// Sets the language for one scope. m_old is read in the initializer list, before the body changes
// the language, so the destructor restores what the caller had.
class ScopedLanguage {
public:
    explicit ScopedLanguage(platform::Language language) : m_old(platform::CurrentLanguage())
    {
        platform::SetLanguage(language);
    }
    ~ScopedLanguage() { platform::SetLanguage(m_old); }

private:
    platform::Language m_old;
};

// This has to be a macro: the ScopedLocale must live in the caller's scope, and GTEST_SKIP and
// ASSERT_EQ return from the function they stand in. The last check proves that the locale really
// has a decimal comma, without which the tests after it would prove nothing.
#define REQUIRE_COMMA_LOCALE(scoped)                                                   \
    ScopedLocale scoped("de_DE.UTF-8");                                                \
    if (!scoped.Ok())                                                                  \
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (package locales)";      \
    ASSERT_EQ(GetDecimalPointCode(), ',')

TEST(Texts, DecimalPointFollowsTheLocale)
{
    ScopedLocale c("C");
    EXPECT_EQ(GetDecimalPointCode(), '.');
    {
        // The inner block ends the German locale, so the check after it sees "C" again. Without
        // the locale installed the test returns here and that last check does not run.
        REQUIRE_COMMA_LOCALE(de);
    }
    EXPECT_EQ(GetDecimalPointCode(), '.');
}

struct FormatCase {
    double value;
    const char* format;
    const char* text;
};
// A null format acts like "%f". "%8.3f" pads -3.000 with two blanks to eight columns. In
// "value=%.1f%%;" the "%%" takes no argument, so the format still reads exactly one double. "%*f"
// would also read an int for the width and "%Lf" a long double, which is why both are refused.
const FormatCase kFormatCases[] = {
    {1.5, nullptr, "1.500000"},
    {1.25, "%.2f", "1.25"},
    {-3.0, "%8.3f", "  -3.000"},
    {1e10, "%e", "1.000000e+10"},
    {2.5, "%g", "2.5"},
    {1.5, "value=%.1f%%;", "value=1.5%;"},
    {1234567.891, "%12.4f", "1234567.8910"},
    {0.5, "%.3lf", "0.500"},
    {-0.0001, "%+.2E", "-1.00E-04"},
    // Formats that would not read exactly one double fall back to "%f".
    {1.5, "%s", "1.500000"},
    {1.5, "%d", "1.500000"},
    {1.5, "%f %f", "1.500000"},
    {1.5, "%*f", "1.500000"},
    {1.5, "%Lf", "1.500000"},
    {1.5, "%'f", "1.500000"},
    {1.5, "%99999f", "1.500000"},
    {1.5, "text", "1.500000"},
};

// Runs under whatever locale the caller has set. The expected texts hold dots only, so the same
// table catches a decimal comma that slips through from the locale.
void CheckFormats()
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.format ? c.format : "(null)");
        EXPECT_EQ(DoubleToStr(c.value, c.format), c.text);
    }
}

TEST(Texts, DoubleToStrWritesADotInEveryLocale)
{
    {
        ScopedLocale c("C");
        CheckFormats();
    }
    REQUIRE_COMMA_LOCALE(de);
    CheckFormats();
    // One digit, the decimal mark and 400 zeros make 402 characters, so a result cut to a short
    // buffer shows up in the size.
    const std::string wide = DoubleToStr(1.0, "%.400f");
    EXPECT_EQ(wide.size(), 402u) << "long texts are not cut";
    EXPECT_EQ(wide.find(','), std::string::npos);
}

// One text with the value and length expected from StrToDouble. The length counts skipped blanks
// too: "  -2.25xyz" uses 2 + 5 = 7 bytes. When no number is found, end must point at the start of
// the text, even after leading blanks.
struct ParseCase {
    const char* text;
    double value;
    int used; // bytes read; 0: nothing
};

void CheckParses(const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        char* end = nullptr;
        const double v = StrToDouble(c.text, &end);
        // Infinity needs an exact comparison: EXPECT_DOUBLE_EQ allows a distance of 4 ULPs, and
        // the largest finite double is only one away from infinity.
        if (std::isinf(c.value))
            EXPECT_EQ(v, c.value);
        else
            EXPECT_DOUBLE_EQ(v, c.value);
        EXPECT_EQ(end - c.text, c.used);
        EXPECT_EQ(StrToDouble(c.text), v) << "end is optional";
    }
}

// Rows that hold in both locales; "1,5" is missing because its result depends on the decimal mark.
// An exponent without digits is not part of the number, so "1e" reads one byte. "1e999" overflows
// and counts as nothing read, whereas a written "-inf" is accepted.
const std::vector<ParseCase> kCommonParses = {
    {"1.5", 1.5, 3},
    {"  -2.25xyz", -2.25, 7},
    {"+3", 3, 2},
    {"+-3", 0, 0},
    {"-+3", 0, 0},
    {"abc", 0, 0},
    {"", 0, 0},
    {"   ", 0, 0},
    {".", 0, 0},
    {"1e3", 1000, 3},
    {"1e", 1, 1},
    {"2.5E-1 V", 0.25, 6},
    {"1.2.3", 1.2, 3},
    {"1e999", 0, 0},
    {"-inf", -std::numeric_limits<double>::infinity(), 4},
    {"12345678901234567890", 12345678901234567890.0, 20},
    {"1 234", 1, 1},
};

TEST(Texts, StrToDoubleReadsDotsWhateverTheLocale)
{
    std::vector<ParseCase> cases = kCommonParses;
    {
        ScopedLocale c("C");
        cases.push_back({"1,5", 1, 1});
        CheckParses(cases);
        EXPECT_EQ(StrToDouble(nullptr), 0.0);
    }
    REQUIRE_COMMA_LOCALE(de);
    // Starts again from the common rows, because the row added for the "C" locale expects "1,5" to
    // stop at the comma and would contradict the next one.
    cases = kCommonParses;
    cases.push_back({"1,5", 1.5, 3});
    cases.push_back({"-0,125;", -0.125, 6});
    // With a decimal comma both marks are accepted, but only one per number: the second mark ends
    // it, so "1.5,2" and "1,5.2" both give 1.5 after three bytes.
    cases.push_back({"1.5,2", 1.5, 3});
    cases.push_back({"1,5.2", 1.5, 3});
    CheckParses(cases);
}

TEST(Texts, RoundFractionPartRoundsHalvesAwayFromZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        int digits;
        double expected;
    };
    // Negative digits round to the left of the point: 1250 with -2 becomes 1300, and 1234.5
    // becomes 1200. The halves used, such as 0.125 and 2.5, are exact in binary, so they test the
    // tie rule and not a representation error. The smallest int is included because negating it
    // overflows.
    const Case cases[] = {
        {-1.25, 1, -1.3},
        {1.25, 1, 1.3},
        {1234.5, -2, 1200},
        {1250, -2, 1300},
        {-1250, -2, -1300},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {0.125, 2, 0.13},
        {1.23456, 18, 1.23456},
        // No fraction to round, or a scale out of range: x as it is.
        {1e300, 2, 1e300},
        {-9.5e18, 0, -9.5e18},
        {9.3e18, 0, 9.3e18},
        {1.5, 19, 1.5},
        {1.5, 400, 1.5},
        {1.5, -400, 1.5},
        {1.5, std::numeric_limits<int>::min(), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " digits " + std::to_string(c.digits));
        EXPECT_DOUBLE_EQ(RoundFractionPart(c.x, c.digits), c.expected);
    }
    // NaN compares unequal even to itself, so it cannot be a row of the table and is tested with
    // isnan.
    EXPECT_TRUE(std::isnan(RoundFractionPart(nan, 2)));
    EXPECT_TRUE(std::isinf(RoundFractionPart(std::numeric_limits<double>::infinity(), 2)));
}

TEST(Texts, DropSignOfZeroLeavesTheSignOnlyOnNumbersThatShowOne)
{
    const struct {
        const char* text;
        // When set, a blank takes the place of the dropped minus sign so that columns stay
        // aligned: "-0.0000" becomes " 0.0000", seven characters before and after. When clear, the
        // text gets one character shorter.
        bool keepWidth;
        const char* shown;
    } cases[] = {
        {"-0.0000", false, "0.0000"},
        {"-0.0000", true, " 0.0000"},
        {"-0,00", false, "0,00"},   // the locale's decimal mark
        {" -0", true, "  0"},
        {"-0", false, "0"},
        {"-0.000000e+00", false, "0.000000e+00"},
        {"-0.0001", false, "-0.0001"},
        {"-1.0e-05", false, "-1.0e-05"},
        {"-10.00", true, "-10.00"},
        {"0.0000", false, "0.0000"},
        {" 0.00", true, " 0.00"},
        {"-", false, "-"},             // no digit: not a number
        {"-.", false, "-."},
        {"-0.00V", false, "-0.00V"},   // not a number's text alone
        {"", false, ""},
        {"NO DATA", true, "NO DATA"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(DropSignOfZero(text, c.keepWidth), c.shown) << '"' << c.text << '"';
    }
}

TEST(Texts, BinaryTextsTakeTheTopDigits)
{
    // The second argument counts digits from the top bit down, and a third argument of 1 drops the
    // leading zeros. A zero value has no digit left then and gives an empty text.
    EXPECT_EQ(DWordToBinStr(5, 32, 1), "101");
    EXPECT_EQ(DWordToBinStr(0, 8, 1), "");
    EXPECT_EQ(DWordToBinStr(0x80000000u, 1, 1), "1");
    EXPECT_EQ(DWordToBinStr(5, 32, 0), std::string(29, '0') + "101");
    // The byte 5 is 00000101 and its top four digits are 0000; the low bits do not appear.
    EXPECT_EQ(ByteToBinStr(5, 4, 0), "0000");
    EXPECT_EQ(ByteToBinStr(5, 8, 0), "00000101");
    EXPECT_EQ(ByteToBinStr(5, 8, 1), "101");
    // A count above the width of the type is capped: 20 digits of a byte give eight. Zero and
    // negative counts give an empty text.
    EXPECT_EQ(ByteToBinStr(0xFF, 20, 0), "11111111");
    EXPECT_EQ(ByteToBinStr(1, 0, 0), "");
    EXPECT_EQ(ByteToBinStr(1, -3, 0), "");
    EXPECT_EQ(WordToBinStr(0x8001, 16, 0), "1000000000000001");
    // 0x0101 is 0000000100000001. Its top twelve digits are 000000010000, and without the leading
    // zeros 10000 remains.
    EXPECT_EQ(WordToBinStr(0x0101, 12, 1), "10000");
}

TEST(Texts, AddStringPadsToTheColumn)
{
    struct Case {
        std::string s;
        int width;
        const char* t;
        std::string expected;
    };
    // The width is the column, counted from 1, where the added text starts. "ab" with 6 gets three
    // blanks, so X stands in column 6. A string that already reaches the column gets no blank and
    // is not cut.
    const Case cases[] = {
        {"ab", 6, "X", "ab   X"},
        {"abcdef", 3, "X", "abcdefX"},
        {"", 1, "X", "X"},
        {"", 0, "X", "X"},
        {"", -5, "X", "X"},
        {"標準", 6, "X", "標準 X"}, // two columns per full-width character
        {"ｿ", 4, "X", "ｿ  X"},     // one per half-width katakana
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        // AddString changes its first argument in place, so each row works on a copy.
        std::string s = c.s;
        AddString(s, c.width, c.t);
        EXPECT_EQ(s, c.expected);
    }
}

TEST(Texts, MbStrNCpyNeverSplitsADoubleByteCharacter)
{
    const char* aiu = "\x82\xA0\x82\xA2"; // two double-byte characters
    struct Case {
        const char* in;
        int size;
        std::string expected;
    };
    // The size includes the terminator. With 4 there is room for three bytes: the first character
    // takes two, and the second would need bytes three and four, so it is left out whole. Size 5
    // holds both.
    const Case cases[] = {
        {aiu, 4, "\x82\xA0"},
        {aiu, 5, aiu},
        {aiu, 2, ""},
        {aiu, 1, ""},
        {"ab\x82\xA0", 4, "ab"},
        {"ab\x82\xA0", 5, "ab\x82\xA0"},
        {"abcdef", 4, "abc"},
        {"a\x82", 10, "a"}, // a lead byte without its trail byte
        {"\xB1\xB2", 2, "\xB1"}, // half-width katakana are single bytes
        {nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char out[16];
        std::memset(out, '#', sizeof(out));
        MB_StrNCpy(out, c.in, c.size);
        EXPECT_EQ(std::string(out), c.expected);
        // The index is one past the terminator. The byte there must still be '#', even when the
        // size allows more, so the copy may not fill the rest of the buffer with zeros as strncpy
        // does.
        EXPECT_EQ(out[c.expected.size() + 1], '#') << "nothing written after the terminator";
    }
    char untouched = '#';
    MB_StrNCpy(&untouched, "abc", 0);
    EXPECT_EQ(untouched, '#') << "size 0 leaves the buffer alone";
}

// Splits a line the way a reader loops over it.
template <typename Next>
std::vector<std::string> SplitAll(const char* line, int size, Next next)
{
    std::vector<std::string> fields;
    const char* p = line;
    // The limit ends the test with a failure if a splitter stops advancing; otherwise the loop
    // would never finish.
    for (int guard = 0; guard < 100; ++guard) {
        // The buffer is four bytes larger than the splitter is told, so a text slightly too long
        // stays inside the vector and fails the length check instead of damaging memory.
        std::vector<char> out(size_t(size) + 4, '#');
        const char* after = next(p, out.data(), size);
        EXPECT_LT(std::strlen(out.data()), size_t(size)) << "room for the terminator";
        fields.emplace_back(out.data());
        // The end of the line is tested after a field is stored. An empty line therefore gives one
        // empty field, and "abc," gives only "abc", with no empty field after the last separator.
        if (*after == '\0')
            return fields;
        EXPECT_GT(after, p) << "every call moves on";
        p = after;
    }
    ADD_FAILURE() << "no end of line";
    return fields;
}

using Fields = std::vector<std::string>;

TEST(Texts, CsvGetItemSplitsAtTheSeparator)
{
    struct Case {
        const char* line;
        int size;
        char separator;
        Fields fields;
    };
    // A separator of 0 means the comma. In "abcdef,g" with size 4 the first call copies three
    // bytes and leaves the pointer at "def"; the second call copies those and consumes the comma,
    // so no empty field appears between "def" and "g".
    const Case cases[] = {
        {"a,b,c", 16, 0, {"a", "b", "c"}},
        {"a,,b", 16, ',', {"a", "", "b"}},
        {"a\tb,c", 16, '\t', {"a", "b,c"}},
        {"", 16, 0, {""}},
        {"abc,", 16, 0, {"abc"}},
        {"abcd,e", 5, 0, {"abcd", "e"}},           // exactly size - 1: the separator is consumed
        {"abcdef,g", 4, 0, {"abc", "def", "g"}},   // over-long: the rest comes next
        {"a\xC3\xA9,b", 3, 0, {"a", "\xC3\xA9", "b"}}, // never half a UTF-8 character
        {"\"a,b\"", 16, 0, {"\"a", "b\""}},         // no quoting here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitAll(c.line, c.size,
                           [&](const char* p, char* out, int size) { return CsvGetItem(p, out, size, c.separator); }),
                  c.fields);
    }
    char out[4] = "###";
    // A writable line gives back a writable pointer, here two bytes on: past the field and its
    // separator.
    char line[] = "x,y";
    char* next = CsvGetItem(line, out, sizeof(out));
    EXPECT_EQ(next, line + 2);
    EXPECT_STREQ(out, "x");
}

TEST(Texts, CsvGetItem2HandlesQuotesBlanksAndDefaults)
{
    struct Case {
        const char* line;
        int size;
        // Replaces an empty field, also one written as an empty pair of quotes; null leaves the
        // field empty.
        const char* def;
        char separator;
        Fields fields;
    };
    // Blanks before a field are dropped, but those after an unquoted one are kept, as in "a ".
    // Inside quotes a separator is plain text and a doubled quote stands for one. Unlike with
    // CsvGetItem, the rest of an over-long field is thrown away: with size 4, "abcdefgh,z" gives
    // "abc" and then "z".
    const Case cases[] = {
        {"1,\"x,\"\"y\"\"\",3", 32, nullptr, 0, {"1", "x,\"y\"", "3"}},
        {"  a , b", 32, nullptr, 0, {"a ", "b"}},
        {"\t a,b", 32, nullptr, 0, {"a", "b"}},
        {"\"quoted\"\r\n", 32, nullptr, 0, {"quoted"}},
        {"\"last\"", 32, nullptr, 0, {"last"}},
        {"\"q\"  ,next", 32, nullptr, 0, {"q", "next"}},
        {"\"ab\"cd\",e", 32, nullptr, 0, {"ab\"cd", "e"}}, // a quote inside is kept
        {"\"a,b", 32, nullptr, 0, {"a,b"}},                // unclosed: to the end of the line
        {"a\tb", 32, nullptr, '\t', {"a", "b"}},
        {"\ta\tb", 32, nullptr, '\t', {"", "a", "b"}},     // tabs are not blanks then
        {"\"x\ty\"\tz", 32, nullptr, '\t', {"x\ty", "z"}},
        {"a;b", 32, nullptr, ';', {"a", "b"}},
        {",x,\"\",", 32, "0", 0, {"0", "x", "0"}},
        {"", 32, "0", 0, {"0"}},
        {"abcdefgh,z", 4, nullptr, 0, {"abc", "z"}},       // over-long: cut, the rest skipped
        {"\"abc\"\"def\",z", 4, nullptr, 0, {"abc", "z"}},
        {",z", 3, "12345", 0, {"12", "z"}},                // the default is cut too
        {"\xC3\xA9\xC3\xA9,z", 4, nullptr, 0, {"\xC3\xA9", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitAll(c.line, c.size,
                           [&](const char* p, char* out, int size) {
                               return CsvGetItem2(p, out, size, c.def, c.separator);
                           }),
                  c.fields);
    }
    char out[8] = "#######";
    // A null line returns null but still writes an empty text, so the caller can read the buffer
    // either way.
    EXPECT_EQ(CsvGetItem2(static_cast<const char*>(nullptr), out, 8), nullptr);
    EXPECT_STREQ(out, "");
}

TEST(Texts, UnitTextsInEnglishAndJapanese)
{
    struct Case {
        // The high 16 bits choose the prefix and the low 16 bits the unit. 65537 is 0x10001,
        // prefix 1 and unit 1, hence "mV"; 0x2000C is prefix 2 and unit 12, hence "kOHM". Each
        // half is looked up alone, so 0x10010 shows its prefix although unit 16 is unknown.
        int32_t code;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {65537, "mV", "mV"},
        {-1, "", ""},
        {3, "G", "G"},
        {0, "Standard", "標準"},
        {4, "ue", "με"},
        {5, "C", "℃"},
        {6, "F", "°F"},
        {12, "OHM", "Ω"},
        {15, "gf/cm^2", "gf/cm^2"},
        {0x20001, "kV", "kV"},
        {0x2000C, "kOHM", "kΩ"},
        {0x30001, "V", "V"},   // unknown prefix: no prefix text
        {16, "", ""},          // unknown unit
        {0x10010, "m", "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        {
            // The inner block ends the English scope before the Japanese one begins, so both save
            // and restore the same language and nothing carries over to the next row.
            ScopedLanguage en(platform::Language::English);
            EXPECT_EQ(GetUnitStr(c.code), c.english);
        }
        ScopedLanguage ja(platform::Language::Japanese);
        EXPECT_EQ(GetUnitStr(c.code), c.japanese);
    }
    // The Japanese texts fit the instruments' code page.
    for (const char* ja : {"標準", "με", "℃", "°F", "Ω"})
        EXPECT_EQ(platform::Utf8ToCp932(ja).find('?'), std::string::npos) << ja;
}

TEST(Texts, StandardUnitsAndInterfaceNames)
{
    // Covers two codes on either side of the valid range 0 to 8. The code 65536 tested afterwards
    // is unit 0 with a prefix, which shows that the whole code is compared and not just its low
    // half.
    for (int32_t code = -2; code <= 10; ++code)
        EXPECT_EQ(IsStandardUnit(code), code >= 0 && code <= 8 ? 1 : 0) << code;
    EXPECT_EQ(IsStandardUnit(65536), 0);

    const char* names[] = {"LAN", "RS232C", "USB", "IEEE1394", "PCI"};
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(GetIFTypeStr(type), names[type]);
    EXPECT_EQ(GetIFTypeStr(-1), "");
    EXPECT_EQ(GetIFTypeStr(5), "");
}

TEST(Texts, LoadStringExReadsAModulesTable)
{
    // The texts depend on the current language, so it is fixed before any are compared.
    ScopedLanguage en(platform::Language::English);
    EXPECT_EQ(LoadStringEx(kGaugeworksModule, IDS_SOCKET_INIT_FAILED), "Windows socket initialization failed");
    EXPECT_EQ(LoadStringEx(kGaugeworksModule, IDS_UNIT_MILLIVOLT), "mV");
    EXPECT_EQ(LoadStringEx(kGaugeworksModule, 99999), "");
    EXPECT_EQ(LoadStringEx("NoSuchModule", IDS_UNIT_VOLT), "");
    EXPECT_EQ(GetNumericLocale(), "");
}

TEST(Texts, RangeHelpers)
{
    const double vib[] = {5000, 2000, 1000, 500, 200, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetVibRangePara(i), vib[i]);
    EXPECT_EQ(GetVibRangePara(-1), 0.0);
    EXPECT_EQ(GetVibRangePara(6), 0.0);

    double out[8] = {};
    // Starts with all bits set, so a call that never writes the mask fails the comparison.
    int32_t mask = -1;
    // With a last argument of 1, values from 1000 up are divided by 1000 and their bit is set in
    // the mask: 5000, 2000 and 1000 become 5, 2 and 1 and set bits 0 to 2. With 0 the values stay
    // as they are and the mask is 0.
    ASSERT_EQ(GetRangeList(0, 1.0, 0, 0, 6, out, mask, 1), 6);
    EXPECT_EQ(mask, 0b111);
    const double scaled[] = {5, 2, 1, 500, 200, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(out[i], scaled[i]) << i;

    ASSERT_EQ(GetRangeList(0, 1.0, 0, 0, 8, out, mask, 0), 6);
    EXPECT_EQ(mask, 0);
    EXPECT_DOUBLE_EQ(out[0], 5000);

    // Here the third and fourth arguments divide the range: 5000 / (2 * 5) = 500 and 100 / 10 =
    // 10. The 99.0 has no influence. No result reaches 1000, so the mask is 0.
    ASSERT_EQ(GetRangeList(1, 99.0, 2.0, 5.0, 6, out, mask, 1), 6);
    EXPECT_EQ(mask, 0);
    EXPECT_DOUBLE_EQ(out[0], 500);
    EXPECT_DOUBLE_EQ(out[5], 10);

    // A zero divisor gives a list of zeros and still returns 6, so the caller gets neither
    // infinities nor an error.
    ASSERT_EQ(GetRangeList(1, 1.0, 0.0, 5.0, 6, out, mask, 1), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], 0.0);

    // A count below six is refused, while the count of 8 above was accepted and filled six
    // entries.
    EXPECT_EQ(GetRangeList(0, 1.0, 0, 0, 5, out, mask, 1), -1);
    EXPECT_EQ(GetRangeList(2, 1.0, 0, 0, 6, out, mask, 1), -1);
    EXPECT_EQ(GetRangeList(0, 1.0, 0, 0, 6, nullptr, mask, 1), -1);
}

TEST(Texts, PhysicalConversionBetweenPointsAndGainOffset)
{
    double a = 0, b = 0;
    // The arguments are x1, x2, y1, y2. The gain is (25 - 5) / (10 - 0) = 2 and the offset 5 - 2 *
    // 0 = 5.
    PhysConv_InOutToAB(10, 0, 25, 5, a, b);
    EXPECT_DOUBLE_EQ(a, 2);
    EXPECT_DOUBLE_EQ(b, 5);
    PhysConv_InOutToAB(1, 3, 4, 10, a, b);
    EXPECT_DOUBLE_EQ(a, 3);
    EXPECT_DOUBLE_EQ(b, 1);
    // Equal x values define no line. Both results become 0, and since a and b still held 3 and 1,
    // the call must have written them.
    PhysConv_InOutToAB(2, 2, 4, 10, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The way back uses the fixed points x = 10 and x = 0: 2 * 10 + 5 = 25 and 5. Feeding them
    // into the first function must return the same gain and offset.
    PhysConv_ABToInOut(2, 5, x1, x2, y1, y2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(x2, 0);
    EXPECT_DOUBLE_EQ(y1, 25);
    EXPECT_DOUBLE_EQ(y2, 5);
    PhysConv_InOutToAB(x1, x2, y1, y2, a, b);
    EXPECT_DOUBLE_EQ(a, 2);
    EXPECT_DOUBLE_EQ(b, 5);
}

TEST(Texts, DefaultRangeValuesByTypeAndRange)
{
    using namespace ampinf;
    struct Case {
        int32_t type;
        int32_t range;
        int result;
        double r;
        double lower;
        int32_t unitCode;
        // Null marks a row the function refuses; the whole record is then compared with its
        // earlier bytes.
        const char* unit;
    };
    const Case cases[] = {
        {-2, 0, 1, 1, 0, -1, ""},
        {-1, 99, 1, 1, 0, -1, ""},
        {5, 3, 1, 1, 0, -1, ""},
        {2, 1, 1, 500, -500, 0x10000, "V"},
        {6, 9, 1, 1, -1, 0x10000, "V"},
        {7, 10, 1, 500, -500, 0, "mV"},
        {8, 4, 1, 50, 0, 0x10000, "V"}, // type 8 starts at 0
        {9, 13, 1, 0, 0, 0, "mV"},
        {10, 18, 1, 1, -1, 0, "mV"},
        {12, 11, 1, 200, -200, 0, "mV"},
        // Left as they are.
        {2, 0, 0, 0, 0, 0, nullptr},
        {2, 19, 0, 0, 0, 0, nullptr},
        {12, -1, 0, 0, 0, 0, nullptr},
        {0, 1, 0, 0, 0, 0, nullptr},
        {11, 1, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " range " + std::to_string(c.range));
        // A non-zero fill makes a stray write visible, even one that only stores zeros. The copy
        // used for comparison is taken after type and range are set, so it differs from the result
        // only by what the function writes.
        std::vector<uint8_t> rec(kSize, 0xA5);
        platform::PutI32LE(rec.data() + kAmpType, c.type);
        platform::PutI32LE(rec.data() + kRangeIndex, c.range);
        const std::vector<uint8_t> before = rec;
        ASSERT_EQ(SetDeafultRangeValues(rec.data()), c.result);
        if (!c.unit) {
            EXPECT_EQ(rec, before) << "the record is left unchanged";
            continue;
        }
        const uint8_t* p = rec.data();
        EXPECT_EQ(platform::GetF64LE(p + kScaleX1), c.r);
        EXPECT_EQ(platform::GetF64LE(p + kScaleX2), 0.0);
        EXPECT_EQ(platform::GetF64LE(p + kScaleY1), c.r);
        EXPECT_EQ(platform::GetF64LE(p + kScaleY2), 0.0);
        EXPECT_EQ(platform::GetF64LE(p + kDispUpper), c.r);
        EXPECT_EQ(platform::GetF64LE(p + kDispLower), c.lower);
        // -0.0 equals 0.0 in the check above, so the sign bit is tested apart. Type 9 with range
        // 13 has an upper limit of 0, where simple negation would give -0.
        EXPECT_FALSE(std::signbit(platform::GetF64LE(p + kDispLower)) && c.lower == 0) << "no -0";
        EXPECT_EQ(platform::GetI32LE(p + kUnitCode), c.unitCode);
        EXPECT_EQ(platform::GetCp932Field(p + kUserUnit, kUserUnitSize), c.unit);
        // Nothing outside the fields it sets is touched.
        for (size_t i = 0; i < kSize; ++i) {
            // The three spans run from the first to the last byte of neighbouring fields; 8 is the
            // size of a double. They rely on the order of the offsets in the record.
            const bool field = (i >= kScaleX1 && i < kScaleY2 + 8) || (i >= kDispUpper && i < kDispLower + 8)
                               || (i >= kUnitCode && i < kUserUnit + kUserUnitSize);
            if (!field && rec[i] != before[i]) {
                ADD_FAILURE() << "byte " << i << " changed";
                // One changed byte is enough to fail, and stopping there keeps a large stray write
                // from flooding the output.
                break;
            }
        }
    }
    EXPECT_EQ(SetDeafultRangeValues(nullptr), 0);
}

} // namespace
