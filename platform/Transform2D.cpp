#include "platform/Transform2D.h"

#include <cmath>

namespace Sexy {

Transform2D& Transform2D::Multiply(const Transform2D& o) {
    Transform2D r;
    r.m00 = o.m00 * m00 + o.m01 * m10;
    r.m01 = o.m00 * m01 + o.m01 * m11;
    r.m02 = o.m00 * m02 + o.m01 * m12 + o.m02;
    r.m10 = o.m10 * m00 + o.m11 * m10;
    r.m11 = o.m10 * m01 + o.m11 * m11;
    r.m12 = o.m10 * m02 + o.m11 * m12 + o.m12;
    *this = r;
    return *this;
}

Transform2D& Transform2D::RotateRad(double a) {
    Transform2D r;
    double c = std::cos(a), s = std::sin(a);
    r.m00 = c;
    r.m01 = -s;
    r.m10 = s;
    r.m11 = c;
    return Multiply(r);
}

Transform2D& Transform2D::Scale(double sx, double sy) {
    Transform2D r;
    r.m00 = sx;
    r.m11 = sy;
    return Multiply(r);
}

Transform2D& Transform2D::Translate(double tx, double ty) {
    Transform2D r;
    r.m02 = tx;
    r.m12 = ty;
    return Multiply(r);
}

Transform2D Transform2D::Inverse() const {
    double det = m00 * m11 - m01 * m10;
    if (det == 0)
        return Transform2D();
    Transform2D r;
    r.m00 = m11 / det;
    r.m01 = -m01 / det;
    r.m10 = -m10 / det;
    r.m11 = m00 / det;
    r.m02 = -(r.m00 * m02 + r.m01 * m12);
    r.m12 = -(r.m10 * m02 + r.m11 * m12);
    return r;
}

SexyVector2 Transform2D::Apply(const SexyVector2& p) const {
    double x, y;
    Apply(p.x, p.y, x, y);
    return SexyVector2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace Sexy
