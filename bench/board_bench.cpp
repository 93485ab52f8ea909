// One frame of a full board (an update, then a draw into a 1024 x 768
// picture) next to a plain loop that draws the same pictures at the same
// places straight through Graphics: the difference is what the board's
// widgets cost. The board: a pipeline of 20 shapes, 8 moving stripes of 12
// holes, a glowing bonus in every third hole, a shape carried by the cursor.
// The board side also counts the allocations of its frames once running.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "SideBySide.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/ShapeLoader.h"
#include "platform/Graphics.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/ResourceManager.h"
#include "platform/Transform2D.h"

using bench_support::gAllocations;

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kStripes = 8, kHoles = 12;
constexpr int kPartW = 64, kPartH = 48;
constexpr int kShapeSize = 40;
constexpr int kPipelineShapes = 20;
constexpr int kStripeX = 128, kStripeY = 16, kStripeStep = 80;
constexpr int kStripeSpeed = 60;  // px/s, alternating in direction
constexpr float kDt = 10;         // ms per frame
const Sexy::Color kColours[] = {Sexy::Color(220, 60, 40, 255), Sexy::Color(40, 180, 90, 255),
                                Sexy::Color(50, 90, 220, 255)};

std::unique_ptr<Sexy::MemoryImage> Filled(int w, int h, uint32_t (*pixel)(int x, int y, int w, int h)) {
    auto image = std::make_unique<Sexy::MemoryImage>(w, h);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * w + x] = pixel(x, y, w, h);
    return image;
}

uint32_t Disc(int x, int y, int w, int h) {
    const double d = std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) / (w / 2.0);
    const uint32_t a = d >= 1 ? 0u : static_cast<uint32_t>(255 * (1 - d * d));
    return a << 24 | 0xC0C0C0u;
}
uint32_t Part(int x, int y, int, int) { return 0xFF000000u | static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | 0x60); }
uint32_t Mask(int x, int y, int, int) {
    return (x >= 12 && x < 52 && y >= 4 && y < 44) ? 0xFFFFFFFFu : 0x00FFFFFFu;
}
uint32_t Grey(int x, int y, int, int) { return 0xFF000000u | static_cast<uint32_t>(0x404040 + ((x ^ y) & 15) * 0x030303); }
uint32_t Edge(int x, int y, int w, int h) { return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0xFF202020u : 0u; }
uint32_t Solid(int, int, int, int) { return 0xFF3060C0u; }

// The board and everything it needs: pictures in a resource manager, the
// shape, stripe and bonus tables, the widgets.
struct Board {
    Board() : screen(kScreenW, kScreenH), g(&screen) {
        char pattern[] = "/tmp/board_bench_XXXXXX";
        dir = mkdtemp(pattern);
        pictures.push_back({"IMAGE_B_SHAPE", Filled(kShapeSize, kShapeSize, Grey)});
        pictures.push_back({"IMAGE_B_MASK", Filled(kPartW, kPartH, Mask)});
        pictures.push_back({"IMAGE_B_BORDER", Filled(kPartW, kPartH, Edge)});
        pictures.push_back({"IMAGE_B_PART", Filled(kPartW, kPartH, Part)});
        pictures.push_back({"IMAGE_B_GLOW", Filled(48, 48, Disc)});
        pictures.push_back({"IMAGE_B_BONUS", Filled(24, 24, Solid)});
        std::string manifest = "<resources>\n<group id=\"Bench\">\n";
        for (const auto& p : pictures) {
            const std::string path = dir + "/" + p.first + ".png";
            std::string error;
            if (!platform::WritePng(*p.second, path, &error))
                std::fprintf(stderr, "%s\n", error.c_str());
            manifest += "<image id=\"" + p.first + "\" path=\"" + path + "\"/>\n";
        }
        manifest += "</group>\n</resources>\n";
        if (!resources.ParseResourcesFile(Write("resources.xml", manifest)) || !resources.LoadResources("Bench"))
            std::fprintf(stderr, "%s\n", resources.GetErrorText().c_str());
        kv::gui::g_ResourceManager = &resources;

        std::string shapes = "<?xml version=\"1.0\"?>\n<data>\n";
        for (int id = 1; id <= 3; ++id)
            shapes += "<shape id=\"" + std::to_string(id) +
                      "\" image=\"IMAGE_B_SHAPE\" border=\"IMAGE_B_BORDER\" mask=\"IMAGE_B_MASK\"/>\n";
        shapes += "</data>\n";
        tg::ShapeLoader_LoadShapes(Write("shapes.xml", shapes));
        tg::CStripe::LoadStripes(
            Write("stripes.xml", "<?xml version=\"1.0\"?>\n<data><stripe_part image=\"IMAGE_B_PART\"/></data>\n"));
        tg::CBonus::LoadBonuses(Write("bonuses.xml",
                                      "<?xml version=\"1.0\"?>\n<data>\n"
                                      "<bonus_glow image=\"IMAGE_B_GLOW\" min_rot_speed=\"60\" max_rot_speed=\"180\" "
                                      "min_scale=\"0.6\" max_scale=\"1\" scale_period=\"3000\"/>\n"
                                      "<bonus id=\"coins\" image=\"IMAGE_B_BONUS\"/>\n</data>\n"));
        tg::constants_registry().GetGroup("pipeline") = {{"speed", "1000"}, {"offset", "0"}};

        root = boost::make_shared<kv::gui::CWidgetComposition>("board", 1);
        auto area = boost::make_shared<kv::gui::CWidgetComposition>("stripes", 1);
        root->AddWidget(area);
        for (int s = 0; s < kStripes; ++s) {
            auto stripe = boost::make_shared<tg::CStripe>(s % 2 ? -kStripeSpeed : kStripeSpeed);
            for (int h = 0; h < kHoles; ++h) {
                auto hole = boost::make_shared<tg::CHole>(1 + (s + h) % 3);
                hole->Resize(kPartW, kPartH);
                stripe->InsertHole(hole);
                if (h % 3 == 0)
                    hole->SetBonus(tg::CBonus(100, 100, 1e9f, "coins"));
            }
            stripe->Resize(kHoles * kPartW, kPartH);
            stripe->MoveTo(kStripeX, static_cast<float>(kStripeY + s * kStripeStep));
            stripe->GenerateImage();
            stripe->StartMoving();
            area->AddWidget(stripe);
            stripes.push_back(stripe);
        }
        pipeline = boost::make_shared<tg::CPipeline>(nullptr);
        pipeline->MoveTo(0, 700);
        pipeline->Resize(kScreenW, 48);
        root->AddWidget(pipeline);
        for (int i = 0; i < kPipelineShapes; ++i)
            pipeline->AddShape(boost::make_shared<tg::CShape>(1 + i % 3, kColours[i % 3]));
        cursor = boost::make_shared<tg::CCursor>(nullptr);
        cursor->Resize(kScreenW, kScreenH);
        root->AddWidget(cursor);
        cursor->SetShape(boost::make_shared<tg::CShape>(2, kColours[1]));
        cursor->MouseMove(500, 660);
        // Running: the pipeline settled, the bonuses past their fade-in.
        for (int i = 0; i < 200; ++i)
            Frame();
    }
    ~Board() {
        root.reset();
        stripes.clear();
        pipeline.reset();
        cursor.reset();
        tg::constants_registry().GetGroup("pipeline").clear();
        kv::gui::g_ResourceManager = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void Frame() {
        root->Update(kDt);
        root->UpdateF(kDt);
        root->Draw(&g);
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    std::string dir;
    std::vector<std::pair<std::string, std::unique_ptr<Sexy::MemoryImage>>> pictures;
    Sexy::ResourceManager resources;
    Sexy::MemoryImage screen;
    Sexy::Graphics g;
    boost::shared_ptr<kv::gui::CWidgetComposition> root;
    std::vector<boost::shared_ptr<tg::CStripe>> stripes;
    boost::shared_ptr<tg::CPipeline> pipeline;
    boost::shared_ptr<tg::CCursor> cursor;
};

Board& TheBoard() {
    static Board board;
    return board;
}

// The plain side's own model of the same board: an offset per stripe, an
// angle and scale per glow, the pictures fetched once.
struct Plain {
    explicit Plain(Board& b) {
        for (const auto& stripe : b.stripes) {
            Band band;
            band.picture = stripe->GetPicture();
            band.speed = static_cast<float>(stripe->GetSpeed());
            band.offset = stripe->GetOffset();
            band.y = static_cast<int>(stripe->GetRect().mY);
            bands.push_back(band);
        }
        for (const tg::CShapePtr& shape : b.pipeline->GetShapes())
            shapes.push_back({shape->GetImageHolder().get(), static_cast<int>(b.pipeline->GetRect().mX + shape->GetRect().mX),
                              static_cast<int>(b.pipeline->GetRect().mY + shape->GetRect().mY)});
        const tg::CShapePtr& carried = b.cursor->GetShape();
        shapes.push_back({carried->GetImageHolder().get(), static_cast<int>(carried->GetRect().mX),
                          static_cast<int>(carried->GetRect().mY)});
        glow = kv::gui::GetImageResource("IMAGE_B_GLOW");
        bonus = kv::gui::GetImageResource("IMAGE_B_BONUS");
    }

    void Frame(Sexy::Graphics& g) {
        angle += kDt * 2.0f / 1000;
        scale = 0.8f + 0.2f * std::cos(angle);
        for (Band& band : bands) {
            const float w = static_cast<float>(band.picture->GetWidth());
            band.offset += band.speed * kDt / 1000;
            if (band.offset >= w)
                band.offset -= w;
            if (band.offset <= -w)
                band.offset += w;
            Sexy::GraphicsState state(&g);
            g.ClipRect(kStripeX, band.y, kHoles * kPartW, kPartH);
            const float p = band.offset + kStripeX;
            const float x1 = band.speed > 0 ? p - w + 1 : p;
            const float x2 = band.speed > 0 ? p : p + w - 1;
            g.DrawImage(band.picture, static_cast<int>(x1) + 1, band.y);
            g.DrawImage(band.picture, static_cast<int>(x2), band.y);
            for (int h = 0; h < kHoles; h += 3) {
                float hx = band.offset + static_cast<float>(h * kPartW);
                if (hx < 0)
                    hx += w;
                if (hx >= w)
                    hx -= w;
                const float cx = kStripeX + hx + kPartW / 2, cy = static_cast<float>(band.y + kPartH / 2);
                {
                    Sexy::GraphicsState glowState(&g);
                    g.SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
                    Sexy::Transform2D t;
                    t.RotateRad(angle);
                    t.Scale(scale, scale);
                    t.Translate(cx, cy);
                    g.DrawImageTransform(glow, t);
                }
                g.DrawImage(bonus, static_cast<int>(cx) - 12, static_cast<int>(cy) - 12);
            }
        }
        for (const Sprite& s : shapes)
            g.DrawImage(s.image, s.x, s.y);
    }

    struct Band {
        Sexy::Image* picture = nullptr;
        float speed = 0, offset = 0;
        int y = 0;
    };
    struct Sprite {
        Sexy::Image* image;
        int x, y;
    };
    std::vector<Band> bands;
    std::vector<Sprite> shapes;
    Sexy::Image* glow = nullptr;
    Sexy::Image* bonus = nullptr;
    float angle = 0, scale = 1;
};

unsigned long long g_boardFrames = 0, g_boardAllocations = 0;

void BM_Board(benchmark::State& state) {
    Board& b = TheBoard();
    const unsigned long long before = gAllocations;
    for (auto _ : state) {
        b.Frame();
        benchmark::DoNotOptimize(b.screen.GetBits()[0]);
    }
    const unsigned long long allocations = gAllocations - before;
    g_boardFrames += static_cast<unsigned long long>(state.iterations());
    g_boardAllocations += allocations;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) / std::max(1.0, static_cast<double>(state.iterations()));
}

void BM_PlainLoop(benchmark::State& state) {
    Board& b = TheBoard();
    static Plain plain(b);
    for (auto _ : state) {
        plain.Frame(b.g);
        benchmark::DoNotOptimize(b.screen.GetBits()[0]);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Board)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    const int rc = bench_support::RunSideBySide(argc, argv, "BM_Board", "board ns/frame", "BM_PlainLoop",
                                                "plain ns/frame");
    std::printf("allocations per board frame once running: %.3f (%llu in %llu frames)\n",
                g_boardFrames ? static_cast<double>(g_boardAllocations) / static_cast<double>(g_boardFrames) : 0.0,
                g_boardAllocations, g_boardFrames);
    return rc;
}
