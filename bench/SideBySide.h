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

// Median wall time per iteration, in nanoseconds whatever each benchmark's
// display unit, of every benchmark by its name with its arguments. With
// repetitions the library's own median of them is taken; otherwise the
// median of the runs seen.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const double ns = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
            Entry& e = mTimes[Key(r)];
            if (r.run_type == Run::RT_Iteration)
                e.runs.push_back(ns);
            else if (r.aggregate_name == "median")
                e.median = ns;
        }
    }

    // "name" or "name/args" as registered; 0 when it did not run.
    double Median(const std::string& benchmarkName) const {
        auto it = mTimes.find(benchmarkName);
        if (it == mTimes.end()) return 0;
        const Entry& e = it->second;
        if (e.median >= 0) return e.median;
        if (e.runs.empty()) return 0;
        std::vector<double> v = e.runs;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    struct Entry {
        std::vector<double> runs;
        double median = -1;
    };
    // Benchmarks of one name with different arguments are different cases.
    static std::string Key(const Run& r) {
        const std::string& args = r.run_name.args;
        return args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + args;
    }
    std::map<std::string, Entry> mTimes;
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
