// The CSV number texts equal what printf's "%.Nf" writes in the C locale,
// for values of every kind, and in a decimal-comma locale with the comma as
// the mark; integers what "%lld" writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/export/CsvText.h"
#include "framework/CsvReader.h"

namespace {

std::string Printf(double v, int precision, int width)
{
    char text[512];
    std::snprintf(text, sizeof text, "%*.*f", width, precision, v);
    return text;
}

std::string Ours(double v, int precision, int width = 0, char mark = '.')
{
    std::string out = "x";
    csvtext::AppendFixed(out, v, precision, width, mark);
    return out.substr(1);
}

TEST(CsvText, FixedTextsArePrintfsForEveryKindOfValue)
{
    const double kinds[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.0000005, 0.0000015, 0.0000025, -0.0000005, 1e-7, -1e-7,
                            0.1, 0.2, 0.3, 2.675, 1.0005, 123456.7890125, -98765.4321, 8.0e6, 8.7e6, 9.0e6, 1e12,
                            -1e15, 1e300, -1e300, DBL_MIN, DBL_TRUE_MIN, DBL_MAX, -DBL_MAX, 4503599627370495.5,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::nan(""), -std::nan("")};
    for (double v : kinds)
        for (int precision : {0, 1, 3, 6, 9})
            for (int width : {0, 7})
                EXPECT_EQ(Ours(v, precision, width), Printf(v, precision, width))
                    << v << " precision " << precision << " width " << width;
}

TEST(CsvText, FixedTextsArePrintfsForManyRandomValues)
{
    std::mt19937_64 rng(20240605);
    std::uniform_real_distribution<double> small(-10000.0, 10000.0);
    std::uniform_int_distribution<int64_t> ticks(-20000000000LL, 20000000000LL);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 200000; ++i) {
        // Plain values, values on the decimal grid and its halves (where a
        // shortcut would round wrongly first), and any bit pattern at all.
        double v = small(rng);
        const int precision = i % 2 ? 6 : 3;
        const double grid = double(ticks(rng)) / (precision == 6 ? 2e6 : 2e3);
        uint64_t b = bits(rng);
        double any = 0.0;
        std::memcpy(&any, &b, sizeof any);
        for (double x : {v, grid, any}) {
            const std::string want = Printf(x, precision, 0);
            if (Ours(x, precision) != want) {
                ADD_FAILURE() << x << " precision " << precision << ": " << Ours(x, precision) << " vs " << want;
                return;
            }
        }
    }
}

// For people the numbers carry the locale's decimal mark, and the separator
// is one that locale's spreadsheets split on; with a decimal comma the texts
// are printf's of that locale.
TEST(CsvText, TextsForPeopleFollowTheLocale)
{
    using csvtext::CsvStyle;
    EXPECT_EQ(CsvStyle::ForPeople().separator, ',');
    EXPECT_EQ(CsvStyle::ForPeople().mark, '.');
    EXPECT_EQ(CsvStyle::ForPeople(true).separator, '\t');

    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    const CsvStyle comma = CsvStyle::ForPeople();
    const CsvStyle tab = CsvStyle::ForPeople(true);
    std::vector<std::pair<std::string, std::string>> texts;
    for (double v : {0.0, -0.0, 1.5, -2.675, 123456.7890125, 0.0000005, 1e300, -DBL_MAX,
                     std::numeric_limits<double>::infinity()})
        for (int precision : {0, 3, 6})
            texts.emplace_back(Ours(v, precision, 7, comma.mark), Printf(v, precision, 7));
    std::setlocale(LC_NUMERIC, previous.c_str());

    EXPECT_EQ(comma.separator, ';');
    EXPECT_EQ(comma.mark, ',');
    EXPECT_EQ(tab.separator, '\t');
    EXPECT_EQ(tab.mark, ',');
    for (const auto& [ours, printf] : texts)
        EXPECT_EQ(ours, printf);
    // Files the program reads back keep '.' under any locale.
    EXPECT_EQ(Ours(1.5, 3), "1.500");
}

TEST(CsvText, IntegersArePrintfs)
{
    for (int64_t v : {int64_t(0), int64_t(-1), int64_t(9), INT64_MAX, INT64_MIN}) {
        std::string out;
        csvtext::AppendInt(out, v);
        EXPECT_EQ(out, std::to_string(v));
    }
}

TEST(CsvText, TextFieldsAreQuotedOnlyWhereASpreadsheetWouldSplitThem)
{
    struct Case {
        const char* text;
        char separator;
        const char* written;
    } cases[] = {
        {"CH1", ',', "CH1"},
        {"", ',', ""},
        {"1,2345", ';', "1,2345"},
        {"a,b", ',', "\"a,b\""},
        {"a;b", ';', "\"a;b\""},
        {"a;b", ',', "a;b"},
        {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
        {"two\nlines", ',', "\"two\nlines\""},
        {"tab\there", '\t', "\"tab\there\""},
        {"温度,℃", ',', "\"温度,℃\""},
    };
    for (const Case& c : cases) {
        std::string out;
        csvtext::AppendTextField(out, c.text, c.separator);
        EXPECT_EQ(out, c.written) << c.text;
    }
    // A line of such fields reads back field for field.
    const std::vector<std::string> fields = {"Sheet;1", "x\"y", "plain", "1,5"};
    const std::string line = csvtext::TextLine(fields, ';');
    ASSERT_EQ(line.back(), '\n');
    std::vector<std::string_view> read;
    std::string scratch;
    csvimport::SplitFields(std::string_view(line).substr(0, line.size() - 1), ';', read, scratch);
    ASSERT_EQ(read.size(), fields.size()) << line;
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(std::string(read[i]), fields[i]);
}

} // namespace
