#pragma once
// A game piece: a shape id and a colour, shown as the shape table's picture
// for the id tinted to the colour. Shapes are compositions so that the
// pipeline, the cursor, holes, the discard bin and particles can hold and
// draw them like any widget; they are shared through boost::shared_ptr.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace Sexy {
class Image;
}

namespace tg {

class CShape : public kv::gui::CWidgetComposition {
public:
    static constexpr int kNoShape = -1;

    // Builds the picture unless id is kNoShape.
    CShape(int id, const Sexy::Color& colour);
    // For archive loading: no shape, opaque black.
    CShape();
    ~CShape() override;

    void Draw(Sexy::Graphics* g) override;
    void UpdateF(float dt) override;

    virtual int GetShapeID() const;
    virtual bool IsEqualID(int id) const;
    virtual void OnInsertShape();
    virtual void OnPickupShape();
    // The class name: "CShape", "CSwitchShape", "CFillShape".
    virtual const std::string& GetType() const;

    // The picture of the shape id and colour, from the tinted-picture cache
    // or tinted now and added to it; unchanged for an id without a picture.
    void SetShape();

    kv::gui::CImage& GetImage() { return mImage; }
    const kv::gui::CImage& GetImage() const { return mImage; }
    const Sexy::Color& GetShapeColor() const { return mColour; }
    float GetBonusScore() const { return mBonusScore; }
    void SetBonusScore(float score) { mBonusScore = score; }
    // The picture shown (shared with the cache); null without one.
    const boost::shared_ptr<Sexy::Image>& GetImageHolder() const { return mImageHolder; }

protected:
    // The stored id and colour, which the variants change as they cycle.
    int GetStoredShapeID() const { return mShapeId; }
    void SetStoredShapeID(int id) { mShapeId = id; }
    void SetShapeColor(const Sexy::Color& colour) { mColour = colour; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar& mColour;
        ar& mShapeId;
        ar& mImage;
        ar& mBonusScore;
        ar& boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar& mColour;
        ar& mShapeId;
        ar& mImage;
        ar& mBonusScore;
        // The picture is rebuilt; the image keeps its loaded settings.
        SetShape();
        ar& boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    boost::shared_ptr<Sexy::Image> mImageHolder;
    kv::gui::CImage mImage;
    int mShapeId = kNoShape;
    Sexy::Color mColour = Sexy::Color(0, 0, 0, 255);
    float mBonusScore = 0;
};

using CShapePtr = boost::shared_ptr<CShape>;

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CShape, "tg::CShape")
