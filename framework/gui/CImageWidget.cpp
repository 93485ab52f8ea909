#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include "framework/gui/CImageWidget.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CImageWidget)

namespace kv::gui {

namespace {

// Degrees to radians with the factor the templates have always used.
constexpr float kPi = 3.1415f;

struct FlagAttribute {
    const char* name;
    int flag;
};
const FlagAttribute kFlagAttributes[] = {
    {"backward_animation", CImage::backward_animation},
    {"mirrored", CImage::mirrored},
    {"stop_animation", CImage::stop_animation},
    {"box_image", CImage::box_image},
    {"center_pos", CImage::center_pos},
};

}  // namespace

CImageWidget::CImageWidget(const std::string& imageId, const std::string& name, int layer)
    : CImageWidget(CImage(imageId), name, layer) {}

CImageWidget::CImageWidget(const CImage& image, const std::string& name, int layer)
    : CBaseWidget(name, layer), mImage(image) {
    Disable(true);
    const CIntVector size = mImage.GetImageSize();
    mImage.Resize(size.x, size.y);
    CBaseWidget::Resize(static_cast<float>(size.x), static_cast<float>(size.y));
}

CImageWidget::CImageWidget(const CLoader::CTemplate* t) : CBaseWidget("", 0) {
    Disable(true);
    if (t)
        LoadTemplate(*t);
}

CImageWidget::CImageWidget() : CBaseWidget("", 0) { Disable(true); }

void CImageWidget::SetImage(const std::string& imageId) { mImage.SetImage(imageId); }

void CImageWidget::SetImage(const CImage& image) { mImage = image; }

void CImageWidget::Draw(Sexy::Graphics* g) { mImage.Draw(g, GetRect().mX, GetRect().mY); }

void CImageWidget::Update(float dt) { mImage.Update(dt); }

const std::string& CImageWidget::GetTypeId() const {
    static const std::string type("CImageWidget");
    return type;
}

void CImageWidget::Resize(float width, float height) {
    mImage.Resize(static_cast<int>(width), static_cast<int>(height));
    CBaseWidget::Resize(width, height);
}

void CImageWidget::LoadTemplate(const CLoader::CTemplate& t) {
    std::string id;
    t.GetAttribute("image", id);
    mImage.SetImage(id);
    Resize(static_cast<float>(mImage.GetSize().x), static_cast<float>(mImage.GetSize().y));

    // Flags are only ever added, so a reload keeps what a script set.
    for (const FlagAttribute& f : kFlagAttributes) {
        bool on = false;
        if (t.GetAttribute(f.name, on) && on)
            mImage.AddFlags(f.flag);
    }

    float cx = 0, cy = 0;
    const bool hasX = t.GetAttribute("center_pos_x", cx);
    const bool hasY = t.GetAttribute("center_pos_y", cy);
    if (hasX || hasY)
        mImage.SetCenterPos(cx, cy);

    float value = 0;
    if (t.GetAttribute("angle", value))
        mImage.SetAngle(value * kPi / 180.0f);
    if (t.GetAttribute("scale", value))
        mImage.SetScale(value);

    Sexy::Color color = mImage.GetColor();
    if (t.GetAttribute("color", color))
        mImage.SetColor(color);
    Sexy::TRect<int> source = mImage.GetSourceRect();
    if (t.GetAttribute("source_rectangle", source))
        mImage.SetSourceRect(source);

    CBaseWidget::LoadTemplate(t);
}

}  // namespace kv::gui
