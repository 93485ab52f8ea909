#include "game/app/GameLuaApi.h"

#include <luabind/luabind.hpp>

#include <stdexcept>
#include <string>

#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/app/CAppState_lua.h"
#include "game/app/CApplication.h"
#include "game/app/CApplication_lua.h"
#include "game/app/CConstantsRegistry_lua.h"
#include "game/app/CGameplayConfig_lua.h"
#include "game/app/CIntVector_lua.h"
#include "game/app/CPlayer_lua.h"
#include "game/app/CProfileManager_lua.h"
#include "game/app/CProfile_lua.h"
#include "game/app/CRecords_lua.h"
#include "game/app/CSceneLoader_lua.h"
#include "game/app/SexyAppBase_lua.h"
#include "game/board/CBonus_lua.h"
#include "game/board/CCursor_lua.h"
#include "game/board/CDiscard_lua.h"
#include "game/board/CFillShape_lua.h"
#include "game/board/CGame_lua.h"
#include "game/board/CHole_lua.h"
#include "game/board/CMainMenu_lua.h"
#include "game/board/CMaskMoveAction_lua.h"
#include "game/board/CPipeline_lua.h"
#include "game/board/CShapeParticleNode_lua.h"
#include "game/board/CShape_lua.h"
#include "game/board/CStripeArea_lua.h"
#include "game/board/CStripe_lua.h"
#include "game/board/CSwitchShape_lua.h"
#include "game/meta/CAmuletPlace_lua.h"
#include "game/meta/CAmulet_lua.h"
#include "game/meta/CBonusWindow_lua.h"
#include "game/meta/CGlowGodWidget_lua.h"
#include "game/meta/CGodPlace_lua.h"
#include "game/meta/CLifeScene_lua.h"
#include "game/meta/CLuaLayerWidget_lua.h"
#include "game/meta/CSatisfactionView_lua.h"
#include "game/meta/CShapeAmuletMoveAction_lua.h"
#include "game/meta/CShopButton_lua.h"
#include "platform/ShellOpen.h"

namespace tg {

void PlaySoundByName(const std::string& name) {
    CApplication& app = application();
    app.PlaySample(app.GetSoundId(name));
}

void PlaySoundById(int id) { application().PlaySample(id); }

void ShellExecuteFile(const std::string& file, const std::string& parameters) {
    // Nothing a script passes may become part of a command: only the address
    // or file itself is handed over, so parameters are refused, not dropped.
    if (!parameters.empty())
        throw std::invalid_argument("ShellExecute: parameters are not supported; only \"" + file +
                                    "\" itself can be opened.");
    // The opener refuses anything but web and file addresses and existing
    // files; the result is not reported to the script.
    platform::ShellOpen(file, parameters);
}

// Each module registers its entries in the order scripts have always seen
// them appear, every class after its Lua base.
void RegisterLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    kv::gui::RegisterToolkitLuaBindings(machine);

    luabind::module(L)[
        LuaBindConvertToCStripeArea(),
        LuaBindConvertToCPipeline(),
        LuaBindConvertToCDiscard(),
        LuaBindConvertToCShopButton(),
        LuaBindConvertToCGame(),
        LuaBindLoadConstants(),
        LuaBindSexyMusicInterface(),
        LuaBindCShopButton(),
        LuaBindCAppState(),
        LuaBindCGame(),
        LuaBindCMainMenu(),
        LuaBindCShape(),
        LuaBindCSwitchShape(),
        LuaBindCFillShape(),
        LuaBindCPipeline(),
        LuaBindCHole(),
        LuaBindCBonus(),
        LuaBindCDiscard(),
        LuaBindCStripe(),
        LuaBindCStripeArea(),
        luabind::class_<CDummyKeycodeClass>("keycodes")
            .enum_("keys")[luabind::value("KEYCODE_SPACE", 32)],
        LuaBindConstantsGetters(),
        LuaBindPurgeShapes(),
        LuaBindCSatisfactionView()
    ];

    RegisterParticleLuaBindings(machine);
    RegisterMetaLuaBindings(machine);
    // The game's own classes get the same guarded operators as the toolkit's.
    kv::lua::GuardScriptReferences(L);
}

void RegisterParticleLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    // The game's casts come ahead of the particle system's own.
    luabind::module(L)[
        LuaBindConvertToCAmuletPlace(),
        LuaBindConvertToCSatisfactionView()
    ];
    kv::graphics::RegisterParticleLuaBindings(machine);
    // The particle kinds that need the board's shapes or the amulet bar, and
    // the amulets; the factory comes after its class, so that it takes the
    // class's global name.
    luabind::module(L)[
        kv::graphics::LuaBindCShapeParticleNode(),
        kv::graphics::LuaBindCShapeAmuletMoveAction(),
        kv::graphics::LuaBindCMaskMoveAction(),
        LuaBindCAmulet(),
        LuaBindCAmuletPlace(),
        kv::graphics::LuaBindShapeParticleNodeFactories()
    ];
    luabind::module(L)[LuaBindSexySexyAppBase()];
}

void RegisterMetaLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    luabind::module(L)[
        LuaBindConvertToCLifeScene(),
        LuaBindConvertToCCursor(),
        LuaBindConvertToCGodPlace(),
        LuaBindConvertToCGlowGodWidget(),
        LuaBindCBonusWindow(),
        LuaBindCGodPlace(),
        LuaBindCLifeScene(),
        LuaBindCSceneLoader(),
        LuaBindCCursor(),
        LuaBindSceneLoaderFunction(),
        luabind::def("play_sound", &PlaySoundByName),
        luabind::def("play_sound", &PlaySoundById),
        LuaBindCGameplayConfig(),
        LuaBindCIntVector(),
        LuaBindCApplication(),
        LuaBindProfileManager(),
        LuaBindProfile(),
        LuaBindProfileManagerFunction(),
        LuaBindRecords(),
        luabind::def("ShellExecute", &ShellExecuteFile),
        LuaBindPlayer(),
        LuaBindCGlowGodWidget(),
        LuaBindCLuaLayerWidget()
    ];
}

}  // namespace tg
