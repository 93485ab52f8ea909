// Every class, method, constant, free function and cast that scripts of the
// toolkit and the particle system use, looked up in a machine registered as
// the application registers it.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include <map>
#include <string>
#include <vector>

#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/ResourceManager.h"
#include "support/LuaClassProbe.h"

using kv::lua::CLua;

namespace {

struct ClassEntry {
    const char* name;
    // "" when the class has no Lua base.
    const char* base;
    std::vector<const char*> methods;
    std::vector<std::pair<const char*, int>> constants;
    // A Lua expression making an instance, for the value types (whose
    // members are properties) and for classes whose global name a factory
    // function has taken; "" to look the class table up by name.
    const char* instance = "";
    std::vector<const char*> properties = {};
};

const std::vector<ClassEntry>& Classes() {
    static const std::vector<ClassEntry> classes = {
        // The toolkit.
        {"CStringTable", "", {"CheckChanges", "GetString", "FormatByStringsID"}, {}},
        {"CTemplate", "", {"Name", "GetFirstChild", "GetAttribute", "IsAttribute"}, {}},
        {"CChildIterator", "", {"Get", "Next"}, {}},
        {"CLoader", "", {"LoadFile", "GetTemplate", "UpdateFileChanges"}, {}},
        {"CRect", "", {}, {}, "CRect(1, 2, 3, 4)", {"mX", "mY", "mWidth", "mHeight"}},
        {"CFRect", "", {}, {}, "CFRect(1, 2, 3, 4)", {"mX", "mY", "mWidth", "mHeight"}},
        {"CIntInsets", "", {}, {}, "CIntInsets(1, 2, 3, 4)", {"left", "top", "right", "bottom"}},
        {"CColor", "", {}, {}, "CColor(1, 2, 3, 4)", {"mRed", "mGreen", "mBlue", "mAlpha"}},
        {"CImage",
         "",
         {"Resize", "GetSize", "SetImage", "GetImageId", "GetImageSize", "SetCenterPos", "GetCenterPos",
          "SetAngle", "GetAngle", "SetScale", "GetScale", "SetColor", "GetColor", "SetSourceRect",
          "GetSourceRect", "SetFlags", "GetFlags", "AddFlags", "RemFlags", "IsAnimated", "IsAnimating",
          "PlayAnimationTimes", "RandomizeTime", "SetTime", "GetTime", "GetCurrentFrame", "GetFrameCount"},
         {{"backward_animation", 1}, {"mirrored", 2}, {"stop_animation", 4}, {"box_image", 8}, {"center_pos", 16}}},
        {"CLua", "", {"LoadScript", "CheckFileChanges"}, {}},
        {"SexyWidgetManager", "", {}, {}},
        {"SexyFont", "", {"CharWidthKern", "CharWidth", "StringWidth", "GetHeight"}, {}},
        {"CFont", "", {"GetFont"}, {}},
        {"SexyResourceManager", "", {"LoadResources", "ParseResourcesFile", "GetFont"}, {}},
        {"CBaseWidget",
         "",
         {"GetParent", "SetId", "GetId", "GetTypeId", "MoveTo", "Resize", "GetRect", "Inside", "SetLayer",
          "GetLayer", "Hide", "IsVisible", "Disable", "IsEnabled", "SetModal", "IsModal", "GetAbsPos"},
         {}},
        {"CWidgetComposition", "CBaseWidget", {"AddWidget", "RemoveWidget", "GetWidget", "ClearWidgets", "OnAction"},
         {}},
        {"CSexyWidgetAgent", "CWidgetComposition", {"Pause", "SetWidgetManager", "ClearWidgetManager"}, {}},
        {"CBaseWindow", "CWidgetComposition", {"Close", "ReturnResult", "WaitForResult"}, {}},
        {"CLuaWindow", "CBaseWindow", {"SetActionHandler", "SetUpdateHandler", "SetGenericActionHandler"}, {}},
        {"CButtonWidget",
         "CWidgetComposition",
         {"DisableButton", "GetState", "SetText"},
         {{"normal", 0}, {"over", 1}, {"pressed", 2}, {"disabled", 3}, {"state_count", 4}}},
        {"CCheckboxWidget",
         "CWidgetComposition",
         {"SetLabelColor", "SetLabelDistance", "SetLabelPos", "Check", "IsChecked"},
         {{"pos_left", 0}, {"pos_right", 1}, {"pos_top", 2}, {"pos_bottom", 3}}},
        {"CEditWidget",
         "CWidgetComposition",
         {"SetColor", "Activate", "SetText", "GetText", "SelectText", "SetJustification"},
         {{"color_text", 0}, {"color_selected_text", 1}, {"color_selection", 2}}},
        {"CImageWidget", "CBaseWidget", {"SetImage", "GetImage"}, {}},
        {"CLabelWidget",
         "CBaseWidget",
         {"SetText", "GetText", "SetJustification", "GetJustification", "SetColor", "GetColor", "SetFlags",
          "GetFlags", "AddFlags", "RemFlags"},
         {{"wrap_text", 1}, {"fit_size", 2}, {"single_line", 4}}},
        {"CSliderWidget", "CWidgetComposition", {"SetValue", "GetValue", "SetLabelColor", "SetLabelDistance"}, {}},
        {"CHyperlinkWidget", "CWidgetComposition", {"SetJustification", "GetJustification", "SetColor"}, {}},
        {"CListWidget",
         "CWidgetComposition",
         {"AddLine", "EnumLines", "GetLine", "SelectLine", "FindLine", "SetLine", "SelectedLine",
          "SetJustification", "SetColor", "ClearLines", "RemoveLine"},
         {{"text_normal", 0}, {"text_selected", 1}, {"text_over", 2}, {"selection", 3}}},
        {"CFlashWidget", "CBaseWidget", {"PlayFlash"}, {}},
        {"CFlashHintWidget", "CLuaWindow", {"PlayFlash", "SetInsets", "PointHintTo", "SetArrowOffset"}, {}},
        {"CScrollWidget",
         "CWidgetComposition",
         {"SetValue", "GetValue", "SetMaxValue", "GetMaxValue", "SetPageSize", "GetPageSize"},
         {}},
        // The particle system.
        {"CParticleNode",
         "",
         {"AddAction", "InsertParticle", "SetLifetime", "SetAngle", "SetScale", "GetLifetime", "GetLifeCounter",
          "GetAngle", "GetScale", "SetSize", "SetPosition", "SetSpeed", "SetAccel", "GetSize", "GetPosition",
          "GetPrevPosition", "GetSpeed", "GetAccel", "SetImage", "GetImage", "SetEternal", "SetDrawMode",
          "IsEternal", "IsDead", "SetColor", "GetColor", "Start", "Stop", "Destroy", "Update",
          "GetParticleNumber", "GetParticle"},
         {},
         "CParticleNode()"},
        {"CTextParticleNode", "CParticleNode", {}, {}, "CTextParticleNode()"},
        {"CParticleWidget",
         "CBaseWidget",
         {"AddParticleNode", "GetParticleNode", "Update", "Start", "Stop", "Destroy"},
         {},
         "CParticleWidget()"},
        {"CParticleAction", "", {"OnceActionTime", "PeriodActionTime", "StartActionTime", "EndActionTime", "Do"}, {}},
        {"CMoveAction", "CParticleAction", {}, {}},
        {"CLineMoveAction", "CParticleAction", {}, {}},
        {"CDieOnChildDiesAction", "CParticleAction", {}, {}},
        {"CLuaAction", "CParticleAction", {}, {}},
        {"CLuaStringAction", "CParticleAction", {}, {}},
        {"CBezierMoveAction", "CParticleAction", {}, {}},
        {"CFadeAction", "CParticleAction", {}, {}, "CFadeAction(0, 255)"},
        {"CCycleFadeAction", "CParticleAction", {}, {}},
        {"CScaleAction", "CParticleAction", {}, {}},
        {"CChangeSizeAction", "CParticleAction", {}, {}},
        {"CColorAction", "CParticleAction", {}, {}},
        {"CRotateAction", "CParticleAction", {}, {}},
        {"CSpiralMoveAction", "CParticleAction", {}, {}},
        {"CParticleEmitter", "", {"Update", "Emit", "Start", "Stop"}, {}},
        {"CLuaEmitter", "CParticleEmitter", {}, {}},
        {"CLuaParamStringEmitter", "CParticleEmitter", {}, {}},
        {"CFloatVector",
         "",
         {"Dot", "Magnitude", "MagnitudeSquared", "Normalize", "Perp"},
         {},
         "CFloatVector(3, 4)",
         {"x", "y"}},
    };
    return classes;
}

const char* const kFunctions[] = {"string_table", "SetCursor", "ApplyCursor"};

// Cast name and the class whose objects it gives.
const std::pair<const char*, const char*> kCasts[] = {
    {"ConvertToCWidgetComposition", "CWidgetComposition"},
    {"ConvertToCButtonWidget", "CButtonWidget"},
    {"ConvertToCBaseWindow", "CBaseWindow"},
    {"ConvertToCCheckboxWidget", "CCheckboxWidget"},
    {"ConvertToCEditWidget", "CEditWidget"},
    {"ConvertToCImageWidget", "CImageWidget"},
    {"ConvertToCLabelWidget", "CLabelWidget"},
    {"ConvertToCLuaWindow", "CLuaWindow"},
    {"ConvertToCSliderWidget", "CSliderWidget"},
    {"ConvertToCListWidget", "CListWidget"},
    {"ConvertToCFlashWidget", "CFlashWidget"},
    {"ConvertToCFlashHintWidget", "CFlashHintWidget"},
    {"ConvertToCScrollWidget", "CScrollWidget"},
    {"ConvertToCParticleWidget", "CParticleWidget"},
};

std::string LuaList(const std::vector<const char*>& names) {
    std::string list = "{";
    for (const char* n : names)
        list += std::string("'") + n + "',";
    return list + "}";
}

const ClassEntry* Find(const std::string& name) {
    for (const ClassEntry& c : Classes())
        if (name == c.name)
            return &c;
    return nullptr;
}

// The methods a class has from its Lua bases, with the class that declares
// each.
std::map<std::string, std::string> Inherited(const ClassEntry& entry) {
    std::map<std::string, std::string> methods;
    for (const ClassEntry* base = Find(entry.base); base; base = Find(base->base))
        for (const char* m : base->methods)
            methods.emplace(m, base->name);
    for (const char* m : entry.methods)
        methods.erase(m);
    return methods;
}

const char* const kChecker = R"lua(
problems = {}
local function add(text) problems[#problems + 1] = text end
-- subject: the class table, or an instance for the entries that make one.
function check_class(name, subject, base, methods, constants, properties, inherited)
  if subject == nil then add(name .. ': missing') return end
  local lua_name, bases, table = class_probe(subject)
  if lua_name == nil then add(name .. ': not a class but a ' .. type(subject)) return end
  if lua_name ~= name then add(name .. ': the class is named ' .. lua_name) end
  if bases ~= base then add(name .. ': Lua bases "' .. bases .. '", not "' .. base .. '"') end
  for _, m in ipairs(methods) do
    if type(table[m]) ~= 'function' then add(name .. '.' .. m .. ': no method') end
  end
  for m, owner in pairs(inherited) do
    if type(table[m]) ~= 'function' then add(name .. '.' .. m .. ': not inherited from ' .. owner) end
  end
  local function member(m)
    local ok, value = pcall(function() return subject[m] end)
    if ok then return value end
    return nil
  end
  for c, value in pairs(constants) do
    if member(c) ~= value then add(name .. '.' .. c .. ': ' .. tostring(member(c)) .. ', not ' .. value) end
  end
  for _, p in ipairs(properties) do
    if type(member(p)) ~= 'number' then add(name .. '.' .. p .. ': no number property') end
  end
end
function check_function(name)
  if type(_G[name]) ~= 'function' then add(name .. ': no function') end
end
function check_cast(name)
  if type(_G[name]) ~= 'function' then add(name .. ': no cast') return end
  local ok, result = pcall(_G[name], nil)
  if not ok or result ~= nil then add(name .. '(nil): ' .. tostring(result)) end
end
)lua";

class LuaApiNamesTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(machine);
        kv::graphics::RegisterParticleLuaBindings(machine);
        lua_register(machine.GetState(), "class_probe", &testing_support::ClassProbe);
        ASSERT_TRUE(machine.DoString(kChecker));
    }

    std::vector<std::string> Problems() {
        std::vector<std::string> problems;
        lua_State* L = machine.GetState();
        lua_getglobal(L, "problems");
        const int n = static_cast<int>(lua_rawlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            problems.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return problems;
    }

    CLua machine{"lua api names"};
};

TEST_F(LuaApiNamesTest, EveryBindingOfTheToolkitAndTheParticlesIsThere) {
    for (const ClassEntry& c : Classes()) {
        std::string constants = "{";
        for (const auto& k : c.constants)
            constants += std::string(k.first) + "=" + std::to_string(k.second) + ",";
        constants += "}";
        std::string inherited = "{";
        for (const auto& [method, base] : Inherited(c))
            inherited += method + "='" + base + "',";
        inherited += "}";
        const bool isClass = *c.instance == '\0';
        const std::string subject = isClass ? std::string("_G['") + c.name + "']"
                                            : std::string("(function() local ok, v = pcall(function() return ") +
                                                  c.instance + " end) if ok then return v end end)()";
        const std::string call = std::string("check_class('") + c.name + "', " + subject + ", '" + c.base +
                                 "', " + LuaList(c.methods) + ", " + constants + ", " +
                                 LuaList(c.properties) + ", " + inherited + ")";
        EXPECT_TRUE(machine.DoString(call)) << call;
    }
    for (const char* f : kFunctions)
        EXPECT_TRUE(machine.DoString(std::string("check_function('") + f + "')"));
    for (const auto& cast : kCasts) {
        EXPECT_TRUE(machine.DoString(std::string("check_cast('") + cast.first + "')"));
        EXPECT_TRUE(Find(cast.second)) << cast.second;
    }
    const std::vector<std::string> problems = Problems();
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    EXPECT_TRUE(Boxes().empty());
}

// A cast gives the object for its own class and every class below it, nil
// for a sibling.
TEST_F(LuaApiNamesTest, CastsFollowTheClassTree) {
    // Windows and arrows look their (empty) image ids up.
    Sexy::ResourceManager resources;
    kv::gui::g_ResourceManager = &resources;
    ASSERT_TRUE(machine.DoString(
        "local hint = CFlashHintWidget(nil)\n"
        "local flash = CFlashWidget('', 'f', 1)\n"
        "local function s(v) return v == nil and 'nil' or 'obj' end\n"
        "results = table.concat({s(ConvertToCFlashHintWidget(hint)), s(ConvertToCLuaWindow(hint)),\n"
        "  s(ConvertToCBaseWindow(hint)), s(ConvertToCWidgetComposition(hint)), s(ConvertToCFlashWidget(hint)),\n"
        "  s(ConvertToCFlashWidget(flash)), s(ConvertToCWidgetComposition(flash)),\n"
        "  s(ConvertToCFlashHintWidget(flash)), s(ConvertToCParticleWidget(flash))}, ' ')\n"));
    EXPECT_EQ("obj obj obj obj nil obj nil nil nil", lua_test::GlobalString(machine, "results"));
    ASSERT_TRUE(machine.DoString("collectgarbage('collect')"));
    kv::gui::g_ResourceManager = nullptr;
}

}  // namespace
