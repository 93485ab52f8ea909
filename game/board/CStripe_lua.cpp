#include "game/board/CStripe_lua.h"

#include <luabind/luabind.hpp>

#include <stdexcept>

#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CHole.h"
#include "game/board/CStripe.h"

namespace tg {

namespace {

using AdoptedHole = kv::lua::Adopted<CHole>;

// The stripe takes over a hole the script made. One the program holds
// already (a hole of this or another stripe) is refused, so that no hole
// has two owners.
void LuaInsertHole(CStripe& stripe, const AdoptedHole& hole) {
    hole.Expect("InsertHole");
    if (hole.GetKind() == AdoptedHole::nil)
        throw std::invalid_argument("InsertHole: no hole given to the stripe.");
    if (!hole.IsFromScript())
        throw std::runtime_error(
            "InsertHole: the hole already belongs to the program; only a hole the script made and still "
            "owns can be inserted.");
    stripe.InsertHole(hole.Get());
    if (hole->GetParent() == &stripe)
        hole.Commit();
}

// The stripe keeps its holes: the script only sees them.
CHole* LuaGetHole(const CStripe& stripe, int index) { return stripe.GetHole(index); }

int LuaGetHoleNumber(const CStripe& stripe, const CHole* hole) { return stripe.GetHoleNumber(hole); }

}  // namespace

luabind::scope LuaBindCStripe() {
    using luabind::constructor;
    return kv::lua::BindClass<CStripe, kv::gui::CWidgetComposition>("CStripe")
        .def(constructor<int>())
        .def("GetHole", &LuaGetHole)
        .def("IsFullStripe", &CStripe::IsFullStripe)
        .def("InsertHole", &LuaInsertHole)
        .def("EnumHoles", &CStripe::EnumHoles)
        .def("GetHoleNumber", &LuaGetHoleNumber)
        .def("SetLua", &CStripe::SetLua)
        .def("GenerateImage", &CStripe::GenerateImage)
        .def("GetSpeed", &CStripe::GetSpeed);
}

}  // namespace tg
