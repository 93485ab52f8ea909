// Joins the meta-game's tables to the application's start-up: the gods and
// the bonus levels in the init hook, before the Lua API; the amulets once
// loading has completed, after the shapes and the bonuses and before the
// stripes, which lay amulets out in their holes.
#include "game/app/CStartupLoaders.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CBonusWindow.h"
#include "game/meta/CGodPlace.h"

namespace tg {

namespace {

struct MetaStartup {
    MetaStartup() {
        CStartupLoaders& loaders = CStartupLoaders::Instance();
        loaders.Add(CStartupLoaders::Phase::InitTables, "gods", [] { CGodPlace::LoadGods(); });
        loaders.Add(CStartupLoaders::Phase::InitTables, "bonus levels",
                    [] { CBonusWindow::LoadBonusLevels(); });
        loaders.Add(CStartupLoaders::Phase::LoadingCompleted, "amulets", [] { CAmulet::LoadAmulets(); });
    }
};

const MetaStartup gMetaStartup;

}  // namespace

}  // namespace tg
