#pragma once
#include "platform/SexyVector2.h"

namespace Sexy {

// Affine transform in doubles. Each RotateRad, Scale or Translate applies after
// the steps already in the transform (M := Op * M). A positive angle turns +x
// toward +y, which is clockwise on a screen whose y axis points down.
class Transform2D {
public:
    // | m00 m01 m02 |
    // | m10 m11 m12 |
    double m00 = 1, m01 = 0, m02 = 0;
    double m10 = 0, m11 = 1, m12 = 0;

    Transform2D() = default;

    void LoadIdentity() { *this = Transform2D(); }
    Transform2D& RotateRad(double angle);
    Transform2D& Scale(double sx, double sy);
    Transform2D& Translate(double tx, double ty);
    // this := other * this (other applies after).
    Transform2D& Multiply(const Transform2D& other);
    // The identity when the transform is singular.
    Transform2D Inverse() const;
    SexyVector2 Apply(const SexyVector2& p) const;
    void Apply(double x, double y, double& ox, double& oy) const {
        ox = m00 * x + m01 * y + m02;
        oy = m10 * x + m11 * y + m12;
    }
    bool HasRotationOrShear() const { return m01 != 0 || m10 != 0; }
};

}  // namespace Sexy
