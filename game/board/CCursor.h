#pragma once
// Carries the shape the player picked up: the shape is a child of the
// cursor and stays centred on the pointer; the cursor can fade it out.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/gui/CWidgetComposition.h"
#include "game/board/CShape.h"

namespace tg {

class CCursor : public kv::gui::CWidgetComposition {
public:
    static constexpr const char* kClearShapeError = "Error in ClearShape: ";
    static constexpr const char* kSetShapeError = "Error in SetShape: ";

    explicit CCursor(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CCursor();
    ~CCursor() override;

    // Nothing while the cursor is disabled.
    void Draw(Sexy::Graphics* g) override;
    // Runs the fade of the carried shape.
    void UpdateF(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;

    // The carried shape; empty when none.
    const CShapePtr& GetShape() const { return mShape; }
    // While empty: carries the shape (a child, centred on the pointer); an
    // empty pointer changes nothing. While carrying: drops the carried shape
    // and holds a blank one (id -1, no picture, not a child) instead; the
    // given shape is not used. A failure shows a message box and leaves the
    // cursor as it was.
    void SetShape(const CShapePtr& shape);
    // Drops the carried shape and stops a fade.
    void ClearShape();
    // Fades the carried shape out over time milliseconds (none for 0).
    void HideShape(float time);
    // Centres the shape on the widget manager's last mouse position.
    void UpdateCoords();

    float GetX() const { return mX; }
    float GetY() const { return mY; }
    float GetFadeRemaining() const { return mFadeRemaining; }
    float GetFadeTime() const { return mFadeTime; }

private:
    friend class boost::serialization::access;

    // Stores the point and centres the carried shape on it.
    void SetCoords(float x, float y);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mShape;
        ar & mX;
        ar & mY;
        ar & mFadeRemaining;
        ar & mFadeTime;
    }

    CShapePtr mShape;
    float mX = 0, mY = 0;
    float mFadeRemaining = 0;
    float mFadeTime = 0;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CCursor, "tg::CCursor")
