// Every family of the program adds its texts to the program's one string
// table: an id two families picked shows one family's text in the other's
// place (a menu item reading "NO DATA"), so no id may be given two texts.

#include "app/acquisition/AcquisitionStrings.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/draw/DrawStrings.h"
#include "app/export/ExportStrings.h"
#include "app/shell/PrintStrings.h"
#include "app/shell/ProgramUsage.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/WindowMenus.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

// The grid names the calculation device with its own constant of the same id
// and text as the drawing kit: both headers cannot stand in one file.
std::string GridString(uint32_t id);

namespace {

TEST(ProgramStrings, NoIdIsGivenTwoTexts)
{
    // Asking each family for a text registers its table.
    AcqString(0);
    AnalyseString(0);
    DrawString(0);
    ExportString(0);
    GridString(0);
    PrintString(0);
    ShellString(0);
    WindowMenuString(0);
    (void)ProgramUsage("korundex");
    EXPECT_EQ(platform::StringIdConflicts(), std::vector<std::string>{});
}

} // namespace
