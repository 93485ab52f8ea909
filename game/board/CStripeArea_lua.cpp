#include "game/board/CStripeArea_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"

namespace tg {

namespace {

using AdoptedStripe = kv::lua::Adopted<CStripe>;

// Times reach the stripes' ramps and the holes' pulses, whose arithmetic
// needs numbers: a script's NaN or infinity is refused.
void CheckTime(const char* operation, float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(operation) + ": the time is not a finite number.");
}

// The area takes over a stripe the script made. One the program holds
// already (a stripe of this or another area) is refused, so that no stripe
// has two owners.
void LuaInsertStripe(CStripeArea& area, const AdoptedStripe& stripe) {
    stripe.Expect("InsertStripe");
    if (stripe.GetKind() == AdoptedStripe::nil)
        throw std::invalid_argument("InsertStripe: no stripe given to the stripe area.");
    if (!stripe.IsFromScript())
        throw std::runtime_error(
            "InsertStripe: the stripe already belongs to the program; only a stripe the script made and "
            "still owns can be inserted.");
    area.InsertStripe(stripe.Get());
    if (stripe->GetParent() == &area)
        stripe.Commit();
}

// The area keeps its stripes: the script only sees them.
CStripe* LuaGetStripe(const CStripeArea& area, int index) { return area.GetStripe(index); }

int LuaGetStripeNum(const CStripeArea& area, const CStripe* stripe) { return area.GetStripeNum(stripe); }

void LuaRemoveStripe(CStripeArea& area, const CStripe* stripe) { area.RemoveStripe(stripe); }

void LuaFlashHoles(CStripeArea& area, float time, float period, const Sexy::Color& colour1,
                   const Sexy::Color& colour2) {
    CheckTime("FlashHoles", time);
    CheckTime("FlashHoles", period);
    area.FlashHoles(time, period, colour1, colour2);
}

void LuaPause(CStripeArea& area, float slowDown, float time) {
    CheckTime("Pause", slowDown);
    CheckTime("Pause", time);
    area.Pause(slowDown, time);
}

void LuaPlayGrayscaleEffect(CStripeArea& area, float time) {
    CheckTime("PlayGrayscaleEffect", time);
    area.PlayGrayscaleEffect(time);
}

}  // namespace

luabind::scope LuaBindCStripeArea() {
    return kv::lua::BindClass<CStripeArea, kv::gui::CWidgetComposition>("CStripeArea")
        .def("EnumStripes", &CStripeArea::EnumStripes)
        .def("HasFreeHoles", &CStripeArea::HasFreeHoles)
        .def("CountFreeHoles", &CStripeArea::CountFreeHoles)
        .def("InsertStripe", &LuaInsertStripe)
        .def("StartPlay", &CStripeArea::StartPlay)
        .def("EndPlay", &CStripeArea::EndPlay)
        .def("FlashHoles", &LuaFlashHoles)
        .def("ChangeFlashID", &CStripeArea::ChangeFlashID)
        .def("StopFlash", &CStripeArea::StopFlash)
        .def("Pause", &LuaPause)
        .def("PlayGrayscaleEffect", &LuaPlayGrayscaleEffect)
        .def("Unpause", &CStripeArea::Unpause)
        .def("IsPaused", &CStripeArea::IsPaused)
        .def("Clear", &CStripeArea::Clear)
        .def("RemoveStripe", &LuaRemoveStripe)
        .def("GetStripeNum", &LuaGetStripeNum)
        .def("GetStripe", &LuaGetStripe)
        .def("IsPlaying", &CStripeArea::IsPlaying);
}

luabind::scope LuaBindConvertToCStripeArea() {
    return kv::gui::LuaBindWidgetCast<CStripeArea>("ConvertToCStripeArea");
}

}  // namespace tg
