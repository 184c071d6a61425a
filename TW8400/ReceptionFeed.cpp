/*
 * Drives a reception by turns: the core names the next step, the line carries it out, and the
 * outcome goes back to the core with the line's time. A stop or a cancelled line is told to the
 * core before each step is chosen. What the core has gathered passes to the sink both before and
 * after the step, and the sink's answer can itself end the run.
 */
#include "TW8400/ReceptionFeed.h"

namespace {

// Hands what the core has to the run; false when the run ended at a sample
// or cannot go on.
void HandOver(CReceptionCore& core, IReceptionLine& line, IReceptionSink& sink)
{
    CReceptionCore::Notice notice;
    while (core.TakeNotice(notice))
        sink.TakeNotice(notice);
    CReceptionCore::Sample sample;
    while (core.TakeSample(sample)) {
        bool abort = false;
        if (!sink.TakeSample(sample, abort)) {
            if (abort)
                core.Abort(line.NowUs());
            else
                core.EndAtLastSample();
            break;
        }
    }
    // Taken again, so that notices queued while the samples went out or the ending was told go out
    // in this call.
    while (core.TakeNotice(notice))
        sink.TakeNotice(notice);
}

} // namespace

void FeedReception(CReceptionCore& core, IReceptionLine& line, IReceptionSink& sink)
{
    char buffer[512];
    bool stopTold = false;
    for (;;) {
        if (!stopTold) {
            int64_t stopUs = 0;
            int64_t goTicks = 0;
            bool readOn = false;
            if (sink.StopAsked(stopUs, goTicks, readOn)) {
                core.Stop(line.NowUs(), stopUs, goTicks, readOn);
                stopTold = true;
            }
        }
        if (line.Cancelled())
            core.Abort(line.NowUs());
        const CReceptionCore::Step step = core.Next(line.NowUs());
        // Comes before the check for the end: the sink may end the run here, and then the step
        // just chosen is not carried out.
        HandOver(core, line, sink);
        if (step.what == CReceptionCore::Do::End || core.End().ending != CReceptionCore::Ending::Running)
            break;
        switch (step.what) {
        case CReceptionCore::Do::Ask: {
            // What waits on the line belongs to no question of this one.
            bool failed = false;
            // At most 64 reads of 512 bytes, 32768 in all, so a line that keeps sending cannot
            // hold the question back for good.
            for (int i = 0; i < 64; ++i) {
                const int n = line.Drain(buffer, int(sizeof buffer));
                if (n < 0)
                    failed = true;
                if (n <= 0)
                    break;
                core.Bytes(buffer, size_t(n), line.NowUs());
            }
            if (failed || !line.Ask(step.unit))
                core.LineFailed(line.NowUs());
            else {
                const int64_t at = line.NowUs();
                const int64_t sent = line.AskSentUs();
                core.Asked(at, sent == INT64_MIN ? at : sent);
            }
            break;
        }
        case CReceptionCore::Do::Read: {
            const int n = line.Read(buffer, int(sizeof buffer), step.untilUs);
            // Read after the wait, so the core gets the time the bytes were there, not when
            // waiting began.
            const int64_t at = line.NowUs();
            if (n > 0)
                core.Bytes(buffer, size_t(n), at);
            else if (n == 0)
                core.NothingCame(at);
            else
                core.LineFailed(at);
            break;
        }
        case CReceptionCore::Do::Reconnect:
            core.Reconnected(line.Reconnect(), line.NowUs());
            break;
        case CReceptionCore::Do::Pause: {
            if (!core.HasQuestionsOut()) {
                // Released first, since an owned line would refuse the sink's own exchanges.
                line.Owned(false);
                bool lineFailed = false;
                const bool goOn = sink.EndOfPass(lineFailed);
                if (lineFailed)
                    core.LineFailed(line.NowUs());
                if (!goOn) {
                    core.Abort(line.NowUs());
                    break;
                }
            }
            // The clock is read anew because the pass's duties may have used up the pause.
            if (step.untilUs > line.NowUs())
                line.PauseUntil(step.untilUs, !stopTold);
            break;
        }
        case CReceptionCore::Do::End:
            break;
        }
        line.Owned(core.HasQuestionsOut());
        HandOver(core, line, sink);
    }
    // The loop's one exit skips the release at its foot.
    line.Owned(false);
    HandOver(core, line, sink);
}
