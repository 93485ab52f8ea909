#pragma once
// Runs the registered benchmarks and closes with one line comparing the
// median time of the project's side with that of its baseline, one line for
// each instance (arguments, threads...) the two sides share.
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
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            // In nanoseconds whatever each benchmark's display unit.
            const double ns = r.real_accumulated_time * 1e9 / static_cast<double>(r.iterations);
            // Instances of one function (BM_Load/1000, BM_Load/10000) each
            // get their own median: they are different measurements.
            Times& times = mTimes[r.run_name.function_name][Variant(r.run_name)];
            // The repetitions themselves when they are shown; with
            // aggregates only, just their median arrives.
            if (r.run_type == Run::RT_Iteration)
                times.repetitions.push_back(ns);
            else if (r.aggregate_name == "median")
                times.median.push_back(ns);
        }
    }

    // The median time of one instance of a function; "" is the instance
    // without arguments.
    double Median(const std::string& function, const std::string& variant = "") const {
        auto f = mTimes.find(function);
        if (f == mTimes.end()) return 0;
        auto it = f->second.find(variant);
        if (it == f->second.end()) return 0;
        const Times& t = it->second;
        return MedianOf(t.repetitions.empty() ? t.median : t.repetitions);
    }

    // The instances a function ran with, in the order of their names.
    std::vector<std::string> Variants(const std::string& function) const {
        std::vector<std::string> out;
        auto f = mTimes.find(function);
        if (f != mTimes.end())
            for (const auto& entry : f->second) out.push_back(entry.first);
        return out;
    }

private:
    struct Times {
        std::vector<double> repetitions;
        std::vector<double> median;
    };

    // Everything of a run's name but the function.
    static std::string Variant(const benchmark::BenchmarkName& name) {
        benchmark::BenchmarkName rest = name;
        rest.function_name.clear();
        return rest.str();
    }

    static double MedianOf(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::map<std::string, Times>> mTimes;
};

// main() of a side-by-side benchmark: `project` against `baseline`, each
// printed under its own column title.
inline int RunSideBySide(int argc, char** argv, const char* project, const char* projectTitle,
                         const char* baseline, const char* baselineTitle) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%16s %16s %16s %8s\n", "", projectTitle, baselineTitle, "ratio");
    for (const std::string& variant : reporter.Variants(project)) {
        const double a = reporter.Median(project, variant);
        const double b = reporter.Median(baseline, variant);
        std::printf("%16s %16.3f %16.3f %8.3f\n", variant.c_str(), a, b, b > 0 ? a / b : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
