// pluto.unpersist on damaged and hostile input: every case must end in a Lua
// error or a valid value, never in a crash, a leak or undefined behaviour
// (the test runs under AddressSanitizer and UndefinedBehaviorSanitizer).

#include "PersistenceTestSupport.h"

#include "fuzz/UnpersistHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace persistence_test {
namespace {

// Unpersists `data` with no permanents; returns "" on success, else the error.
std::string Unpersist(LuaState& s, const std::string& data, const char* perms = "{}") {
    // The bytes travel as the global data and are not pasted into the chunk, so zeros and quotes
    // in them need no escaping. perms is pasted as source text and so must be a Lua expression,
    // either a constructor such as {_G = _G} or the name of a global such as inverse.
    s.SetString("data", data);
    return s.RunString(std::string("local ok, e = pcall(pluto.unpersist, ") + perms +
                       ", data) return ok and '' or tostring(e)");
}

// A stream with every kind of object: a suspended coroutine with an open
// upvalue, closures sharing upvalues, prototypes, a special object, a
// literal metatable, permanents, strings, numbers and booleans.
const char* const kRichValue = R"lua(
    local shared = 1
    local function a() shared = shared + 1 return shared end
    local function b() return shared end
    local bump
    local co = coroutine.create(function(x)
        local n = x
        bump = function(d) n = n + d return n end
        for i = 1, 3 do n = n + coroutine.yield(i, {i}) end
        return n
    end)
    coroutine.resume(co, 5)
    local special = setmetatable({}, {__persist = function() return function() return {9} end end})
    return {a, b, co, bump, special, setmetatable({1.5, "s", true}, {__persist = true}),
            print, string.rep, {false, 2^40, "x\0y"}}
)lua";

// Googletest builds a new fixture for each test, so a test may replace perms and inverse, or leave
// globals behind, without affecting the others.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // perms maps an object to its key for writing and inverse maps the key back for reading,
        // so an entry added to one needs its partner in the other. coroutine.yield is listed
        // because the suspended coroutine still has that C function on its stack, and _G because
        // the coroutine body reaches its globals through an upvalue.
        ASSERT_EQ("", s.Run("perms = {[print] = 'print', [string.rep] = 'rep', [_G] = 'G', "
                            "[coroutine.yield] = 'yield'} "
                            "inverse = {print = print, rep = string.rep, G = _G, yield = coroutine.yield}"));
        rich = s.RunString(std::string("return pluto.persist(perms, (function() ") + kRichValue + " end)())");
        // The truncation and byte-change loops run over the length of this stream, so a very short
        // one would make them prove almost nothing. A fatal failure here also keeps the test body
        // from running.
        ASSERT_GT(rich.size(), 200u);
    }
    LuaState s;
    std::string rich;
};

// This is the control for the damage tests: the undamaged stream must be accepted with the same
// permanents, or a refusal of its prefixes would say nothing about truncation.
TEST_F(DamageTest, TheRichStreamItselfReadsBack) {
    EXPECT_EQ("", Unpersist(s, rich, "inverse"));
}

TEST_F(DamageTest, EveryTruncationIsAnError) {
    // The loop starts with the empty prefix and stops one byte short of the whole stream, which is
    // valid.
    for (size_t n = 0; n < rich.size(); n++) {
        std::string err = Unpersist(s, rich.substr(0, n), "inverse");
        // Position 0 is required, so the message has to begin with the prefix. A prefix that was
        // wrongly accepted gives an empty string, where find returns npos, and that fails too.
        ASSERT_EQ(0u, err.find("unpersist: ")) << "prefix of " << n << " bytes: " << err;
    }
}

TEST_F(DamageTest, TrailingDataIsAnError) {
    EXPECT_NE(std::string::npos, Unpersist(s, rich + "x", "inverse").find("after the end of the root object"));
    // The first nil is already a complete root object, so the second one is surplus even though it
    // is well formed.
    EXPECT_NE(std::string::npos, Unpersist(s, Bytes().Nil().Nil().str()).find("after the end"));
}

// Every byte changed in three ways: reading either fails or gives a value
// that can be called, resumed, walked and persisted again.
TEST_F(DamageTest, EveryChangedByteIsHarmless) {
    // The harness state is separate from the fixture's s. It serves every input of this test, so
    // whatever one input leaves in it is still there for the next.
    unpersist_harness::State h;
    std::vector<std::string> streams = unpersist_harness::SeedStreams(h);
    streams.push_back(rich);  // its permanents are partly missing there: fine
    for (const std::string& code : unpersist_harness::CodeSeeds()) streams.push_back(code);
    for (const std::string& base : streams) {
        // Each base is run unchanged first. Only the inputs that start with the mode byte C must
        // be accepted; the others may be refused, for instance because a permanent is not known in
        // this state.
        ASSERT_TRUE(h.RunInput(reinterpret_cast<const uint8_t*>(base.data()), base.size()) || base[0] != 'C');
        for (size_t i = 0; i < base.size(); i++) {
            // The masks flip the lowest bit, the highest bit and all bits: 0x05 becomes 0x04, 0x85
            // and 0xFA. None of them is zero, so the changed byte always differs from the
            // original.
            for (unsigned char change : {0x01, 0x80, 0xFF}) {
                std::string data = base;
                // Bytecode inputs keep their mode byte.
                if (i == 0 && data[0] == 'C') continue;
                data[i] = static_cast<char>(data[i] ^ change);
                // The result is ignored because refusal and acceptance are both allowed. What
                // fails the test is a crash or a sanitizer report during the call.
                h.RunInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
            }
        }
    }
}

// --- Broken structure -------------------------------------------------------

struct StructureCase {
    const char* name;
    // The whole stream, from the first object to the last byte.
    std::string data;
    // A part of the expected error, so that a case cannot pass by being refused for some other
    // reason.
    const char* message;
};

// In these streams Head gives an object's number and type code: 1 boolean, 4 string, 5 table, 6
// function, 7 userdata, 8 thread, 9 prototype, 10 upvalue. Numbers start at 1 and rise by one with
// each new object, so a case must number its objects correctly up to the intended fault, or the
// sequence check answers first.
std::vector<StructureCase> StructureCases() {
    // A table is its special flag, its metatable and then pairs up to a nil key, so Head(1,
    // 5).Int(0).Nil().Nil() is an empty table. Counts are held against the bytes that remain: a
    // string length of 100 followed by abc has only three. An object's number is already taken
    // while its contents are read, which is why Ref(1) inside function 1 is the wrong kind and not
    // an unread number.
    return {
        {"bad first-time flag", Bytes().Int(2).Int(1).Int(3).Num(1).str(), "bad object header"},
        {"numbers out of sequence", Bytes().Number(2, 1).str(), "out of sequence"},
        {"numbers repeated", Bytes().Head(1, 5).Int(0).Nil().Number(1, 1).Number(2, 1).Nil().str(),
         "out of sequence"},
        {"unknown type code", Bytes().Head(1, 11).Int(0).str(), "unexpected type code"},
        {"prototype as a value", Bytes().Head(1, 9).Int(0).str(), "unexpected type code"},
        {"upvalue as a value", Bytes().Head(1, 10).Nil().str(), "unexpected type code"},
        {"reference before anything", Bytes().Ref(1).str(), "not read yet"},
        {"reference to a later number",
         Bytes().Head(1, 5).Int(0).Nil().Number(2, 1).Ref(5).Nil().str(), "not read yet"},
        {"negative reference", Bytes().Ref(-3).str(), "not read yet"},
        {"negative string length", Bytes().Head(1, 4).Int(-1).str(), "negative count"},
        {"string longer than the data", Bytes().Head(1, 4).Int(100).Raw("abc").str(),
         "count larger than the rest"},
        {"boolean of 2", Bytes().Head(1, 1).Int(2).str(), "bad boolean"},
        {"metatable that is a number", Bytes().Head(1, 5).Int(0).Number(2, 1).Nil().str(),
         "metatable is not a table"},
        {"special flag of 2", Bytes().Head(1, 5).Int(2).str(), "bad special-object flag"},
        {"user value that is a number",
         Bytes().Head(1, 7).Int(0).Int(1).Byte(7).Nil().Number(2, 1).str(), "user value is not a table"},
        {"userdata longer than the data", Bytes().Head(1, 7).Int(0).Int(50).Raw("xy").str(),
         "count larger than the rest"},
        {"thread with a bad status", Bytes().Head(1, 8).Int(9).str(), "bad thread status"},
        {"thread with an empty stack", Bytes().Head(1, 8).Int(0).Int(0).str(), "bad thread stack size"},
        {"thread without records", Bytes().Head(1, 8).Int(0).Int(1).Nil().Int(0).Nil().str(),
         "without its base call record"},
        {"nil in place of a prototype", Bytes().Head(1, 6).Byte(0).Nil().str(), "nil in place of a part"},
        {"value in place of a prototype", Bytes().Head(1, 6).Byte(0).Number(2, 1).str(),
         "unexpected type code"},
        {"function referring to itself as its prototype", Bytes().Head(1, 6).Byte(0).Ref(1).str(),
         "wrong kind"},
        {"huge constant count", Bytes().Head(1, 6).Byte(0).Head(2, 9).Int(0x7FFFFFFF).str(),
         "count larger than the rest"},
        {"table as a constant",
         Bytes().Head(1, 6).Byte(0).Head(2, 9).Int(1).Head(3, 5).Int(0).Nil().Nil().str(),
         "unexpected type code"},
        {"nil key is the end, NaN key is refused",
         Bytes().Head(1, 5).Int(0).Nil().Number(2, NAN).Number(3, 1).Nil().str(), "NaN"},
    };
}

TEST_F(DamageTest, BrokenStructure) {
    for (const StructureCase& c : StructureCases()) {
        SCOPED_TRACE(c.name);
        // No permanents are passed, since none of these streams names one.
        std::string err = Unpersist(s, c.data);
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

// --- Hostile bytecode ---------------------------------------------------------

enum Op {
    // The position of each name is its opcode number in Lua's instruction set, so MOVE is 0,
    // RETURN is 31 and EXTRAARG is 39. Inserting or reordering a name would silently turn the
    // cases below into tests of other instructions.
    MOVE, LOADK, LOADKX, LOADBOOL, LOADNIL, GETUPVAL, GETTABUP, GETTABLE, SETTABUP, SETUPVAL,
    SETTABLE, NEWTABLE, SELF, ADD, SUB, MUL, DIV, MOD, POW, UNM, NOT, LEN, CONCAT, JMP, EQ, LT,
    LE, TEST, TESTSET, CALL, TAILCALL, RETURN, FORLOOP, FORPREP, TFORCALL, TFORLOOP, SETLIST,
    CLOSURE, VARARG, EXTRAARG
};

// Packs the opcode into bits 0 to 5, A into 6 to 13, C into 14 to 22 and B into 23 to 31; C lies
// below B although it comes last in the name. ABC(RETURN, 0, 2, 0) is 31 + (2 << 23) = 0x0100001F.
// Operands are not masked, so one that is too large spills into its neighbour.
uint32_t ABC(int op, int a, int b, int c) {
    // The casts come before the shifts because a B of 256 or more reaches bit 31, which a signed
    // int cannot hold.
    return (uint32_t)op | (uint32_t)a << 6 | (uint32_t)c << 14 | (uint32_t)b << 23;
}
uint32_t ABx(int op, int a, int bx) { return (uint32_t)op | (uint32_t)a << 6 | (uint32_t)bx << 14; }
// A signed operand is stored with 131071 added, so -5 becomes 131066 and 0 becomes 131071. A jump
// counts from the instruction after it: an offset of 1 at index 0 lands on index 2.
uint32_t AsBx(int op, int a, int sbx) { return ABx(op, a, sbx + 131071); }
uint32_t Ax(int op, int ax) { return (uint32_t)op | (uint32_t)ax << 6; }
// Added to an index to set the bit that tells a constant from a register: K + 0 is constant 0,
// while a plain 9 is register 9.
const int K = 256;  // RK operand naming a constant

struct Upval {
    // With instack 1, idx is a register of the enclosing function; with 0 it is one of that
    // function's own upvalues. Other values of instack are refused.
    int instack, idx;
};

struct Function {
    std::vector<uint32_t> code;
    int params = 0;
    int vararg = 0;
    // Two registers, R0 and R1, so R2 is the first one beyond the frame. Cases that need more must
    // raise this, or the range check hides the fault they are after.
    int maxstack = 2;
    std::vector<Upval> upvals;       // its own upvalue descriptions
    // A vector may be a member of its own element type while that type is still incomplete, which
    // lets prototypes nest to any depth.
    std::vector<Function> children;  // nested prototypes
};

// Writes a prototype (constants 42 and 7) numbered from *num.
void WriteProto(Bytes& out, const Function& f, int* num) {
    // Numbers are taken in the order of writing, because the reader insists on an unbroken
    // sequence. Called with *num at 2, a prototype without children becomes 2, its constants 3 and
    // 4, and *num is left at 5 for whatever follows.
    out.Head((*num)++, 9).Int(2);
    out.Number((*num)++, 42);
    out.Number((*num)++, 7);
    out.Int((int)f.children.size());
    // Children go between the constants and the code, and the shared counter carries the numbering
    // through the recursion.
    for (const Function& c : f.children) WriteProto(out, c, num);
    out.Int((int)f.code.size());
    // An instruction whose B operand is a constant has bit 31 set and so is written as a negative
    // number; its 32 bits stay the same.
    for (uint32_t i : f.code) out.Int((int32_t)i);
    out.Byte((uint8_t)f.upvals.size()).Byte((uint8_t)f.params).Byte((uint8_t)f.vararg).Byte((uint8_t)f.maxstack);
    for (const Upval& u : f.upvals) out.Byte((uint8_t)u.instack).Byte((uint8_t)u.idx);
}

// A closure of f whose upvalues hold nil.
std::string FunctionStream(const Function& f) {
    Bytes out;
    int num = 1;
    // The upvalue count is written here for the closure and again inside its prototype. Both come
    // from f.upvals, so the count check passes and the code checks decide the outcome.
    out.Head(num++, 6).Byte((uint8_t)f.upvals.size());
    WriteProto(out, f, &num);
    // Without children the function is 1, the prototype 2 and the constants 3 and 4, so the
    // upvalues are numbered from 5.
    for (size_t i = 0; i < f.upvals.size(); i++) out.Head(num++, 10).Nil();
    return out.str();
}

struct CodeCase {
    const char* name;
    Function f;
    const char* message;  // nullptr: valid, and the function returns 42 (perhaps inside tables)
};

Function Code(std::vector<uint32_t> code) {
    Function f;
    f.code = std::move(code);
    return f;
}

std::vector<CodeCase> CodeCases() {
    // RETURN's B operand is the number of values plus one, so 2 returns R0 alone.
    const uint32_t ret1 = ABC(RETURN, 0, 2, 0);  // return R0
    // With two registers, two constants and no upvalues, R2, constant 2 and upvalue 0 are each the
    // first index out of range. The constructor checks follow the paths through the code: in the
    // case reached around its table, the jump at index 1 lands on index 3, past the NEWTABLE at 2,
    // so SETLIST would find the constant 42 in R0.
    std::vector<CodeCase> cases = {
        {"valid: return a constant", Code({ABx(LOADK, 0, 0), ret1}), nullptr},
        {"valid: table constructor", Code({ABC(NEWTABLE, 0, 1, 0), ABx(LOADK, 1, 0), ABC(SETLIST, 0, 1, 1), ret1}),
         nullptr},
        {"valid: extended constant load", Code({ABx(LOADKX, 0, 0), Ax(EXTRAARG, 0), ret1}), nullptr},
        {"register beyond the frame", Code({ABC(MOVE, 0, 5, 0), ret1}), "operand out of range"},
        {"destination beyond the frame", Code({ABx(LOADK, 2, 0), ret1}), "operand out of range"},
        {"constant beyond the constants", Code({ABx(LOADK, 0, 2), ret1}), "operand out of range"},
        {"RK constant beyond the constants", Code({ABC(ADD, 0, K + 5, K + 0), ret1}), "operand out of range"},
        {"RK register beyond the frame", Code({ABC(ADD, 0, 9, K + 0), ret1}), "operand out of range"},
        {"jump past the end", Code({AsBx(JMP, 0, 10), ret1}), "jump outside the code"},
        {"jump before the start", Code({AsBx(JMP, 0, -5), ret1}), "jump outside the code"},
        {"jump closing beyond the frame", Code({AsBx(JMP, 9, 0), ret1}), "operand out of range"},
        {"upvalue that does not exist", Code({ABC(GETUPVAL, 0, 0, 0), ret1}), "operand out of range"},
        {"table upvalue that does not exist", Code({ABC(SETTABUP, 0, K + 0, K + 1), ret1}),
         "operand out of range"},
        {"nested function that does not exist", Code({ABx(CLOSURE, 0, 0), ret1}), "operand out of range"},
        {"extended load without its argument", Code({ABx(LOADKX, 0, 0), ret1}), "bad extended constant load"},
        {"extended load of a missing constant", Code({ABx(LOADKX, 0, 0), Ax(EXTRAARG, 9), ret1}),
         "bad extended constant load"},
        {"stray extra argument", Code({Ax(EXTRAARG, 0), ABx(LOADK, 0, 0), ret1}), "stray extra argument"},
        {"jump onto an extra argument", Code({AsBx(JMP, 0, 1), ABx(LOADKX, 0, 0), Ax(EXTRAARG, 0), ret1}),
         "jump outside the code"},
        {"constructor on a constant", Code({ABx(LOADK, 0, 0), ABC(SETLIST, 0, 1, 1), ret1}),
         "may not hold its table"},
        {"constructor reached around its table",
         Code({ABx(LOADK, 0, 0), AsBx(JMP, 0, 1), ABC(NEWTABLE, 0, 0, 0), ABC(SETLIST, 0, 1, 1), ret1}),
         "may not hold its table"},
        {"constructor after its table was overwritten",
         Code({ABC(NEWTABLE, 0, 0, 0), ABx(LOADK, 0, 0), ABC(SETLIST, 0, 1, 1), ret1}), "may not hold its table"},
        {"constructor batch zero", Code({ABC(NEWTABLE, 0, 0, 0), ABC(SETLIST, 0, 1, 0), Ax(EXTRAARG, 0), ret1}),
         "operand out of range"},
        {"constructor batch without its argument", Code({ABC(NEWTABLE, 0, 0, 0), ABC(SETLIST, 0, 1, 0), ret1}),
         "without its extra argument"},
        {"constructor beyond the frame", Code({ABC(NEWTABLE, 0, 0, 0), ABC(SETLIST, 0, 5, 1), ret1}),
         "operand out of range"},
        {"table size overflowing", Code({ABC(NEWTABLE, 0, 0x1F8, 0), ret1}), "operand out of range"},
        {"loop without its preparation", Code({ABx(LOADK, 0, 0), AsBx(FORLOOP, 0, -2), ret1}),
         "operand out of range"},  // the loop needs four registers first
        {"generic loop call without its loop", Code({ABC(TFORCALL, 0, 0, 1), ret1}), "operand out of range"},
        {"code that does not end with a return", Code({ABx(LOADK, 0, 0)}), "does not end with a return"},
        {"empty code", Code({}), "function without code"},
        {"vararg without varargs", Code({ABC(VARARG, 0, 2, 0), ret1}), "vararg in a function without varargs"},
        {"open call not taken", Code({ABC(CALL, 0, 1, 0), ABC(MOVE, 1, 0, 0), ret1}), "open results not taken"},
        {"open call at the end", Code({ABC(CALL, 0, 1, 0), ABC(RETURN, 0, 1, 0)}), "open results not taken"},
        {"open results called from their own register", Code({ABC(CALL, 1, 1, 0), ABC(CALL, 1, 0, 1), ret1}),
         "open results taken from above them"},
        {"open results returned from above them", Code({ABC(VARARG, 0, 0, 0), ABC(RETURN, 1, 0, 0)}),
         "open results taken from above them"},
        {"comparison without its jump", Code({ABC(EQ, 0, K + 0, K + 1), ABx(LOADK, 0, 0), ret1}),
         "comparison not followed by a jump"},
        {"test without its jump", Code({ABC(TEST, 0, 0, 0), ABx(LOADK, 0, 0), ret1}), "test not followed by a jump"},
        {"tail call with a result count", Code({ABC(TAILCALL, 0, 1, 2), ABC(RETURN, 0, 0, 0)}),
         "operand out of range"},
        {"return beyond the frame", Code({ABC(RETURN, 1, 4, 0)}), "operand out of range"},
        {"nil range beyond the frame", Code({ABC(LOADNIL, 0, 5, 0), ret1}), "operand out of range"},
        {"self beyond the frame", Code({ABC(SELF, 1, 0, K + 0), ret1}), "operand out of range"},
        {"concatenation the wrong way round", Code({ABC(CONCAT, 0, 1, 0), ret1}), "operand out of range"},
        {"unknown instruction", Code({63, ret1}), "unknown instruction"},
    };
    Function params = Code({ABx(LOADK, 0, 0), ret1});
    // Three parameters against the default two registers.
    params.params = 3;
    cases.push_back({"more parameters than registers", params, "more parameters than registers"});
    Function loop = Code({ABx(LOADK, 0, 0), ABx(LOADK, 1, 0), ABx(LOADK, 2, 0), AsBx(FORLOOP, 0, -2), ret1});
    // A numeric loop uses four registers from its A operand on, here R0 to R3. With the default
    // two, the range check would answer first, as it does for the shorter loop in the table above.
    loop.maxstack = 4;
    cases.push_back({"numeric loop without its preparation", loop, "numeric loop without its preparation"});
    Function gen = Code({ABC(TFORCALL, 0, 0, 1), ret1});
    // Eight registers leave room for the loop's state and for the call copied above it, so the
    // only fault left is that a RETURN stands where TFORLOOP must follow.
    gen.maxstack = 8;
    cases.push_back({"generic loop call without its loop", gen, "not followed by its loop"});
    Function outer = Code({ABx(CLOSURE, 0, 0), ret1});
    Function inner = Code({ABC(RETURN, 0, 1, 0)});
    // Register 5 of an enclosing function that has only R0 and R1.
    inner.upvals = {{1, 5}};
    outer.children = {inner};
    cases.push_back({"nested upvalue on a missing register", outer, "does not fit the enclosing function"});
    inner.upvals = {{0, 0}};
    // The vector holds a copy of inner, so it must be assigned again after each change to inner.
    outer.children = {inner};
    cases.push_back({"nested upvalue of a missing upvalue", outer, "does not fit the enclosing function"});
    inner.upvals = {{2, 0}};
    outer.children = {inner};
    cases.push_back({"bad upvalue description", outer, "bad upvalue description"});
    // A register captured by a nested function may change under any call,
    // so it cannot carry the constructor's table across one.
    Function captured = Code({ABC(NEWTABLE, 0, 0, 0), ABx(CLOSURE, 1, 0), ABC(CALL, 1, 1, 1),
                              ABx(LOADK, 1, 0), ABC(SETLIST, 0, 1, 1), ret1});
    Function capture = Code({ABC(RETURN, 0, 1, 0)});
    // Captures R0, the register that holds the constructor's table. The nested function does
    // nothing with it, yet refusal is expected: the capture alone is enough, whatever the nested
    // code does.
    capture.upvals = {{1, 0}};
    captured.children = {capture};
    cases.push_back({"constructor on a captured register across a call", captured, "may not hold its table"});
    // A collection step (with finalizers) or a "__concat" call runs with the
    // top inside the frame and may overwrite any register above it.
    Function below = Code({ABC(NEWTABLE, 3, 0, 0), ABC(NEWTABLE, 1, 0, 0), ABx(LOADK, 4, 0), ABC(SETLIST, 3, 1, 1),
                           ABC(RETURN, 3, 2, 0)});
    // The table sits in R3 while a second one is created in R1, so it lies above the top in force
    // at that moment. The nested constructors further down have the opposite order, the outer
    // table in R0 and the inner one in R1, and are valid.
    below.maxstack = 6;
    cases.push_back({"constructor table above a later table", below, "may not hold its table"});
    Function concat = Code({ABC(NEWTABLE, 3, 0, 0), ABx(LOADK, 1, 0), ABx(LOADK, 2, 1), ABC(CONCAT, 0, 1, 2),
                            ABx(LOADK, 4, 0), ABC(SETLIST, 3, 1, 1), ABC(RETURN, 3, 2, 0)});
    // CONCAT joins R1 and R2 into R0 while the unfinished table waits in R3, above its operands.
    concat.maxstack = 6;
    cases.push_back({"constructor table above a concatenation", concat, "may not hold its table"});
    Function nested = Code({ABC(NEWTABLE, 0, 0, 0), ABC(NEWTABLE, 1, 0, 0), ABx(LOADK, 2, 0), ABC(SETLIST, 1, 1, 1),
                            ABC(SETLIST, 0, 1, 1), ret1});
    // R2 gets 42, the first SETLIST puts it into the table in R1 and the second puts that table
    // into R0. The function returns {{42}}, which the test unwraps by taking element 1 twice.
    nested.maxstack = 3;
    cases.push_back({"valid: nested constructors", nested, nullptr});
    return cases;
}

TEST_F(DamageTest, HostileBytecodeIsRefused) {
    for (const CodeCase& c : CodeCases()) {
        SCOPED_TRACE(c.name);
        // Every stream is well formed around its code, so a refusal comes from the checks on the
        // bytecode or on the prototype's limits.
        s.SetString("data", FunctionStream(c.f));
        // f holds the error when pcall fails and the function otherwise. An accepted function is
        // also called, so a valid case has to run correctly as well as load.
        std::string got = s.RunString(R"lua(
            local ok, f = pcall(pluto.unpersist, {}, data)
            if not ok then return tostring(f) end
            local r = f()
            while type(r) == "table" do r = r[1] end
            return tostring(r)
        )lua");
        if (c.message == nullptr)
            EXPECT_EQ("42", got);
        else
            EXPECT_NE(std::string::npos, got.find(c.message)) << got;
    }
}

TEST_F(DamageTest, ClosureUpvalueCountMustMatchItsPrototype) {
    Bytes out;
    out.Head(1, 6).Byte(1);  // one upvalue, but the prototype has none
    // Apart from the count, this prototype is valid: no constants, no children, one RETURN without
    // values, then zero upvalues, parameters and varargs, and two registers.
    out.Head(2, 9).Int(0).Int(0).Int(1).Int((int32_t)ABC(RETURN, 0, 1, 0)).Byte(0).Byte(0).Byte(0).Byte(2);
    out.Head(3, 10).Nil();
    EXPECT_NE(std::string::npos, Unpersist(s, out.str()).find("upvalue count differs"));
}

// A "__persist" constructor from the stream that stores its second upvalue
// (an object still being read) in the global `name` and returns {}; numbered
// from *num. Its first upvalue is the globals, as a permanent.
void WriteStasher(Bytes& out, int* num, const char* name, int victim) {
    out.Head((*num)++, 6).Byte(2);
    out.Head((*num)++, 9).Int(1);
    out.Str((*num)++, name);
    out.Int(0).Int(4);
    // The four instructions load upvalue 1 into R0, store it in upvalue 0 under constant 0, which
    // is the name, replace R0 with a new table and return it.
    for (uint32_t i : {ABC(GETUPVAL, 0, 1, 0), ABC(SETTABUP, 0, K + 0, 0), ABC(NEWTABLE, 0, 0, 0),
                       ABC(RETURN, 0, 2, 0)})
        out.Int((int32_t)i);
    // Two upvalues, no parameters, no varargs and two registers, followed by the two upvalue
    // descriptions (0, 0) and (0, 1).
    out.Byte(2).Byte(0).Byte(0).Byte(2).Byte(0).Byte(0).Byte(0).Byte(1);
    out.Head((*num)++, 10);
    // Code 101 marks a permanent, followed by its key. The key is _G, so the stream must be read
    // with a table that has that entry, as in {_G = _G}.
    out.Head((*num)++, 101);
    out.Str((*num)++, "_G");
    // A reference to an object already numbered, so it takes no number of its own. If *num starts
    // at 3, the function is 3, the prototype 4, the name 5, the first upvalue 6, the permanent 7,
    // its key 8 and this upvalue 9.
    out.Head((*num)++, 10).Ref(victim);
}

// Code read from a stream can run while the stream is read, and keep what it
// sees. Whatever it kept stays usable when the rest of the stream fails.
TEST_F(DamageTest, ObjectsLeftByAFailedReadStayUsable) {
    // A coroutine whose second stack slot is built by the stasher; the
    // stream ends before its call records.
    Bytes thread;
    int num = 1;
    // Thread 1 announces two stack slots. The first is nil and the second is the special table 2,
    // whose constructor starts at number 3 and receives the thread itself as its victim.
    thread.Head(num++, 8).Int(0).Int(2).Nil();
    thread.Head(num++, 5).Int(1);
    WriteStasher(thread, &num, "stashed_thread", 1);
    // A function with two upvalues, the first built by the stasher; the
    // stream ends before the second.
    Bytes function;
    // This is a separate stream, so its numbering starts again at 1.
    num = 1;
    function.Head(num++, 6).Byte(2);
    // The code returns upvalue 1, the one the stream never delivers. That is why calling the
    // stashed function later gives nil.
    function.Head(num++, 9).Int(0).Int(0).Int(2).Int((int32_t)ABC(GETUPVAL, 0, 1, 0)).Int((int32_t)ABC(RETURN, 0, 2, 0));
    function.Byte(2).Byte(0).Byte(0).Byte(2).Byte(0).Byte(0).Byte(0).Byte(1);
    function.Head(num++, 10);
    function.Head(num++, 5).Int(1);
    WriteStasher(function, &num, "stashed_function", 1);

    // Both reads fail in the same state, and the globals set by the stashers survive the errors
    // for the chunk below. The failure must be the early end of the data, which comes after the
    // stasher has run.
    EXPECT_NE(std::string::npos, Unpersist(s, thread.str(), "{_G = _G}").find("data ends too early"));
    EXPECT_NE(std::string::npos, Unpersist(s, function.str(), "{_G = _G}").find("data ends too early"));
    // The half-built thread must behave as a dead coroutine, refusing to resume but still able to
    // be written and read back. The first collection makes the collector walk both kept objects
    // before they are used, the second after they have been persisted.
    EXPECT_EQ("thread dead false cannot resume dead coroutine true | function nil true true", s.RunString(R"lua(
        collectgarbage()
        local co, f = stashed_thread, stashed_function
        local out = {type(co), coroutine.status(co), tostring(select(1, coroutine.resume(co))),
                     select(2, coroutine.resume(co)), tostring(pcall(pluto.persist, {}, co)), "|",
                     type(f), tostring(f()), tostring(pcall(pluto.persist, {[_G] = 1}, f))}
        collectgarbage()
        out[#out + 1] = tostring(pcall(pluto.unpersist, {}, pluto.persist({}, co)))
        return table.concat(out, " ")
    )lua"));
}

// --- Hostile call records -----------------------------------------------------

// A coroutine suspended in `{a, b, coroutine.yield()}` with an open upvalue.
const char* const kSuspended = R"lua(
    local co = coroutine.create(function()
        local a, b = "x", "y"
        local f = function() return a end
        local t = {a, b, coroutine.yield()}
        return #t, f()
    end)
    coroutine.resume(co)
    return pluto.persist(perms, co)
)lua";

struct RecordCase {
    const char* name;
    // Counted from 0, the base record; in the stream used here 1 is the Lua frame and 2, the top,
    // is the yield.
    int record;  // -1: the top record
    RecordField field;
    int delta;
    const char* message;
    // Needed where the stored value depends on the compiled code: the case for an instruction that
    // makes no call sets the pc to 1 wherever the yield happens to be.
    bool absolute = false;  // delta is the new value
};

const RecordCase kRecordCases[] = {
    {"base record moved", 0, kFunc, 1, "bad base call record"},
    {"base record with a pc", 0, kPc, 3, "bad base call record"},
    {"Lua frame on a slot without a function", 1, kFunc, 2, "call record"},
    {"Lua frame base off by one", 1, kBase, 1, "bad frame base"},
    {"Lua frame top off by one", 1, kTop, 1, "bad frame top"},
    {"Lua frame at an instruction that makes no call", 1, kPc, 1, "makes no call", true},
    {"Lua frame beyond its code", 1, kPc, 1000, "outside the function's code"},
    {"Lua frame before its code", 1, kPc, -1000, "outside the function's code"},
    {"Lua frame with a hook flag", 1, kStatus, 2, "unsupported call state"},
    {"Lua frame marked as re-entered", 1, kStatus, 4, "bad call state"},
    {"Lua frame turned into a C frame below the top", 1, kStatus, -1, "across a C call"},
    {"yield record with the wrong result count", -1, kResults, 1, "does not match"},
    {"yield record for another register", -1, kExtra, -1, "does not match"},
    {"yield record beyond the stack", -1, kFunc, 1000, "yield record outside the stack"},
    {"yield record with a Lua flag", -1, kStatus, 1, "yielded from inside a hook"},
    {"yield record without room", -1, kTop, -1000, "bad yield record top"},
};

TEST_F(DamageTest, HostileCallRecordsAreRefused) {
    // Replaces the fixture's tables with ones covering every global and every coroutine function.
    // The prefix co. keeps the coroutine keys apart from global names, so that swapping keys and
    // values to build inverse does not merge two entries.
    ASSERT_EQ("", s.Run("perms = {} for k, v in pairs(_G) do perms[v] = k end "
                        "for k, v in pairs(coroutine) do perms[v] = 'co.' .. k end "
                        "inverse = {} for v, k in pairs(perms) do inverse[k] = v end"));
    const std::string good = s.RunString(kSuspended);
    // The walker finds the offsets of the thread's parts in the good stream. The patches overwrite
    // integers in place without changing the length, so these offsets hold for each damaged copy.
    Walker walk(good);
    ASSERT_EQ(1u, walk.threads.size());
    const ThreadParts t = walk.threads[0];
    // The cases address records by index, so the layout must be exactly base, Lua frame and yield.
    ASSERT_EQ(3, t.records);
    // The one open upvalue is the local a, captured by f.
    ASSERT_EQ(1u, t.levelAt.size());
    // The unpatched stream must be accepted, which ties each later refusal to the single integer
    // that was changed.
    ASSERT_EQ("", Unpersist(s, good, "inverse"));
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        // -1 becomes t.records - 1, which is record 2 here.
        const size_t at = RecordAt(t, c.record < 0 ? t.records - 1 : c.record, c.field);
        SetIntAt(&bad, at, c.absolute ? c.delta : IntAt(bad, at) + c.delta);
        std::string err = Unpersist(s, bad, "inverse");
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }

    // These patches hold offsets that are known only once the walker has run, so they cannot sit
    // in a constant table like the record cases.
    struct Patch {
        const char* name;
        size_t at;
        int delta;
        const char* message;
    };
    // The upvalue stands on a, the first local of the frame. One slot up is b, which f does not
    // capture, and two slots down is below the frame.
    const Patch patches[] = {
        {"suspended status without records to match", t.statusAt, -1, "not suspended"},
        {"open upvalue below the frame", t.levelAt[0], -2, "open upvalue"},
        {"open upvalue on a register nothing captured", t.levelAt[0], 1, "does not capture"},
        {"open upvalue beyond the stack", t.levelAt[0], 500, "outside the stack"},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::string bad = good;
        SetIntAt(&bad, p.at, IntAt(bad, p.at) + p.delta);
        std::string err = Unpersist(s, bad, "inverse");
        EXPECT_NE(std::string::npos, err.find(p.message)) << err;
    }

    // The constructor's table is still empty on the stack; turned into a
    // 16-byte string (its remaining payload) the stream stays well formed,
    // but the code could then store into a string.
    std::string bad = good;
    bool patched = false;
    for (size_t slot : t.slotAt) {
        // The pattern is a first-time flag, type 5 at +8, a special flag of 0 at +12, then two
        // nils of eight bytes each: the metatable and the end of the pairs. The object number at
        // +4 may be anything.
        if (IntAt(bad, slot) == 1 && IntAt(bad, slot + 8) == 5 && IntAt(bad, slot + 12) == 0 &&
            IntAt(bad, slot + 16) == 0 && IntAt(bad, slot + 20) == 0 && IntAt(bad, slot + 24) == 0 &&
            IntAt(bad, slot + 28) == 0) {
            // Type 5 becomes 4, a string, and the special flag becomes its length, 16. The bytes
            // from +16 to +31, once the two nils, are now its contents, so the next object still
            // starts at +32 and the numbering is unchanged.
            SetIntAt(&bad, slot + 8, 4);
            SetIntAt(&bad, slot + 12, 16);
            patched = true;
        }
    }
    // Reports a table that was not found as such, before the check below could fail for a less
    // obvious reason.
    ASSERT_TRUE(patched);
    EXPECT_NE(std::string::npos, Unpersist(s, bad, "inverse").find("a table the function's code relies on"));
}

// --- Stored crashers ------------------------------------------------------------

TEST(UnpersistCrashers, ReplayWithoutHarm) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing_support::SourceDir()) / "tests/framework/lua/unpersist_crashers";
    // The directory iterator throws on a path that does not exist, so this check turns that into a
    // readable failure.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory order is unspecified. All files run in one state, so a fixed order makes a failure
    // that depends on earlier inputs repeatable.
    std::sort(files.begin(), files.end());
    // An empty directory would otherwise let the test pass without replaying anything.
    ASSERT_FALSE(files.empty());
    unpersist_harness::State h;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const std::string data = testing_support::ReadWholeFile(f.string());
        // As with the changed bytes, the result does not matter; each input only has to come back
        // without a crash or a sanitizer report.
        h.RunInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
}

}  // namespace
}  // namespace persistence_test
