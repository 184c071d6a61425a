// Runs the reception core against the simulated instrument under seeded
// random schedules, as many as asked, and reports every schedule that
// broke an invariant with its failures (keep it as a named case):
//   kx-soak-reception <schedules> [first seed] [--verbose]
// Prints the schedules run, the instrument-minutes they simulated and the
// rate per minute of wall time.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TW8400/tests/ReceptionSim.h"

int main(int argc, char** argv)
{
    if (argc < 2 || std::atoll(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s <schedules> [first seed] [--verbose]\n", argv[0]);
        return 2;
    }
    const long long count = std::atoll(argv[1]);
    const unsigned long long first = argc >= 3 && argv[2][0] != '-' ? std::strtoull(argv[2], nullptr, 10) : 1;
    bool verbose = false;
    for (int i = 2; i < argc; ++i)
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
    const auto began = std::chrono::steady_clock::now();
    long long failed = 0;
    double instrumentUs = 0;
    long long samples = 0;
    for (long long i = 0; i < count; ++i) {
        const receptionsim::Schedule s = receptionsim::MakeSchedule(first + (unsigned long long)i);
        const receptionsim::Outcome o = receptionsim::RunSchedule(s);
        instrumentUs += double(o.virtualUs);
        samples += o.samples;
        if (o.ok && !verbose)
            continue;
        if (!o.ok)
            ++failed;
        std::printf("%s\n%s", s.Describe().c_str(), o.ok ? "  kept every invariant\n" : "");
        if (verbose)
            std::printf("  %lld samples; lost: %lld overflowed, %lld silent (%lld ms), %lld unread, %lld unusable, "
                        "%lld too slow; %lld flagged; ending %d\n",
                        (long long)o.samples, (long long)o.losses.overflowed, (long long)o.losses.silent,
                        (long long)o.losses.silentMs, (long long)o.losses.unread, (long long)o.losses.unusable,
                        (long long)o.losses.tooSlow, (long long)o.losses.flagged, int(o.ending));
        size_t shown = 0;
        for (const std::string& f : o.failures)
            if (shown++ < 12)
                std::printf("  FAILED: %s\n", f.c_str());
        if (o.failures.size() > 12)
            std::printf("  ... %zu failures in all\n", o.failures.size());
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double minutes = instrumentUs / 60e6;
    std::printf("%lld schedules (seeds %llu..%llu), %lld failed; %.0f instrument-minutes, %lld samples, in %.1f s: "
                "%.0f instrument-minutes a minute\n",
                count, first, first + (unsigned long long)count - 1, failed, minutes, samples, wall,
                wall > 0 ? minutes / (wall / 60.0) : 0.0);
    return failed == 0 ? 0 : 1;
}
