#include "game/board/BoardImages.h"

#include "framework/gui/ResourceManagerPointer.h"

namespace tg {

Sexy::Image* FindBoardImage(const std::string& name) {
    if (name.empty() || !kv::gui::g_ResourceManager)
        return nullptr;
    return kv::gui::GetImageResource(name);
}

}  // namespace tg
