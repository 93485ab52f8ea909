#include <luabind/luabind.hpp>

#include "LuaTestSupport.h"
#include "framework/lua/CLua_lua.h"

using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;

namespace {

class CLuaCallTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        luabind::module(machine.GetState())[kv::lua::LuaBindCLua()];
    }

    // Asserts the two boxes of a failed call, in order.
    void ExpectCallFailure(const std::string& exceptionText, const std::string& luaMessagePart) {
        const auto boxes = Boxes();
        ASSERT_EQ(2u, boxes.size());
        EXPECT_EQ("Luabind Exception!", boxes[0].caption);
        EXPECT_EQ(exceptionText, boxes[0].text);
        EXPECT_EQ("Lua Error!", boxes[1].caption);
        if (luaMessagePart.empty())
            EXPECT_EQ("", boxes[1].text);
        else
            EXPECT_NE(std::string::npos, boxes[1].text.find(luaMessagePart)) << boxes[1].text;
    }

    CLua machine{"call test machine"};
};

// Not bound to Lua, so luabind cannot pass it.
struct Unbound {
    int value = 0;
};

CLua* gNestedMachine = nullptr;
void CallMissingFromCpp() { CLua::Call(gNestedMachine, "no_such_function_either"); }

}  // namespace

TEST_F(CLuaCallTest, PassesArgumentsOfEveryKind) {
    ASSERT_TRUE(machine.DoString(
        "function receive(i, f, s, literal, b, m)\n"
        "  received = string.format('%d %.1f %s %s %s %s %s', i, f, s, literal, tostring(b),\n"
        "                           type(m), type(m.CheckFileChanges))\n"
        "end"));
    CLua::Call(machine, "receive", 42, 2.5f, std::string("text"), "literal", true, &machine);
    EXPECT_EQ("42 2.5 text literal true userdata function", GlobalString(machine, "received"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CLuaCallTest, CallsWithoutArgumentsAndThroughAPointer) {
    ASSERT_TRUE(machine.DoString("calls = 0\nfunction shutdown() calls = calls + 1 end"));
    CLua::Call(machine, "shutdown");
    CLua::Call(&machine, "shutdown");
    EXPECT_EQ(2, GlobalNumber(machine, "calls"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CLuaCallTest, MissingFunctionShowsBothBoxesAndTheCallerContinues) {
    lua_State* L = machine.GetState();
    const int height = lua_gettop(L);
    CLua::Call(machine, "on_discard_mouse_down");
    EXPECT_EQ(height, lua_gettop(L));
    ExpectCallFailure("lua runtime error", "attempt to call a nil value");

    platform::ClearMessageBoxLog();
    ASSERT_TRUE(machine.DoString("function on_discard_mouse_down() pressed = 'yes' end"));
    CLua::Call(machine, "on_discard_mouse_down");
    EXPECT_EQ("yes", GlobalString(machine, "pressed"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CLuaCallTest, ErrorValuesOfEveryKindAreShown) {
    struct Case {
        const char* body;
        const char* luaMessagePart;  // empty: the box text is empty
    };
    const Case cases[] = {
        {"error('broken handler')", "broken handler"},
        {"error({})", ""},
        {"error()", ""},
        {"error(42)", "42"},
        {"local t = nil; return t.x", "attempt to index"},
    };
    lua_State* L = machine.GetState();
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        ASSERT_TRUE(machine.DoString(std::string("function failing() ") + c.body + " end"));
        const int height = lua_gettop(L);
        CLua::Call(machine, "failing", 1);
        EXPECT_EQ(height, lua_gettop(L)) << c.body;
        SCOPED_TRACE(c.body);
        ExpectCallFailure("lua runtime error", c.luaMessagePart);
    }
}

TEST_F(CLuaCallTest, GlobalsTableThatRaisesOnUnknownNamesIsHandled) {
    ASSERT_TRUE(machine.DoString(
        "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k, 2) end})"));
    lua_State* L = machine.GetState();
    const int height = lua_gettop(L);
    CLua::Call(machine, "not_defined", 3);
    EXPECT_EQ(height, lua_gettop(L));
    ExpectCallFailure("lua runtime error", "undefined global not_defined");
}

TEST_F(CLuaCallTest, FailedCallInsideALuaCallUnwindsNothing) {
    gNestedMachine = &machine;
    luabind::module(machine.GetState())[luabind::def("call_missing_from_cpp", &CallMissingFromCpp)];
    ASSERT_TRUE(machine.DoString(
        "function outer()\n"
        "  local before = 'kept'\n"
        "  call_missing_from_cpp()\n"
        "  outcome = before .. ' and continued'\n"
        "end"));
    const int height = lua_gettop(machine.GetState());
    CLua::Call(machine, "outer");
    EXPECT_EQ(height, lua_gettop(machine.GetState()));
    EXPECT_EQ("kept and continued", GlobalString(machine, "outcome"));
    ExpectCallFailure("lua runtime error", "attempt to call a nil value");
    gNestedMachine = nullptr;
}

TEST_F(CLuaCallTest, ArgumentLuabindCannotPassIsReportedWithoutStrayStackValues) {
    ASSERT_TRUE(machine.DoString("function takes_two(a, b) reached = true end"));
    lua_State* L = machine.GetState();
    const int height = lua_gettop(L);
    CLua::Call(machine, "takes_two", 17, Unbound{});
    EXPECT_EQ(height, lua_gettop(L));
    EXPECT_EQ("<not a string>", GlobalString(machine, "reached"));  // never called
    ExpectCallFailure("Trying to use unregistered class", "");
}

TEST_F(CLuaCallTest, NullMachineAndClosedMachineCallNothing) {
    CLua::Call(static_cast<CLua*>(nullptr), "shutdown");
    machine.Close();
    CLua::Call(machine, "shutdown", 1, std::string("x"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CLuaCallTest, CheckedCallTellsTheOutcomeAndShowsBoxesOnlyWhenAsked) {
    ASSERT_TRUE(machine.DoString(
        "calls = 0\n"
        "function works(a) calls = calls + a end\n"
        "function raises() error('broken tick') end"));
    lua_State* L = machine.GetState();
    for (const bool report : {true, false}) {
        SCOPED_TRACE(report ? "reporting" : "silent");
        const size_t failureBoxes = report ? 2u : 0u;
        const int height = lua_gettop(L);

        platform::ClearMessageBoxLog();
        EXPECT_TRUE(CLua::CallChecked(&machine, "works", report, 1));
        EXPECT_TRUE(Boxes().empty());

        EXPECT_FALSE(CLua::CallChecked(&machine, "missing", report));
        EXPECT_EQ(failureBoxes, Boxes().size());
        EXPECT_EQ(height, lua_gettop(L));

        platform::ClearMessageBoxLog();
        EXPECT_FALSE(CLua::CallChecked(&machine, "raises", report));
        EXPECT_EQ(failureBoxes, Boxes().size());
        EXPECT_EQ(height, lua_gettop(L));

        platform::ClearMessageBoxLog();
        EXPECT_FALSE(CLua::CallChecked(&machine, "works", report, Unbound{}));
        EXPECT_EQ(failureBoxes, Boxes().size());
        EXPECT_EQ(height, lua_gettop(L));
    }
    EXPECT_EQ(2, GlobalNumber(machine, "calls"));

    platform::ClearMessageBoxLog();
    EXPECT_TRUE(CLua::CallChecked(nullptr, "works", true, 1)) << "nothing to call is no failure";
    machine.Close();
    EXPECT_TRUE(CLua::CallChecked(&machine, "works", true, 1));
    EXPECT_TRUE(Boxes().empty());
}
