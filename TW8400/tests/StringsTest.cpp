// The instrument code's string table: a text is found by its id, and an id
// given two texts shows one in the other's place (an instrument of another
// series told as a damaged file header).

#include "TW8400/ConvStrings.h"
#include "TW8400/TW8400Strings.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TW8400Strings, NoIdIsGivenTwoTexts)
{
    LoadModuleString(0); // registers the table
    std::vector<std::string> ours;
    for (const std::string& conflict : platform::StringIdConflicts())
        if (conflict.rfind("TW8400 ", 0) == 0)
            ours.push_back(conflict);
    EXPECT_EQ(ours, std::vector<std::string>{});
}

TEST(TW8400Strings, AnotherSeriesAndADamagedHeaderAreToldApart)
{
    const std::string series = FillModuleString(IDS_TW8400_NOT_THIS_SERIES, {"127.0.0.3", "TW8400 Series", "VER?"});
    EXPECT_NE(series.find("The instrument at 127.0.0.3 does not answer as a TW8400 Series instrument"),
              std::string::npos)
        << series;
    const std::string silent =
        FillModuleString(IDS_TW8400_NOT_THIS_SERIES_SILENT, {"127.0.0.3", "TW8400 Series", "VER?"});
    EXPECT_NE(silent.find("gave no answer to the first question (VER?)"), std::string::npos) << silent;
    const std::string header = FillModuleString(IDS_TW8400_CONV_DATA_START, {"99"});
    EXPECT_NE(header.find("places its records at byte 99, outside the file"), std::string::npos) << header;
    const std::string slots = FillModuleString(IDS_TW8400_CONV_SLOTS, {"7"});
    EXPECT_NE(slots.find("header claims 7 records"), std::string::npos) << slots;
}

} // namespace
