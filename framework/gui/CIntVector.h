#pragma once
// A pair of integers: a size or a position in whole pixels.

#include <boost/serialization/serialization.hpp>

namespace kv::gui {

struct CIntVector {
    int x = 0;
    int y = 0;

    CIntVector() = default;
    CIntVector(int ax, int ay) : x(ax), y(ay) {}

    bool operator==(const CIntVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CIntVector& o) const { return !(*this == o); }
};

}  // namespace kv::gui

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, kv::gui::CIntVector& v, const unsigned int /*version*/) {
    static_assert(sizeof(int) == 4, "archive fields are 4 bytes");
    ar & v.x;
    ar & v.y;
}

}  // namespace boost::serialization
