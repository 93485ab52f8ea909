// The game's widget keywords: registered after the toolkit's, in their fixed
// order, and used by a game screen to build its children.
#include "game/meta/GameWidgets.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "game/board/CGame.h"
#include "support/TempDir.h"

using kv::gui::CLoader;
using kv::gui::CWidgetCreatorRegistry;

namespace {

const char* const kToolkitKeywords[] = {
    "checkbox_widget",  "edit_widget",   "image_widget", "label_widget", "slider_widget",     "button_widget",
    "hyperlink_widget", "scroll_widget", "list_widget",  "flash_widget", "flash_hint_widget", "lua_window",
};

// Every keyword of the game in its registration order.
const char* const kGameKeywords[] = {
    "stripe_area",       "pipeline",  "cursor",     "discard",     "amulet_place",
    "satisfaction_view", "god_place", "life_scene", "shop_button", "god_glow",
};

// Stands for a board widget in a game screen: built from its own template.
class BoardPiece : public kv::gui::CBaseWidget {
public:
    explicit BoardPiece(const CLoader::CTemplate* t) : CBaseWidget("", 0) { LoadTemplate(*t); }
};
const kv::gui::CWidgetCreatorRegistrar kPiece(&kv::gui::CreateWidgetFromTemplate<BoardPiece>,
                                              "test_board_piece");

}  // namespace

TEST(GameWidgets, TheGamesKeywordsJoinTheToolkitsInTheirOrder) {
    tg::RegisterGameWidgetCreators();
    const CWidgetCreatorRegistry& registry = CWidgetCreatorRegistry::Instance();
    for (const char* keyword : kToolkitKeywords)
        EXPECT_TRUE(registry.IsRegistered(keyword)) << keyword;

    const std::vector<std::string> game = tg::GetGameWidgetKeywords();
    EXPECT_EQ(std::vector<std::string>(std::begin(kGameKeywords), std::end(kGameKeywords)), game)
        << "all ten, in their order";
    const auto* next = std::begin(kGameKeywords);
    for (const std::string& keyword : game) {
        EXPECT_TRUE(registry.IsRegistered(keyword)) << keyword;
        EXPECT_EQ(std::end(kToolkitKeywords),
                  std::find(std::begin(kToolkitKeywords), std::end(kToolkitKeywords), keyword))
            << keyword << " repeats a toolkit keyword";
        next = std::find(next, std::end(kGameKeywords), keyword);
        EXPECT_NE(std::end(kGameKeywords), next) << keyword << " is not a game keyword, or out of order";
    }

    // A second start-up in the same process registers nothing twice.
    EXPECT_NO_THROW(tg::RegisterGameWidgetCreators());
    EXPECT_NO_THROW(kv::gui::RegisterStandardWidgetCreators());
}

// A game screen makes a widget for each child whose tag (in any case) has a
// creator, and nothing for one without.
TEST(GameWidgets, AGameScreenBuildsTheChildrenWhoseTagsHaveCreators) {
    tg::RegisterGameWidgetCreators();
    testing_support::TempDir dir;
    CLoader loader(false);
    loader.LoadFile(dir.Write("screen.xml",
                              "<templates><game id='screen'>"
                              "<Test_Board_Piece id='piece' x='5' y='6'/>"
                              "<no_such_widget id='nothing'/>"
                              "<Lua_Window id='window'/>"
                              "</game></templates>"));
    const auto game = boost::make_shared<tg::CGame>(loader.GetTemplate("game"), nullptr);
    const auto piece = boost::dynamic_pointer_cast<BoardPiece>(game->GetWidget("piece"));
    ASSERT_TRUE(piece);
    EXPECT_EQ(5.0f, piece->GetRect().mX) << "built from its own element";
    EXPECT_EQ(6.0f, piece->GetRect().mY);
    EXPECT_FALSE(game->GetWidget("nothing"));
    for (const auto& child : game->GetChildren())
        EXPECT_NE("nothing", child->GetId());
    EXPECT_TRUE(boost::dynamic_pointer_cast<kv::gui::CLuaWindow>(game->GetWidget("window")));
}
