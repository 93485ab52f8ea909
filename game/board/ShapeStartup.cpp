// Joins the shapes to the application's start-up: the shape table, then the
// fill-shape settings, once loading has completed; the tinted-picture cache
// is emptied on exit.
#include "game/app/CStartupLoaders.h"
#include "game/board/CFillShape.h"
#include "game/board/ShapeImageCache.h"
#include "game/board/ShapeLoader.h"

namespace tg {

namespace {

struct ShapeStartup {
    ShapeStartup() {
        CStartupLoaders& loaders = CStartupLoaders::Instance();
        loaders.Add(CStartupLoaders::Phase::LoadingCompleted, "shapes", [] { ShapeLoader_LoadShapes(); });
        loaders.Add(CStartupLoaders::Phase::LoadingCompleted, "fill_shape", &ReadFillShapeSettings);
        loaders.Add(CStartupLoaders::Phase::Exit, "shape images", &PurgeShapes);
    }
};

const ShapeStartup gShapeStartup;

}  // namespace

}  // namespace tg
