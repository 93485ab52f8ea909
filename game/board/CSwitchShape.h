#pragma once
// A shape that cycles through a list of shape ids until the player picks it
// up.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>

#include <vector>

#include "game/board/CShape.h"

namespace tg {

class CSwitchShape : public CShape {
public:
    // No picture until the first id is added.
    CSwitchShape(float period, const Sexy::Color& colour);
    // For archive loading.
    CSwitchShape();
    ~CSwitchShape() override;

    // Ignores kNoShape and ids already listed. The first id becomes the
    // shape's own: its picture is built and the shape takes the picture's
    // size; position, parent, children and bonus score stay.
    void AddID(int id);
    // Nothing at all while no id is listed or switching has stopped;
    // otherwise the next id once more than the period has passed.
    void Update(float dt) override;
    // kNoShape while no id is listed.
    int GetShapeID() const override;
    // False for every id while no id is listed.
    bool IsEqualID(int id) const override;
    // A shape the player holds stops changing.
    void OnPickupShape() override;
    const std::string& GetType() const override;

    const std::vector<int>& GetIDs() const { return mIds; }
    int GetIndex() const { return mIndex; }
    float GetPeriod() const { return mPeriod; }
    float GetElapsed() const { return mElapsed; }
    bool IsSwitching() const { return mSwitching; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    // Refuses an index outside a non-empty id list (CDamagedArchive).
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::vector<int> mIds;
    int mIndex = 0;
    float mPeriod = 0;
    float mElapsed = 0;
    bool mSwitching = true;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CSwitchShape, "tg::CSwitchShape")
