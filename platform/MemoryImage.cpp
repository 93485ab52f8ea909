#include "platform/MemoryImage.h"

#include <algorithm>
#include <cstring>

#include "platform/Blitters.h"

namespace Sexy {

bool MemoryImage::Create(int w, int h) {
    if (w > kMaxSide || h > kMaxSide)
        return false;
    if (w <= 0 || h <= 0)
        w = h = 0;
    std::vector<uint32_t> bits(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    mBits.swap(bits);
    mWidth = w;
    mHeight = h;
    BitsChanged();
    return true;
}

void MemoryImage::Clear() {
    std::fill(mBits.begin(), mBits.end(), 0u);
    BitsChanged();
}

uint32_t* MemoryImage::GetBits() {
    ForgetDrawData();
    return mBits.empty() ? nullptr : mBits.data();
}

const uint32_t* MemoryImage::ReadBits() const { return mBits.empty() ? nullptr : mBits.data(); }

void MemoryImage::ConvertToGreyscale() {
    for (uint32_t& p : mBits) {
        uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        p = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
    BitsChanged();
}

namespace {
MemoryImage* NewCopyOf(Image* src) {
    if (!src || src->GetWidth() <= 0 || src->GetHeight() <= 0)
        return nullptr;
    const uint32_t* bits = static_cast<const Image*>(src)->GetBits();
    if (!bits)
        return nullptr;
    auto* out = new MemoryImage();
    if (!out->Create(src->GetWidth(), src->GetHeight())) {
        delete out;
        return nullptr;
    }
    std::memcpy(out->GetBits(), bits,
                static_cast<size_t>(src->GetWidth()) * src->GetHeight() * sizeof(uint32_t));
    out->mNumCols = src->mNumCols;
    if (const AnimInfo* anim = src->GetAnimInfo())
        out->SetAnimInfo(std::unique_ptr<AnimInfo>(new AnimInfo(*anim)));
    return out;
}
}  // namespace

MemoryImage* CopyImage(Image* src) { return NewCopyOf(src); }

MemoryImage* CreateColorizedImage(Image* src, const Color& color) {
    MemoryImage* out = NewCopyOf(src);
    if (!out)
        return nullptr;
    uint32_t k = color.ToARGB();
    uint32_t* p = out->GetBits();
    size_t n = static_cast<size_t>(out->GetWidth()) * out->GetHeight();
    for (size_t i = 0; i < n; ++i)
        p[i] = blit::Colorize(p[i], k);
    out->BitsChanged();
    return out;
}

}  // namespace Sexy
