#pragma once
// The benchmarks' console report followed by ratios of pairs of benchmarks
// measured in the same run: time of the first / time of the second. With
// repetitions (--benchmark_repetitions, best with
// --benchmark_enable_random_interleaving so that both of a pair meet the same
// load), the ratio of the medians and the ratio of the fastest runs: on a
// machine busy with other work the fastest run is the one least disturbed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string first;  // benchmark name, e.g. "BM_RingBuff_WriteRead/64"
        std::string second;
        std::string label;  // printed before the ratio; empty: the first name
    };

    RatioReporter(std::string heading, std::vector<Pair> pairs) : m_heading(std::move(heading)), m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_ns[r.run_name.str()].push_back(r.GetAdjustedRealTime());
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool repeated = false;
        for (const auto& [name, times] : m_ns)
            repeated = repeated || times.size() > 1;
        std::printf("\n%s%s\n", m_heading.c_str(), repeated ? "; medians, then fastest runs" : "");
        for (const Pair& p : m_pairs) {
            auto a = m_ns.find(p.first), b = m_ns.find(p.second);
            if (a == m_ns.end() || b == m_ns.end())
                continue;
            const double medianB = Median(b->second), fastestB = Fastest(b->second);
            if (medianB <= 0 || fastestB <= 0)
                continue;
            std::printf("  %-46s %8.3f", (p.label.empty() ? p.first : p.label).c_str(), Median(a->second) / medianB);
            if (repeated)
                std::printf(" %8.3f", Fastest(a->second) / fastestB);
            std::printf("\n");
        }
    }

private:
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    static double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

    std::string m_heading;
    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_ns; // per benchmark, the time of each run
};
