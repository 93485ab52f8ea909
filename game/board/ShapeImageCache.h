#pragma once
// The process-wide cache of tinted shape pictures: one picture per shape id
// and colour, shared by every shape of that pair, so each pair is tinted
// once per cache lifetime.

#include <boost/shared_ptr.hpp>

#include <cstddef>

namespace Sexy {
struct Color;
class Image;
}  // namespace Sexy

namespace tg {

// The picture of that id and colour (equal in all four components), null
// when none was built since the last purge.
boost::shared_ptr<Sexy::Image> FindShapeImage(int id, const Sexy::Color& colour);
// Appends an entry to the id's list.
void AddShapeImage(int id, const Sexy::Color& colour, const boost::shared_ptr<Sexy::Image>& image);
// Empties the cache; shapes keep the pictures they already show.
void PurgeShapes();
// The number of entries, for tests.
size_t CountShapeImages();

}  // namespace tg
