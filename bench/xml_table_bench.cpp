// Loading a data table file of 1,000, 10,000 and 100,000 rows through
// CXmlTable (a table of five declared columns with defaults, the load, then
// every row read back), next to TinyXML's parse of the same file alone. The
// table's own work (finding the rows, copying the values, filling in
// defaults) is what the ratio shows. Each side also counts the page faults
// of one load ("faults", minor faults from getrusage): memory the allocator
// hands back to the system after a load faults in again on the next one.
// A closing table gives each side's median time per load and their ratio.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/SideBySide.h"
#include "framework/data/CXmlTable.h"
#include "platform/XmlFile.h"


namespace {

// Rows of the table "level"; every fifth row leaves out "speed" so its
// default is used, and a sibling table "note" is skipped over.
std::string MakeTableFile(int rows) {
    std::string xml = "<data>\n";
    for (int r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r);
        xml += "  <level id=\"" + n + "\" name=\"Level_" + n + "\" score=\"" + std::to_string(r * 37 % 100000) +
               "\" goal=\"" + std::to_string(r % 7 == 0) + "\"";
        if (r % 5 != 0)
            xml += " speed=\"" + std::to_string(1.0 + (r % 13) * 0.25) + "\"";
        xml += ">Row " + n + "</level>\n";
        if (r % 100 == 0)
            xml += "  <note id=\"" + n + "\"/>\n";
    }
    xml += "</data>\n";
    return xml;
}

// The file of `rows` rows, written once to the temporary folder and removed
// at exit.
const std::string& TablePath(int rows) {
    static std::map<int, std::string> paths;
    auto it = paths.find(rows);
    if (it != paths.end())
        return it->second;
    char name[] = "/tmp/pyx-xml-table-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    std::ofstream(name, std::ios::binary) << MakeTableFile(rows);
    if (paths.empty())
        std::atexit([] {
            for (const auto& entry : paths) std::remove(entry.second.c_str());
        });
    return paths.emplace(rows, name).first->second;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per load, measured over the timed loop.
void ReportFaults(benchmark::State& state, long faultsBefore) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_TinyXmlParse(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& path = TablePath(rows);
    const long faults = MinorFaults();
    for (auto _ : state) {
        TiXmlDocument document;
        if (!platform::LoadXmlFile(document, path))
            state.SkipWithError(document.ErrorDesc());
        benchmark::DoNotOptimize(document.RootElement());
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_XmlTableLoad(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string& path = TablePath(rows);
    const long faults = MinorFaults();
    for (auto _ : state) {
        kv::CXmlTable table;
        table.AddTable("level");
        table.AddColumn("level", "id", "0");
        table.AddColumn("level", "name", "");
        table.AddColumn("level", "score", "0");
        table.AddColumn("level", "goal", "0");
        table.AddColumn("level", "speed", "1.0");
        try {
            table.Load(path);
        } catch (const char* error) {
            state.SkipWithError(error);
            break;
        }
        const int count = table.GetRowCount("level");
        long long sum = 0;
        for (int i = 0; i < count; ++i) {
            int id = 0, score = 0;
            std::string name;
            bool goal = false;
            float speed = 0;
            table.GetRow("level", i, id, name, score, goal, speed);
            sum += id + score + goal + static_cast<long long>(speed) + static_cast<long long>(name.size());
        }
        if (count != rows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    ReportFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_XmlTableLoad)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunSideBySide(argc, argv, "BM_XmlTableLoad", "CXmlTable ns",
                                        "BM_TinyXmlParse", "TinyXML ns");
}
