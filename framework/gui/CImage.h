#pragma once
// A framework picture by resource id, with how to draw it and the state of
// its cel animation. A plain value: widgets and particles copy it.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CIntVector.h"
#include "platform/Color.h"
#include "platform/Rect.h"
#include "platform/SexyVector2.h"

namespace Sexy {
class Graphics;
class Image;
}  // namespace Sexy

namespace kv::gui {

class CImage {
public:
    enum Flags : int32_t {
        backward_animation = 1,
        mirrored = 2,
        stop_animation = 4,
        box_image = 8,
        center_pos = 16,
    };

    // A null image gives a value that draws nothing.
    explicit CImage(Sexy::Image* image = nullptr);
    // Looks the id up (throws std::logic_error before the resource manager is
    // set); an unknown id gives no picture but keeps the id.
    explicit CImage(const std::string& id);
    CImage(const CImage&) = default;
    CImage& operator=(const CImage&) = default;

    // The id becomes empty. A source rect of all zeros becomes the first cel,
    // a size of zeros the cel size; otherwise both stay.
    void SetImage(Sexy::Image* image);
    // A picture made for this value alone (a text particle's): every copy
    // shares it, so it lives as long as the last of them.
    void SetImage(const boost::shared_ptr<Sexy::Image>& image);
    void SetImage(const std::string& id);
    Sexy::Image* GetImage() const { return mImage; }
    const std::string& GetImageId() const { return mId; }

    void Resize(int width, int height) { mSize = CIntVector(width, height); }
    const CIntVector& GetSize() const { return mSize; }
    // (image width / columns, image height); (0, 0) without an image.
    CIntVector GetImageSize() const;
    void SetSourceRect(const Sexy::TRect<int>& rect) { mSourceRect = rect; }
    const Sexy::TRect<int>& GetSourceRect() const { return mSourceRect; }
    void SetCenterPos(float x, float y) { mCenter = Sexy::SexyVector2(x, y); }
    const Sexy::SexyVector2& GetCenterPos() const { return mCenter; }
    void SetAngle(float radians) { mAngle = radians; }
    float GetAngle() const { return mAngle; }
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }
    void SetColor(const Sexy::Color& color) { mColor = color; }
    const Sexy::Color& GetColor() const { return mColor; }
    void SetFlags(int flags) { mFlags = flags; }
    void AddFlags(int flags) { mFlags |= flags; }
    void RemFlags(int flags) { mFlags &= ~flags; }
    int GetFlags() const { return mFlags; }
    void SetTime(float milliseconds) { mTime = milliseconds; }
    float GetTime() const { return mTime; }
    int GetRemainingPlays() const { return mRemainingPlays; }

    // The image exists and has animation information.
    bool IsAnimated() const;
    // Plays remain.
    bool IsAnimating() const { return mRemainingPlays > 0; }
    // Starts over unless already playing; n <= 0 loops without end.
    void PlayAnimationTimes(int n);
    // A random clock within one cycle, so that copies do not blink in step.
    void RandomizeTime();
    // -1 without an image, 0 without animation.
    int GetCurrentFrame() const;
    // 0 without an image or animation.
    int GetFrameCount() const;

    // Advances the clock by dt milliseconds and counts finished plays.
    void Update(float dt);
    // At (x, y); rotated about the centre point when the angle is not 0.
    void Draw(Sexy::Graphics* g, float x, float y) const;
    // Rotated by angle about the middle of the current cel.
    void DrawRotated(Sexy::Graphics* g, float x, float y, float angle) const;

private:
    friend class boost::serialization::access;

    // The one field list, in archive order, for both directions; `Self` is
    // const when saving.
    template <class Archive, class Self>
    static void SerializeFields(Archive& ar, Self& self) {
        ar & self.mId;
        ar & self.mSize;
        ar & self.mSourceRect;
        ar & self.mTime;
        ar & self.mFlags;
        ar & self.mCenter;
        ar & self.mAngle;
        ar & self.mScale;
        ar & self.mColor;
        ar & self.mRemainingPlays;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        SerializeFields(ar, *this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        SerializeFields(ar, *this);
        RestoreImage();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // After loading: the picture comes back by id; without an id there is none.
    void RestoreImage();
    int SelectFrame() const;
    // The part of the image frame f draws.
    Sexy::Rect FrameSource(int frame) const;
    void DrawPlain(Sexy::Graphics* g, int frame, float x, float y) const;
    void DrawRotatedFrame(Sexy::Graphics* g, int frame, float x, float y, float angle, float cx,
                          float cy) const;
    // Total animation time in ms, 0 without animation.
    int TotalTime() const;

    std::string mId;
    Sexy::Image* mImage = nullptr;  // owned by the resource manager, or by mOwnedImage
    boost::shared_ptr<Sexy::Image> mOwnedImage;  // not archived
    CIntVector mSize;
    Sexy::TRect<int> mSourceRect;
    float mTime = 0;
    int32_t mFlags = 0;
    Sexy::SexyVector2 mCenter;
    float mAngle = 0;
    float mScale = 1.0f;
    Sexy::Color mColor = Sexy::Color(255, 255, 255, 255);
    int32_t mRemainingPlays = 0;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CImage, "kv::gui::CImage")
