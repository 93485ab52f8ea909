#include "LuaTestSupport.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "support/TempDir.h"

using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using lua_test::GlobalType;
using testing_support::TempDir;

namespace {
class ToolkitLuaApiTest : public lua_test::LuaTest {};
}  // namespace

TEST_F(ToolkitLuaApiTest, RegistersTheToolkitEntriesAsGlobals) {
    CLua machine("toolkit registration");
    kv::gui::RegisterToolkitLuaBindings(machine);
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {
        {"CStringTable", "userdata"},  // luabind classes are userdata
        {"string_table", "function"},
        {"CLua", "userdata"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, GlobalType(machine, c.name)) << c.name;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ToolkitLuaApiTest, ScriptsUseTheMachineTheyAreGivenButCannotMakeOne) {
    TempDir dir;
    const std::string other = dir.Write("other.lua", "other_loaded = (other_loaded or 0) + 1\n");
    CLua machine("toolkit machine");
    kv::gui::RegisterToolkitLuaBindings(machine);
    ASSERT_TRUE(machine.DoString(
        "function init(m, path)\n"
        "  m:LoadScript(path)\n"
        "  m:CheckFileChanges()\n"
        "end\n"
        "constructed = pcall(CLua)\n"
        "constructed = tostring(constructed)"));
    CLua::Call(machine, "init", &machine, other);
    EXPECT_EQ(1, GlobalNumber(machine, "other_loaded"));
    EXPECT_EQ("false", GlobalString(machine, "constructed"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ToolkitLuaApiTest, MachineWithoutStateIsLeftAlone) {
    CLua machine;
    machine.Close();
    kv::gui::RegisterToolkitLuaBindings(machine);
    kv::gui::RegisterWidgetLuaBindings(machine);
    EXPECT_EQ(nullptr, machine.GetState());
}
