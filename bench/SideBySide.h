#pragma once
// Runs the registered benchmarks and closes with one line comparing the
// median time of the project's side with that of its baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With aggregates only, the repetitions arrive as their median.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                mTimes[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }

    double Median(const std::string& benchmarkName) const {
        auto it = mTimes.find(benchmarkName);
        if (it == mTimes.end() || it->second.empty()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> mTimes;
};

// main() of a side-by-side benchmark: `project` against `baseline`, each
// printed under its own column title.
inline int RunSideBySide(int argc, char** argv, const char* project, const char* projectTitle,
                         const char* baseline, const char* baselineTitle) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.Median(project);
    const double b = reporter.Median(baseline);
    std::printf("\n%16s %16s %8s\n", projectTitle, baselineTitle, "ratio");
    std::printf("%16.3f %16.3f %8.3f\n", a, b, b > 0 ? a / b : 0.0);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
