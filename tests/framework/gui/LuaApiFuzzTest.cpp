// Random scripts over the toolkit's and the particle system's Lua API:
// constructors and every bound method, called with hostile values (NaN,
// infinities, the integer limits, negative numbers, empty strings, nil,
// objects of the wrong class and objects that are gone), with the widget
// tree updated and drawn between the calls. Whatever a call does, it must
// end in a result or a Lua error. The seed is fixed and the run bounded in
// time; scripts that once broke the program are kept below as cases.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/class_info.hpp>
#include <luabind/luabind.hpp>

#include <chrono>
#include <cstdlib>
#include <cstdlib>
#include <string>

#include "GuiTestResources.h"
#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

using kv::lua::CLua;

namespace {

const char* const kFuzzer = R"lua(
local seed = FUZZ_SEED
local function rnd(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return math.floor(seed / 65536) % n + 1
end

local gone = {}  -- objects handed to the program and then taken away
local pool = {}
local function keep(o)
  if o ~= nil then
    if #pool >= 60 then table.remove(pool, rnd(#pool)) end
    pool[#pool + 1] = o
  end
end

local numbers = {0/0, 1/0, -1/0, 2147483647, -2147483648, 2^31, -1, 0, 1, 0.5, 3, 1e300, -1e300}
local strings = {'', 'x', 'PIC', 'FONT_TEST', 'root', 'fz', string.rep('w', 300), 'a\0b'}
local function value()
  local k = rnd(10)
  if k <= 3 then return numbers[rnd(#numbers)]
  elseif k <= 5 then return strings[rnd(#strings)]
  elseif k == 6 then return nil
  elseif k == 7 then return rnd(2) == 1
  elseif k == 8 and #gone > 0 then return gone[rnd(#gone)]
  elseif #pool > 0 then return pool[rnd(#pool)]
  end
  return {}
end
local function args()
  local n = rnd(6) - 1
  local a = {}
  for i = 1, n do a[i] = value() end
  return a, n
end

local classes = {
  'CBaseWidget', 'CBaseWindow', 'CLuaWindow', 'CButtonWidget', 'CCheckboxWidget', 'CEditWidget',
  'CImageWidget', 'CLabelWidget', 'CSliderWidget', 'CHyperlinkWidget', 'CListWidget', 'CFlashWidget',
  'CFlashHintWidget', 'CScrollWidget', 'CSexyWidgetAgent', 'CImage', 'CFont', 'CColor', 'CRect', 'CFRect',
  'CIntInsets', 'CLoader', 'CParticleNode', 'CTextParticleNode', 'CParticleWidget', 'CMoveAction',
  'CLineMoveAction', 'CDieOnChildDiesAction', 'CLuaAction', 'CLuaStringAction', 'CBezierMoveAction',
  'CFadeAction', 'CCycleFadeAction', 'CScaleAction', 'CChangeSizeAction', 'CColorAction', 'CRotateAction',
  'CSpiralMoveAction', 'CLuaEmitter', 'CLuaParamStringEmitter', 'CFloatVector',
}
local makers = {
  function() return CImageWidget('PIC', 'img', rnd(4)) end,
  function() return CButtonWidget(CImage('PIC'), CFont('FONT_TEST'), 'Go', 'btn', rnd(4)) end,
  function() return CCheckboxWidget(CImage('PIC'), CFont('FONT_TEST'), 'Tick', 'box', rnd(4)) end,
  function() return CLabelWidget(CFont('FONT_TEST'), 'text', 0, 'label', rnd(4)) end,
  function() return CHyperlinkWidget(CFont('FONT_TEST'), 'link', 'link', rnd(4)) end,
  function() return CBaseWindow(CImage('PIC'), 'win', rnd(4)) end,
  function() return CLuaWindow(lua, CImage('PIC'), 'lwin', rnd(4)) end,
  function() return CParticleWidget('fx', rnd(4)) end,
  function() local n = CParticleNode() n:SetLifetime(rnd(100)) return n end,
  function() return CTextParticleNode('Hi', 'FONT_TEST') end,
  function() return CLuaEmitter(lua, 'fz_emit', rnd(30)) end,
  function() return CLuaAction(lua, 'fz_action') end,
  function() return CLuaStringAction(lua, 'fz_runs = (fz_runs or 0) + 1') end,
  function() return CRotateAction(1) end,
  function() return CImage('PIC') end,
  function() return root:GetWidget(strings[rnd(#strings)]) end,
  function() return root end,
}

function fz_emit(node)
  if rnd(3) == 1 then node:InsertParticle(CParticleNode(nil, rnd(2) == 1)) end
  if rnd(5) == 1 then node:Destroy() end
end
function fz_action(node, dt)
  if rnd(4) == 1 then keep(node) end
  if rnd(6) == 1 then node:Stop() end
end

local methods = {}
local function methods_of(o)
  if type(o) ~= 'userdata' then return {} end
  local ok, info = pcall(class_info, o)
  if not ok then return {} end
  local found, name = pcall(function() return info.name end)
  if not found then return {} end
  local list = methods[name]
  if not list then
    list = {}
    pcall(function()
      for m in pairs(info.methods) do
        if m ~= '__init' and m ~= '__finalize' then list[#list + 1] = m end
      end
    end)
    table.sort(list)
    methods[name] = list
  end
  return list
end

function fuzz_step(count)
  for i = 1, count do
    local k = rnd(10)
    if k == 1 then
      local ok, o = pcall(makers[rnd(#makers)])
      if ok then keep(o) end
    elseif k == 2 then
      local a, n = args()
      local ok, o = pcall(_G[classes[rnd(#classes)]], table.unpack(a, 1, n))
      if ok then keep(o) end
    elseif k == 3 and #pool > 0 then
      -- hand something to the program, perhaps to be taken away again
      local o = pool[rnd(#pool)]
      if pcall(root.AddWidget, root, o) then
        gone[#gone + 1] = o
        if rnd(2) == 1 then pcall(root.RemoveWidget, root, o) end
      end
    elseif k == 4 then
      local a, n = args()
      local casts = {'ConvertToCWidgetComposition', 'ConvertToCButtonWidget', 'ConvertToCBaseWindow',
                     'ConvertToCLuaWindow', 'ConvertToCImageWidget', 'ConvertToCParticleWidget',
                     'SetCursor', 'ApplyCursor'}
      local ok, o = pcall(_G[casts[rnd(#casts)]], table.unpack(a, 1, n))
      if ok then keep(o) end
    elseif #pool > 0 then
      local o = pool[rnd(#pool)]
      local list = methods_of(o)
      if #list > 0 then
        local name = list[rnd(#list)]
        local a, n = args()
        local ok, f = pcall(function() return o[name] end)
        if ok and type(f) == 'function' then
          local ok2, r = pcall(f, o, table.unpack(a, 1, n))
          if ok2 then keep(r) end
        end
      end
    end
    if rnd(20) == 1 and #pool > 0 then
      -- what any script may do with any value
      local o, p = pool[rnd(#pool)], value()
      pcall(tostring, o) pcall(function() return o == p end) pcall(function() return o .. '' end)
      pcall(function() return #o end) pcall(function() return o < p end) pcall(class_info, o)
      pcall(function() return p .. o end) pcall(function() return o(p) end)
      pcall(function() o.fz_field = p end) pcall(function() return o.fz_field end)
    end
    if rnd(50) == 1 then
      for j = #pool, 1, -1 do if rnd(3) == 1 then table.remove(pool, j) end end
    end
  end
end
)lua";

class LuaApiFuzz : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(machine);
        kv::graphics::RegisterParticleLuaBindings(machine);
        lua_State* L = machine.GetState();
        luabind::bind_class_info(L);
        luabind::globals(L)["root"] = static_cast<kv::gui::CWidgetComposition*>(root.get());
        luabind::globals(L)["lua"] = &machine;
    }

    // Updates and draws the tree as a frame would.
    void Frame() {
        root->Update(10);
        root->UpdateF(1);
        Sexy::Graphics g(&canvas);
        root->Draw(&g);
    }

    Sexy::MemoryImage picture{8, 8};
    gui_test::Resources resources{{{"PIC", &picture, ""}}, true};
    CLua machine{"lua api fuzz"};
    boost::shared_ptr<kv::gui::CWidgetComposition> root =
        boost::make_shared<kv::gui::CWidgetComposition>("root", 0);
    Sexy::MemoryImage canvas{64, 64};
};

TEST_F(LuaApiFuzz, RandomCallsEndInResultsOrLuaErrors) {
    lua_State* L = machine.GetState();
    // PYX_FUZZ_SEED and PYX_FUZZ_SECONDS explore further by hand; the
    // suite's run is always the same one.
    const char* seed = std::getenv("PYX_FUZZ_SEED");
    const char* seconds = std::getenv("PYX_FUZZ_SECONDS");
    luabind::globals(L)["FUZZ_SEED"] = seed ? std::atoi(seed) : 20261231;
    const auto budget = std::chrono::seconds(seconds ? std::atoi(seconds) : 3);
    const int maxRounds = seconds ? 1000000 : 3000;
    ASSERT_TRUE(machine.DoString(kFuzzer));
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    while (std::chrono::steady_clock::now() - start < budget && rounds < maxRounds) {
        ASSERT_TRUE(machine.DoString("fuzz_step(50)")) << "round " << rounds;
        Frame();
        if (++rounds % 10 == 0) {
            ASSERT_TRUE(machine.DoString("collectgarbage('collect')"));
        }
        platform::ClearMessageBoxLog();
        ASSERT_EQ(lua_gettop(L), 0);
    }
    ASSERT_TRUE(machine.DoString("pool = nil collectgarbage('collect') collectgarbage('collect')"));
    root->ClearWidgets();
    Frame();
    EXPECT_GT(rounds, 5);
}

// Scripts the fuzzer once found breaking the program: each runs or fails
// with a Lua error, and the tree still updates and draws.
TEST_F(LuaApiFuzz, ScriptsThatOnceBrokeTheProgram) {
    const char* const scripts[] = {
        // A label placed two thousand million pixels away overflowed the
        // text drawing.
        "local b = CCheckboxWidget(CImage('PIC'), CFont('FONT_TEST'), 'Tick', 'box', 1) root:AddWidget(b) "
        "b:SetLabelDistance(2147483648)",
        "local l = CLabelWidget(CFont('FONT_TEST'), 'text', 0, 'label', 1) root:AddWidget(l) "
        "l:MoveTo(-2147483648, 0/0)",
        "local l = CLabelWidget(CFont('FONT_TEST'), 'text', 0, 'label2', 1) root:AddWidget(l) "
        "l:Resize(1/0, -1/0)",
        // luabind's operator fallbacks reached for a gone object outside its
        // error handling.
        "local w = CBaseWidget('gone', 1) root:AddWidget(w) root:RemoveWidget(w) fz_gone = w",
        "collectgarbage() local t = tostring(fz_gone) local e = fz_gone == root local f = root == fz_gone",
        "local ok = pcall(function() return fz_gone .. '' end) ok = pcall(function() return #fz_gone end)",
        // luabind's operator dispatcher aborted on an object on the right only.
        "local ok = pcall(function() return 'text' .. root end) ok = pcall(function() return 1 + root end)",
        // luabind's error for a missing operator leaked its message text.
        "local ok = pcall(function() return root(1) end) ok = pcall(function() return root < root end)",
    };
    for (const char* script : scripts) {
        machine.DoString(script);
        platform::ClearMessageBoxLog();
        Frame();
        ASSERT_EQ(lua_gettop(machine.GetState()), 0) << script;
    }
    EXPECT_TRUE(machine.DoString("assert(not (fz_gone == root)) assert(tostring(fz_gone) == 'CBaseWidget object (gone)')"));
}

}  // namespace
