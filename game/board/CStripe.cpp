#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CStripe.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "framework/data/CXmlTable.h"
#include "framework/lua/CLua.h"
#include "game/board/BoardImages.h"
#include "game/board/CShape.h"
#include "game/board/ShapeLoader.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/SexyAppBase.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CStripe)

namespace tg {

namespace {

const char kPartTable[] = "stripe_part";
const char kGlyphTable[] = "stripe_hyeroglyphics";

struct StripeData {
    std::vector<Sexy::Image*> parts;  // owned by the resource manager
    CStripe::GlyphSettings glyphs;
};

StripeData& Data() {
    static StripeData data;
    return data;
}

bool Is3D() { return Sexy::gSexyAppBase && Sexy::gSexyAppBase->Is3DAccelerated(); }

void DrawAt(Sexy::Graphics* g, Sexy::Image* image, float x, float y) {
    if (image)
        g->DrawImage(image, static_cast<int>(x), static_cast<int>(y));
}

// Truncates like the integer speeds of the scrolling, without the undefined
// conversion of a value no int holds.
int TruncateToInt(float value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

CStripe::CStripe(int speed) : kv::gui::CWidgetComposition("", 0), mSpeed(speed) { SetClip(true); }

CStripe::CStripe() : kv::gui::CWidgetComposition("", 0) {}

CStripe::~CStripe() = default;

// ---------------------------------------------------------------- holes

void CStripe::InsertHole(const HolePtr& hole) {
    if (!hole)
        return;
    if (mLua)
        hole->SetLua(mLua);
    if (!mHoles.empty()) {
        const Sexy::FRect& last = mHoles.back()->GetRect();
        hole->MoveTo(last.mX + last.mWidth, last.mY);
    }
    mHoles.push_back(hole);
    try {
        AddWidget(hole);
    } catch (const std::exception& e) {
        // A hole that is some composition's child already (this stripe's
        // too) would be laid out and baked by two owners: it is not kept.
        mHoles.pop_back();
        platform::ShowMessageBox(std::string("Error in InsertHole: ") + e.what(), "Message");
    }
}

CHole* CStripe::GetHole(int index) const {
    if (index < 0 || index >= EnumHoles())
        return nullptr;
    auto it = mHoles.begin();
    std::advance(it, index);
    return it->get();
}

int CStripe::GetHoleNumber(const CHole* hole) const {
    int index = 0;
    for (const HolePtr& h : mHoles) {
        if (h.get() == hole)
            return index;
        ++index;
    }
    return -1;
}

bool CStripe::IsFullStripe() const {
    for (const HolePtr& h : mHoles)
        if (h->Empty() && !h->IsMarked())
            return false;
    return true;
}

bool CStripe::HasFreeHole(int id, bool visibleOnly) const {
    for (const HolePtr& h : mHoles) {
        if (h->GetShapeID() != id || !h->Empty())
            continue;
        const float x = h->GetRect().mX;
        if (!visibleOnly || (0 <= x && x <= GetRect().mWidth - h->GetRect().mWidth))
            return true;
    }
    return false;
}

int CStripe::CountFreeHoles(int id) const {
    int count = 0;
    for (const HolePtr& h : mHoles)
        if (h->GetShapeID() == id && h->Empty())
            ++count;
    return count;
}

void CStripe::FlashHolesOf(int id, float period, const Sexy::Color& colour1, const Sexy::Color& colour2) {
    for (const HolePtr& h : mHoles)
        if (h->GetShapeID() == id && h->Empty())
            h->Flash(period, colour1, colour2);
}

void CStripe::StopFlashOf(int id, bool immediately) {
    for (const HolePtr& h : mHoles)
        if (h->GetShapeID() == id)
            h->StopFlash(immediately);
}

// ---------------------------------------------------------------- motion

void CStripe::SlowDown(float time) {
    if (mState == slowing_down)
        return;
    mState = slowing_down;
    mRampTime = time;
    mRampElapsed = 0;
}

void CStripe::SpeedUp(float time) {
    if (mState == speeding_up)
        return;
    mState = speeding_up;
    mRampTime = time;
    mRampElapsed = 0;
}

void CStripe::UpdateF(float dt) {
    kv::gui::CWidgetComposition::UpdateF(dt);
    if (mHoles.empty() || mState == idle || mState == frozen)
        return;

    if (mGreyTime > mGreyElapsed) {
        mGreyElapsed += dt;
        // Reaching the fade's length is full strength: with steps that
        // divide it exactly the elapsed time never exceeds it.
        if (mGreyElapsed >= mGreyTime) {
            mGreyDone = true;
            mGreyElapsed = mGreyTime;
        }
    }

    const float w = static_cast<float>(GetPictureWidth());
    int v = 0;
    switch (mState) {
        case moving: v = mSpeed; break;
        case slowing_down:
            mRampElapsed += dt;
            // A ramp of no length is over at once.
            v = mRampTime == 0
                    ? 0
                    : TruncateToInt((mRampTime - mRampElapsed) * static_cast<float>(mSpeed) / mRampTime);
            if (mRampElapsed > mRampTime)
                mState = stopped;
            break;
        case speeding_up:
            if (mRampElapsed == 0) {
                mSpeed = -mSpeed;
                if (mSpeed < 0)
                    mOffset -= w;
                else if (mSpeed > 0)
                    mOffset += w;
            }
            mRampElapsed += dt;
            v = mRampTime == 0 ? mSpeed
                               : TruncateToInt(static_cast<float>(mSpeed) * mRampElapsed / mRampTime);
            if (mRampTime <= mRampElapsed)
                mState = moving;
            break;
        default: break;
    }

    mOffset += static_cast<float>(v) * dt / 1000;
    if (mSpeed > 0 && mOffset >= w)
        mOffset -= w;
    else if (mSpeed < 0 && mOffset < -w)
        mOffset += w;

    const float holeW = mHoles.front()->GetRect().mWidth;
    const float holeY = mHoles.front()->GetRect().mY;
    const float a = mSpeed > 0 ? mOffset : mOffset + w - 1;
    const float b = mSpeed > 0 ? mOffset - w + 1 : mOffset;
    int i = 0;
    for (const HolePtr& h : mHoles) {
        const float x = static_cast<float>(i) * holeW + a;
        h->MoveTo(GetRect().mWidth < x ? static_cast<float>(i) * holeW + b : x, holeY);
        ++i;
    }
}

// ---------------------------------------------------------------- drawing

void CStripe::CopyPositions(float& x1, float& x2) const {
    const float x = GetRect().mX;
    const float w = static_cast<float>(GetPictureWidth());
    if (mState == idle) {
        x1 = x;
        x2 = x;
        return;
    }
    const float p = mOffset + x;
    if (mSpeed > 0) {
        x1 = p - w + 1;
        x2 = p;
    } else {
        x1 = p;
        x2 = p + w - 1;
    }
}

void CStripe::Draw(Sexy::Graphics* g) {
    if (!mHoles.empty() && g) {
        Sexy::GraphicsState state(g);
        const Sexy::FRect& r = GetRect();
        CopyPositions(mFirstCopyX, mSecondCopyX);
        const bool twoCopies = mState != idle;
        g->ClipRect(static_cast<int>(r.mX), static_cast<int>(r.mY), static_cast<int>(r.mWidth),
                    static_cast<int>(r.mHeight));
        Sexy::Image* picture = mPicture.get();
        if (!mGreyOn) {
            DrawAt(g, picture, Is3D() ? mFirstCopyX : mFirstCopyX + 1, r.mY);
            if (twoCopies)
                DrawAt(g, picture, mSecondCopyX, r.mY);
        } else {
            if (mGreyDone) {
                DrawAt(g, mColourCopy.get(), mSpeed > 0 ? r.mX + 1 : r.mX - 1, r.mY);
            } else {
                DrawAt(g, picture, mFirstCopyX, r.mY);
                if (twoCopies)
                    DrawAt(g, picture, mSecondCopyX, r.mY);
            }
            // A fade of no length is at full strength at once.
            const int alpha = mGreyTime > 0
                                  ? std::max(0, std::min(255, TruncateToInt(mGreyElapsed * 255 / mGreyTime)))
                                  : 255;
            g->SetColorizeImages(true);
            g->SetColor(Sexy::Color(255, 255, 255, alpha));
            DrawAt(g, mGreyCopy.get(), r.mX, r.mY);
        }
    }
    kv::gui::CWidgetComposition::Draw(g);
}

// ---------------------------------------------------------------- input

void CStripe::OnClick(int x, int y, int button) {
    if (!Inside(static_cast<float>(x), static_cast<float>(y)) || button == 2)
        return;
    float lx = static_cast<float>(x);
    float ly = static_cast<float>(y);
    ToLocal(lx, ly);
    HolePtr hole;
    for (const HolePtr& h : mHoles)
        if (h->Inside(lx, ly)) {
            hole = h;
            break;
        }
    if (!hole || !mLua || hole->IsMarked())
        return;
    // The script may take the stripe off the board: both stay alive for the call.
    const boost::shared_ptr<kv::gui::CBaseWidget> self = weak_from_this().lock();
    kv::lua::CLua::Call(mLua, "on_insert_shape_in_stripe", this, hole.get());
}

bool CStripe::MouseDown(int x, int y, int button, int /*mods*/) {
    OnClick(x, y, button);
    return false;
}

void CStripe::MouseUp(int x, int y, int button) { OnClick(x, y, button); }

// ---------------------------------------------------------------- pictures

Sexy::Image* CStripe::GetPicture() const { return mPicture.get(); }
Sexy::Image* CStripe::GetGreyCopy() const { return mGreyCopy.get(); }
Sexy::Image* CStripe::GetColourCopy() const { return mColourCopy.get(); }

int CStripe::GetPictureWidth() const { return mPicture ? mPicture->GetWidth() : 0; }

void CStripe::GenerateImage() {
    const StripeData& data = Data();
    const int n = EnumHoles();
    if (n == 0 || data.parts.empty())
        return;
    const int partW = data.parts.front()->GetWidth();
    const int partH = data.parts.front()->GetHeight();
    auto picture = std::make_unique<Sexy::MemoryImage>();
    if (partW <= 0 || partH <= 0 || n > Sexy::MemoryImage::kMaxSide / partW ||
        !picture->Create(n * partW, partH))
        return;
    const int width = n * partW;
    {
        Sexy::Graphics g(picture.get());
        for (int i = 0; i < n; ++i) {
            Sexy::Image* part = data.parts[static_cast<size_t>(platform::Rand()) % data.parts.size()];
            g.DrawImage(part, i * partW, 0, partW, partH);
        }
    }

    // Cut the holes out of the parts: the picture keeps its colour and takes
    // the inverse of the mask's alpha. Beyond a mask smaller than a part the
    // picture stays opaque.
    uint32_t* bits = picture->GetBits();
    int i = 0;
    for (const HolePtr& h : mHoles) {
        Sexy::Image* mask = FindBoardImage(GetShapeMaskName(h->GetShapeID()));
        if (mask) {
            const uint32_t* maskBits = static_cast<const Sexy::Image*>(mask)->GetBits();
            const int maskW = mask->GetWidth();
            const int maskH = mask->GetHeight();
            for (int r = 0; r < partH; ++r)
                for (int c = 0; c < partW; ++c) {
                    const uint32_t maskAlpha =
                        (maskBits && c < maskW && r < maskH) ? maskBits[r * maskW + c] >> 24 : 0;
                    uint32_t& pixel = bits[r * width + i * partW + c];
                    pixel = (pixel & 0x00FFFFFFu) | ((255u - maskAlpha) << 24);
                }
        }
        ++i;
    }

    {
        Sexy::Graphics g(picture.get());
        const GlyphSettings& glyphs = data.glyphs;
        i = 0;
        for (const HolePtr& h : mHoles) {
            Sexy::Image* holeImage = FindBoardImage(GetShapeHoleName(h->GetShapeID()));
            if (holeImage) {
                g.DrawImage(holeImage, i * partW, 0, partW, partH);
                Sexy::Image* glyph = FindBoardImage(glyphs.image);
                if (glyph && glyph->GetWidth() != 0 && glyph->GetHeight() != 0 && glyphs.split != 0 &&
                    glyphs.number != 0) {
                    const int cellW = glyph->GetWidth() / static_cast<int>(glyphs.split);
                    const int glyphH = glyph->GetHeight();
                    const int step = partW / static_cast<int>(glyphs.number);
                    const int offset = static_cast<int>(glyphs.offset);
                    for (unsigned k = 0; k < glyphs.number; ++k) {
                        const int x = i * partW + static_cast<int>(k) * step;
                        const int top =
                            static_cast<int>(static_cast<unsigned>(platform::Rand()) % glyphs.split);
                        g.DrawImage(glyph, x, offset, Sexy::Rect(top * cellW, 0, cellW, glyphH));
                        const int bottom =
                            static_cast<int>(static_cast<unsigned>(platform::Rand()) % glyphs.split);
                        g.DrawImage(glyph, x, partH - glyphH - offset,
                                    Sexy::Rect(bottom * cellW, 0, cellW, glyphH));
                    }
                }
            }
            ++i;
        }
    }
    picture->BitsChanged();
    mPicture = std::move(picture);
}

void CStripe::OnShapeInserted(CHole* hole) {
    if (hole && hole->GetState() == CHole::inserted)
        BakeShape(hole);
}

void CStripe::BakeShape(CHole* hole) {
    if (!hole)
        return;
    const std::string name = GetShapeBorderName(hole->GetShapeID());
    if (name.empty()) {
        hole->SetState(CHole::baked);
        return;
    }
    Sexy::Image* border = FindBoardImage(name);
    if (!border)
        return;
    const int index = GetHoleNumber(hole);
    if (mPicture && index >= 0) {
        Sexy::Graphics g(mPicture.get());
        g.DrawImage(border, index * border->GetWidth(), 0);
        const CShape shape(hole->GetShapeID(), hole->GetShapeColor());
        shape.GetImage().Draw(&g, hole->GetRect().mWidth * static_cast<float>(index), 0);
        mPicture->BitsChanged();
    }
    hole->SetState(CHole::baked);
}

void CStripe::StartGrayscale(float time) {
    mGreyOn = true;
    mGreyTime = time;
    mGreyDone = false;
    mGreyElapsed = 0;
    MakeGrayscaleImages();
}

void CStripe::MakeGrayscaleImages() {
    const int width = static_cast<int>(GetRect().mWidth);
    const int height = static_cast<int>(GetRect().mHeight);
    auto grey = std::make_unique<Sexy::MemoryImage>();
    auto colour = std::make_unique<Sexy::MemoryImage>();
    if (!grey->Create(width, height) || !colour->Create(width, height)) {
        mGreyCopy.reset();
        mColourCopy.reset();
        return;
    }
    // The snapshots are the stripe's own rectangle, so the copies go where
    // Draw puts them relative to the stripe.
    float x1 = 0;
    float x2 = 0;
    CopyPositions(x1, x2);
    x1 -= GetRect().mX;
    x2 -= GetRect().mX;
    for (Sexy::MemoryImage* copy : {grey.get(), colour.get()}) {
        if (!mPicture || copy->GetWidth() == 0)
            continue;
        Sexy::Graphics g(copy);
        DrawAt(&g, mPicture.get(), x1, 0);
        if (mState != idle)
            DrawAt(&g, mPicture.get(), x2 - 1, 0);
        copy->BitsChanged();
    }
    grey->ConvertToGreyscale();
    mGreyCopy = std::move(grey);
    mColourCopy = std::move(colour);
}

void CStripe::RebuildPictures() {
    mPicture.reset();
    GenerateImage();
    for (const HolePtr& h : mHoles)
        if (!h->Empty())
            BakeShape(h.get());
    if (mGreyOn)
        MakeGrayscaleImages();
}

// ---------------------------------------------------------------- table

void CStripe::LoadStripes() { LoadStripes(kStripesFile); }

void CStripe::LoadStripes(const std::string& path) {
    kv::CXmlTable file;
    file.AddColumn(kPartTable, "image", "");
    for (const char* column : {"image", "split", "number", "offset"})
        file.AddColumn(kGlyphTable, column, "");
    file.Load(path);
    StripeData& data = Data();
    if (file.GetRowCount(kGlyphTable) > 0) {
        GlyphSettings glyphs;
        file.GetRow(kGlyphTable, 0, glyphs.image, glyphs.split, glyphs.number, glyphs.offset);
        data.glyphs = glyphs;
    }
    // A second read gives the same list, not a doubled one.
    data.parts.clear();
    const int rows = file.GetRowCount(kPartTable);
    for (int i = 0; i < rows; ++i) {
        std::string image;
        file.GetRow(kPartTable, i, image);
        if (Sexy::Image* part = FindBoardImage(image))
            data.parts.push_back(part);
    }
}

const CStripe::GlyphSettings& CStripe::GetGlyphSettings() { return Data().glyphs; }

int CStripe::GetPartCount() { return static_cast<int>(Data().parts.size()); }

void CStripe::ResetStripes() { Data() = StripeData(); }

}  // namespace tg
