#pragma once
#include <cmath>

namespace Sexy {

struct SexyVector2 {
    float x = 0, y = 0;

    SexyVector2() = default;
    SexyVector2(float ax, float ay) : x(ax), y(ay) {}

    SexyVector2 operator+(const SexyVector2& v) const { return {x + v.x, y + v.y}; }
    SexyVector2 operator-(const SexyVector2& v) const { return {x - v.x, y - v.y}; }
    SexyVector2 operator*(float s) const { return {x * s, y * s}; }
    SexyVector2 operator/(float s) const { return {x / s, y / s}; }
    SexyVector2 operator-() const { return {-x, -y}; }
    bool operator==(const SexyVector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const SexyVector2& v) const { return !(*this == v); }

    float Dot(const SexyVector2& v) const { return x * v.x + y * v.y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    float MagnitudeSquared() const { return x * x + y * y; }
    // The zero vector normalises to itself rather than to NaN.
    SexyVector2 Normalize() const {
        float m = Magnitude();
        return m == 0 ? *this : SexyVector2(x / m, y / m);
    }
    SexyVector2 Perp() const { return {-y, x}; }
};

}  // namespace Sexy
