#pragma once
// Pictures of the board by resource name.

#include <string>

namespace Sexy {
class Image;
}

namespace tg {

// The resource manager's picture of that name; null for an empty or unknown
// name, or before the application has set up its resources.
Sexy::Image* FindBoardImage(const std::string& name);

}  // namespace tg
