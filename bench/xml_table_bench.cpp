// Loading a data table file of 10,000 rows through CXmlTable (a table of five
// declared columns with defaults, the load, then every row read back), next
// to TinyXML's parse of the same file alone. The table's own work (finding
// the rows, copying the values, filling in defaults) is what the ratio shows.
// A closing table gives each side's median time per load and their ratio.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/SideBySide.h"
#include "framework/data/CXmlTable.h"
#include "platform/XmlFile.h"


namespace {

constexpr int kRows = 10000;

// Rows of the table "level"; every fifth row leaves out "speed" so its
// default is used, and a sibling table "note" is skipped over.
std::string MakeTableFile() {
    std::string xml = "<data>\n";
    for (int r = 0; r < kRows; ++r) {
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

// The file, written once to the temporary folder and removed at exit.
const std::string& TablePath() {
    static const std::string path = [] {
        char name[] = "/tmp/pyx-xml-table-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        std::ofstream(name, std::ios::binary) << MakeTableFile();
        std::atexit([] { std::remove(TablePath().c_str()); });
        return std::string(name);
    }();
    return path;
}

void BM_TinyXmlParse(benchmark::State& state) {
    for (auto _ : state) {
        TiXmlDocument document;
        if (!platform::LoadXmlFile(document, TablePath()))
            state.SkipWithError(document.ErrorDesc());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

void BM_XmlTableLoad(benchmark::State& state) {
    for (auto _ : state) {
        kv::CXmlTable table;
        table.AddTable("level");
        table.AddColumn("level", "id", "0");
        table.AddColumn("level", "name", "");
        table.AddColumn("level", "score", "0");
        table.AddColumn("level", "goal", "0");
        table.AddColumn("level", "speed", "1.0");
        try {
            table.Load(TablePath());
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
        if (count != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_XmlTableLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunSideBySide(argc, argv, "BM_XmlTableLoad", "CXmlTable ms",
                                        "BM_TinyXmlParse", "TinyXML ms");
}
