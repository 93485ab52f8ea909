// The screens between two levels on the shipped data, with the game in the
// test's own process: after a won level the bonus level when one is due, then
// the shop, then the next level. The scripts' report lines are kept in Lua
// and read back; the widgets are clicked where the player would click them.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "PlayScript.h"
#include "framework/gui/CButtonWidget.h"
#include "game/board/CGame.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CBonusWindow.h"
#include "game/meta/CShopButton.h"
#include "platform/MessageBox.h"

namespace {

using Lines = std::vector<std::string>;
using Picture = tg::CBonusWindow::CAssembleImageWidget;

using play_script::kContinue;
using play_script::kNext;
using play_script::kPlay;
using play_script::kShopNext;
using play_script::Point;
// The bonus window (templates\meta.xml): "skip" and "Menu".
const Point kSkip{270, 508};
const Point kBonusMenu{530, 508};
// The centre of shop button "amulet_" + id: three to a shelf.
Point ShopButton(int id) { return Point{190 + 210 * (id % 3), 202 + 140 * (id / 3)}; }

class BetweenLevels : public app_test::InProcessApp {
protected:
    void SetUp() override {
        tg::CAmulet::ResetAmulets();  // a second load of the table would report duplicates
        ASSERT_NO_FATAL_FAILURE(Start(app_test::GameDataDir()));
        ASSERT_NO_FATAL_FAILURE(StepUntilLoaded());
        app->StepTicks(2);
        ASSERT_TRUE(Run("reported = {} function report(text) reported[#reported + 1] = text end"));
        Press(kPlay);
        game = dynamic_cast<tg::CGame*>(app->GetCurrentState().get());
        ASSERT_TRUE(game);
        Reported();
    }
    void TearDown() override {
        const auto boxes = platform::GetMessageBoxLog();
        EXPECT_TRUE(boxes.empty()) << boxes.front().caption << ": " << boxes.front().text;
        InProcessApp::TearDown();
    }

    bool Run(const std::string& code) { return app->GetLua().DoString(code); }
    // The lines the scripts reported since the last call.
    Lines Reported() {
        const std::string joined = Lua("table.concat(reported, '\\n')");
        EXPECT_TRUE(Run("reported = {}"));
        Lines lines;
        std::istringstream in(joined);
        std::string line;
        // The game screen's god reports its mood whenever a level starts;
        // these tests follow the flow between levels.
        while (std::getline(in, line))
            if (line.rfind("god: ", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    void Press(Point at) {
        Click(at.x, at.y);
        app->StepTicks(1);
    }
    tg::CPlayer& Player() { return *game->GetPlayer(); }
    // The bonus window's picture, once it has arrived and waits for the
    // player.
    boost::shared_ptr<Picture> ArrivedPicture(tg::CBonusWindow& window) {
        boost::shared_ptr<Picture> picture;
        for (const auto& child : window.GetChildren())
            if (auto p = boost::dynamic_pointer_cast<Picture>(child))
                picture = p;
        for (int i = 0; picture && i < 300 && picture->GetState() != Picture::playing; ++i)
            app->StepTicks(1);
        return picture && picture->GetState() == Picture::playing ? picture : nullptr;
    }
    // Puts the picture together by clicks on the screen.
    void PutTogether(Picture& picture) {
        const int rows = static_cast<int>(picture.GetRows());
        const int cols = static_cast<int>(picture.GetCols());
        // Each cell in turn gets its piece: moved along its row, then up its
        // column, by swaps with the neighbour on the way; the cells done before
        // are never touched.
        const Sexy::FRect& r = picture.GetRect();
        const int w = picture.GetPieceWidth();
        const int h = picture.GetPieceHeight();
        auto cellCentre = [&](int row, int col) {
            return Point{static_cast<int>(r.mX) + col * w + w / 2, static_cast<int>(r.mY) + row * h + h / 2};
        };
        auto placedOf = [&](int sourceRow, int sourceCol) {
            for (const Picture::Piece& p : picture.GetPieces())
                if (p.sourceRow == sourceRow && p.sourceCol == sourceCol)
                    return std::make_pair(p.placedRow, p.placedCol);
            return std::make_pair(-1, -1);
        };
        int swaps = 0;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                auto at = placedOf(row, col);
                while (at != std::make_pair(row, col)) {
                    auto to = at;
                    if (at.second != col)
                        to.second += at.second > col ? -1 : 1;
                    else
                        to.first -= 1;
                    const Point from = cellCentre(at.first, at.second);
                    const Point next = cellCentre(to.first, to.second);
                    Click(from.x, from.y);
                    Click(next.x, next.y);
                    ++swaps;
                    ASSERT_EQ(to, placedOf(row, col))
                        << "a click on a piece and one on its neighbour swap them";
                    ASSERT_FALSE(picture.GetSelected());
                    at = to;
                }
            }
        EXPECT_TRUE(picture.IsAssembled()) << swaps << " swaps";
    }

    // Wins the level at once (started first unless it runs), gives the
    // player that many coins and presses the button under the note.
    void WinAndGoOn(int level, int coins) {
        const std::string n = std::to_string(level);
        ASSERT_TRUE(Run("if play.level ~= " + n + " then start_level(" + n + ") end play.score = levels[" +
                        n + "].target level_won()"));
        Reported();
        Player().SetCoins(coins);
        Press(kNext);
    }
    boost::shared_ptr<tg::CBonusWindow> BonusWindow() {
        return boost::dynamic_pointer_cast<tg::CBonusWindow>(game->GetWidget("bonus_window"));
    }
    boost::shared_ptr<kv::gui::CWidgetComposition> Shop() {
        return boost::dynamic_pointer_cast<kv::gui::CWidgetComposition>(game->GetWidget("shop"));
    }
    std::vector<int> ShopStates() {
        std::vector<int> states;
        const auto shop = Shop();
        for (int id = 0; shop && id < 6; ++id) {
            const auto b =
                boost::dynamic_pointer_cast<tg::CShopButton>(shop->GetWidget("amulet_" + std::to_string(id)));
            states.push_back(b ? b->GetState() : -1);
        }
        return states;
    }

    tg::CGame* game = nullptr;
};

// What a click in the shop says, and what the player has after it.
struct ShopClick {
    int amulet;
    const char* report;
    const char* message;
    int coins;
};

void PrintTo(const ShopClick& c, std::ostream* os) { *os << "amulet " << c.amulet; }

TEST_F(BetweenLevels, TheShopSellsWhatThePlayerCanPayAndRefusesTheRest) {
    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(1, 500));
    EXPECT_EQ(Lines({"shop opened: coins 500"}), Reported()) << "no bonus level opens at level 2";
    ASSERT_TRUE(Shop());
    EXPECT_FALSE(BonusWindow());
    EXPECT_EQ("Your coins: 500", Lua("label(board.game:GetWidget('shop'), 'coins'):GetText()"));
    // A new player's first three are bought (4), the fourth can be paid (0),
    // the last two cannot (3).
    EXPECT_EQ(std::vector<int>({4, 4, 4, 0, 3, 3}), ShopStates());
    EXPECT_EQ("450 coins", Lua("label(board.game:GetWidget('shop'), 'price_3'):GetText()"));
    EXPECT_EQ("700 coins: too dear", Lua("label(board.game:GetWidget('shop'), 'price_4'):GetText()"));

    const ShopClick clicks[] = {
        {4, "shop: amulet 4 costs 700, coins 500: too dear", "The Star amulet costs 700 coins; you have 500.",
         500},
        {3, "shop: bought amulet 3 for 450, coins 50", "You bought the Leaf amulet.", 50},
        {3, "shop: amulet 3 is bought already", "The Leaf amulet is yours already.", 50},
        {0, "shop: amulet 0 is bought already", "The Sun amulet is yours already.", 50},
        {5, "shop: amulet 5 costs 1000, coins 50: too dear",
         "The Heart amulet costs 1000 coins; you have 50.", 50},
    };
    for (const ShopClick& c : clicks) {
        SCOPED_TRACE(testing::PrintToString(c));
        Press(ShopButton(c.amulet));
        EXPECT_EQ(Lines({c.report}), Reported());
        EXPECT_EQ(c.message, Lua("label(board.game:GetWidget('shop'), 'message'):GetText()"));
        EXPECT_EQ(c.coins, Player().GetCoins());
    }
    EXPECT_EQ(std::vector<int>({4, 4, 4, 4, 3, 3}), ShopStates());
    EXPECT_EQ(4, Player().EnumAmulets());
    EXPECT_TRUE(Player().IsBoughtAmulet(3));
    EXPECT_EQ(3, Player().LastAddedAmulet());
    EXPECT_EQ("Your coins: 50", Lua("label(board.game:GetWidget('shop'), 'coins'):GetText()"));

    Press(kShopNext);
    EXPECT_EQ(Lines({"shop closed", "level 2 started: lives 3, total 50"}), Reported());
    app->StepTicks(1);
    EXPECT_FALSE(Shop()) << "the shop leaves the game screen";
    EXPECT_EQ(2, Player().GetLevel());
    EXPECT_EQ(50, Player().GetCoins());
}

// Which screen follows a won level, by the player's bonus-level progress.
struct Due {
    const char* name;
    int won;             // the level won
    int lastOpened;      // the player's last opened bonus level before
    int done;            // a bonus level done before (-1: none)
    const char* window;  // the game's child shown next
    const char* report;
    int openedAfter;  // the last opened bonus level after
};

const Due kDues[] = {
    {"FirstLevel", 1, -1, -1, "shop", "shop opened: coins 0", -1},
    {"ThirdLevel", 3, -1, -1, "bonus_window", "bonus level 1 opened", 0},
    {"ThirdLevelDoneAlready", 3, -1, 0, "shop", "shop opened: coins 0", -1},
    {"ThirdLevelOpenedBefore", 3, 0, -1, "shop", "shop opened: coins 0", 0},
    {"SeventhLevel", 7, 0, 0, "bonus_window", "bonus level 2 opened", 1},
    {"SeventhLevelFirstSkipped", 7, 0, -1, "bonus_window", "bonus level 2 opened", 1},
    {"FifthLevel", 5, 0, 0, "shop", "shop opened: coins 0", 0},
};

void PrintTo(const Due& c, std::ostream* os) { *os << c.name; }

class BonusLevelDue : public BetweenLevels, public ::testing::WithParamInterface<Due> {};

TEST_P(BonusLevelDue, TheBonusWindowComesOnlyWhenTheNextBonusLevelOpens) {
    const Due& c = GetParam();
    Player().SetLastOpenedBonusLevel(c.lastOpened);
    if (c.done >= 0)
        Player().SetBonusLevelDone(c.done);
    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(c.won, 0));
    EXPECT_EQ(Lines({c.report}), Reported());
    EXPECT_TRUE(game->GetWidget(c.window));
    EXPECT_EQ(c.openedAfter, Player().GetLastOpenedBonusLevel());
    EXPECT_EQ(c.won + 1, Player().GetLevel()) << "the next level is the player's";
    // A second press of the button under the note does not go further: the
    // screen over the game takes the clicks, and the scripts go once.
    ASSERT_TRUE(Run("game_next(board.game)"));
    EXPECT_EQ(Lines(), Reported());
    EXPECT_EQ(c.won + 1, Player().GetLevel());
}

INSTANTIATE_TEST_SUITE_P(Cases, BonusLevelDue, ::testing::ValuesIn(kDues),
                         [](const ::testing::TestParamInfo<Due>& tested) { return tested.param.name; });

TEST_F(BetweenLevels, ABonusPictureIsPutTogetherByClicksAndPaysBeforeTheShop) {
    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(3, 0));
    EXPECT_EQ(Lines({"bonus level 1 opened"}), Reported());
    const auto window = BonusWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(Shop());

    // The picture flies in from its button and waits for the player.
    const boost::shared_ptr<Picture> picture = ArrivedPicture(*window);
    ASSERT_TRUE(picture);
    EXPECT_EQ("Click a piece, then one beside it: the two swap places.",
              Lua("label(board.game:GetWidget('bonus_window'), 'hint'):GetText()"))
        << "the first bonus level comes with a hint";
    ASSERT_EQ(2u, picture->GetRows());
    ASSERT_EQ(3u, picture->GetCols());

    ASSERT_NO_FATAL_FAILURE(PutTogether(*picture));
    EXPECT_TRUE(picture->IsAssembled());
    EXPECT_EQ(Lines(), Reported()) << "the level is done once the picture has gone back";
    app->StepTicks(20);  // the sparks over the finished picture
    EXPECT_EQ("Well done! Click the picture to put it away.",
              Lua("label(board.game:GetWidget('bonus_window'), 'hint'):GetText()"));

    const Sexy::FRect& r = picture->GetRect();
    Press(Point{static_cast<int>(r.mX + r.mWidth / 2), static_cast<int>(r.mY + r.mHeight / 2)});
    EXPECT_EQ(Picture::leaving, picture->GetState());
    app->StepTicks(80);
    EXPECT_FALSE(picture->GetParent()) << "the picture has left the window";
    EXPECT_EQ(Lines({"bonus level 1 assembled: reward 200, coins 200"}), Reported());
    EXPECT_TRUE(Player().IsBonusLevelDone(0));
    EXPECT_EQ(200, Player().GetCoins());
    const auto skip = boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(window->GetWidget("skip"));
    ASSERT_TRUE(skip);
    EXPECT_EQ("To the shop", skip->GetLabel()->GetText()) << "every open bonus level is done";
    // The level's picture shows in its button and takes no clicks: it pays once.
    Press(Point{72, 216});
    app->StepTicks(80);
    EXPECT_EQ(Lines(), Reported());
    EXPECT_EQ(200, Player().GetCoins());

    Press(kSkip);
    EXPECT_EQ(Lines({"bonus window left", "shop opened: coins 200"}), Reported());
    app->StepTicks(1);
    EXPECT_FALSE(BonusWindow());
    ASSERT_TRUE(Shop());
    Press(kShopNext);
    EXPECT_EQ(Lines({"shop closed", "level 4 started: lives 3, total 120"}), Reported());
}

// A game left for the menu ("Menu") while a bonus picture waits is saved with
// the window and its picture; Continue brings both back, and the picture, put
// together, still marks the level done in the loaded player's progress.
TEST_F(BetweenLevels, ABonusLevelLeftForTheMenuIsThereAgainOnContinue) {
    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(3, 0));
    EXPECT_EQ(Lines({"bonus level 1 opened"}), Reported());
    ASSERT_TRUE(BonusWindow());
    const auto arrived = ArrivedPicture(*BonusWindow());
    ASSERT_TRUE(arrived);
    const std::vector<Picture::Piece> pieces = arrived->GetPieces();
    Press(kBonusMenu);
    app->StepTicks(2);
    const Lines saved = Reported();
    ASSERT_EQ(1u, saved.size());
    EXPECT_EQ(0u, saved[0].find("saved: level 3, score 120, ")) << saved[0];
    ASSERT_FALSE(dynamic_cast<tg::CGame*>(app->GetCurrentState().get())) << "the menu";

    Press(kContinue);
    app->StepTicks(2);
    game = dynamic_cast<tg::CGame*>(app->GetCurrentState().get());
    ASSERT_TRUE(game);
    const Lines loaded = Reported();
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ(0u, loaded[0].find("loaded: level 3, score 120, ")) << loaded[0];
    const auto window = BonusWindow();
    ASSERT_TRUE(window) << "the bonus window is back over the game";
    EXPECT_EQ(game->GetPlayer(), window->GetPlayer()) << "and follows the loaded player";
    EXPECT_EQ(0, Player().GetLastOpenedBonusLevel());
    EXPECT_EQ(4, Player().GetLevel());
    const auto picture = ArrivedPicture(*window);
    ASSERT_TRUE(picture);
    ASSERT_EQ(pieces.size(), picture->GetPieces().size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].placedRow, picture->GetPieces()[i].placedRow) << i;
        EXPECT_EQ(pieces[i].placedCol, picture->GetPieces()[i].placedCol) << i;
    }

    ASSERT_NO_FATAL_FAILURE(PutTogether(*picture));
    const Sexy::FRect& r = picture->GetRect();
    Press(Point{static_cast<int>(r.mX + r.mWidth / 2), static_cast<int>(r.mY + r.mHeight / 2)});
    app->StepTicks(80);
    EXPECT_EQ(Lines({"bonus level 1 assembled: reward 200, coins 200"}), Reported());
    EXPECT_TRUE(Player().IsBonusLevelDone(0));
    Press(kSkip);
    Press(kShopNext);
    EXPECT_EQ(Lines({"bonus window left", "shop opened: coins 200", "shop closed",
                     "level 4 started: lives 3, total 120"}),
              Reported());
}

// "Skip" leaves a bonus level unfinished and unpaid: it stays open, and the
// next bonus window offers it beside the level opened then.
TEST_F(BetweenLevels, ASkippedBonusLevelStaysOpenForTheNextBonusWindow) {
    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(3, 0));
    EXPECT_EQ(Lines({"bonus level 1 opened"}), Reported());
    ASSERT_TRUE(ArrivedPicture(*BonusWindow()));
    Press(kSkip);
    EXPECT_EQ(Lines({"bonus window left", "shop opened: coins 0"}), Reported());
    EXPECT_FALSE(Player().IsBonusLevelDone(0));
    EXPECT_EQ(0, Player().GetCoins());
    Press(kShopNext);
    EXPECT_EQ(Lines({"shop closed", "level 4 started: lives 3, total 120"}), Reported());

    ASSERT_NO_FATAL_FAILURE(WinAndGoOn(7, 0));
    EXPECT_EQ(Lines({"bonus level 2 opened"}), Reported());
    const auto window = BonusWindow();
    ASSERT_TRUE(window);
    const auto buttons = window->GetLevelButtons();
    ASSERT_EQ(2u, buttons.size());
    for (const auto& pair : buttons) {
        ASSERT_TRUE(pair.first && pair.second);
        EXPECT_TRUE(pair.first->IsVisible()) << "the placeholders show";
        EXPECT_NE(kv::gui::CButtonWidget::disabled, pair.first->GetState())
            << "and both levels can be played";
        EXPECT_FALSE(pair.second->IsVisible()) << "no picture is done";
    }
}

}  // namespace
