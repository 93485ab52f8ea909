#pragma once
// The conveyor on which new shapes arrive: scripts append shapes at its
// back, every frame moves them towards the front (x = 0) until each reaches
// its slot behind the one before, so the queue closes up when a shape leaves.
// A click on a shape asks the script to pick it up.

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <list>

#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLuaRefSerializator.h"
#include "game/board/CShape.h"

namespace kv::lua {
class CLua;
}

namespace tg {

class CPipeline : public kv::gui::CWidgetComposition {
public:
    // Constants group "pipeline", looked up by each pipeline made from a
    // template.
    static constexpr const char* kConstantsGroup = "pipeline";
    // The script function a click on a shape calls: (pipeline, shape).
    static constexpr const char* kPickupFunction = "on_pickup_shape";

    // Clips its shapes to its own rectangle, so shapes waiting beyond the
    // right edge are invisible; offset and speed come from the constants.
    explicit CPipeline(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CPipeline();
    ~CPipeline() override;

    void UpdateF(float dt) override;
    // Asks the script about the frontmost shape under the point (not for the
    // middle button). Never claims the click; the shapes are not offered it.
    bool MouseDown(int x, int y, int button, int mods) override;

    // Appends the shape at the back, at the pipeline's right edge or behind
    // the last shape, whichever is further right. An empty pointer is
    // ignored; a shape that cannot become a child (it has a parent already)
    // throws what AddWidget throws and is not listed.
    void AddShape(const CShapePtr& shape);
    // Nothing when the shape is not listed.
    void RemoveShape(const CShape* shape);
    void RemoveShape(const CShapePtr& shape) { RemoveShape(shape.get()); }
    // Nothing for an index outside the list.
    void RemoveShapeAt(int index);
    // Every shape goes, and a running fade stops.
    void Clear();
    // Front is 0; empty outside the list.
    CShapePtr GetShape(int index) const;
    // -1 when the shape is not listed.
    int GetShapeNumber(const CShape* shape) const;
    int GetShapeNumber(const CShapePtr& shape) const { return GetShapeNumber(shape.get()); }
    int EnumShapes() const { return static_cast<int>(mShapes.size()); }
    // Not owned.
    void SetLua(kv::lua::CLua* machine) { mLua = machine; }
    kv::lua::CLua* GetLua() const { return mLua; }
    // Fades every shape out over time milliseconds; no fade unless time > 0.
    void HideShapes(float time);

    int GetOffset() const { return mOffset; }
    float GetSpeed() const { return mSpeed; }
    void SetSpeed(float speed) { mSpeed = speed; }
    float GetFadeTime() const { return mFadeTime; }
    float GetFadeRemaining() const { return mFadeRemaining; }
    const std::list<CShapePtr>& GetShapes() const { return mShapes; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mOffset;
        ar & mSpeed;
        ar & mFadeTime;
        ar & mFadeRemaining;
        ar & mShapes;
        kv::lua::CLuaRefSerializator lua(mLua);
        ar & lua;
        // A damaged save may hold empty entries; every walk expects shapes.
        if (Archive::is_loading::value)
            mShapes.remove(CShapePtr());
    }

    int mOffset = 0;
    float mSpeed = 0;
    float mFadeTime = 0;
    float mFadeRemaining = 0;
    std::list<CShapePtr> mShapes;
    kv::lua::CLua* mLua = nullptr;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CPipeline, "tg::CPipeline")
