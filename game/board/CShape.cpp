#include "game/board/CShape.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/board/ShapeImageCache.h"
#include "game/board/ShapeLoader.h"
#include "game/board/ShapeTint.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CShape)

namespace tg {

CShape::CShape(int id, const Sexy::Color& colour) : CWidgetComposition("", 0), mShapeId(id), mColour(colour) {
    if (id != kNoShape)
        SetShape();
}

CShape::CShape() = default;

CShape::~CShape() = default;

void CShape::Draw(Sexy::Graphics* g) {
    {
        Sexy::GraphicsState state(g);
        g->Translate(GetRect().mX, GetRect().mY);
        mImage.Draw(g, 0, 0);
    }
    CWidgetComposition::Draw(g);
}

void CShape::UpdateF(float dt) { CWidgetComposition::UpdateF(dt); }

int CShape::GetShapeID() const { return mShapeId; }

bool CShape::IsEqualID(int id) const { return id == GetShapeID(); }

void CShape::OnInsertShape() {}

void CShape::OnPickupShape() {}

const std::string& CShape::GetType() const {
    static const std::string type = "CShape";
    return type;
}

void CShape::SetShape() {
    if (const boost::shared_ptr<Sexy::Image> cached = FindShapeImage(mShapeId, mColour)) {
        mImage.SetImage(cached);
        const kv::gui::CIntVector size = mImage.GetImageSize();
        Resize(static_cast<float>(size.x), static_cast<float>(size.y));
        mImageHolder = cached;
        return;
    }
    const std::string name = GetShapeImageName(GetShapeID());
    if (name.empty() || !kv::gui::g_ResourceManager)
        return;
    Sexy::Image* image = kv::gui::GetImageResource(name);
    if (!image)
        return;
    const boost::shared_ptr<Sexy::Image> tinted(TintImage(image, mColour));
    if (!tinted)
        return;
    mImageHolder = tinted;
    AddShapeImage(mShapeId, mColour, tinted);
    mImage.SetImage(tinted);
    Resize(static_cast<float>(tinted->GetWidth()), static_cast<float>(tinted->GetHeight()));
}

}  // namespace tg
