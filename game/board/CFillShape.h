#pragma once
// The wild card: a shape that fits every hole, drawn as a turned scepter
// with a gem that cycles through colours.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>

#include <cstddef>
#include <vector>

#include "game/board/CShape.h"

namespace Sexy {
class Image;
}

namespace tg {

class CFillShape : public CShape {
public:
    static constexpr int kFillShapeId = 1000;

    explicit CFillShape(float period);
    // For archive loading.
    CFillShape();
    ~CFillShape() override;

    // Needs the gem image ("Gem image not loaded!" otherwise). Colours already
    // listed are not listed again; the first becomes the shape's colour.
    void AddColor(const Sexy::Color& colour);
    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;
    // While carried: asks for no visible pointer; the children get nothing.
    void MouseMove(int x, int y) override;
    // True for every id but kNoShape.
    bool IsEqualID(int id) const override;
    void OnInsertShape() override;
    void OnPickupShape() override;
    const std::string& GetType() const override;

    const std::vector<Sexy::Color>& GetColors() const { return mColours; }
    int GetIndex() const { return mIndex; }
    float GetElapsed() const { return mElapsed; }
    bool IsCycling() const { return mCycling; }
    bool IsCarried() const { return mCarried; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    // Refuses an index outside a non-empty colour list (CDamagedArchive);
    // makes the gem images the colours need.
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::vector<Sexy::Color> mColours;
    int mIndex = 0;
    float mPeriod = 0;
    float mElapsed = 0;
    bool mCycling = true;
    bool mCarried = false;
};

// Reads group "fill_shape" of the constants registry: "scepter_image" and
// "scepter_angle" (degrees) while no scepter image is set, "sceptergem_image"
// while no gem image is set, so that a later call tries again. The images
// belong to the resource manager.
void ReadFillShapeSettings();
Sexy::Image* GetScepterImage();
float GetScepterAngle();
Sexy::Image* GetGemImage();
// The colourised gems made so far, one per colour; they last until exit.
size_t CountGemImages();
// Forgets the settings and the gems (for tests).
void ResetFillShapeSettings();

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CFillShape, "tg::CFillShape")
