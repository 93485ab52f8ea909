/*
 * Drives the bonus level window from its level table to the end of a picture puzzle, and through
 * saving, loading and Lua. Constructing a window may open the player's next level; loading the
 * template then lays out the level buttons, and Assemble starts a picture that waits, arrives, is
 * played by clicks and leaves, after which the level is marked done. The helpers Arrive, Solve and
 * Depart carry a picture through those stages, so they are called in that order. Time passes only
 * through Update calls, and shuffles are made repeatable by seeding the platform's random
 * generator. Sounds, message boxes and Lua globals serve as the record of what happened.
 */
#include "game/meta/CBonusWindow.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../board/BoardArchiveSupport.h"
#include "BonusWindowTestSupport.h"
#include "framework/graphics/CParticleWidget.h"
#include "game/board/CGame.h"
#include "platform/Graphics.h"
#include "platform/Random.h"

using tg::CBonusWindow;
using Picture = tg::CBonusWindow::CAssembleImageWidget;
using bonus_test::BonusWorld;

namespace {

std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& r : platform::GetMessageBoxLog())
        texts.push_back(r.caption + ": " + r.text);
    return texts;
}

// A negative lastOpened, normally -1, stands for a player who has opened no bonus level yet.
// Opened and done are separate: a level can be open without being in done.
boost::shared_ptr<tg::CPlayer> MakePlayer(int level, int lastOpened, std::vector<int> done = {}) {
    auto player = boost::make_shared<tg::CPlayer>();
    player->SetLevel(level);
    player->SetLastOpenedBonusLevel(lastOpened);
    for (int n : done)
        player->SetBonusLevelDone(n);
    return player;
}

// Constructing the window is not neutral: it can advance the player's last opened level, so tests
// set the player up completely before calling this.
boost::shared_ptr<CBonusWindow> MakeWindow(BonusWorld& world, tg::CPlayer* player) {
    auto window = boost::make_shared<CBonusWindow>(player);
    window->LoadTemplate(*world.Template());
    // The skip button's caption looks for the string table, which the test
    // folder has none of.
    platform::ClearMessageBoxLog();
    return window;
}

// A picture whose removal is already pending counts as gone, though it is still among the
// children. Returns null when no picture is left.
boost::shared_ptr<Picture> FindPicture(const kv::gui::CWidgetComposition& window) {
    for (const auto& child : window.GetChildren())
        if (auto picture = boost::dynamic_pointer_cast<Picture>(child))
            if (!window.IsRemovalPending(picture.get()))
                return picture;
    return nullptr;
}

// Updates in steps of 10 ms until the picture has arrived and is played.
void Arrive(CBonusWindow& window) {
    // The bound of 100 steps is one second of game time, enough for the short delays and the show
    // time of 100 used here, and it keeps a stuck picture from hanging the test. FAIL returns only
    // from this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    for (int i = 0; i < 100; ++i) {
        const auto picture = FindPicture(window);
        if (picture && picture->GetState() == Picture::playing)
            return;
        window.Update(10);
    }
    FAIL() << "the picture never arrived";
}

// Updates until the picture has left the window.
void Depart(CBonusWindow& window) {
    for (int i = 0; i < 100 && FindPicture(window); ++i)
        window.Update(10);
    // The loop also ends when the removal is merely pending, so one more step is given for the
    // window to finish it.
    window.Update(10);
    EXPECT_FALSE(FindPicture(window)) << "the picture never left";
}

// A click (left button) on the middle of the picture's cell, in the
// window's coordinates (the window stands at 0, 0).
bool ClickCell(CBonusWindow& window, const Picture& picture, int row, int col, int button = 0) {
    const Sexy::FRect& r = picture.GetRect();
    // Adding half a piece aims at the middle of the cell, away from its borders. With pieces of 20
    // by 20, cell (1, 2) is clicked 50 right of and 30 below the picture's corner.
    const int x = static_cast<int>(r.mX) + picture.GetPieceWidth() * col + picture.GetPieceWidth() / 2;
    const int y = static_cast<int>(r.mY) + picture.GetPieceHeight() * row + picture.GetPieceHeight() / 2;
    return window.MouseDown(x, y, button, 0);
}

// Looks a piece up by where it lies now, not by where it belongs. The pointer refers into the
// picture's own list, and after a swap the same cell holds another piece, so look it up again
// after each move.
const Picture::Piece* PieceAt(const Picture& picture, int row, int col) {
    for (const Picture::Piece& piece : picture.GetPieces())
        if (piece.placedRow == row && piece.placedCol == col)
            return &piece;
    return nullptr;
}

// The cells along a snake through the grid: consecutive cells are
// neighbours, so sorting along it needs only neighbour swaps.
std::vector<std::pair<int, int>> Snake(int rows, int cols) {
    std::vector<std::pair<int, int>> cells;
    // Odd rows run backwards so that the end of one row touches the start of the next. For 2 by 3
    // the order is (0,0), (0,1), (0,2), (1,2), (1,1), (1,0).
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            cells.emplace_back(r, r % 2 == 0 ? k : cols - 1 - k);
    return cells;
}

// Solves the picture by clicks: a bubble sort along the snake. Returns the
// number of swaps made.
int Solve(CBonusWindow& window, const Picture& picture) {
    const auto cells = Snake(static_cast<int>(picture.GetRows()), static_cast<int>(picture.GetCols()));
    // A piece's rank is the position of its home cell along the snake. When the ranks rise along
    // the snake, each piece lies in its home cell.
    auto rank = [&](const Picture::Piece* piece) {
        return std::find(cells.begin(), cells.end(), std::make_pair(piece->sourceRow, piece->sourceCol)) -
               cells.begin();
    };
    int swaps = 0;
    // As many passes as there are cells is enough for any starting order. Both pieces are looked
    // up afresh at each step because the previous swap may have changed them. Home cells are
    // distinct, so two ranks are never equal.
    for (size_t pass = 0; pass < cells.size(); ++pass)
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            const Picture::Piece* a = PieceAt(picture, cells[i].first, cells[i].second);
            const Picture::Piece* b = PieceAt(picture, cells[i + 1].first, cells[i + 1].second);
            if (rank(a) < rank(b))
                continue;
            EXPECT_TRUE(ClickCell(window, picture, cells[i].first, cells[i].second));
            EXPECT_TRUE(ClickCell(window, picture, cells[i + 1].first, cells[i + 1].second));
            ++swaps;
        }
    return swaps;
}

// ---- the table ----

class BonusLevelTable : public ::testing::Test {
protected:
    void SetUp() override {
        CBonusWindow::ResetBonusLevels();
        platform::ClearMessageBoxLog();
    }
    void TearDown() override {
        CBonusWindow::ResetBonusLevels();
        platform::ClearMessageBoxLog();
    }
    testing_support::TempDir mDir;
};

TEST_F(BonusLevelTable, RowsBecomeLevelsInFileOrderWithTheColumnDefaults) {
    CBonusWindow::LoadBonusLevels(
        mDir.Write("bonus_levels.xml",
                   "<data><level image='IMAGE_A' before_level='5' rows='3' cols='4'/>"
                   "<level image='IMAGE_B'/></data>"));
    EXPECT_TRUE(BoxTexts().empty());
    const auto& levels = CBonusWindow::GetBonusLevels();
    ASSERT_EQ(2u, levels.size());
    EXPECT_EQ("IMAGE_A", levels[0].image);
    EXPECT_EQ(5, levels[0].beforeLevel);
    EXPECT_EQ(3, levels[0].rows);
    EXPECT_EQ(4, levels[0].cols);
    EXPECT_EQ("IMAGE_B", levels[1].image);
    EXPECT_EQ(0, levels[1].beforeLevel) << "an absent before_level reads as 0";
    EXPECT_EQ(2, levels[1].rows);
    EXPECT_EQ(2, levels[1].cols);
}

TEST_F(BonusLevelTable, AFileThatCannotBeReadIsReportedAndKeepsTheTable) {
    CBonusWindow::LoadBonusLevels(mDir.Write("bonus_levels.xml", "<data><level image='IMAGE_A'/></data>"));
    // Two kinds of failure are tried, a file that is absent and one cut off inside an element.
    // Both messages name bonus_levels.xml whatever the path was, and the row from the good load
    // must survive both.
    CBonusWindow::LoadBonusLevels(mDir.Path() + "/missing.xml");
    CBonusWindow::LoadBonusLevels(mDir.Write("broken.xml", "<data><level image='IMAGE_B'"));
    const auto texts = BoxTexts();
    ASSERT_EQ(2u, texts.size());
    for (const std::string& text : texts)
        EXPECT_EQ(0u, text.rfind("Message: Error in bonus_levels.xml: ", 0)) << text;
    ASSERT_EQ(1u, CBonusWindow::GetBonusLevels().size());
    EXPECT_EQ("IMAGE_A", CBonusWindow::GetBonusLevels()[0].image);
}

TEST_F(BonusLevelTable, CutsOutsideOneToTheLimitAreReportedNamingTheFileAndClamped) {
    struct Case {
        const char* rows;
        const char* cols;
        int wantRows, wantCols;
        const char* box;  // "" for none
    };
    // The limits are 1 and 64. Text that is not a number reads as 0 and is then raised to 1, so
    // "abc" is reported as "rows 0". The last case sits exactly on both limits and must pass
    // without a message.
    const Case cases[] = {
        {"0", "3", 1, 3, "Message: Error in bonus_levels.xml: level 0 has rows 0, 1 is used"},
        {"2", "-4", 2, 1, "Message: Error in bonus_levels.xml: level 0 has cols -4, 1 is used"},
        {"abc", "2", 1, 2, "Message: Error in bonus_levels.xml: level 0 has rows 0, 1 is used"},
        {"1000", "64", 64, 64, "Message: Error in bonus_levels.xml: level 0 has rows 1000, 64 is used"},
        {"1", "64", 1, 64, ""},
    };
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        CBonusWindow::LoadBonusLevels(mDir.Write(
            "bonus_levels.xml",
            std::string("<data><level image='I' rows='") + c.rows + "' cols='" + c.cols + "'/></data>"));
        const auto& levels = CBonusWindow::GetBonusLevels();
        // Each case loads again without a reset, so a size of 1 also shows that a successful load
        // replaces the table instead of adding to it.
        ASSERT_EQ(1u, levels.size()) << "the level keeps its place: " << c.rows << " " << c.cols;
        EXPECT_EQ(c.wantRows, levels[0].rows) << c.rows;
        EXPECT_EQ(c.wantCols, levels[0].cols) << c.cols;
        if (*c.box)
            EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
        else
            EXPECT_TRUE(BoxTexts().empty());
    }
}

// ---- opening levels ----

TEST(BonusWindow, IsBonusLevelWhenTheNextEntryIsDueAndNotDone) {
    BonusWorld world;
    struct Case {
        int level, lastOpened;
        std::vector<int> done;
        bool due;
    };
    // The entry looked at is the one after the last opened: with 0 opened, entry 1 is due if the
    // player is at level 3 and entry 1 is not done. A last opened level of 2 leaves no next entry.
    // The last two cases are values no table position follows from: -5 gives a negative index, and
    // 2147483647 is the largest int, so adding one to it would overflow.
    const Case cases[] = {
        {2, -1, {}, true},                                                   // entry 0 opens at level 2
        {3, -1, {}, false},                                                  // another level
        {2, -1, {0}, false},                                                 // already completed
        {3, 0, {0}, true},                                                   // entry 1 at level 3
        {3, 0, {1}, false},  {4, 1, {}, true},           {4, 2, {}, false},  // no entry 3
        {2, -5, {}, false},  {2, 2147483647, {}, false},
    };
    for (const Case& c : cases) {
        const auto player = MakePlayer(c.level, c.lastOpened, c.done);
        EXPECT_EQ(c.due, CBonusWindow::IsBonusLevel(player.get())) << c.level << " " << c.lastOpened;
    }
    EXPECT_FALSE(CBonusWindow::IsBonusLevel(nullptr));
}

TEST(BonusWindow, EachConstructionOpensAtMostTheNextLevelDueNow) {
    BonusWorld world;
    struct Case {
        int level, lastOpened;
        int opened;  // the last opened level after one construction
    };
    // The pair {2, 0} stays at 0 because entry 1 waits for level 3, while {4, 1} moves on to entry
    // 2. In {9, 5} the last opened level already lies beyond the table and is left as it is.
    const Case cases[] = {
        {2, -1, 0}, {3, -1, -1}, {3, 0, 1}, {2, 0, 0}, {4, 1, 2}, {4, 2, 2}, {9, 5, 5},
    };
    for (const Case& c : cases) {
        const auto player = MakePlayer(c.level, c.lastOpened);
        const CBonusWindow window(player.get());
        EXPECT_EQ(c.opened, player->GetLastOpenedBonusLevel()) << c.level << " " << c.lastOpened;
        EXPECT_EQ(c.opened, window.GetCurrentLevel());
    }
    // At level 3 after level 0 is open: one step per window, never two.
    const auto player = MakePlayer(3, 0);
    CBonusWindow first(player.get());
    // The first window opened level 1. For the second the next entry is level 2, which is due at
    // game level 4, so the player at level 3 stays where he is.
    CBonusWindow second(player.get());
    EXPECT_EQ(1, player->GetLastOpenedBonusLevel());
    EXPECT_EQ(1, second.GetCurrentLevel());
}

TEST(BonusWindow, TheTemplateLaysOutDonePicturesTheOpenPlaceholderAndLaterDisabledOnes) {
    BonusWorld world;
    // Level 0 done, level 1 opened now (game level 3), level 2 not yet.
    const auto player = MakePlayer(3, 0, {0});
    const auto window = MakeWindow(world, player.get());
    EXPECT_FLOAT_EQ(100.0f, window->GetShowTime());
    EXPECT_EQ(Sexy::Color(10, 20, 30, 255), window->GetOverlayColor());
    EXPECT_EQ(Sexy::Color(40, 50, 60, 255), window->GetSelectedColor());
    EXPECT_FLOAT_EQ(5.0f, window->GetImageOffset().x);
    EXPECT_FLOAT_EQ(7.0f, window->GetImageOffset().y);
    const auto buttons = window->GetLevelButtons();
    ASSERT_EQ(3u, buttons.size());
    using B = kv::gui::CButtonWidget;
    // Being enabled and the button's state are two different things: the placeholder of a level
    // not yet open is enabled as a widget, yet its state is disabled. Of each pair just one button
    // is visible, the picture for a done level and the placeholder otherwise.
    struct Want {
        bool placeholderVisible, placeholderEnabled;
        int placeholderState;
        bool pictureVisible, pictureEnabled;
        int pictureState;
    };
    const Want want[] = {
        {false, false, B::disabled, true, true, B::normal},
        {true, true, B::normal, false, false, B::disabled},
        {true, true, B::disabled, false, false, B::disabled},
    };
    for (size_t i = 0; i < 3; ++i) {
        const auto [placeholder, picture] = buttons[i];
        ASSERT_TRUE(placeholder && picture);
        // Widget ids count from 1 while levels count from 0, so level 0 belongs to image1_hidden.
        EXPECT_EQ("image" + std::to_string(i + 1) + "_hidden", placeholder->GetId());
        EXPECT_EQ(want[i].placeholderVisible, placeholder->IsVisible()) << i;
        EXPECT_EQ(want[i].placeholderEnabled, placeholder->IsEnabled()) << i;
        EXPECT_EQ(want[i].placeholderState, placeholder->GetState()) << i;
        EXPECT_EQ(want[i].pictureVisible, picture->IsVisible()) << i;
        EXPECT_EQ(want[i].pictureEnabled, picture->IsEnabled()) << i;
        EXPECT_EQ(want[i].pictureState, picture->GetState()) << i;
    }
}

TEST(BonusWindow, ButtonSoundsFollowTheirStates) {
    BonusWorld world;
    const auto player = MakePlayer(3, 0, {0});
    const auto window = MakeWindow(world, player.get());
    const auto buttons = window->GetLevelButtons();
    // The two "over" sounds differ by what lies under the mouse: a done picture plays over2, an
    // open placeholder over1. A placeholder in the disabled state is silent for "over" and answers
    // only the "disabled" action. The skip button sends that action too, but it belongs to no
    // level and adds no sound.
    window->OnAction("over", buttons[0].second);  // level 0's picture
    window->OnAction("over", buttons[1].first);   // the open placeholder
    window->OnAction("over", buttons[2].first);   // disabled: silent
    window->OnAction("disabled", buttons[2].first);
    window->OnAction("disabled", window->GetWidget("skip").get());  // not a level button
    EXPECT_EQ((std::vector<std::string>{"sound_bonus_level_over2", "sound_bonus_level_over1",
                                        "sound_bonus_level_disabled"}),
              world.Played());
}

// ---- the picture ----

TEST(BonusWindow, TheShuffleHandsOutCellsColumnByColumnToRandomlyDrawnPieces) {
    BonusWorld world;
    for (unsigned seed : {1u, 7u, 12345u}) {
        // The same draws, made here: piece t of the list, or the next one
        // after it without a cell, gets cell n.
        platform::SRand(seed);
        const int n = 6;
        std::vector<std::pair<int, int>> want(n, {-1, -1});
        const std::pair<int, int> order[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
        // With k cells handed out, the draw is at most n-k-1, so from there to the end of the list
        // lie at least k+1 pieces and one of them is free. Example: a first draw of 4 gives piece
        // 4 the cell (0,0); if the second draw is also 4, that piece is taken and piece 5 gets
        // (1,0).
        for (int k = 0; k < n; ++k) {
            int at = platform::Rand() % (n - k);
            while (want[static_cast<size_t>(at)].first != -1)
                at = (at + 1) % n;
            want[static_cast<size_t>(at)] = order[k];
        }
        // Seeding again rewinds the generator, so the constructor draws the very numbers used
        // above. An extra or missing draw in the constructor would shift the sequence and break
        // the match.
        platform::SRand(seed);
        const Picture picture("IMAGE_PIC", 2, 3, false, Sexy::SexyVector2(), false, 0, nullptr);
        ASSERT_EQ(6u, picture.GetPieces().size());
        for (size_t i = 0; i < 6; ++i) {
            const Picture::Piece& piece = picture.GetPieces()[i];
            EXPECT_EQ(static_cast<int>(i) / 3, piece.sourceRow) << "row by row";
            EXPECT_EQ(static_cast<int>(i) % 3, piece.sourceCol);
            EXPECT_EQ(want[i], std::make_pair(piece.placedRow, piece.placedCol)) << seed << " piece " << i;
        }
        // The image is 60 by 40, and cutting it into 3 columns and 2 rows gives pieces of 20 by
        // 20.
        EXPECT_EQ(20, picture.GetPieceWidth());
        EXPECT_EQ(20, picture.GetPieceHeight());
        EXPECT_FLOAT_EQ(60.0f, picture.GetRect().mWidth);
        EXPECT_FLOAT_EQ(40.0f, picture.GetRect().mHeight);
    }
    // A done level is not shuffled.
    const Picture done("IMAGE_PIC", 2, 3, true, Sexy::SexyVector2(), false, 0, nullptr);
    EXPECT_TRUE(done.IsAssembled());
}

TEST(BonusWindow, AnAssemblySolvedBySwapsFinishesOnceWithItsSoundsInOrder) {
    BonusWorld world;
    // These script functions record what the window asks of Lua. The effect's parameter is Lua
    // source: load compiles it, the first call runs it and yields a function, and the second call
    // returns the width and the height.
    ASSERT_TRUE(
        world.RunLua("finished = 0 hints = '' effects = ''\n"
                     "function on_finished(window, action, source) finished = finished + 1 end\n"
                     "function create_dialog(window, name) hints = hints .. name .. ';' end\n"
                     "function bonus_level_complete_effect(node, parameter)\n"
                     "  local w, h = load(parameter)()()\n"
                     "  effects = effects .. w .. 'x' .. h .. ';'\n"
                     "end\n"));
    const auto player = MakePlayer(2, -1);
    const auto window = MakeWindow(world, player.get());
    // The window gets its Lua state and a handler for assembling_finished, so the global named
    // finished counts how often the picture reports its end.
    window->SetLua(&world.Lua());
    window->SetActionHandler("on_finished", "", "assembling_finished");
    ASSERT_EQ(0, window->GetCurrentLevel());
    // The seed is fixed so that the shuffle is the same in each run. That it does not happen to
    // produce a solved picture is asserted below, before Solve is called.
    platform::SRand(3);
    window->AssembleCurrent(0);
    EXPECT_EQ(0, window->GetAssembledLevel());
    for (const auto& [placeholder, picture] : window->GetLevelButtons())
        EXPECT_FALSE(placeholder->IsEnabled() || picture->IsEnabled()) << "no input while a picture is shown";
    ASSERT_NO_FATAL_FAILURE(Arrive(*window));
    const auto picture = FindPicture(*window);
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->IsAssembled());
    EXPECT_EQ("bonus_level_hint;", world.LuaString("hints")) << "the first bonus level asks for its hint";
    EXPECT_EQ(255, picture->GetAlpha());
    // The veil covers the whole window, under the picture.
    const auto veil =
        boost::dynamic_pointer_cast<kv::gui::CParticleWidget>(window->GetWidget("darken_effect"));
    ASSERT_TRUE(veil);
    ASSERT_EQ(1u, veil->GetParticleNodeCount());
    // The window is 640 by 480, and the veil's node is placed by its centre, hence an x of 320.
    EXPECT_FLOAT_EQ(640.0f, veil->GetParticleNode(0)->GetSize().x);
    EXPECT_FLOAT_EQ(480.0f, veil->GetParticleNode(0)->GetSize().y);
    EXPECT_FLOAT_EQ(320.0f, veil->GetParticleNode(0)->GetPosition().x);
    EXPECT_LT(veil->GetLayer(), picture->GetLayer());
    // Clears the sounds heard during arrival, so that the list compared below holds only those
    // made by solving.
    world.Forget();

    const int swaps = Solve(*window, *picture);
    ASSERT_GT(swaps, 0);
    EXPECT_TRUE(picture->IsAssembled());
    std::vector<std::string> want;
    // Each swap takes two clicks, and therefore two sounds: select for the first piece and move
    // for the second. The win sound comes once, after the last move.
    for (int i = 0; i < swaps; ++i) {
        want.push_back("sound_bonus_level_select");
        want.push_back("sound_bonus_level_move");
    }
    want.push_back("sound_bonus_level_win");
    EXPECT_EQ(want, world.Played());

    // The completion effect stands above the veil and the picture, and its
    // emitter hands the script a chunk giving the picture's size.
    const auto effect =
        boost::dynamic_pointer_cast<kv::gui::CParticleWidget>(window->GetWidget("effect_widget"));
    ASSERT_TRUE(effect);
    EXPECT_GT(effect->GetLayer(), picture->GetLayer());
    // The emitter calls the script from an update, not at the moment the effect is created, so the
    // window is stepped before the global is read.
    for (int i = 0; i < 4; ++i)
        window->Update(10);
    EXPECT_EQ("60x40;", world.LuaString("effects"));

    // Anywhere on the picture: it leaves, the effect goes, the veil fades.
    world.Forget();
    EXPECT_TRUE(ClickCell(*window, *picture, 0, 0));
    EXPECT_EQ(Picture::leaving, picture->GetState());
    // The effect may be gone already or only waiting for removal; both count as gone.
    EXPECT_FALSE(window->GetWidget("effect_widget") &&
                 !window->IsRemovalPending(window->GetWidget("effect_widget").get()));
    EXPECT_EQ(std::vector<std::string>{"sound_bonus_level_depart"}, world.Played());
    ASSERT_NO_FATAL_FAILURE(Depart(*window));
    EXPECT_EQ("1", world.LuaString("finished"));
    EXPECT_TRUE(player->IsBonusLevelDone(0));
    EXPECT_EQ(-1, window->GetAssembledLevel());
    // With the level done, its picture button takes the placeholder's place. Input returns to all
    // the level buttons, the hidden ones included.
    const auto buttons = window->GetLevelButtons();
    EXPECT_FALSE(buttons[0].first->IsVisible());
    EXPECT_TRUE(buttons[0].second->IsVisible());
    EXPECT_EQ(kv::gui::CButtonWidget::normal, buttons[0].second->GetState());
    for (const auto& [placeholder, button] : buttons)
        EXPECT_TRUE(placeholder->IsEnabled() && button->IsEnabled());
    // Keeps running for another 200 ms after the picture has left, to show that nothing raises the
    // finished action a second time.
    for (int i = 0; i < 20; ++i)
        window->Update(10);
    EXPECT_EQ("1", world.LuaString("finished")) << "the picture reports once";
}

TEST(BonusWindow, AOneByOnePictureArrivesAndLeavesOnTheFirstClick) {
    BonusWorld world;
    const auto player = MakePlayer(3, 0, {0});
    const auto window = MakeWindow(world, player.get());
    ASSERT_EQ(1, window->GetCurrentLevel());
    // Level 1 of the test table is cut 1 by 1. Its second argument, 30, is the delay in
    // milliseconds before the picture sets off.
    window->Assemble(1, 30);
    const auto picture = FindPicture(*window);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->IsAssembled()) << "one piece is always in place";
    // Three steps of 10 add up to the delay of 30, and the picture must still be waiting and
    // silent at that point.
    window->Update(10);
    window->Update(10);
    window->Update(10);
    EXPECT_EQ(Picture::waiting, picture->GetState()) << "the delay first";
    EXPECT_TRUE(world.Played().empty());
    ASSERT_NO_FATAL_FAILURE(Arrive(*window));
    // Only the arrival is heard. The picture was complete from the start, so there is no move that
    // could bring the win sound.
    EXPECT_EQ(std::vector<std::string>{"sound_bonus_level_arrive"}, world.Played());
    world.Forget();
    EXPECT_TRUE(ClickCell(*window, *picture, 0, 0));
    EXPECT_EQ(Picture::leaving, picture->GetState());
    EXPECT_EQ(std::vector<std::string>{"sound_bonus_level_depart"}, world.Played());
    ASSERT_NO_FATAL_FAILURE(Depart(*window));
    EXPECT_TRUE(player->IsBonusLevelDone(1));
}

TEST(BonusWindow, ADiagonalClickMovesTheSelectionAndAClickOnTheSelectedClearsIt) {
    BonusWorld world;
    const auto player = MakePlayer(2, -1);
    const auto window = MakeWindow(world, player.get());
    platform::SRand(11);
    window->AssembleCurrent(0);
    ASSERT_NO_FATAL_FAILURE(Arrive(*window));
    const auto picture = FindPicture(*window);
    ASSERT_TRUE(picture && !picture->IsAssembled());
    // This is a copy, not a reference, so it keeps the arrangement from before the clicks for
    // same() to compare with.
    const auto before = picture->GetPieces();
    auto same = [&] {
        const auto& now = picture->GetPieces();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i].placedRow != before[i].placedRow || now[i].placedCol != before[i].placedCol)
                return false;
        return true;
    };
    world.Forget();
    struct Step {
        int row, col;
        int selRow, selCol;  // the selected piece's cell after the click; -1 for none
    };
    // Each of the first four cells is diagonal to the one before it, so no two are neighbours and
    // no swap may happen; the selection just moves along. The last step repeats (1, 1) and clears
    // the selection. Clearing plays the select sound as well, which is why five are expected.
    const Step steps[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 2, 0, 2}, {1, 1, 1, 1}, {1, 1, -1, -1}};
    for (const Step& s : steps) {
        EXPECT_TRUE(ClickCell(*window, *picture, s.row, s.col));
        const Picture::Piece* selected = picture->GetSelected();
        if (s.selRow < 0) {
            EXPECT_EQ(nullptr, selected);
        } else {
            ASSERT_NE(nullptr, selected);
            EXPECT_EQ(PieceAt(*picture, s.selRow, s.selCol), selected) << s.row << " " << s.col;
        }
        EXPECT_TRUE(same()) << "no swap";
    }
    EXPECT_EQ(std::vector<std::string>(5, "sound_bonus_level_select"), world.Played());
    // Outside the picture: not taken, nothing changes.
    EXPECT_FALSE(window->MouseDown(630, 470, 0, 0));
    EXPECT_EQ(nullptr, picture->GetSelected());
}

TEST(BonusWindow, SkipIsRelabelledOnlyWhenEveryOpenedLevelIsDone) {
    struct Case {
        std::vector<int> done;
        bool relabelled;
    };
    // The player arrives with level 0 open and the window opens level 1, which is then completed
    // in both cases. In the second case level 0 is open but was never done, so the caption must
    // stay.
    const Case cases[] = {{{0}, true}, {{}, false}};
    for (const Case& c : cases) {
        BonusWorld world;
        const auto player = MakePlayer(3, 0, c.done);
        const auto window = MakeWindow(world, player.get());
        ASSERT_EQ(1, window->GetCurrentLevel());
        const auto skip = boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(window->GetWidget("skip"));
        ASSERT_TRUE(skip && skip->GetLabel());
        // The text is kept by value before the picture is played, because the test compares old
        // with new and does not depend on what the new caption says.
        const std::string label = skip->GetLabel()->GetText();
        window->Assemble(1, 0);  // the one-piece level
        ASSERT_NO_FATAL_FAILURE(Arrive(*window));
        EXPECT_TRUE(window->MouseDown(630, 470, 0, 0)) << "any click it gets";
        ASSERT_NO_FATAL_FAILURE(Depart(*window));
        EXPECT_TRUE(player->IsBonusLevelDone(1));
        EXPECT_EQ(c.relabelled, skip->GetLabel()->GetText() != label) << c.done.size();
    }
}

TEST(BonusWindow, AMiddleClickWithCheatsOnSendsAnUnfinishedPictureAway) {
    struct Case {
        bool cheats;
        int button;
        bool leaves;
    };
    // Button 2 is the middle one. It sends the picture away only with cheats on, and the left
    // button keeps its usual meaning even then. In each case the click itself is taken.
    const Case cases[] = {{true, 2, true}, {false, 2, false}, {true, 0, false}};
    for (const Case& c : cases) {
        BonusWorld world(c.cheats);
        const auto player = MakePlayer(2, -1);
        const auto window = MakeWindow(world, player.get());
        platform::SRand(5);
        window->AssembleCurrent(0);
        ASSERT_NO_FATAL_FAILURE(Arrive(*window));
        const auto picture = FindPicture(*window);
        ASSERT_TRUE(picture && !picture->IsAssembled());
        EXPECT_TRUE(ClickCell(*window, *picture, 0, 0, c.button));
        EXPECT_EQ(c.leaves, picture->GetState() == Picture::leaving) << c.cheats << " " << c.button;
        if (!c.leaves)
            continue;
        // The level is completed although the puzzle was not solved: the mark follows from the
        // picture leaving, not from the pieces being in place.
        ASSERT_NO_FATAL_FAILURE(Depart(*window));
        EXPECT_TRUE(player->IsBonusLevelDone(0)) << "marked completed when it has left";
    }
}

TEST(BonusWindow, AFinishWithNoPictureShownSetsNoBit) {
    BonusWorld world;
    // Level 0 is already open and level 1 waits for game level 3, so this window opens nothing and
    // no picture is ever started.
    const auto player = MakePlayer(2, 0);
    const auto window = MakeWindow(world, player.get());
    // The action is sent twice and without a source, as nothing is being assembled that could have
    // sent it. The mask must stay empty both times.
    window->OnAction("assembling_finished", nullptr);
    window->OnAction("assembling_finished", nullptr);
    EXPECT_EQ(0u, player->GetBonusLevelMask());
}

TEST(BonusWindow, AMissingPictureIsReportedShowsNothingAndLeavesAtTheFirstClick) {
    BonusWorld world;
    const auto player = MakePlayer(4, 1, {0, 1});
    const auto window = MakeWindow(world, player.get());
    ASSERT_EQ(2, window->GetCurrentLevel());
    window->AssembleCurrent(0);
    // MakeWindow emptied the log, so this one message comes from starting the picture. Exactly one
    // is expected, although the level is otherwise played to its end.
    EXPECT_EQ(std::vector<std::string>{"Message: Error in bonus_levels.xml: no picture \"IMAGE_MISSING\""},
              BoxTexts());
    ASSERT_NO_FATAL_FAILURE(Arrive(*window));
    const auto picture = FindPicture(*window);
    ASSERT_TRUE(picture);
    // Without an image the pieces have size 0. Drawing and clicking must still work, and the level
    // still ends up done.
    EXPECT_EQ(0, picture->GetPieceWidth());
    Sexy::MemoryImage canvas(64, 64);
    Sexy::Graphics g(&canvas);
    window->Draw(&g);
    EXPECT_TRUE(window->MouseDown(0, 0, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Depart(*window));
    EXPECT_TRUE(player->IsBonusLevelDone(2));
}

TEST(BonusWindow, OutOfRangeIndicesAndASecondPictureDoNothing) {
    BonusWorld world;
    const auto player = MakePlayer(2, -1);
    const auto window = MakeWindow(world, player.get());
    // The table has three levels, so 3 is the first index past its end.
    for (int index : {-1, 3, 100})
        window->Assemble(index, 0);
    EXPECT_FALSE(FindPicture(*window));
    window->Assemble(0, 0);
    window->Assemble(1, 0);
    int pictures = 0;
    // Counts every picture among the children, pending removal or not, which FindPicture would not
    // do: it stops at the first one it accepts.
    for (const auto& child : window->GetChildren())
        pictures += boost::dynamic_pointer_cast<Picture>(child) ? 1 : 0;
    EXPECT_EQ(1, pictures);
    EXPECT_EQ(0, window->GetAssembledLevel());
}

// ---- save and load ----

TEST(BonusWindow, ASaveMidFlightContinuesIdenticallyWithTheGamesOwnPlayer) {
    BonusWorld world;
    const auto game = boost::make_shared<tg::CGame>();
    tg::CPlayer* player = game->GetPlayer();
    player->SetLevel(2);
    auto window = boost::make_shared<CBonusWindow>(player);
    window->LoadTemplate(*world.Template());
    game->AddWidget(window);
    platform::SRand(9);
    window->AssembleCurrent(0);
    // Six steps of 10 ms against a show time of 100 leave the picture in mid-flight, so its timer,
    // alpha and position all hold values between start and end.
    for (int i = 0; i < 6; ++i)
        game->Update(10);  // arriving, half-way
    ASSERT_EQ(Picture::arriving, FindPicture(*window)->GetState());

    const std::string bytes = board_test::Save(game);
    const auto copyGame = boost::dynamic_pointer_cast<tg::CGame>(board_test::Load(bytes));
    ASSERT_TRUE(copyGame);
    boost::shared_ptr<CBonusWindow> copy;
    for (const auto& child : copyGame->GetChildren())
        if (auto w = boost::dynamic_pointer_cast<CBonusWindow>(child))
            copy = w;
    ASSERT_TRUE(copy);
    // The window and the game refer to the same player, and loading must restore that sharing.
    // With two separate players, a level completed in the window would not reach the game.
    EXPECT_EQ(copyGame->GetPlayer(), copy->GetPlayer()) << "one player, the game's";
    ASSERT_EQ(3u, copy->GetLevelButtons().size());
    // The button pointers must lead to the widgets of the loaded window, not to those of the
    // window that was saved.
    EXPECT_EQ(copy->GetWidget("image1_hidden").get(), copy->GetLevelButtons()[0].first);

    // Compares the two pictures field by field, or accepts that both are absent. An ASSERT in here
    // leaves only the lambda, so the loop that calls it goes on to the next step.
    auto same = [](const CBonusWindow& a, const CBonusWindow& b) {
        const auto pa = FindPicture(a), pb = FindPicture(b);
        EXPECT_EQ(!pa, !pb);
        if (!pa || !pb)
            return;
        EXPECT_EQ(pa->GetState(), pb->GetState());
        EXPECT_EQ(pa->GetAlpha(), pb->GetAlpha());
        EXPECT_FLOAT_EQ(pa->GetTimer(), pb->GetTimer());
        EXPECT_EQ(pa->GetRect(), pb->GetRect());
        ASSERT_EQ(pa->GetPieces().size(), pb->GetPieces().size());
        for (size_t i = 0; i < pa->GetPieces().size(); ++i) {
            EXPECT_EQ(pa->GetPieces()[i].placedRow, pb->GetPieces()[i].placedRow);
            EXPECT_EQ(pa->GetPieces()[i].placedCol, pb->GetPieces()[i].placedCol);
        }
    };
    // Ten more steps carry both pictures from 60 ms past the end of the flight, so the change of
    // state is compared as well as the movement.
    for (int i = 0; i < 10; ++i) {
        game->Update(10);
        copyGame->Update(10);
        same(*window, *copy);
    }
    // Both play on alike: the same clicks, the same moves and the same end.
    for (auto* w : {window.get(), copy.get()}) {
        const auto picture = FindPicture(*w);
        ASSERT_TRUE(picture);
        Solve(*w, *picture);
        EXPECT_TRUE(picture->IsAssembled());
        EXPECT_TRUE(ClickCell(*w, *picture, 0, 0));
        ASSERT_NO_FATAL_FAILURE(Depart(*w));
    }
    EXPECT_TRUE(game->GetPlayer()->IsBonusLevelDone(0));
    EXPECT_TRUE(copyGame->GetPlayer()->IsBonusLevelDone(0));
}

// A loaded game goes (its player with it) before the window held apart from
// it ever looked at the player: the window finds no player, and touches
// nothing freed.
TEST(BonusWindow, AWindowOutlivingItsLoadedGameFindsNoPlayer) {
    BonusWorld world;
    const auto game = boost::make_shared<tg::CGame>();
    game->GetPlayer()->SetLevel(2);
    auto window = boost::make_shared<CBonusWindow>(game->GetPlayer());
    window->LoadTemplate(*world.Template());
    game->AddWidget(window);

    auto copyGame = boost::dynamic_pointer_cast<tg::CGame>(board_test::Load(board_test::Save(game)));
    ASSERT_TRUE(copyGame);
    boost::shared_ptr<CBonusWindow> copy;
    for (const auto& child : copyGame->GetChildren())
        if (auto w = boost::dynamic_pointer_cast<CBonusWindow>(child))
            copy = w;
    ASSERT_TRUE(copy);
    // Frees the loaded game and its player while copy keeps the window alive. The window has not
    // been asked for its player before this, so the first lookup happens when the player no longer
    // exists.
    copyGame.reset();
    EXPECT_EQ(nullptr, copy->GetPlayer());
    EXPECT_FALSE(CBonusWindow::IsBonusLevel(copy->GetPlayer()));
}

TEST(BonusWindow, AButtonMovedOutOfTheWindowIsNoLevelButtonAndTheWindowStillSaves) {
    BonusWorld world;
    const auto player = MakePlayer(2, -1);
    const auto root = boost::make_shared<kv::gui::CWidgetComposition>("root", 1);
    const auto window = MakeWindow(world, player.get());
    root->AddWidget(window);
    const auto moved = window->GetWidget("image1_hidden");
    ASSERT_TRUE(window->RemoveWidget(moved));
    // The update lets the pending removal finish before the button is given to another parent.
    window->Update(10);
    root->AddWidget(moved);
    // The pair for level 0 stays in the list with a null placeholder, so the indices of the later
    // levels do not shift.
    EXPECT_EQ(nullptr, window->GetLevelButtons()[0].first);
    window->Assemble(0, 0);
    EXPECT_FALSE(FindPicture(*window)) << "no placeholder to fly from";
    // The moved button keeps its id, but its press must not start level 0, since it is no longer
    // one of this window's buttons.
    window->OnAction("pressed", moved.get());
    EXPECT_FALSE(FindPicture(*window));

    const auto copy =
        boost::dynamic_pointer_cast<kv::gui::CWidgetComposition>(board_test::Load(board_test::Save(root)));
    ASSERT_TRUE(copy);
    boost::shared_ptr<CBonusWindow> loaded;
    for (const auto& child : copy->GetChildren())
        if (auto w = boost::dynamic_pointer_cast<CBonusWindow>(child))
            loaded = w;
    ASSERT_TRUE(loaded);
    const auto buttons = loaded->GetLevelButtons();
    ASSERT_EQ(3u, buttons.size());
    // The saved tree still holds a widget named image1_hidden under the root. The loaded window
    // must not take it for its own, while the picture button that stayed is found again.
    EXPECT_EQ(nullptr, buttons[0].first);
    EXPECT_EQ(loaded->GetWidget("image1").get(), buttons[0].second);
    // Saved without a game, the player read with the window is its own.
    ASSERT_TRUE(loaded->GetPlayer());
    EXPECT_EQ(2, loaded->GetPlayer()->GetLevel());
}

TEST(BonusWindow, DamagedPictureArchivesAreRefused) {
    BonusWorld world;
    // Built as done, so the picture is not shuffled and each piece is placed at its source. That
    // makes the bytes to search for below known in advance.
    const boost::shared_ptr<kv::gui::CBaseWidget> picture =
        boost::make_shared<Picture>("IMAGE_PIC", 2, 3, true, Sexy::SexyVector2(), false, 0, nullptr);
    const std::string bytes = board_test::Save(picture);
    ASSERT_TRUE(boost::dynamic_pointer_cast<Picture>(board_test::Load(bytes))) << "the intact bytes load";
    // The pieces, as written: source row, source column, placed row, placed
    // column of each, assembled.
    std::string pieces;
    // Appends the integer in the machine's own byte order, which is how the binary archive stores
    // it too.
    auto put = [](std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t v : {r, c, r, c})
                put(pieces, v);
    // Six pieces of four 4-byte integers make 96 bytes, long enough to find the list in the
    // archive without knowing the layout around it.
    const size_t at = bytes.find(pieces);
    ASSERT_NE(std::string::npos, at);
    // The rows field follows directly after the nine characters of the image name.
    const size_t rowsAt = bytes.find("IMAGE_PIC") + 9;
    struct Case {
        const char* what;
        size_t offset;  // from the first piece, or the rows field
        int32_t value;
    };
    // A piece takes 16 bytes, so offset 12 is the placed column of piece 0, where 3 exceeds the
    // last column, 2. Offset 16 is the source row of piece 1. Offset 28 is its placed column, and
    // 0 there puts it on piece 0's cell. Three rows would need nine cells for six pieces, and 65
    // is one above the limit of 64.
    const Case cases[] = {
        {"a cell outside the picture", at + 12, 3},
        {"a negative source", at + 16, -1},
        {"two pieces in one cell", at + 28, 0},
        {"more cells than pieces", rowsAt, 3},
        {"no rows", rowsAt, 0},
        {"too many rows", rowsAt, 65},
    };
    for (const Case& c : cases) {
        std::string damaged = bytes;
        std::string value;
        put(value, c.value);
        // Four bytes replace four, so the length and all other fields stay intact and the refusal
        // can come only from the changed value.
        damaged.replace(c.offset, 4, value);
        EXPECT_THROW(board_test::Load(damaged), tg::CDamagedArchive) << c.what;
    }
}

// ---- Lua ----

TEST(BonusWindow, ScriptsMakeTheWindowAndAskWhetherALevelIsDue) {
    BonusWorld world;
    const auto player = boost::make_shared<tg::CPlayer>();
    player->SetLevel(2);
    luabind::globals(world.Lua().GetState())["player"] = player.get();
    // The order inside the chunk matters: due is read before the window exists and opened after
    // it. Constructing it opens level 0, and the next entry waits for game level 3, so the second
    // answer is false. The window has no template here, and AssembleCurrent must cope with that.
    ASSERT_TRUE(
        world.RunLua("due = tostring(CBonusWindow.IsBonusLevel(player)) "
                     "none = tostring(CBonusWindow.IsBonusLevel(nil)) "
                     "global = tostring(IsBonusLevel) "
                     "w = CBonusWindow(player) opened = tostring(CBonusWindow.IsBonusLevel(player)) "
                     "w:AssembleCurrent(0)"));
    EXPECT_EQ("true", world.LuaString("due"));
    EXPECT_EQ("false", world.LuaString("none"));
    EXPECT_EQ("nil", world.LuaString("global")) << "a function of the class table";
    EXPECT_EQ("false", world.LuaString("opened")) << "the window opened it";
    EXPECT_EQ(0, player->GetLastOpenedBonusLevel());
    // Dropping the last reference and collecting destroys the window now, while the player it was
    // made with still exists.
    ASSERT_TRUE(world.RunLua("w = nil collectgarbage()"));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST(BonusWindow, AScriptUsingAWindowThatIsGoneGetsALuaError) {
    BonusWorld world;
    const auto player = MakePlayer(2, -1);
    auto window = MakeWindow(world, player.get());
    luabind::globals(world.Lua().GetState())["kept"] = window.get();
    // The same call succeeds while the window lives, so its failure further down can be put down
    // to the window being gone.
    ASSERT_TRUE(world.RunLua("kept:AssembleCurrent(0)"));
    EXPECT_TRUE(FindPicture(*window));
    window.reset();
    platform::ClearMessageBoxLog();
    // Lua still holds the global named kept after the window is destroyed. Calls through it must
    // fail as script errors, and two methods are tried so that the check does not rest on one of
    // them.
    EXPECT_FALSE(world.Lua().DoString("kept:AssembleCurrent(0)", false));
    EXPECT_FALSE(world.Lua().DoString("kept:LoadTemplate(nil)", false));
}

}  // namespace
