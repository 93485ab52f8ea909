/*
 * Ties the template keywords of the game's own widgets to the functions that create them. One
 * table feeds both the registration and the keyword list, which keeps the two in step and in the
 * same order. The widget registry knows these keywords only after RegisterGameWidgetCreators has
 * run.
 */
#include "game/meta/GameWidgets.h"

#include "framework/gui/CWidgetCreatorRegistry.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/CStripeArea.h"
#include "game/meta/CAmuletPlace.h"
#include "game/meta/CGlowGodWidget.h"
#include "game/meta/CGodPlace.h"
#include "game/meta/CLifeScene.h"
#include "game/meta/CSatisfactionView.h"
#include "game/meta/CShopButton.h"

namespace tg {

namespace {

// The game's keywords, in the order scripts and templates have always seen
// them registered, after the toolkit's.
struct GameCreator {
    const char* keyword;
    kv::gui::WidgetCreator creator;
};
// The loops skip an entry with a null keyword and do not stop at it.
const GameCreator kGameCreators[] = {
    {"stripe_area", &kv::gui::CreateWidgetFromTemplate<CStripeArea>},
    {"pipeline", &kv::gui::CreateWidgetFromTemplate<CPipeline>},
    {"cursor", &kv::gui::CreateWidgetFromTemplate<CCursor>},
    {"discard", &kv::gui::CreateWidgetFromTemplate<CDiscard>},
    {"amulet_place", &kv::gui::CreateWidgetFromTemplate<CAmuletPlace>},
    {"satisfaction_view", &kv::gui::CreateWidgetFromTemplate<CSatisfactionView>},
    {"god_place", &kv::gui::CreateWidgetFromTemplate<CGodPlace>},
    {"life_scene", &kv::gui::CreateWidgetFromTemplate<CLifeScene>},
    {"shop_button", &kv::gui::CreateWidgetFromTemplate<CShopButton>},
    {"god_glow", &kv::gui::CreateWidgetFromTemplate<CGlowGodWidget>},
    {nullptr, nullptr},  // end of the list
};

}  // namespace

void RegisterGameWidgetCreators() {
    // Called each time, ahead of the flag, which guards the game's entries alone; the toolkit's
    // keywords thus come first.
    kv::gui::RegisterStandardWidgetCreators();
    static bool sRegistered = false;
    if (sRegistered)
        return;
    kv::gui::CWidgetCreatorRegistry& registry = kv::gui::CWidgetCreatorRegistry::Instance();
    for (const GameCreator& entry : kGameCreators)
        if (entry.keyword)
            registry.Register(entry.creator, entry.keyword);
    // Set after the loop, so if a Register call throws, the next call goes through the table
    // again.
    sRegistered = true;
}

std::vector<std::string> GetGameWidgetKeywords() {
    std::vector<std::string> keywords;
    for (const GameCreator& entry : kGameCreators)
        if (entry.keyword)
            keywords.push_back(entry.keyword);
    return keywords;
}

}  // namespace tg
