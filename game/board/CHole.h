#pragma once
// One hole of a stripe: meant for one shape id, it takes a shape (keeping
// only its colour, which the stripe bakes into its picture), can be marked,
// holds a bonus and flashes in a colour pulsing between two colours.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CBonus.h"
#include "platform/Color.h"

namespace kv::lua {
class CLua;
}

namespace tg {

class CShape;

class CHole : public kv::gui::CWidgetComposition {
public:
    enum State { empty = 0, inserted = 1, baked = 2 };

    // Holds a default bonus, which is not a child until SetBonus.
    explicit CHole(int id);
    // For archive loading: no bonus.
    CHole();
    ~CHole() override;

    void Draw(Sexy::Graphics* g) override;
    void UpdateF(float dt) override;
    // Holes take no part in pointer moves.
    void MouseMove(int x, int y) override;

    // False, changing nothing, for a marked or filled hole, no shape, or a
    // shape without an id. Otherwise the hole is filled with the shape's
    // colour, stops flashing and has its stripe bake the shape at once. The
    // shape's id is not compared with the hole's: that is the script's rule.
    bool InsertShape(const boost::shared_ptr<CShape>& shape);
    // Unmarks the hole first.
    bool InsertShapeInMarked(const boost::shared_ptr<CShape>& shape);
    void Mark() { mMarked = true; }
    bool IsMarked() const { return mMarked; }
    bool Empty() const { return !mFilled; }
    int GetShapeID() const { return mShapeId; }
    const Sexy::Color& GetShapeColor() const { return mShapeColour; }

    // Null when the hole holds none.
    CBonus* GetBonus() const { return mBonus.get(); }
    // Shows a copy of the bonus centred in the hole, in place of the old one.
    void SetBonus(const CBonus& bonus);

    // Nothing while flashing already.
    void Flash(float period, const Sexy::Color& colour1, const Sexy::Color& colour2);
    // At once, or when the pulse running now is over.
    void StopFlash(bool immediately);
    bool IsFlashing() const { return mFlashPeriod != 0; }
    // The colour the mask is drawn in now (meaningful while flashing).
    Sexy::Color GetFlashColor() const;
    float GetFlashTime() const { return mFlashTime; }
    float GetFlashPeriod() const { return mFlashPeriod; }
    const Sexy::Color& GetFlashMiddle() const { return mFlashMiddle; }
    const Sexy::Color& GetFlashAmplitude() const { return mFlashAmplitude; }

    State GetState() const { return mState; }
    void SetState(State state) { mState = state; }
    kv::lua::CLua* GetLua() const { return mLua; }
    void SetLua(kv::lua::CLua* machine) { mLua = machine; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & mFilled;
        ar & mBonus;
        ar & mShapeId;
        ar & mReserved;
        const int state = mState;
        ar & state;
        ar & mFlashTime;
        ar & mFlashPeriod;
        ar & mStopping;
        ar & mStopTime;
        ar & mFlashMiddle;
        ar & mFlashAmplitude;
        ar & mShapeColour;
        ar & mMarked;
        kv::lua::CLua* machine = mLua;
        kv::lua::CLuaRefSerializator lua(machine);
        ar & lua;
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        mFilled = archive_checks::LoadBool(ar);
        ar & mBonus;
        ar & mShapeId;
        mReserved = archive_checks::LoadBool(ar);
        int state = 0;
        ar & state;
        if (state < empty || state > baked)
            throw CDamagedArchive("a hole's state is out of range");
        mState = static_cast<State>(state);
        ar & mFlashTime;
        ar & mFlashPeriod;
        mStopping = archive_checks::LoadBool(ar);
        ar & mStopTime;
        ar & mFlashMiddle;
        ar & mFlashAmplitude;
        ar & mShapeColour;
        mMarked = archive_checks::LoadBool(ar);
        kv::lua::CLuaRefSerializator lua(mLua);
        ar & lua;
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    boost::shared_ptr<CBonus> mBonus;
    int mShapeId = -1;
    bool mFilled = false;
    bool mMarked = false;
    bool mReserved = false;  // never set; kept for the archive's layout
    State mState = empty;
    float mFlashTime = 0;
    float mFlashPeriod = 0;
    Sexy::Color mFlashMiddle = Sexy::Color(0, 0, 0, 255);
    Sexy::Color mFlashAmplitude = Sexy::Color(0, 0, 0, 255);
    bool mStopping = false;
    float mStopTime = 0;
    Sexy::Color mShapeColour = Sexy::Color(0, 0, 0, 255);
    kv::lua::CLua* mLua = nullptr;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CHole, "tg::CHole")
