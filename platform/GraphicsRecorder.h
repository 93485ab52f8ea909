#pragma once
#include <string>

#include "platform/Rect.h"

namespace Sexy {

class Graphics;
class Image;
class Transform2D;

// Test seam: a Graphics with a recorder reports each draw call here, once per
// call and before any clipping, with the arguments as the caller gave them
// (untranslated). The context is passed so a recorder can read the colour,
// translation, clip and mode in force. Every method defaults to doing nothing.
class GraphicsRecorder {
public:
    virtual ~GraphicsRecorder() = default;

    virtual void FillRect(const Graphics& g, const Rect& r) {}
    virtual void DrawRect(const Graphics& g, const Rect& r) {}
    virtual void DrawLine(const Graphics& g, int x1, int y1, int x2, int y2) {}
    // Plain draws, integer or float, cels included: src at (x, y).
    virtual void DrawImage(const Graphics& g, Image* img, float x, float y, const Rect& src) {}
    // Stretched and mirrored draws.
    virtual void DrawImageStretched(const Graphics& g, Image* img, const Rect& dest, const Rect& src,
                                    bool mirror) {}
    virtual void DrawImageBox(const Graphics& g, Image* img, const Rect& dest, const Rect& src) {}
    // The pivot (cx, cy) is relative to (x, y).
    virtual void DrawImageRotated(const Graphics& g, Image* img, float x, float y, double angle, float cx,
                                  float cy, const Rect& src) {}
    virtual void DrawImageTransform(const Graphics& g, Image* img, const Transform2D& t, const Rect& src,
                                    float x, float y) {}
    virtual void WriteString(const Graphics& g, const std::string& text, int x, int y, int width,
                             int justification) {}
    virtual void WriteWordWrapped(const Graphics& g, const Rect& rect, const std::string& text,
                                  int lineSpacing, int justification) {}
};

}  // namespace Sexy
