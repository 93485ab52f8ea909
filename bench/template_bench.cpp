// Loading a widget template file of 500 elements (50 top-level templates that
// inherit from one another, nine children each) through the loader, next to
// TinyXML's parse of the same file alone. The loader's own work (names folded,
// attribute maps, the inheritance check, the index) is what the ratio shows.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "framework/gui/CLoader.h"
#include "platform/XmlFile.h"

namespace {

constexpr int kTopLevel = 50;
constexpr int kChildren = 9;

std::string MakeTemplateFile() {
    std::string xml = "<templates>\n";
    for (int w = 0; w < kTopLevel; ++w) {
        xml += "  <Window_" + std::to_string(w);
        if (w > 0)
            xml += " Inherite=\"window_" + std::to_string((w - 1) / 2) + "\"";
        xml += " Width=\"800\" Height=\"600\" Background=\"IMAGE_BACK_" + std::to_string(w) +
               "\" Moveable=\"1\">\n";
        for (int c = 0; c < kChildren; ++c) {
            const std::string n = std::to_string(w * kChildren + c);
            if (c % 3 == 0)
                xml += "    <Label_Widget Id=\"label_" + n + "\" X=\"" + std::to_string(c * 10) + "\" Y=\"20\""
                       " Width=\"200\" Height=\"24\" Font=\"FONT_MAIN\" Text=\"$" + n +
                       "\" Color=\"xFF102030\" Justification=\"center\"/>\n";
            else if (c % 3 == 1)
                xml += "    <Button_Widget Id=\"button_" + n + "\" X=\"" + std::to_string(c * 12) + "\" Y=\"40\""
                       " Image=\"IMAGE_BUTTON\" Font=\"FONT_MAIN\" Caption=\"$" + n + "\" Sound=\"click\"/>\n";
            else
                xml += "    <Image_Widget Id=\"image_" + n + "\" Image=\"IMAGE_ICON_" + n +
                       "\" Rect=\"0 0 64 64\" Layer=\"2\"/>\n";
        }
        xml += "  </Window_" + std::to_string(w) + ">\n";
    }
    xml += "</templates>\n";
    return xml;
}

// The file, written once to the temporary folder and removed at exit.
const std::string& TemplatePath() {
    static const std::string path = [] {
        char name[] = "/tmp/pyx-template-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        std::ofstream(name, std::ios::binary) << MakeTemplateFile();
        std::atexit([] { std::remove(TemplatePath().c_str()); });
        return std::string(name);
    }();
    return path;
}

void BM_TinyXmlParse(benchmark::State& state) {
    for (auto _ : state) {
        TiXmlDocument document;
        if (!platform::LoadXmlFile(document, TemplatePath()))
            state.SkipWithError(document.ErrorDesc());
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMicrosecond);

void BM_LoaderLoadFile(benchmark::State& state) {
    for (auto _ : state) {
        kv::gui::CLoader loader(false);
        loader.LoadFile(TemplatePath());
        benchmark::DoNotOptimize(loader.GetTemplate("window_49"));
    }
}
BENCHMARK(BM_LoaderLoadFile)->Unit(benchmark::kMicrosecond);

// Prints the two means side by side after the usual output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> mean;  // microseconds per load
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0)
                mean[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double xml = reporter.mean["BM_TinyXmlParse"];
    const double loader = reporter.mean["BM_LoaderLoadFile"];
    std::printf("\n%d elements: TinyXML parse %.1f us, loader %.1f us, ratio %.2f (target <= 2)\n",
                kTopLevel * (kChildren + 1), xml, loader, xml > 0 ? loader / xml : 0.0);
    benchmark::Shutdown();
    return 0;
}
