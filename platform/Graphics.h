#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Rect.h"

namespace Sexy {

class Font;
class GraphicsRecorder;
class Image;
class Transform2D;

enum { DRAWMODE_NORMAL = 0, DRAWMODE_ADDITIVE = 1 };

// A drawing context over a 32-bit ARGB image (the screen is one too). Every
// draw is clipped once and then handed to a row loop picked for the current
// mode, colourising and the kind of source alpha, so the screen and offscreen
// pictures get exactly the same pixels.
class Graphics {
public:
    enum { DRAWMODE_NORMAL = Sexy::DRAWMODE_NORMAL, DRAWMODE_ADDITIVE = Sexy::DRAWMODE_ADDITIVE };

    // No target: only measures text.
    Graphics();
    explicit Graphics(Image* target);
    // Starts with the other's current state and an empty state stack.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    Image* GetDestImage() const { return mDestImage; }

    // ---- state ----
    void PushState();
    // Does nothing on an empty stack.
    void PopState();
    size_t GetStateDepth() const { return mStack.size(); }

    // Cumulative.
    void Translate(float x, float y);
    void SetTranslation(float x, float y);
    float GetTransX() const { return mState.mTransX; }
    float GetTransY() const { return mState.mTransY; }

    // Both take coordinates in the translated space, [floor(x + tx),
    // floor(y + ty), w, h], and keep the clip inside the target. SetClipRect
    // replaces the clip, ClipRect intersects with it.
    void SetClipRect(const Rect& r);
    void SetClipRect(int x, int y, int w, int h) { SetClipRect(Rect(x, y, w, h)); }
    void ClipRect(int x, int y, int w, int h);
    void ClipRect(const Rect& r) { ClipRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // In device (target) coordinates.
    Rect GetClipRect() const { return mState.mClipRect; }

    void SetColor(const Color& c) { mState.mColor = c; }
    const Color& GetColor() const { return mState.mColor; }
    void SetColorizeImages(bool on) { mState.mColorizeImages = on; }
    bool GetColorizeImages() const { return mState.mColorizeImages; }
    // DRAWMODE_NORMAL or DRAWMODE_ADDITIVE; any other value draws normally.
    void SetDrawMode(int mode) { mState.mDrawMode = mode; }
    int GetDrawMode() const { return mState.mDrawMode; }
    void SetFont(Font* font);
    Font* GetFont() const;

    // Logs each draw call (one virtual call per call, none per pixel). Copies
    // of this context log to the same recorder. Null turns logging off.
    void SetRecorder(GraphicsRecorder* recorder) { mRecorder = recorder; }
    GraphicsRecorder* GetRecorder() const { return mRecorder; }

    // ---- images ----
    // Empty sources or destinations and null images draw nothing; the source
    // is clipped to the image.
    void DrawImage(Image* img, int x, int y);
    void DrawImage(Image* img, int x, int y, const Rect& src);
    // Stretched, nearest pixel.
    void DrawImage(Image* img, const Rect& dest, const Rect& src);
    void DrawImage(Image* img, int x, int y, int stretchedWidth, int stretchedHeight);
    // Floats round to the nearest pixel: floor(v + 0.5).
    void DrawImageF(Image* img, float x, float y);
    void DrawImageF(Image* img, float x, float y, const Rect& src);
    // Mirrored left to right, stretched.
    void DrawImageMirror(Image* img, const Rect& dest, const Rect& src);
    void DrawImageMirror(Image* img, int x, int y);
    // Stretchable box: corners of a third of the source each, edges and centre
    // stretched to fill the destination.
    void DrawImageBox(const Rect& dest, Image* img);
    void DrawImageBox(const Rect& src, const Rect& dest, Image* img);
    void DrawImageCel(Image* img, int x, int y, int cel);
    void DrawImageCel(Image* img, const Rect& dest, int cel);
    // Top left at (x, y); turns by angle (radians, +x toward +y) about the
    // centre of src, or about (x + cx, y + cy). A null src is the whole image.
    void DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src = nullptr);
    void DrawImageRotated(Image* img, int x, int y, double angle, const Rect& src);
    void DrawImageRotated(Image* img, int x, int y, double angle, int cx, int cy, const Rect* src = nullptr);
    void DrawImageRotatedF(Image* img, float x, float y, double angle, const Rect* src = nullptr);
    void DrawImageRotatedF(Image* img, float x, float y, double angle, const Rect& src);
    void DrawImageRotatedF(Image* img, float x, float y, double angle, float cx, float cy,
                           const Rect* src = nullptr);
    // src centred on the origin, mapped through t, then moved by (x, y).
    void DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x = 0, float y = 0);
    void DrawImageTransform(Image* img, const Transform2D& t, float x = 0, float y = 0);

    // ---- shapes (always in the colour, with its alpha) ----
    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // The one-pixel border of the same w x h that FillRect covers.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // Both ends included.
    void DrawLine(int x1, int y1, int x2, int y2);

    // ---- text ----
    // (x, y) starts the baseline; returns the text's width.
    int WriteString(const std::string& text, int x, int y, int width = -1, int justification = -1);
    // Returns the height drawn.
    int WriteWordWrapped(const Rect& rect, const std::string& text, int lineSpacing = -1,
                         int justification = -1);
    int GetWordWrappedHeight(int width, const std::string& text, int lineSpacing = -1);

    // 8-bit coverage: value c draws the colour with alpha mul(c, colour alpha).
    // Translation, clip and draw mode apply.
    void FillCoverage(const uint8_t* coverage, int pitch, int width, int height, int x, int y);

private:
    struct State {
        float mTransX = 0, mTransY = 0;
        Rect mClipRect;
        Color mColor = Color(255, 255, 255, 255);
        bool mColorizeImages = false;
        int mDrawMode = DRAWMODE_NORMAL;
        Font* mFont = nullptr;
    };

    Rect TargetBounds() const;
    // [floor(x + tx), floor(y + ty), w, h], held far from overflowing.
    Rect DeviceRect(int x, int y, int w, int h) const;
    // Plain copy of src (already clipped to the image) with its top left at
    // device (dx, dy).
    void BlitPlain(Image* img, int dx, int dy, const Rect& src);
    // Nearest-pixel stretch of src into the device rectangle dest.
    void BlitStretched(Image* img, const Rect& dest, const Rect& src, bool mirrorX, bool mirrorY);
    void BlitBox(Image* img, const Rect& src, const Rect& dest);
    // Inverse-mapped bilinear draw: device = m * (src pixel - src origin).
    void BlitTransformed(Image* img, const Rect& src, const double m[6]);
    void DrawRotatedImpl(Image* img, double x, double y, double angle, double cx, double cy, const Rect& src);
    void DrawTransformImpl(Image* img, const Transform2D& t, const Rect& src, double x, double y);
    // src with its point (cx, cy) on the device point (px, py), turned and
    // scaled by t's linear part.
    void DrawMapped(Image* img, const Transform2D& t, const Rect& src, double px, double py, double cx,
                    double cy);
    void FillDeviceRect(const Rect& r);

    Image* mDestImage = nullptr;
    State mState;
    std::vector<State> mStack;
    GraphicsRecorder* mRecorder = nullptr;
};

// Saves the state on construction and restores it on destruction, also when a
// draw in between throws.
class GraphicsState {
public:
    explicit GraphicsState(Graphics& g) : mGraphics(g) { mGraphics.PushState(); }
    explicit GraphicsState(Graphics* g) : mGraphics(*g) { mGraphics.PushState(); }
    ~GraphicsState() { mGraphics.PopState(); }
    GraphicsState(const GraphicsState&) = delete;
    GraphicsState& operator=(const GraphicsState&) = delete;

private:
    Graphics& mGraphics;
};

}  // namespace Sexy
