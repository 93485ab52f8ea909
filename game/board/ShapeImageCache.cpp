#include "game/board/ShapeImageCache.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/Image.h"

namespace tg {

namespace {

using Entry = std::pair<Sexy::Color, boost::shared_ptr<Sexy::Image>>;

std::map<int, std::vector<Entry>>& Cache() {
    static std::map<int, std::vector<Entry>> cache;
    return cache;
}

}  // namespace

boost::shared_ptr<Sexy::Image> FindShapeImage(int id, const Sexy::Color& colour) {
    const auto list = Cache().find(id);
    if (list == Cache().end())
        return {};
    for (const Entry& entry : list->second)
        if (entry.first == colour)
            return entry.second;
    return {};
}

void AddShapeImage(int id, const Sexy::Color& colour, const boost::shared_ptr<Sexy::Image>& image) {
    Cache()[id].emplace_back(colour, image);
}

void PurgeShapes() { Cache().clear(); }

size_t CountShapeImages() {
    size_t count = 0;
    for (const auto& list : Cache())
        count += list.second.size();
    return count;
}

}  // namespace tg
