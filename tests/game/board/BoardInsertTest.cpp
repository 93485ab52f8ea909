// A shape picked up from the pipeline, carried by the cursor and clicked
// into a hole of a moving stripe, by mouse events through the widget
// manager, with the rules in a script; the stripe's picture takes the shape.
// A running board saved mid-move and loaded, here and in a new process,
// goes on drawing identically.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <boost/make_shared.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StripeTestSupport.h"
#include "framework/gui/AgentInputHarness.h"
#include "framework/lua/CLua.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CCursor.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/meta/GameWidgets.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "support/LuaChunk.h"
#include "support/TempDir.h"

using stripe_test::At;

namespace {

// Stripe at (100, 100), 100 px/s (one pixel a tick), holes of ids 1, 2, 1
// one part (8 x 4) each: a picture 24 wide.
constexpr int kStripeX = 100, kStripeY = 100;
const Sexy::Color kRed(200, 30, 40, 255);

class BoardInsertTest : public agent_test::AgentInputHarness {
protected:
    void SetUp() override {
        AgentInputHarness::SetUp();
        platform::ClearMessageBoxLog();
        tg::RegisterGameWidgetCreators();
        tg::constants_registry().GetGroup("pipeline") = {{"speed", "1000"}, {"offset", "0"}};
        screen = boost::make_shared<kv::gui::CWidgetComposition>("screen", 1);
        screen->LoadTemplate(*Template("<screen>"
                                       "<pipeline id='conveyor' y='500' width='400' height='60' layer='1'/>"
                                       "<cursor id='hand' width='800' height='600' layer='5'/>"
                                       "</screen>",
                                       "screen"));
        root->AddWidget(screen);
        pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(screen->GetWidget("conveyor"));
        cursor = boost::dynamic_pointer_cast<tg::CCursor>(screen->GetWidget("hand"));
        ASSERT_TRUE(pipeline && cursor);

        stripe = boost::make_shared<tg::CStripe>(100);
        for (int id : {1, 2, 1}) {
            auto hole = boost::make_shared<tg::CHole>(id);
            hole->Resize(stripe_test::kPartW, stripe_test::kPartH);
            stripe->InsertHole(hole);
        }
        stripe->Resize(3 * stripe_test::kPartW, stripe_test::kPartH);
        stripe->MoveTo(kStripeX, kStripeY);
        stripe->GenerateImage();
        ASSERT_NE(nullptr, stripe->GetPicture());
        screen->AddWidget(stripe);

        tg::RegisterLuaBindings(mLua);
        L = mLua.GetState();
        luabind::globals(L)["screen"] = static_cast<kv::gui::CBaseWidget*>(screen.get());
        luabind::globals(L)["board_stripe"] = stripe.get();
        luabind::globals(L)["machine"] = &mLua;
        // The game's rules: a shape goes to the cursor when it is empty, and
        // into a free hole of its own id.
        ASSERT_EQ(testing_support::RunChunk(
                      L,
                      "pipeline = ConvertToCPipeline(screen:GetWidget('conveyor'))\n"
                      "cursor = ConvertToCCursor(screen:GetWidget('hand'))\n"
                      "pipeline:SetLua(machine) board_stripe:SetLua(machine)\n"
                      "pipeline:AddShape(CShape(1, CColor(200, 30, 40, 255)))\n"
                      "pipeline:AddShape(CShape(2, CColor(10, 200, 10, 255)))\n"
                      "log = ''\n"
                      "function on_pickup_shape(p, s)\n"
                      "  log = log .. 'pickup' .. p:GetShapeNumber(s) .. ' '\n"
                      "  if cursor:GetShape() == nil then p:RemoveShape(s) cursor:SetShape(s) end\n"
                      "end\n"
                      "function on_insert_shape_in_stripe(st, hole)\n"
                      "  local s = cursor:GetShape()\n"
                      "  log = log .. 'insert' .. st:GetSpeed() .. ':' .. st:GetHoleNumber(hole) .. ':' ..\n"
                      "        hole:GetShapeID() .. ':' .. (s and s:GetShapeID() or 'none')\n"
                      "  if s ~= nil and hole:Empty() and s:GetShapeID() == hole:GetShapeID() then\n"
                      "    if hole:InsertShape(s) then cursor:ClearShape() log = log .. ':in' end\n"
                      "  end\n"
                      "  log = log .. ' '\n"
                      "end\n"),
                  "");
    }
    void TearDown() override {
        tg::constants_registry().GetGroup("pipeline").clear();
        screen.reset();
        pipeline.reset();
        cursor.reset();
        stripe.reset();
        AgentInputHarness::TearDown();
        platform::ClearMessageBoxLog();
    }

    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            agent->Update(10);
            agent->UpdateF(10);
        }
    }
    std::string TakeLog() {
        const std::string log = testing_support::GlobalText(L, "log");
        EXPECT_EQ(testing_support::RunChunk(L, "log = ''"), "");
        return log;
    }
    // A point inside the hole, on the screen, where it is now.
    void HolePoint(int index, int& x, int& y) const {
        const Sexy::FRect& r = stripe->GetHole(index)->GetRect();
        x = kStripeX + static_cast<int>(r.mX) + 2;
        y = kStripeY + static_cast<int>(r.mY) + 1;
    }

    // Declared first, so its pictures outlive the widgets drawn with them.
    stripe_test::StripeWorld mWorld;
    kv::lua::CLua mLua{"board insert lua", false};
    lua_State* L = nullptr;
    boost::shared_ptr<kv::gui::CWidgetComposition> screen;
    boost::shared_ptr<tg::CPipeline> pipeline;
    boost::shared_ptr<tg::CCursor> cursor;
    boost::shared_ptr<tg::CStripe> stripe;
};

TEST_F(BoardInsertTest, APickedShapeGoesIntoAHoleOfItsIdOnAMovingStripeAndIsBaked) {
    Tick(60);  // both shapes reach their slots
    ASSERT_EQ(pipeline->EnumShapes(), 2);
    const tg::CShapePtr red = pipeline->GetShape(0);
    ASSERT_EQ(red->GetShapeID(), 1);
    const std::vector<uint32_t> before(stripe->GetPicture()->GetBits(), stripe->GetPicture()->GetBits() + 24 * 4);

    // A click on the front shape (4 x 2 at the pipeline's left end).
    Click(1, 501);
    EXPECT_EQ(TakeLog(), "pickup0 ");
    ASSERT_EQ(cursor->GetShape(), red);

    // The stripe moves a pixel a tick: the holes go with it.
    stripe->StartMoving();
    Tick(5);
    EXPECT_FLOAT_EQ(stripe->GetOffset(), 5);
    EXPECT_FLOAT_EQ(stripe->GetHole(0)->GetRect().mX, 5);
    EXPECT_FLOAT_EQ(stripe->GetHole(1)->GetRect().mX, 13);

    // The hole of id 2 refuses the shape of id 1; both the press and the
    // release ask the script, with the stripe and the hole under the pointer.
    int x = 0, y = 0;
    HolePoint(1, x, y);
    Click(x, y);
    EXPECT_EQ(TakeLog(), "insert100:1:2:1 insert100:1:2:1 ");
    EXPECT_EQ(cursor->GetShape(), red);
    EXPECT_TRUE(stripe->GetHole(1)->Empty());
    EXPECT_EQ(before, std::vector<uint32_t>(stripe->GetPicture()->GetBits(),
                                            stripe->GetPicture()->GetBits() + 24 * 4));

    // The hole of the shape's id, found where it has moved to, takes it:
    // the press inserts, the release finds the cursor empty.
    Tick(3);
    HolePoint(0, x, y);
    EXPECT_EQ(x, kStripeX + 8 + 2);
    Click(x, y);
    EXPECT_EQ(TakeLog(), "insert100:0:1:1:in insert100:0:1:none ");
    EXPECT_FALSE(cursor->GetShape());
    tg::CHole* hole = stripe->GetHole(0);
    EXPECT_FALSE(hole->Empty());
    EXPECT_EQ(hole->GetState(), tg::CHole::baked);
    EXPECT_EQ(hole->GetShapeColor(), kRed);

    // The picture at slot 0: the border, then the shape tinted red; the
    // other slots as they were.
    Sexy::MemoryImage expected(24, 4);
    std::copy(before.begin(), before.end(), expected.GetBits());
    {
        Sexy::Graphics g(&expected);
        g.DrawImage(kv::gui::GetImageResource("IMAGE_T_BORDER"), 0, 0);
        const tg::CShape shape(1, kRed);
        shape.GetImage().Draw(&g, 0, 0);
    }
    Sexy::Image* picture = stripe->GetPicture();
    int changed = 0;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 24; ++px) {
            ASSERT_EQ(At(expected, px, py), At(*picture, px, py)) << "at " << px << ", " << py;
            changed += At(*picture, px, py) != before[static_cast<size_t>(py * 24 + px)] ? 1 : 0;
        }
    EXPECT_GT(changed, 0);
    // The red shape's own picture is what the slot shows where it is opaque.
    const tg::CShape tintedShape(1, kRed);
    const Sexy::Image* tinted = tintedShape.GetImageHolder().get();
    ASSERT_NE(nullptr, tinted);
    for (int py = 0; py < 2; ++py)
        for (int px = 0; px < 4; ++px)
            if (At(*tinted, px, py) >> 24 == 0xFF) {
                EXPECT_EQ(At(*tinted, px, py), At(*picture, px, py)) << "at " << px << ", " << py;
            }

    // The filled hole refuses the next shape; the stripe keeps moving.
    Click(1, 501);
    EXPECT_EQ(TakeLog(), "pickup0 ");
    HolePoint(0, x, y);
    Click(x, y);
    EXPECT_EQ(TakeLog(), "insert100:0:1:2 insert100:0:1:2 ");
    EXPECT_EQ(cursor->GetShape()->GetShapeID(), 2);
    Tick(2);
    EXPECT_FLOAT_EQ(stripe->GetOffset(), 10);
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// The whole screen drawn into a fresh transparent picture.
std::unique_ptr<Sexy::MemoryImage> Frame(kv::gui::CBaseWidget& screen) {
    return stripe_test::Render(screen, 800, 600);
}

constexpr unsigned kSaveSeed = 777;
constexpr int kRunTicks = 1000;
constexpr int kFrameEvery = 100;

std::string FramePath(const std::string& folder, int tick) { return folder + "/" + std::to_string(tick) + ".raw"; }

// Loads a board saved by ARunningBoardSavedMidMoveGoesOnIdentically in a
// process of its own, where nothing but the file carries the running
// board, and writes every hundredth frame of the next thousand ticks. Run
// only by that test (it starts this program again with the file's name).
TEST_F(BoardInsertTest, DISABLED_ASavedBoardRunsInAProcessOfItsOwn) {
    const char* save = std::getenv("PYX_BOARD_SAVE");
    const char* frames = std::getenv("PYX_BOARD_FRAMES");
    ASSERT_TRUE(save && frames);
    boost::shared_ptr<kv::gui::CBaseWidget> loaded;
    platform::SRand(kSaveSeed);  // the loaded stripe draws its parts afresh
    tg::LoadCheckedArchive(testing_support::ReadWholeFile(save), [&](auto& ia) { ia >> loaded; });
    ASSERT_TRUE(loaded);
    for (int t = 0;; ++t) {
        if (t % kFrameEvery == 0) {
            const auto frame = Frame(*loaded);
            std::ofstream out(FramePath(frames, t), std::ios::binary);
            out.write(reinterpret_cast<const char*>(frame->GetBits()), 800 * 600 * sizeof(uint32_t));
            ASSERT_TRUE(out.good());
        }
        if (t == kRunTicks)
            break;
        loaded->Update(10);
        loaded->UpdateF(10);
    }
}

// Starts this test program again on the saved board; true when it ran to
// its end.
bool RunSavedBoardInANewProcess(const std::string& save, const std::string& frames) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setenv("PYX_BOARD_SAVE", save.c_str(), 1);
        ::setenv("PYX_BOARD_FRAMES", frames.c_str(), 1);
        ::execl("/proc/self/exe", "/proc/self/exe", "--gtest_also_run_disabled_tests",
                "--gtest_filter=BoardInsertTest.DISABLED_ASavedBoardRunsInAProcessOfItsOwn", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(BoardInsertTest, ARunningBoardSavedMidMoveGoesOnIdentically) {
    constexpr unsigned kSeed = kSaveSeed;
    stripe->GetHole(2)->SetBonus(tg::CBonus(300, 300, 100000, "coins"));
    platform::SRand(kSeed);
    stripe->GenerateImage();  // a picture the loaded stripe can draw again
    Tick(60);
    Click(1, 501);
    ASSERT_EQ(TakeLog(), "pickup0 ");
    ASSERT_TRUE(cursor->GetShape());
    Manager().MouseMove(300, 300);
    stripe->StartMoving();
    // Three shapes join the conveyor at its far end and travel to the front.
    ASSERT_EQ(testing_support::RunChunk(L, "for i = 1, 3 do pipeline:AddShape(CShape(1, CColor(20, 40, 200, 255))) end"),
              "");
    Tick(7);
    // The board leaves the manager, so both run alone from here.
    root->RemoveWidget(screen.get());
    Tick(1);
    ASSERT_EQ(screen->GetParent(), nullptr);
    const float travelling = pipeline->GetShape(2)->GetRect().mX;
    ASSERT_GT(travelling, 4) << "saved while the new shapes are still on their way";
    ASSERT_NE(stripe->GetOffset(), 0);

    std::ostringstream out(std::ios::binary);
    {
        boost::archive::binary_oarchive oa(out, 0);
        const boost::shared_ptr<kv::gui::CBaseWidget> base = screen;
        oa << base;
    }
    // The same bytes loaded in a new process, which writes its frames.
    const testing_support::TempDir folder;
    const std::string save = folder.Write("board.save", out.str());
    ASSERT_TRUE(RunSavedBoardInANewProcess(save, folder.Path()));

    boost::shared_ptr<kv::gui::CBaseWidget> loaded;
    platform::SRand(kSeed);  // the loaded stripe draws its parts afresh
    tg::LoadCheckedArchive(out.str(), [&](auto& ia) { ia >> loaded; });
    ASSERT_TRUE(loaded);
    auto* loadedScreen = dynamic_cast<kv::gui::CWidgetComposition*>(loaded.get());
    ASSERT_NE(nullptr, loadedScreen);
    auto loadedCursor = boost::dynamic_pointer_cast<tg::CCursor>(loadedScreen->GetWidget("hand"));
    auto loadedPipeline = boost::dynamic_pointer_cast<tg::CPipeline>(loadedScreen->GetWidget("conveyor"));
    ASSERT_TRUE(loadedCursor && loadedPipeline);
    ASSERT_TRUE(loadedCursor->GetShape());
    EXPECT_EQ(loadedCursor->GetShape()->GetShapeID(), 1);
    EXPECT_EQ(loadedPipeline->EnumShapes(), pipeline->EnumShapes());

    std::vector<uint32_t> previous;
    for (int t = 0; t <= kRunTicks; ++t) {
        if (t % kFrameEvery == 0) {
            const auto a = Frame(*screen);
            const auto b = Frame(*loaded);
            const uint32_t* pa = a->GetBits();
            const uint32_t* pb = b->GetBits();
            int differing = 0, drawn = 0;
            for (int i = 0; i < 800 * 600; ++i) {
                differing += pa[i] != pb[i] ? 1 : 0;
                drawn += pa[i] != 0 ? 1 : 0;
            }
            ASSERT_EQ(differing, 0) << "tick " << t;
            const std::string other = testing_support::ReadWholeFile(FramePath(folder.Path(), t));
            ASSERT_EQ(other.size(), 800u * 600u * sizeof(uint32_t)) << "tick " << t;
            EXPECT_EQ(0, std::memcmp(other.data(), pa, other.size())) << "the new process's frame at tick " << t;
            // The stripe, the bonus and the shapes are on the picture, and
            // the stripe has moved since the last look.
            ASSERT_GT(drawn, 24 * 4 / 2) << "tick " << t;
            ASSERT_NE(pa[299 * 800 + 298], 0u) << "the carried shape, centred on (300, 300), at tick " << t;
            std::vector<uint32_t> band;
            for (int y = kStripeY; y < kStripeY + 4; ++y)
                band.insert(band.end(), pa + y * 800 + kStripeX, pa + y * 800 + kStripeX + 24);
            EXPECT_NE(band, previous) << "tick " << t;
            previous = band;
            ASSERT_EQ(loadedPipeline->GetShape(2)->GetRect().mX, pipeline->GetShape(2)->GetRect().mX)
                << "tick " << t;
        }
        if (t == kRunTicks)
            break;
        for (kv::gui::CBaseWidget* w : {static_cast<kv::gui::CBaseWidget*>(screen.get()), loaded.get()}) {
            w->Update(10);
            w->UpdateF(10);
        }
    }
    EXPECT_FLOAT_EQ(pipeline->GetShape(2)->GetRect().mX, 8) << "the new shapes reached their slots";
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
