// The shipped game in full play: a level of data/scripts/levels.lua started
// headless through the real application, its stripes moving, the pipeline
// kept busy with shapes and a player made of mouse events picking them up,
// carrying them over the board, putting them into holes and now and then
// into the discard bin. Each level is made endless (its target and time out
// of reach), so that every timed step is play.
//
// BM_LevelFrame/<level> times whole steps of the loop (one 10 ms tick of
// update and one frame drawn on the software rasteriser) in each of the ten
// levels; BM_LevelDraw the drawing of such a frame alone, in the busiest
// level. Beside them, BM_PlainLoop draws the same frame's
// pictures at the same places with a straightforward per-pixel loop into an
// identical target: each frame's draw calls are recorded, replayed, and the
// result must match the game's frame pixel for pixel (the run fails if it
// does not). The closing lines give both sides per frame and the frame time
// against the 10 ms step with the slowest frame, in wall time and in the
// main thread's own processor time (which leaves out the machine's other
// work).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "CountingNew.h"
#include "ShippedGame.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/Headless.h"
#include "platform/HeadlessScript.h"
#include "platform/Image.h"
#include "platform/MemoryImage.h"
#include "platform/TextLayout.h"
#include "platform/Transform2D.h"
#include "platform/WidgetManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStepMs = 10;  // the loop's tick

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------- the player

// The widgets of the game screen of templates\game.xml, null where missing.
struct BoardView {
    boost::shared_ptr<tg::CStripeArea> area;
    boost::shared_ptr<tg::CPipeline> pipeline;
    boost::shared_ptr<tg::CCursor> cursor;
    boost::shared_ptr<tg::CDiscard> discard;
    kv::gui::CWidgetComposition::WidgetPtr back;
    bool Complete() const { return area && pipeline && cursor && discard && back; }
};

BoardView FindBoard(tg::CApplication& app) {
    BoardView b;
    const boost::shared_ptr<tg::CAppState>& state = app.GetCurrentState();
    if (!state)
        return b;
    b.area = boost::dynamic_pointer_cast<tg::CStripeArea>(state->GetWidget("stripes"));
    b.pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(state->GetWidget("pipeline"));
    b.cursor = boost::dynamic_pointer_cast<tg::CCursor>(state->GetWidget("cursor"));
    b.discard = boost::dynamic_pointer_cast<tg::CDiscard>(state->GetWidget("discard"));
    b.back = state->GetWidget("back");
    return b;
}

// The centre of a widget on the screen.
void Centre(const kv::gui::CBaseWidget& w, float& x, float& y) {
    const Sexy::SexyVector2 p = w.GetAbsPos();
    x = p.x + w.GetRect().mWidth / 2;
    y = p.y + w.GetRect().mHeight / 2;
}

bool AnyFreeHole(const tg::CStripeArea& area) {
    for (const auto& stripe : area.GetStripes())
        for (const auto& hole : stripe->GetHoles())
            if (hole->Empty() && !hole->IsMarked())
                return true;
    return false;
}

// A player with a quick hand: the mouse glides to its next target, clicks
// there, and chooses the next one. It takes the pipeline's first shape,
// carries it to the nearest free hole of its form that is in full view, and
// throws every sixth shape (and any shape with no hole in view) away.
class Player : public platform::HeadlessDriver {
public:
    void TickStarts(Sexy::SexyAppBase& base, uint64_t /*tick*/) override {
        tg::CApplication& app = static_cast<tg::CApplication&>(base);
        mWindow = app.GetWindowId();
        float tx = mX, ty = mY;
        if (!Choose(app, tx, ty)) {
            Move(app, mX, mY);
            return;
        }
        const float dx = tx - mX, dy = ty - mY;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > kStep) {
            Move(app, mX + dx * kStep / d, mY + dy * kStep / d);
            return;
        }
        Move(app, tx, ty);
        Click(app);
        ++mClicks;
    }
    void FrameDrawn(Sexy::SexyAppBase&) override {}

    // Whether a round is on: the board is there with a hole left to fill.
    static bool Playing(tg::CApplication& app) {
        const BoardView b = FindBoard(app);
        return b.Complete() && b.area->IsPlaying() && AnyFreeHole(*b.area);
    }

    long Clicks() const { return mClicks; }
    long Rounds() const { return mRounds; }

private:
    static constexpr float kStep = 24;  // pixels per tick
    static constexpr int kPipelineKept = 6;

    // The point to go to and click next; false to wait.
    bool Choose(tg::CApplication& app, float& x, float& y) {
        const boost::shared_ptr<tg::CAppState>& state = app.GetCurrentState();
        if (!state)
            return false;
        const BoardView b = FindBoard(app);
        if (!b.Complete()) {
            // The menu: a new round.
            if (kv::gui::CWidgetComposition::WidgetPtr play = state->GetWidget("play")) {
                Centre(*play, x, y);
                return true;
            }
            return false;
        }
        if (!AnyFreeHole(*b.area)) {
            if (!mRoundWon) {
                mRoundWon = true;
                ++mRounds;
            }
            Centre(*b.back, x, y);
            return true;
        }
        mRoundWon = false;
        const tg::CShapePtr& carried = b.cursor->GetShape();
        if (!carried) {
            // The pipeline is let fill up first, so that it is busy.
            const std::list<tg::CShapePtr>& shapes = b.pipeline->GetShapes();
            if (static_cast<int>(shapes.size()) < kPipelineKept)
                return false;
            Centre(*shapes.front(), x, y);
            mCarried = 0;
            return true;
        }
        ++mCarried;
        if (mCarried == 1)
            ++mTaken;
        const bool throwAway = mTaken % 6 == 0;
        if (!throwAway && TargetHole(b, carried->GetShapeID(), x, y))
            return true;
        // Nothing in view for it yet: a short wait, then the bin.
        if (!throwAway && mCarried < 100)
            return false;
        if (!b.discard->IsReady())
            return false;
        Centre(*b.discard, x, y);
        return true;
    }

    // The free hole of the form nearest to the mouse, wholly inside the
    // visible part of its stripe.
    bool TargetHole(const BoardView& b, int id, float& x, float& y) const {
        float best = 1e30f;
        for (const auto& stripe : b.area->GetStripes()) {
            const Sexy::SexyVector2 sp = stripe->GetAbsPos();
            const float left = sp.x, right = sp.x + stripe->GetRect().mWidth;
            const float areaLeft = b.area->GetAbsPos().x, areaRight = areaLeft + b.area->GetRect().mWidth;
            for (const auto& hole : stripe->GetHoles()) {
                if (hole->GetShapeID() != id || !hole->Empty() || hole->IsMarked())
                    continue;
                const Sexy::SexyVector2 hp = hole->GetAbsPos();
                const float w = hole->GetRect().mWidth;
                // A margin for the motion while the mouse is on its way.
                if (hp.x < std::max(left, areaLeft) + 8 || hp.x + w > std::min(right, areaRight) - 8)
                    continue;
                float cx = 0, cy = 0;
                Centre(*hole, cx, cy);
                const float d = (cx - mX) * (cx - mX) + (cy - mY) * (cy - mY);
                if (d < best) {
                    best = d;
                    x = cx;
                    y = cy;
                }
            }
        }
        return best < 1e30f;
    }

    void Move(tg::CApplication& app, float x, float y) {
        mX = x;
        mY = y;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = mWindow;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        app.DispatchEvent(e);
    }

    void Click(tg::CApplication& app) {
        for (const bool down : {true, false}) {
            SDL_Event e;
            std::memset(&e, 0, sizeof e);
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = mWindow;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(mX);
            e.button.y = static_cast<int>(mY);
            app.DispatchEvent(e);
        }
    }

    uint32_t mWindow = 0;
    float mX = 400, mY = 300;
    int mCarried = 0;  // ticks the present shape has been carried
    long mTaken = 0, mClicks = 0, mRounds = 0;
    bool mRoundWon = false;
};

// ---------------------------------------------------------------- recording

// One draw call with the context it was made in.
struct DrawCall {
    enum Kind { Fill, Outline, Line, Plain, Stretched, Box, Rotated, Transformed, Text, Wrapped };
    Kind kind = Fill;
    float tx = 0, ty = 0;
    Sexy::Rect clip;
    uint32_t color = 0;
    bool colorize = false;
    int mode = 0;
    Sexy::Font* font = nullptr;
    Sexy::Image* img = nullptr;
    float x = 0, y = 0, cx = 0, cy = 0;
    double angle = 0;
    Sexy::Rect src, dest;
    bool mirror = false;
    Sexy::Transform2D t;
    std::string text;
    int x2 = 0, y2 = 0, width = 0, justification = 0, spacing = 0;
};

class Recorder : public Sexy::GraphicsRecorder {
public:
    std::vector<DrawCall> calls;

    void FillRect(const Sexy::Graphics& g, const Sexy::Rect& r) override { Add(g, DrawCall::Fill).dest = r; }
    void DrawRect(const Sexy::Graphics& g, const Sexy::Rect& r) override {
        Add(g, DrawCall::Outline).dest = r;
    }
    void DrawLine(const Sexy::Graphics& g, int x1, int y1, int x2, int y2) override {
        DrawCall& c = Add(g, DrawCall::Line);
        c.x = static_cast<float>(x1);
        c.y = static_cast<float>(y1);
        c.x2 = x2;
        c.y2 = y2;
    }
    void DrawImage(const Sexy::Graphics& g, Sexy::Image* img, float x, float y,
                   const Sexy::Rect& src) override {
        DrawCall& c = Add(g, DrawCall::Plain);
        c.img = img;
        c.x = x;
        c.y = y;
        c.src = src;
    }
    void DrawImageStretched(const Sexy::Graphics& g, Sexy::Image* img, const Sexy::Rect& dest,
                            const Sexy::Rect& src, bool mirror) override {
        DrawCall& c = Add(g, DrawCall::Stretched);
        c.img = img;
        c.dest = dest;
        c.src = src;
        c.mirror = mirror;
    }
    void DrawImageBox(const Sexy::Graphics& g, Sexy::Image* img, const Sexy::Rect& dest,
                      const Sexy::Rect& src) override {
        DrawCall& c = Add(g, DrawCall::Box);
        c.img = img;
        c.dest = dest;
        c.src = src;
    }
    void DrawImageRotated(const Sexy::Graphics& g, Sexy::Image* img, float x, float y, double angle, float cx,
                          float cy, const Sexy::Rect& src) override {
        DrawCall& c = Add(g, DrawCall::Rotated);
        c.img = img;
        c.x = x;
        c.y = y;
        c.angle = angle;
        c.cx = cx;
        c.cy = cy;
        c.src = src;
    }
    void DrawImageTransform(const Sexy::Graphics& g, Sexy::Image* img, const Sexy::Transform2D& t,
                            const Sexy::Rect& src, float x, float y) override {
        DrawCall& c = Add(g, DrawCall::Transformed);
        c.img = img;
        c.t = t;
        c.src = src;
        c.x = x;
        c.y = y;
    }
    void WriteString(const Sexy::Graphics& g, const std::string& text, int x, int y, int width,
                     int justification) override {
        DrawCall& c = Add(g, DrawCall::Text);
        c.text = text;
        c.x = static_cast<float>(x);
        c.y = static_cast<float>(y);
        c.width = width;
        c.justification = justification;
    }
    void WriteWordWrapped(const Sexy::Graphics& g, const Sexy::Rect& rect, const std::string& text,
                          int lineSpacing, int justification) override {
        DrawCall& c = Add(g, DrawCall::Wrapped);
        c.dest = rect;
        c.text = text;
        c.spacing = lineSpacing;
        c.justification = justification;
    }

private:
    DrawCall& Add(const Sexy::Graphics& g, DrawCall::Kind kind) {
        calls.emplace_back();
        DrawCall& c = calls.back();
        c.kind = kind;
        c.tx = g.GetTransX();
        c.ty = g.GetTransY();
        c.clip = g.GetClipRect();
        c.color = g.GetColor().ToARGB();
        c.colorize = g.GetColorizeImages();
        c.mode = g.GetDrawMode();
        c.font = g.GetFont();
        return c;
    }
};

// ---------------------------------------------------------------- the plain loop

// The same pixel arithmetic as the rasteriser's, one pixel at a time: 0xAARRGGBB,
// straight alpha, each product rounded to the nearest byte.
inline uint32_t MulB(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Chan(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

inline uint32_t Over(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    const uint32_t da = d >> 24;
    if (a == 255 || da == 0)
        return s;
    if (da == 255) {
        uint32_t out = 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
            const uint32_t t = Chan(s, sh) * a + Chan(d, sh) * (255 - a) + 128;
            out |= ((t + (t >> 8)) >> 8) << sh;
        }
        return out;
    }
    const uint32_t f = MulB(da, 255 - a), oa = a + f;
    uint32_t out = oa << 24;
    for (int sh = 0; sh < 24; sh += 8)
        out |= ((Chan(s, sh) * a + Chan(d, sh) * f + oa / 2) / oa) << sh;
    return out;
}

inline uint32_t Add(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    uint32_t out = d & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8)
        out |= std::min<uint32_t>(255, Chan(d, sh) + MulB(Chan(s, sh), a)) << sh;
    return out;
}

inline uint32_t Tint(uint32_t s, uint32_t k) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
        out |= MulB(Chan(s, sh), Chan(k, sh)) << sh;
    return out;
}

int Floor(double v) { return static_cast<int>(std::floor(v)); }
int Ceil(double v) { return static_cast<int>(std::ceil(v)); }

// Draws recorded calls into a target of its own, pixel by pixel.
class PlainPainter {
public:
    explicit PlainPainter(Sexy::MemoryImage& target)
        : mBits(target.GetBits()), mW(target.GetWidth()), mH(target.GetHeight()) {}

    void Draw(const DrawCall& c) {
        mCall = &c;
        switch (c.kind) {
            case DrawCall::Fill: FillDevice(DeviceRect(c.dest)); break;
            case DrawCall::Outline: Outline(); break;
            case DrawCall::Line: Line(); break;
            case DrawCall::Plain: Plain(); break;
            case DrawCall::Stretched:
                if (c.img)
                    Stretch(c.img, DeviceRect(c.dest), c.src, c.mirror, false);
                break;
            case DrawCall::Box: Box(); break;
            case DrawCall::Rotated: Rotated(); break;
            case DrawCall::Transformed: Transformed(); break;
            case DrawCall::Text:
                Text(c.text, static_cast<int>(c.x), static_cast<int>(c.y), c.width, c.justification);
                break;
            case DrawCall::Wrapped: Wrapped(); break;
        }
    }

    // Calls whose integer or rounded placement the record cannot tell apart.
    long Ambiguous() const { return mAmbiguous; }

private:
    // One source pixel onto one target pixel, in the call's colour and mode.
    void Put(int x, int y, uint32_t s) {
        uint32_t& d = mBits[static_cast<size_t>(y) * mW + x];
        if (mCall->colorize)
            s = Tint(s, mCall->color);
        d = mCall->mode == Sexy::DRAWMODE_ADDITIVE ? Add(d, s) : Over(d, s);
    }
    void PutColour(int x, int y, uint32_t s) {
        uint32_t& d = mBits[static_cast<size_t>(y) * mW + x];
        d = mCall->mode == Sexy::DRAWMODE_ADDITIVE ? Add(d, s) : Over(d, s);
    }

    Sexy::Rect DeviceRect(const Sexy::Rect& r) const {
        return Sexy::Rect(Floor(static_cast<double>(r.mX) + mCall->tx),
                          Floor(static_cast<double>(r.mY) + mCall->ty), r.mWidth, r.mHeight);
    }

    static uint32_t Pixel(Sexy::Image* img, int x, int y) {
        return static_cast<const Sexy::Image*>(img)->GetBits()[static_cast<size_t>(y) * img->GetWidth() + x];
    }

    void FillDevice(const Sexy::Rect& r) {
        const Sexy::Rect d = r.Intersection(mCall->clip);
        if ((mCall->color >> 24) == 0)
            return;
        for (int y = d.mY; y < d.mY + d.mHeight; ++y)
            for (int x = d.mX; x < d.mX + d.mWidth; ++x)
                PutColour(x, y, mCall->color);
    }

    void Outline() {
        const Sexy::Rect& rr = mCall->dest;
        if (rr.mWidth <= 0 || rr.mHeight <= 0)
            return;
        const Sexy::Rect r = DeviceRect(rr);
        FillDevice(Sexy::Rect(r.mX, r.mY, r.mWidth, 1));
        if (r.mHeight > 1)
            FillDevice(Sexy::Rect(r.mX, r.mY + r.mHeight - 1, r.mWidth, 1));
        if (r.mHeight > 2) {
            FillDevice(Sexy::Rect(r.mX, r.mY + 1, 1, r.mHeight - 2));
            if (r.mWidth > 1)
                FillDevice(Sexy::Rect(r.mX + r.mWidth - 1, r.mY + 1, 1, r.mHeight - 2));
        }
    }

    void Line() {
        const DrawCall& c = *mCall;
        const int ax = Floor(c.x + c.tx), ay = Floor(c.y + c.ty);
        const int bx = Floor(c.x2 + c.tx), by = Floor(c.y2 + c.ty);
        const long long dx = std::llabs(static_cast<long long>(bx) - ax);
        const long long dy = std::llabs(static_cast<long long>(by) - ay);
        const bool xMajor = dx >= dy;
        const long long dM = xMajor ? dx : dy, dm = xMajor ? dy : dx;
        const int sx = bx >= ax ? 1 : -1, sy = by >= ay ? 1 : -1;
        for (long long i = 0; i <= dM; ++i) {
            const long long minor = dM ? (2 * i * dm + dM) / (2 * dM) : 0;
            const long long x = xMajor ? ax + sx * i : ax + sx * minor;
            const long long y = xMajor ? ay + sy * minor : ay + sy * i;
            if (c.clip.Contains(static_cast<int>(x), static_cast<int>(y)) && (c.color >> 24))
                PutColour(static_cast<int>(x), static_cast<int>(y), c.color);
        }
    }

    void Plain() {
        const DrawCall& c = *mCall;
        if (!c.img)
            return;
        // Integer draws truncate the translated place, rounded ones round it;
        // the two agree unless a whole number meets a fractional translation.
        const bool whole = c.x == std::floor(c.x) && c.y == std::floor(c.y);
        const bool wholeShift = c.tx == std::floor(c.tx) && c.ty == std::floor(c.ty);
        if (whole && !wholeShift)
            ++mAmbiguous;
        const double half = whole ? 0 : 0.5;
        int dx = Floor(static_cast<double>(c.x) + c.tx + half),
            dy = Floor(static_cast<double>(c.y) + c.ty + half);
        const Sexy::Rect bounds(0, 0, c.img->GetWidth(), c.img->GetHeight());
        const Sexy::Rect src = c.src.Intersection(bounds);
        if (src.mWidth <= 0 || src.mHeight <= 0)
            return;
        dx += src.mX - c.src.mX;
        dy += src.mY - c.src.mY;
        const Sexy::Rect dest = Sexy::Rect(dx, dy, src.mWidth, src.mHeight).Intersection(c.clip);
        for (int y = dest.mY; y < dest.mY + dest.mHeight; ++y)
            for (int x = dest.mX; x < dest.mX + dest.mWidth; ++x)
                Put(x, y, Pixel(c.img, src.mX + x - dx, src.mY + y - dy));
    }

    // Nearest pixel: target column i reads source column (i * step + step / 2) >> 16.
    void Stretch(Sexy::Image* img, const Sexy::Rect& dest, const Sexy::Rect& srcIn, bool mirrorX,
                 bool mirrorY) {
        if (dest.mWidth <= 0 || dest.mHeight <= 0)
            return;
        const Sexy::Rect src = srcIn.Intersection(Sexy::Rect(0, 0, img->GetWidth(), img->GetHeight()));
        if (src.mWidth <= 0 || src.mHeight <= 0)
            return;
        const Sexy::Rect clip = dest.Intersection(mCall->clip);
        const uint64_t stepX = (static_cast<uint64_t>(src.mWidth) << 16) / dest.mWidth;
        const uint64_t stepY = (static_cast<uint64_t>(src.mHeight) << 16) / dest.mHeight;
        for (int y = clip.mY; y < clip.mY + clip.mHeight; ++y) {
            int r = static_cast<int>((static_cast<uint64_t>(y - dest.mY) * stepY + stepY / 2) >> 16);
            if (mirrorY)
                r = src.mHeight - 1 - r;
            for (int x = clip.mX; x < clip.mX + clip.mWidth; ++x) {
                int col = static_cast<int>((static_cast<uint64_t>(x - dest.mX) * stepX + stepX / 2) >> 16);
                if (mirrorX)
                    col = src.mWidth - 1 - col;
                Put(x, y, Pixel(img, src.mX + col, src.mY + r));
            }
        }
    }

    void Box() {
        const DrawCall& c = *mCall;
        if (!c.img)
            return;
        const Sexy::Rect dest = DeviceRect(c.dest);
        const Sexy::Rect src = c.src.Intersection(Sexy::Rect(0, 0, c.img->GetWidth(), c.img->GetHeight()));
        if (dest.mWidth <= 0 || dest.mHeight <= 0 || src.mWidth <= 0 || src.mHeight <= 0)
            return;
        if (src.mWidth < 3 || src.mHeight < 3) {
            Stretch(c.img, dest, src, false, false);
            return;
        }
        const int cw = src.mWidth / 3, ch = src.mHeight / 3;
        const int dcw = std::min(cw, dest.mWidth / 2), dch = std::min(ch, dest.mHeight / 2);
        const int sx[4] = {src.mX, src.mX + cw, src.mX + src.mWidth - cw, src.mX + src.mWidth};
        const int sy[4] = {src.mY, src.mY + ch, src.mY + src.mHeight - ch, src.mY + src.mHeight};
        const int dx[4] = {dest.mX, dest.mX + dcw, dest.mX + dest.mWidth - dcw, dest.mX + dest.mWidth};
        const int dy[4] = {dest.mY, dest.mY + dch, dest.mY + dest.mHeight - dch, dest.mY + dest.mHeight};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                Stretch(c.img, Sexy::Rect(dx[k], dy[r], dx[k + 1] - dx[k], dy[r + 1] - dy[r]),
                        Sexy::Rect(sx[k], sy[r], sx[k + 1] - sx[k], sy[r + 1] - sy[r]), false, false);
    }

    void Rotated() {
        const DrawCall& c = *mCall;
        Sexy::Transform2D t;
        t.RotateRad(c.angle);
        const double x = static_cast<double>(c.x) + c.tx, y = static_cast<double>(c.y) + c.ty;
        Mapped(t, x + c.cx, y + c.cy, c.cx, c.cy);
    }

    void Transformed() {
        const DrawCall& c = *mCall;
        Mapped(c.t, c.t.m02 + static_cast<double>(c.x) + c.tx, c.t.m12 + static_cast<double>(c.y) + c.ty,
               c.src.mWidth / 2.0, c.src.mHeight / 2.0);
    }

    // The source's point (cx, cy) on the target point (px, py), turned and
    // scaled by t: a nearest-pixel stretch without a turn, else bilinear
    // samples at the centres of the target pixels, in 16.16 fixed point.
    void Mapped(const Sexy::Transform2D& t, double px, double py, double cx, double cy) {
        const DrawCall& c = *mCall;
        Sexy::Image* img = c.img;
        if (!img || c.src.mWidth <= 0 || c.src.mHeight <= 0)
            return;
        const double m[6] = {t.m00, t.m01, px - (t.m00 * cx + t.m01 * cy),
                             t.m10, t.m11, py - (t.m10 * cx + t.m11 * cy)};
        if (!t.HasRotationOrShear()) {
            double x0 = m[2], x1 = m[2] + m[0] * c.src.mWidth, y0 = m[5], y1 = m[5] + m[4] * c.src.mHeight;
            const bool mx = x1 < x0, my = y1 < y0;
            if (mx)
                std::swap(x0, x1);
            if (my)
                std::swap(y0, y1);
            Sexy::Rect d(Ceil(x0 - 0.5), Ceil(y0 - 0.5), 0, 0);
            d.mWidth = Ceil(x1 - 0.5) - d.mX;
            d.mHeight = Ceil(y1 - 0.5) - d.mY;
            Stretch(img, d, c.src, mx, my);
            return;
        }
        const Sexy::Rect src = c.src.Intersection(Sexy::Rect(0, 0, img->GetWidth(), img->GetHeight()));
        if (src.mWidth <= 0 || src.mHeight <= 0)
            return;
        const double det = m[0] * m[4] - m[1] * m[3];
        if (det == 0)
            return;
        const double i00 = m[4] / det, i01 = -m[1] / det, i10 = -m[3] / det, i11 = m[0] / det;
        const double offU = static_cast<double>(src.mX) - c.src.mX,
                     offV = static_cast<double>(src.mY) - c.src.mY;
        const int sw = src.mWidth, sh = src.mHeight;
        double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
        for (int k = 0; k < 4; ++k) {
            const double u = offU + ((k & 1) ? sw : 0), v = offV + ((k & 2) ? sh : 0);
            const double x = m[0] * u + m[1] * v + m[2], y = m[3] * u + m[4] * v + m[5];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        const Sexy::Rect& clip = c.clip;
        const int bx0 = std::max(clip.mX, Floor(minX) - 1),
                  bx1 = std::min(clip.mX + clip.mWidth, Ceil(maxX) + 1);
        const int by0 = std::max(clip.mY, Floor(minY) - 1),
                  by1 = std::min(clip.mY + clip.mHeight, Ceil(maxY) + 1);
        const int64_t du = std::llround(i00 * 65536.0), dv = std::llround(i10 * 65536.0);
        const int64_t limU = static_cast<int64_t>(sw) << 16, limV = static_cast<int64_t>(sh) << 16;
        for (int y = by0; y < by1; ++y) {
            const double ex = bx0 + 0.5 - m[2], ey = y + 0.5 - m[5];
            const int64_t u0 = std::llround((i00 * ex + i01 * ey - offU) * 65536.0);
            const int64_t v0 = std::llround((i10 * ex + i11 * ey - offV) * 65536.0);
            for (int x = bx0; x < bx1; ++x) {
                const int64_t u = u0 + du * (x - bx0), v = v0 + dv * (x - bx0);
                if (u < 0 || u >= limU || v < 0 || v >= limV)
                    continue;
                Put(x, y, Bilinear(img, src, u - 0x8000, v - 0x8000));
            }
        }
    }

    // The four pixels around (u, v), each weighted by its alpha, mixed across
    // and then down, the alpha divided back out.
    static uint32_t Bilinear(Sexy::Image* img, const Sexy::Rect& src, int64_t u, int64_t v) {
        const int sw = src.mWidth, sh = src.mHeight;
        const int x0 = static_cast<int>(u >> 16), y0 = static_cast<int>(v >> 16);
        const uint32_t wx = static_cast<uint32_t>(u >> 8) & 0xFF, wy = static_cast<uint32_t>(v >> 8) & 0xFF;
        auto at = [&](int x, int y) {
            x = std::min(std::max(x, 0), sw - 1);
            y = std::min(std::max(y, 0), sh - 1);
            return Pixel(img, src.mX + x, src.mY + y);
        };
        const uint32_t p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
        uint32_t mixed[4];
        for (int ch = 0; ch < 4; ++ch) {
            uint32_t q[4];
            for (int k = 0; k < 4; ++k) {
                const uint32_t a = p[k] >> 24;
                q[k] = ch == 3 ? a : MulB(Chan(p[k], ch * 8), a);
            }
            const uint32_t top = (q[0] * (256 - wx) + q[1] * wx + 128) >> 8;
            const uint32_t bottom = (q[2] * (256 - wx) + q[3] * wx + 128) >> 8;
            mixed[ch] = (top * (256 - wy) + bottom * wy + 128) >> 8;
        }
        const uint32_t a = mixed[3];
        if (a == 0)
            return 0;
        const float k = 255.0f / static_cast<float>(a);
        uint32_t out = a << 24;
        for (int ch = 0; ch < 3; ++ch) {
            const int s = static_cast<int>(static_cast<float>(mixed[ch]) * k + 0.5f);
            out |= static_cast<uint32_t>(std::min(s, 255)) << (ch * 8);
        }
        return out;
    }

    void Text(const std::string& text, int x, int y, int width, int justification) {
        Sexy::Font* font = mCall->font;
        if (!font)
            return;
        const int textWidth = font->StringWidth(text);
        int pen = x;
        if (width < 0) {
            if (justification == 0)
                pen = x - textWidth / 2;
            else if (justification == 1)
                pen = x - textWidth;
        } else if (justification == 0) {
            pen = x + (width - textWidth) / 2;
        } else if (justification == 1) {
            pen = x + width - textWidth;
        }
        const uint32_t rgb = mCall->color & 0x00FFFFFFu, ca = mCall->color >> 24;
        for (size_t i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            const int advance = font->CharWidth(ch);
            if (i > 0)
                pen += font->CharWidthKern(ch, text[i - 1]) - advance;
            const unsigned char b = static_cast<unsigned char>(ch);
            const Sexy::FontGlyph* glyph = b < 0x20 || b == 0x7F ? nullptr : font->GetGlyph(ch);
            if (glyph && ca) {
                const Sexy::Rect full = DeviceRect(
                    Sexy::Rect(pen + glyph->mOffsetX, y + glyph->mOffsetY, glyph->mWidth, glyph->mHeight));
                const Sexy::Rect d = full.Intersection(mCall->clip);
                for (int py = d.mY; py < d.mY + d.mHeight; ++py)
                    for (int px = d.mX; px < d.mX + d.mWidth; ++px) {
                        const uint8_t cov =
                            glyph->mCoverage[static_cast<size_t>(py - full.mY) * glyph->mPitch +
                                             (px - full.mX)];
                        PutColour(px, py, rgb | MulB(cov, ca) << 24);
                    }
            }
            pen += advance;
        }
    }

    void Wrapped() {
        const DrawCall& c = *mCall;
        if (!c.font)
            return;
        const std::vector<std::string> lines = platform::WrapText(*c.font, c.text, c.dest.mWidth);
        const int spacing = c.spacing < 0 ? c.font->GetLineSpacing() : c.spacing;
        int baseline = c.dest.mY + c.font->GetAscent();
        for (const std::string& line : lines) {
            Text(line, c.dest.mX, baseline, c.dest.mWidth, c.justification);
            baseline += spacing;
        }
    }

    uint32_t* mBits;
    int mW, mH;
    const DrawCall* mCall = nullptr;
    long mAmbiguous = 0;
};

// Every kind of call the plain loop knows, made once through the
// rasteriser and once by the loop on the same start: a level that draws
// kinds this one does not (turned glows, stretched pictures) still compares
// like with like. The number of pixels that differ.
long SelfCheck(long& changed) {
    Sexy::MemoryImage source(30, 20), start(160, 120);
    uint32_t* s = source.GetBits();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            s[y * 30 + x] = static_cast<uint32_t>((x * 8) << 24 | (y * 12) << 16 | (x * y) << 8 | 0x40);
    source.BitsChanged();
    uint32_t* b = start.GetBits();
    for (int i = 0; i < 160 * 120; ++i)
        b[i] = (i / 160 < 60 ? 0xFF000000u : 0x80000000u) | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
    start.BitsChanged();
    Sexy::MemoryImage drawn(160, 120), plain(160, 120);
    std::memcpy(drawn.GetBits(), start.GetBits(), 160 * 120 * 4);
    std::memcpy(plain.GetBits(), start.GetBits(), 160 * 120 * 4);
    drawn.BitsChanged();
    plain.BitsChanged();
    Recorder recorder;
    {
        Sexy::Graphics g(&drawn);
        g.SetRecorder(&recorder);
        g.Translate(3, 2);
        g.ClipRect(0, 0, 150, 110);
        g.SetColor(Sexy::Color(200, 100, 50, 120));
        g.FillRect(5, 5, 40, 30);
        g.DrawRect(50, 5, 30, 20);
        g.DrawLine(2, 100, 140, 60);
        g.DrawImage(&source, 10, 40);
        g.DrawImageF(&source, 40.6f, 41.3f);
        g.DrawImage(&source, Sexy::Rect(70, 40, 45, 33), Sexy::Rect(2, 2, 25, 15));
        g.DrawImageMirror(&source, Sexy::Rect(110, 5, 30, 20), Sexy::Rect(0, 0, 30, 20));
        g.DrawImageBox(Sexy::Rect(5, 75, 60, 30), &source);
        g.DrawImageRotatedF(&source, 80.0f, 70.0f, 0.7);
        Sexy::Transform2D t;
        t.Scale(1.5f, 0.8f);
        t.RotateRad(-0.4);
        t.Translate(120, 90);
        g.SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
        g.DrawImageTransform(&source, t);
        Sexy::Transform2D grow;
        grow.Scale(2, 2);
        grow.Translate(30, 30);
        g.DrawImageTransform(&source, grow);
        g.SetDrawMode(Sexy::Graphics::DRAWMODE_NORMAL);
        g.SetColorizeImages(true);
        g.SetColor(Sexy::Color(90, 255, 160, 200));
        g.DrawImage(&source, 100, 80);
        g.DrawImageRotated(&source, 20, 20, 2.1);
    }
    PlainPainter painter(plain);
    for (const DrawCall& call : recorder.calls)
        painter.Draw(call);
    long differ = 0;
    changed = 0;
    for (int i = 0; i < 160 * 120; ++i) {
        differ += drawn.GetBits()[i] != plain.GetBits()[i];
        changed += drawn.GetBits()[i] != start.GetBits()[i];
    }
    return differ;
}

// ---------------------------------------------------------------- the game

struct FrameStats {
    std::vector<double> ms;
    void Add(double v) { ms.push_back(v); }
    double Mean() const {
        double sum = 0;
        for (const double v : ms)
            sum += v;
        return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double Quantile(double q) const {
        if (ms.empty())
            return 0;
        std::vector<double> v = ms;
        const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
        return v[i];
    }
    long Over(double limit) const {
        return static_cast<long>(std::count_if(ms.begin(), ms.end(), [&](double v) { return v > limit; }));
    }
};

FrameStats gFrames, gFrameCpu, gDraws, gDrawCpu, gPlain, gPlainCpu, gBetween;
constexpr int kLevels = 10;        // data/scripts/levels.lua
constexpr int kBusiestLevel = 10;  // four stripes of five shapes, the fastest
FrameStats gLevelFrames[kLevels + 1];

// The main thread's own processor time: a frame's cost without the time the
// machine gave to other work meanwhile.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Level {
    Level() {
        app = &bench_support::StartShippedGame("/tmp/pyx-level-bench-XXXXXX", PYX_BENCH_DATA_DIR, mHome);
        auto owned = std::make_unique<Player>();
        player = owned.get();
        app->SetHeadlessDriver(std::move(owned));
        // From the menu into the game.
        EnsurePlaying();
        const Sexy::MemoryImage& screen = *app->GetScreenImage();
        before.Create(screen.GetWidth(), screen.GetHeight());
        recorded.Create(screen.GetWidth(), screen.GetHeight());
        plain.Create(screen.GetWidth(), screen.GetHeight());
        drawn.Create(screen.GetWidth(), screen.GetHeight());
    }
    ~Level() {
        app->Shutdown();
        app->WaitForLoadingThread();
        app->Finish();
        std::filesystem::remove_all(mHome);
    }

    // Level n, endless, on until the pipeline is full and the first shapes
    // are in their holes (untimed); nothing when it is on already.
    void Start(int n) {
        if (mLevel == n)
            return;
        const std::string level = "levels[" + std::to_string(n) + "]";
        if (!app->GetLua().DoString(level + ".target = 1e9 " + level + ".time = 1e6 start_level(" +
                                    std::to_string(n) + ")")) {
            std::fprintf(stderr, "level %d could not be started\n", n);
            std::abort();
        }
        mLevel = n;
        app->StepTicks(1500);
        EnsurePlaying();
    }

    // Steps (untimed) until a round is on: between rounds the player goes
    // through the menu.
    void EnsurePlaying() {
        for (int i = 0; i < 20000 && !Player::Playing(*app); ++i) {
            const Clock::time_point t0 = Clock::now();
            app->StepTicks(1);
            gBetween.Add(Seconds(Clock::now() - t0) * 1000);
        }
        if (!Player::Playing(*app)) {
            std::fprintf(stderr, "no round to play\n");
            std::abort();
        }
    }

    static void Copy(const Sexy::MemoryImage& from, Sexy::MemoryImage& to) {
        std::memcpy(to.GetBits(), static_cast<const Sexy::Image&>(from).GetBits(),
                    static_cast<size_t>(from.GetWidth()) * from.GetHeight() * sizeof(uint32_t));
        to.BitsChanged();
    }

    static bool Same(const Sexy::MemoryImage& a, const Sexy::MemoryImage& b) {
        return std::memcmp(static_cast<const Sexy::Image&>(a).GetBits(),
                           static_cast<const Sexy::Image&>(b).GetBits(),
                           static_cast<size_t>(a.GetWidth()) * a.GetHeight() * sizeof(uint32_t)) == 0;
    }

    tg::CApplication* app = nullptr;
    Player* player = nullptr;
    std::string mHome;
    int mLevel = 0;  // the level started last
    Sexy::MemoryImage before, recorded, plain, drawn;
};

// Made on first use, ended by main: the application must close before the
// process's own singletons go.
std::unique_ptr<Level> gLevel;

Level& TheLevel() {
    if (!gLevel)
        gLevel = std::make_unique<Level>();
    return *gLevel;
}

long long gFrameAllocations = 0;
long gCalls = 0, gCallFrames = 0, gMismatches = 0, gRedrawMismatches = 0, gAmbiguous = 0;
long gKinds[DrawCall::Wrapped + 1] = {};
const char* const kKindNames[] = {"fill", "outline", "line",        "image", "stretched",
                                  "box",  "rotated", "transformed", "text",  "wrapped text"};

// Update and draw: one step of the loop as the game runs it.
void BM_LevelFrame(benchmark::State& state) {
    Level& level = TheLevel();
    const int n = static_cast<int>(state.range(0));
    level.Start(n);
    for (auto _ : state) {
        level.EnsurePlaying();
        const long long allocations = bench_support::gAllocations;
        const double c0 = ThreadCpuMs();
        const Clock::time_point t0 = Clock::now();
        level.app->StepTicks(1);
        const double s = Seconds(Clock::now() - t0);
        gFrameCpu.Add(ThreadCpuMs() - c0);
        gFrameAllocations += bench_support::gAllocations - allocations;
        state.SetIterationTime(s);
        gFrames.Add(s * 1000);
        gLevelFrames[n].Add(s * 1000);
    }
    state.counters["rounds"] = static_cast<double>(level.player->Rounds());
}

// The frame just made drawn once more, into a target of the same size: the
// rasteriser's share of the step.
void BM_LevelDraw(benchmark::State& state) {
    Level& level = TheLevel();
    level.Start(kBusiestLevel);
    for (auto _ : state) {
        level.EnsurePlaying();
        Sexy::MemoryImage& screen = *level.app->GetScreenImage();
        Level::Copy(screen, level.drawn);
        level.app->StepTicks(1);
        const double c0 = ThreadCpuMs();
        const Clock::time_point t0 = Clock::now();
        {
            Sexy::Graphics g(&level.drawn);
            level.app->mWidgetManager->DrawScreen(&g);
        }
        const double s = Seconds(Clock::now() - t0);
        gDrawCpu.Add(ThreadCpuMs() - c0);
        state.SetIterationTime(s);
        gDraws.Add(s * 1000);
        if (!Level::Same(level.drawn, screen))
            ++gRedrawMismatches;
    }
}

// The same frame's draw calls, recorded and replayed by the plain loop into
// a copy of the target as it was before the frame.
void BM_PlainLoop(benchmark::State& state) {
    Level& level = TheLevel();
    level.Start(kBusiestLevel);
    Recorder recorder;
    for (auto _ : state) {
        level.EnsurePlaying();
        Sexy::MemoryImage& screen = *level.app->GetScreenImage();
        Level::Copy(screen, level.before);
        level.app->StepTicks(1);
        recorder.calls.clear();
        Level::Copy(level.before, level.recorded);
        {
            Sexy::Graphics g(&level.recorded);
            g.SetRecorder(&recorder);
            level.app->mWidgetManager->DrawScreen(&g);
        }
        if (!Level::Same(level.recorded, screen))
            ++gRedrawMismatches;
        Level::Copy(level.before, level.plain);
        PlainPainter painter(level.plain);
        const double c0 = ThreadCpuMs();
        const Clock::time_point t0 = Clock::now();
        for (const DrawCall& call : recorder.calls)
            painter.Draw(call);
        const double s = Seconds(Clock::now() - t0);
        gPlainCpu.Add(ThreadCpuMs() - c0);
        for (const DrawCall& call : recorder.calls)
            ++gKinds[call.kind];
        state.SetIterationTime(s);
        gPlain.Add(s * 1000);
        gAmbiguous += painter.Ambiguous();
        gCalls += static_cast<long>(recorder.calls.size());
        ++gCallFrames;
        if (!Level::Same(level.plain, screen))
            ++gMismatches;
    }
    if (gMismatches)
        state.SkipWithError("the plain loop's pixels differ from the game's frame");
    state.counters["calls/frame"] = gCallFrames ? static_cast<double>(gCalls) / gCallFrames : 0;
}

BENCHMARK(BM_LevelFrame)->DenseRange(1, kLevels)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_LevelDraw)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_PlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);

void PrintStats(const char* name, const FrameStats& s) {
    std::printf(
        "%-22s %8zu frames  median %7.3f ms  p99 %7.3f ms  slowest %7.3f ms  (%5.1f%% of the step)  "
        "over %g ms: %ld\n",
        name, s.ms.size(), s.Quantile(0.5), s.Quantile(0.99), s.Max(), 100 * s.Quantile(0.5) / kStepMs,
        kStepMs, s.Over(kStepMs));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    long changed = 0;
    const long selfCheck = SelfCheck(changed);
    std::printf(
        "plain loop against the rasteriser on every kind of call: %ld of the %ld pixels drawn differ\n",
        selfCheck, changed);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Per frame, over every frame of every repetition.
    std::printf("\n%-22s %14s %14s %8s\n", "per frame", "game draw ms", "plain ms", "ratio");
    for (const double q : {0.5, 0.99}) {
        const double a = gDraws.Quantile(q), b = gPlain.Quantile(q);
        std::printf("%-22s %14.3f %14.3f %8.2f\n", q == 0.5 ? "median" : "99th percentile", a, b,
                    a > 0 ? b / a : 0.0);
    }
    std::printf("%-22s %14.3f %14.3f %8.2f\n", "mean", gDraws.Mean(), gPlain.Mean(),
                gDraws.Mean() > 0 ? gPlain.Mean() / gDraws.Mean() : 0.0);
    std::printf("\nframe times against the %g ms step\n", kStepMs);
    PrintStats("update + draw", gFrames);
    PrintStats("update + draw, cpu", gFrameCpu);
    PrintStats("draw alone", gDraws);
    PrintStats("draw alone, cpu", gDrawCpu);
    PrintStats("plain loop", gPlain);
    PrintStats("plain loop, cpu", gPlainCpu);
    PrintStats("between rounds", gBetween);
    std::printf("\nupdate + draw by level\n");
    int slowest = 1;
    for (int n = 1; n <= kLevels; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "level %d", n);
        PrintStats(name, gLevelFrames[n]);
        if (gLevelFrames[n].Quantile(0.5) > gLevelFrames[slowest].Quantile(0.5))
            slowest = n;
    }
    std::printf("slowest level by median: %d\n", slowest);
    std::printf(
        "draw calls per frame: %.1f; frames whose redraw differs: %ld; frames the plain loop "
        "drew differently: %ld; placements taken as rounded: %ld\n",
        gCallFrames ? static_cast<double>(gCalls) / gCallFrames : 0.0, gRedrawMismatches, gMismatches,
        gAmbiguous);
    std::printf("allocations per update + draw: %.1f\n",
                gFrames.ms.empty()
                    ? 0.0
                    : static_cast<double>(gFrameAllocations) / static_cast<double>(gFrames.ms.size()));
    std::printf("draw calls by kind:");
    for (int k = 0; k <= DrawCall::Wrapped; ++k)
        if (gKinds[k])
            std::printf(" %s %ld", kKindNames[k], gKinds[k]);
    std::printf("\n");
    if (gLevel)
        std::printf("rounds won by the player: %ld, clicks: %ld\n", gLevel->player->Rounds(),
                    gLevel->player->Clicks());
    std::fflush(stdout);
    gLevel.reset();
    return gMismatches || gRedrawMismatches || selfCheck ? 1 : 0;
}
