#pragma once
// Margins of a widget's content: left, top, right and bottom.

#include <boost/serialization/serialization.hpp>

namespace kv::gui {

// Memory order left, right, top, bottom; constructors and archives take
// left, top, right, bottom.
template <typename T>
struct CInsets {
    T left = 0;
    T right = 0;
    T top = 0;
    T bottom = 0;

    CInsets() = default;
    CInsets(T l, T t, T r, T b) : left(l), right(r), top(t), bottom(b) {}

    bool operator==(const CInsets& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
    }
    bool operator!=(const CInsets& o) const { return !(*this == o); }
};

}  // namespace kv::gui

namespace boost::serialization {

template <class Archive, typename T>
void serialize(Archive& ar, kv::gui::CInsets<T>& insets, const unsigned int /*version*/) {
    static_assert(sizeof(T) == 4, "archive fields are 4 bytes");
    ar & insets.left;
    ar & insets.top;
    ar & insets.right;
    ar & insets.bottom;
}

}  // namespace boost::serialization
