#include "framework/gui/ResourceManagerPointer.h"

#include <stdexcept>

#include "platform/ResourceManager.h"

namespace kv::gui {

Sexy::ResourceManager* g_ResourceManager = nullptr;

namespace {

Sexy::ResourceManager& Manager() {
    if (!g_ResourceManager)
        // The text names the variable the way scripts' authors have always seen it.
        throw std::logic_error("Global variable \"kv:gui::g_ResourceManager\" is not initialized!");
    return *g_ResourceManager;
}

}  // namespace

Sexy::Image* GetImageResource(const std::string& id) { return Manager().GetImage(id); }

Sexy::Font* GetFontResource(const std::string& id) { return Manager().GetFont(id); }

}  // namespace kv::gui
