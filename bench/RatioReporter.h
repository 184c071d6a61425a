#pragma once
// The benchmarks' console report followed by ratios of pairs of benchmarks
// measured in the same run: time of the first / time of the second.

#include <benchmark/benchmark.h>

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
                m_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%s\n", m_heading.c_str());
        for (const Pair& p : m_pairs) {
            auto a = m_ns.find(p.first), b = m_ns.find(p.second);
            if (a != m_ns.end() && b != m_ns.end() && b->second > 0)
                std::printf("  %-46s %8.3f\n", (p.label.empty() ? p.first : p.label).c_str(), a->second / b->second);
        }
    }

private:
    std::string m_heading;
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_ns;
};
