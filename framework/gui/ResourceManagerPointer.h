#pragma once
// The toolkit's way to the framework's resources: one process-wide pointer,
// set by the application at start-up.

#include <string>

namespace Sexy {
class Font;
class Image;
class ResourceManager;
}  // namespace Sexy

namespace kv::gui {

// Null until the application sets it; images and fonts by id need it.
extern Sexy::ResourceManager* g_ResourceManager;

// The manager's image or font of that id (the manager keeps it alive), null
// for an unknown id. Both throw std::logic_error while g_ResourceManager is null.
Sexy::Image* GetImageResource(const std::string& id);
Sexy::Font* GetFontResource(const std::string& id);

}  // namespace kv::gui
