// Joins the bonus table and the stripe table to the application's start-up,
// once loading has completed: the bonuses first, the stripes last, after the
// shapes and the amulets.
#include "game/app/CStartupLoaders.h"
#include "game/board/CBonus.h"
#include "game/board/CStripe.h"

namespace tg {

namespace {

struct StripeStartup {
    StripeStartup() {
        CStartupLoaders& loaders = CStartupLoaders::Instance();
        loaders.Add(CStartupLoaders::Phase::LoadingCompleted, "bonuses", [] { CBonus::LoadBonuses(); });
        loaders.Add(CStartupLoaders::Phase::LoadingCompleted, "stripes", [] { CStripe::LoadStripes(); });
    }
};

const StripeStartup gStripeStartup;

}  // namespace

}  // namespace tg
