#pragma once
// Archive field lists of the value types: each field is 4 bytes.

#include <boost/serialization/serialization.hpp>

#include "platform/Color.h"
#include "platform/Rect.h"
#include "platform/SexyVector2.h"

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "archive fields are 4 bytes");

namespace boost::serialization {

// Alpha first, unlike the memory order red, green, blue, alpha.
template <class Archive>
void serialize(Archive& ar, Sexy::Color& c, const unsigned int /*version*/) {
    ar & c.mAlpha;
    ar & c.mRed;
    ar & c.mGreen;
    ar & c.mBlue;
}

template <class Archive, typename T>
void serialize(Archive& ar, Sexy::TRect<T>& r, const unsigned int /*version*/) {
    static_assert(sizeof(T) == 4, "archive fields are 4 bytes");
    ar & r.mX;
    ar & r.mY;
    ar & r.mWidth;
    ar & r.mHeight;
}

template <class Archive>
void serialize(Archive& ar, Sexy::SexyVector2& v, const unsigned int /*version*/) {
    ar & v.x;
    ar & v.y;
}

}  // namespace boost::serialization
