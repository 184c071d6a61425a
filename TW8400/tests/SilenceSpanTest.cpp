// How long the instrument was silent when it answers again: from the first
// question it left unanswered, not from its last answer before.

#include <gtest/gtest.h>

#include "TW8400/DevTW2200.h"

namespace {

// The reception's silence arithmetic, opened up.
struct Silence : CDevTW2200 {
    using CDevTW2200::NoteSilenceBegan;
    using CDevTW2200::SilenceLastedMs;
    using CDevTW2200::SilenceWatch;
};

} // namespace

TEST(SilenceSpan, CountsFromTheFirstUnansweredQuestion)
{
    const struct {
        const char* what;
        int64_t lastAnswer, asked, answeredAgain, told;
    } cases[] = {
        // The last answer at 1.0 s, the pause and the other units' questions
        // until 3.1 s, silent until 9.3 s: 6.2 s, not 8.3 s.
        {"a question put after the last answer", 1000, 3100, 9300, 6200},
        {"a question put before the last answer is none", 1000, 500, 4000, 3000},
        {"no question noted", 1000, 0, 2500, 1500},
    };
    for (const auto& c : cases) {
        Silence::SilenceWatch watch;
        watch.lastAnswer = c.lastAnswer;
        watch.asked = c.asked;
        Silence::NoteSilenceBegan(watch);
        EXPECT_EQ(Silence::SilenceLastedMs(watch, c.answeredAgain), c.told) << c.what;
    }
}
