/*
 * Checks that nested WaitCursor objects share one shown state, which begins with the first and
 * ends only when the last is destroyed.
 */
#include "platform/ui/WaitCursor.h"

#include <gtest/gtest.h>

using platform::WaitCursor;

TEST(WaitCursor, ShownWhileAnyLivesAndGoneAfter)
{
    EXPECT_FALSE(WaitCursor::IsShown());
    {
        WaitCursor outer;
        EXPECT_TRUE(WaitCursor::IsShown());
        {
            WaitCursor inner;
            EXPECT_TRUE(WaitCursor::IsShown());
        }
        EXPECT_TRUE(WaitCursor::IsShown()) << "the outer one still lives";
    }
    EXPECT_FALSE(WaitCursor::IsShown());
}
