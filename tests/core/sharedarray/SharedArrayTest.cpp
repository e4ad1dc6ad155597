/*
 * Drives the shared-array view from Lua snippets and from C++, so that a value written on one side
 * is checked on the other. Most tests start from Ring(c), where t is the plain table and v the
 * view bound to it: t[1] holds the read position, t[2] the write position, and data follows the
 * first HeadSize slots. A position names the last slot used, so the next value goes one slot
 * further or wraps to the first data slot. HeadSize, IsLuajit and the recorded layout error are
 * static, so a test that changes one puts it back.
 */
#include <cmath>
#include <limits>

#include "SharedArrayFixture.h"
#include "core/sharedarray/LuaAdapterException.h"
#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "platform/lua/FailingAllocator.h"

namespace {

using SharedArrayTest = SharedArrayFixture;

// ---------------------------------------------------------------- layout self-test

TEST_F(SharedArrayTest, LayoutSelfTestPassesOnTheLinkedInterpreterAndCatchesWrongOffsets) {
    // The code below calls the Lua API on the raw state, so the lock is held for the rest of the
    // test.
    Engine::Lua::StateLock lock(env.core().get());
    lua_State* L = env.L();
    // The self-test puts values on the Lua stack. The height is compared again at the end, after
    // the failing layouts too, so an early exit that leaves something behind is noticed.
    int top = lua_gettop(L);
    EXPECT_EQ(LuaArrAccessAPI::CheckTableLayout(L), "");
    EXPECT_EQ(LuaArrAccessAPI::LayoutError(), "");

    struct Case {
        const char* what;
        LuaTableLayout layout;
    };
    LuaTableLayout good = kLua53TableLayout;
    // Each row departs from the good layout in one respect, and the 8-byte row moves the tag as
    // well so that it stays inside the smaller slot. The wrong offsets must be reported as text
    // and must not crash the check.
    Case cases[] = {
        {"sizearray at 8", {8, good.arrayOffset, good.slotSize, good.tagOffset, good.intTag, good.floatTag}},
        {"array at 24", {good.sizearrayOffset, 24, good.slotSize, good.tagOffset, good.intTag, good.floatTag}},
        {"8-byte slots", {good.sizearrayOffset, good.arrayOffset, 8, 4, good.intTag, good.floatTag}},
        {"tag at 12", {good.sizearrayOffset, good.arrayOffset, good.slotSize, 12, good.intTag, good.floatTag}},
        {"integer tag 3", {good.sizearrayOffset, good.arrayOffset, good.slotSize, good.tagOffset, 3, 0x13}},
        {"offset outside the header", {60, good.arrayOffset, good.slotSize, good.tagOffset, good.intTag, good.floatTag}},
    };
    for (const auto& c : cases) EXPECT_NE(LuaArrAccessAPI::CheckTableLayout(L, c.layout), "") << c.what;
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(SharedArrayTest, PinRefusesToBindWhileTheLayoutIsRecordedAsMismatched) {
    // Stands in for a self-test that failed: the pin function consults the recorded text and
    // refuses while it is not empty.
    LuaArrAccessAPI::RecordLayoutError("array size 8 read for a table of 5");
    std::string e = Str("local t = Table(4) local v = LuaArrAccessAPI.CreateLuaShareAccess() "
                        "local e = Err(lua_safe_pin_bind, t, v) return e .. '|' .. tostring(v:IsValid())");
    // Cleared before the result is looked at, because the record is static and the Ring call below
    // would be refused as well.
    LuaArrAccessAPI::RecordLayoutError("");
    EXPECT_EQ(e,
              "lua_safe_pin_bind refused: the table layout of the linked Lua does not match "
              "(array size 8 read for a table of 5)|false");
    EXPECT_EQ(Str("local t, v = Ring(4) return tostring(v:IsValid())"), "true");
}

// ---------------------------------------------------------------- pin function

TEST_F(SharedArrayTest, PinFunctionArguments) {
    // A number or nil as the table leaves the view as it was; a bound view stays bound.
    EXPECT_EQ(Str("local v = LuaArrAccessAPI.CreateLuaShareAccess() lua_safe_pin_bind(5, v) "
                  "return tostring(v:IsValid()) .. ' ' .. v:ToString()"),
              "false LuaTablePin64 0");
    // The address is compared before and after the ignored call, and checked against 0 so that two
    // unbound readings could not pass as equal.
    EXPECT_EQ(Str("local t, v = Ring(4) local before = v.TableRawPtr lua_safe_pin_bind('x', v) "
                  "return tostring(v.TableRawPtr == before and before ~= 0)"),
              "true");
    // Anything but a view as the second argument is an invalid cast.
    for (const char* second : {"5", "nil", "{}", "FightNothing"}) {
        // Each entry is pasted in as Lua source. FightNothing is a global that was never set, so
        // it arrives as nil.
        std::string e = Str(std::string("return Err(lua_safe_pin_bind, Table(4), ") + second + ")");
        // rfind with position 0 only tests whether the text starts with the prefix; the rest names
        // the type received and differs from case to case.
        EXPECT_EQ(e.rfind("lua_safe_pin_bind: invalid cast of argument #2 (LuaArrAccess expected, got ", 0), 0u) << e;
    }
    // The static is the same function.
    EXPECT_EQ(Str("local t = Table(3) local v = LuaArrAccessAPI.CreateLuaShareAccess() "
                  "LuaArrAccessAPI.PinFunction(t, v) return tostring(v:GetArrayCapacity())"),
              "3");
    // Binding again replaces the address; OnGC unbinds.
    EXPECT_EQ(Str("local a, v = Ring(4) local b = Table(6) lua_safe_pin_bind(b, v) local c = v:GetArrayCapacity() "
                  "v:OnGC() return c .. ' ' .. tostring(v:IsValid()) .. ' ' .. v.TableRawPtr"),
              "6 false 0");
}

// Lua raises its memory error while the refusal is pushed: the host's handler must have ended
// by then, or the exception stays caught for ever.
FailingAllocator* armOnPin = nullptr;

TEST_F(SharedArrayTest, OutOfMemoryWhileRaisingAPinErrorLeavesNoHandlerOpen) {
    lua_State* L = env.L();
    FailingAllocator alloc(L);
    // The hook is a plain C function pointer, so its lambda cannot capture the allocator and has
    // to reach it through this global.
    armOnPin = &alloc;
    // The pin function makes no Lua allocation before it raises: arm on entering it.
    lua_sethook(
        L,
        [](lua_State* S, lua_Debug* ar) {
            // The "f" option pushes the function being entered, and the pop at the end of the hook
            // takes it off again. Comparing its C pointer arms the allocator for the pin function
            // alone.
            lua_getinfo(S, "f", ar);
            if (lua_tocfunction(S, -1) == &LuaArrAccessAPI::PinFunction) armOnPin->Arm();
            lua_pop(S, 1);
        },
        LUA_MASKCALL, 0);
    // The arguments are evaluated before the call, so Table(4) still gets its memory and the
    // failure falls on the error text.
    std::string e = Str("return Err(lua_safe_pin_bind, Table(4), 5)");
    // The hook goes first, since it would use armOnPin on the next pin call.
    lua_sethook(L, nullptr, 0, 0);
    armOnPin = nullptr;
    // The memory error replaced the cast error, which shows that the failure struck while the
    // refusal was being raised.
    EXPECT_EQ(e, "not enough memory");
    EXPECT_EQ(alloc.pending(), 0);
    // Lua leaves by jumping past C++ frames. If it did so from inside a catch block, the exception
    // would still count as being handled and this would not be null.
    EXPECT_FALSE(std::current_exception());
    EXPECT_EQ(Str("return Err(lua_safe_pin_bind, Table(4), 5)").rfind("lua_safe_pin_bind: invalid cast", 0), 0u);
}

// A bound table the scripts dropped stays alive until its view is unbound or bound again.
TEST_F(SharedArrayTest, TheStateKeepsABoundTableAliveUntilOnGC) {
    // The table gone has weak keys, so an entry disappears once its table is collected and
    // next(gone) tells whether one is still alive. Each do block drops the script's own reference,
    // leaving the one that the binding holds.
    EXPECT_EQ(Str(R"(
        gone = setmetatable({}, {__mode = "k"})
        v = LuaArrAccessAPI.CreateLuaShareAccess()
        do
            local t = {2, 2, 7, 0, 0, 0, 0, 0}
            gone[t] = true
            lua_safe_pin_bind(t, v)
        end
        collectgarbage() collectgarbage()
        local kept = next(gone) ~= nil and v:GetArrayCapacity() == 8 and v:GetLong(3) == 7
        do
            local t = {2, 2, 0, 0}
            lua_safe_pin_bind(t, v)            -- binding again lets the first table go
            collectgarbage() collectgarbage()
            local released = next(gone) == nil and v:GetArrayCapacity() == 4
            kept = kept and released
            gone[t] = true
        end
        v:OnGC()                               -- and so does unbinding
        collectgarbage() collectgarbage()
        return tostring(kept) .. tostring(next(gone) == nil) .. tostring(v:IsValid())
    )"), "truetruefalse");
}

TEST_F(SharedArrayTest, ToStringGivesTheBoundAddressInDecimal) {
    // The three parts are the view's text, its raw address, and the address Lua itself prints for
    // t, turned from hexadecimal into decimal.
    auto r = Str("local t, v = Ring(4) return v:ToString() .. '|' .. v.TableRawPtr .. '|' .. "
                 "string.format('%d', tonumber(string.match(tostring(t), '0x%x+')))");
    auto a = r.find('|'), b = r.rfind('|');
    EXPECT_EQ(r.substr(0, a), "LuaTablePin64 " + r.substr(a + 1, b - a - 1));
    EXPECT_EQ(r.substr(a + 1, b - a - 1), r.substr(b + 1));
}

TEST_F(SharedArrayTest, RegisterPinFuncThrowsWhenTheGlobalCannotBeSet) {
    // A fresh state is needed: __newindex runs only for keys that are absent, and the fixture's
    // state already has the global lua_safe_pin_bind.
    Engine::Lua::LuaEnv strict;
    strict.DoString("setmetatable(_G, {__newindex = function(_, k) error('strict: ' .. k, 2) end})");
    try {
        LuaArrAccessAPI::RegisterPinFunc(strict);
        FAIL() << "no exception";
    } catch (const LuaAdapterException& e) {
        EXPECT_NE(std::string(e.what()).find("setting the global lua_safe_pin_bind failed"), std::string::npos)
            << e.what();
    }
}

// ---------------------------------------------------------------- ring

TEST_F(SharedArrayTest, TwelveSlotRingTakesNineValuesThenRefuses) {
    env.DoString("t, v = Ring(12)");
    // Of the 12 slots two hold the positions, and one data slot stays empty so that a full ring
    // differs from an empty one, whose positions are equal. That leaves 12 - 2 - 1 = 9.
    EXPECT_EQ(Int("return v:HowManyCanWrite()"), 9);
    EXPECT_EQ(Str("for i = 1, 9 do v:WriteLong(100 + i) end return Err(v.WriteLong, v, 110)"),
              "LuaArrAccessExtension Write length large than space");
    EXPECT_EQ(Int("return v:HowManyCanRead()"), 9);
    EXPECT_EQ(Int("return v:HowManyCanWrite()"), 0);
    // Nine writes from position 2 end at 11. The tenth is refused before the position moves, so a
    // writer can simply try again later.
    EXPECT_EQ(Int("return t[2]"), 11);  // the failed write left the position
    EXPECT_EQ(Str("local s = {} for i = 1, 9 do s[#s + 1] = v:ReadLong() end return table.concat(s, ',')"),
              "101,102,103,104,105,106,107,108,109");
    EXPECT_EQ(Int("return v:HowManyCanRead()"), 0);
}

TEST_F(SharedArrayTest, WritingAcrossTheEndWrapsToTheFirstDataSlot) {
    // With the read position at 6 and the write position at 12, six values are waiting, in slots 7
    // to 12, and 9 - 6 = 3 more fit.
    env.DoString("t, v = Ring(12) t[1], t[2] = 6, 12");
    EXPECT_EQ(Int("return v:HowManyCanRead()"), 6);
    EXPECT_EQ(Int("return v:HowManyCanWrite()"), 3);
    // Position 12 is the last slot, so the next value goes to slot 3, the first after the head,
    // and the position becomes 3 and not 13.
    EXPECT_EQ(Str("v:WriteInt(77) return t[2] .. ' ' .. t[3] .. ' ' .. math.type(t[3])"), "3 77 integer");
    // Reading across the end likewise.
    EXPECT_EQ(Str("t[1] = 11 local a = v:ReadInt() local b = v:ReadInt() return a .. ' ' .. b .. ' ' .. t[1]"),
              "0 77 3");
    // With w < r the readable count wraps too.
    env.DoString("t[1], t[2] = 10, 4");
    // Two slots up to the end and two from the start of the data: (12 - 10) + (4 - 2) = 4.
    EXPECT_EQ(Int("return v:HowManyCanRead()"), 4);  // slots 11, 12, 3, 4
}

TEST_F(SharedArrayTest, OverReadAndNegativeCountsMoveNothing) {
    env.DoString("t, v = Ring(12)");
    struct Case {
        const char* call;
        const char* error;
    };
    // These run on an empty ring with nine free slots, so reading even one value is too much, and
    // so is moving the write position by 10. Negative counts get the same errors, so a position
    // cannot be moved backwards this way.
    Case cases[] = {
        {"v:ReadLong()", "LuaArrAccessExtension Read length large than data's length"},
        {"v:ReadInt()", "LuaArrAccessExtension Read length large than data's length"},
        {"v:MoveReadPosition(1)", "LuaArrAccessExtension Read length large than data's length"},
        {"v:MoveReadPosition(-1)", "LuaArrAccessExtension Read length large than data's length"},
        {"v:MoveWritePosition(-1)", "LuaArrAccessExtension Write length large than space"},
        {"v:MoveWritePosition(10)", "LuaArrAccessExtension Write length large than space"},
    };
    for (const auto& c : cases) {
        // The call is wrapped in a function so that it runs inside Err, which turns the raised
        // error into text.
        EXPECT_EQ(Str(std::string("return Err(function() return ") + c.call + " end)"), c.error) << c.call;
        EXPECT_EQ(Str("return t[1] .. ' ' .. t[2]"), "2 2") << c.call;
    }
    // A count of zero is allowed and moves nothing; a full move works.
    EXPECT_EQ(Str("return v:MoveReadPosition(0) .. ' ' .. v:MoveWritePosition(0) .. ' ' .. v:MoveWritePosition(9)"),
              "2 2 11");
    // Nine values are readable at this point, so the refusal comes from the sign and not from a
    // lack of data.
    EXPECT_EQ(Str("return Err(function() return v:MoveReadPosition(-3) end) .. ' ' .. t[1]"),
              "LuaArrAccessExtension Read length large than data's length 2");
    EXPECT_EQ(Int("return v:MoveReadPosition(9)"), 11);
}

TEST_F(SharedArrayTest, ExtensionMembersAreMethodsAndStatics) {
    env.DoString("t, v = Ring(8)");
    // Two writes move the write position from 2 to 4. The two reads return 5 and 6 in the order
    // written, one through the static and one through the method, and bring the read position to 4
    // as well.
    EXPECT_EQ(Str("LuaArrAccessExtension.WriteLong(v, 5) v:WriteInt(6) "
                  "return LuaArrAccessExtension.HowManyCanRead(v) .. ' ' .. v:HowManyCanRead() .. ' ' .. "
                  "LuaArrAccessExtension.GetWritePosition(v) .. ' ' .. LuaArrAccessExtension.ReadInt(v) .. ' ' .. "
                  "v:ReadLong() .. ' ' .. v:GetReadPosition()"),
              "2 2 4 5 6 4");
    // The setters place the positions directly, with the reader ahead of the writer. What can be
    // read is then slot 8 and slot 3, two values.
    EXPECT_EQ(Str("v:SetReadPosition(7) LuaArrAccessExtension.SetWritePosition(v, 3) "
                  "return t[1] .. ' ' .. t[2] .. ' ' .. LuaArrAccessExtension.HowManyCanRead(v)"),
              "7 3 2");
    EXPECT_EQ(Int("return LuaArrAccessExtension.HeadSize"), 2);
    EXPECT_EQ(Str("return Err(LuaArrAccessExtension.HowManyCanRead, nil)"),
              "bad argument #1 to 'LuaArrAccessExtension.HowManyCanRead' (LuaArrAccess expected, got nil)");
}

TEST_F(SharedArrayTest, HeadSizeIsWritableAndMovesTheDataArea) {
    // Ring puts both positions at 2, so they are moved to 3 to match the larger head. Slots 4 to 8
    // hold data and one of them stays empty, which leaves room for four values.
    env.DoString("LuaArrAccessExtension.HeadSize = 3 t, v = Ring(8) t[1], t[2] = 3, 3");
    EXPECT_EQ(Int("return v:HowManyCanWrite()"), 4);
    // Four writes end at position 7, and slot 8 cannot be filled until a read has freed a place.
    // The value 9 then goes there.
    EXPECT_EQ(Str("for i = 1, 4 do v:WriteInt(i) end local a = t[2] v:ReadInt() v:WriteInt(9) "
                  "return a .. ' ' .. t[2] .. ' ' .. t[8]"),
              "7 8 9");
    EXPECT_EQ(Str("v:ReadInt() v:WriteInt(10) return t[2] .. ' ' .. t[4]"), "4 10");  // slot 9 wraps to slot 4
    // HeadSize is shared by the views of the whole process, so later tests would compute wrong
    // positions if it stayed at 3.
    env.DoString("LuaArrAccessExtension.HeadSize = 2");
    EXPECT_EQ(LuaArrAccessExtension::HeadSize.load(), 2);
}

// The batch loops of the scripting guide, run over many laps of a small ring against the ring
// calls on the other side: every batch size up to a full ring, at every position.
TEST_F(SharedArrayTest, BatchRunsThroughTheTableInterleaveWithTheRingCalls) {
    // Both loops split a batch at the end of the table. With w = 10, n = 5 and cap = 12, Produce
    // fills slots 11 and 12, then 3 to 5; with r = 10 and upTo = 4, Consume reads 11, 12, 3 and 4.
    // The position moves only after the slots have been dealt with, since moving it is what hands
    // them to the other side. Each round sends n values by Produce and n by WriteLong.
    env.DoString(R"(
        t, v = Ring(12)
        local head = LuaArrAccessExtension.HeadSize
        local cap = v:GetArrayCapacity()
        function Produce(values, n)
            if v:HowManyCanWrite() >= n then
                local w = v:GetWritePosition()
                local run = math.min(n, cap - w)
                for k = 1, run do t[w + k] = values[k] end
                for k = run + 1, n do t[head + k - run] = values[k] end
                v:MoveWritePosition(n)
                return true
            end
            return false
        end
        function Consume(upTo, use)
            local r = v:GetReadPosition()
            if upTo ~= r then
                local last = upTo > r and upTo or cap
                for i = r + 1, last do use(t[i]) end
                local n = last - r
                if upTo < r then
                    for i = head + 1, upTo do use(t[i]) end
                    n = n + upTo - head
                end
                v:MoveReadPosition(n)
            end
        end
        function Laps()
            local sent, seen = 0, 0
            for round = 1, 60 do
                local n = round % 9 + 1
                local values = {}
                for k = 1, n do values[k] = sent + k end
                if not Produce(values, n) then return "no room at round " .. round end
                sent = sent + n
                while v:HowManyCanRead() > 0 do
                    local x = v:ReadLong()
                    if x ~= seen + 1 then return "read " .. x .. " after " .. seen end
                    seen = x
                end
                for _ = 1, n do sent = sent + 1 v:WriteLong(sent) end
                Consume(v:GetWritePosition(), function(x)
                    if x ~= seen + 1 then error("consumed " .. x .. " after " .. seen) end
                    seen = x
                end)
            end
            return seen .. " " .. v:HowManyCanRead()
        end
    )");
    // The batch sizes over 60 rounds add up to 6 * 45 + 27 = 297. Each is sent twice, so the last
    // value seen is 594 and nothing is left unread.
    EXPECT_EQ(Str("return Laps()"), "594 0");
    // A batch larger than the nine free slots is turned down as a whole, with no slot written.
    EXPECT_EQ(Str("return Produce({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10)"), "false");  // more than a ring holds
}

// ---------------------------------------------------------------- view reads and writes

TEST_F(SharedArrayTest, ConversionsBetweenIntegerAndFloatSlots) {
    env.DoString("t, v = Ring(4)");
    struct Case {
        const char* code;
        const char* expected;
    };
    // The rows follow a few rules: a float is cut towards zero and held at the limits of the
    // target type, NaN reads as 0, and an integer wider than 32 bits keeps its low half, so (1 <<
    // 32) | 5 reads as 5. A write sets the slot's number type too, integer for SetInt and SetLong
    // and float for SetDouble. Arguments that do not fit an int are refused before the slot is
    // touched.
    Case cases[] = {
        {"t[3] = -2.7 return v:GetInt(3)", "-2"},
        {"t[3] = 2.7 return v:GetInt(3)", "2"},
        {"t[3] = (1 << 32) | 5 return v:GetInt(3)", "5"},
        {"t[3] = (1 << 32) | 5 return v:GetLong(3)", "4294967301"},
        {"t[3] = -1 return v:GetInt(3)", "-1"},
        {"t[3] = 0/0 return v:GetInt(3) .. ' ' .. v:GetLong(3)", "0 0"},
        {"t[3] = 1e20 return v:GetInt(3) .. ' ' .. v:GetLong(3)", "2147483647 9223372036854775807"},
        {"t[3] = -1e300 return v:GetInt(3) .. ' ' .. v:GetLong(3)", "-2147483648 -9223372036854775808"},
        {"t[3] = 1/0 return v:GetInt(3)", "2147483647"},
        {"t[3] = 7 return v:GetDouble(3)", "7.0"},
        {"t[3] = math.maxinteger return v:GetDouble(3)", "9.2233720368548e+18"},
        {"t[3] = 2.5 return v:GetDouble(3)", "2.5"},
        {"v:SetDouble(3, 3.9) return v:GetLong(3) .. ' ' .. math.type(t[3]) .. ' ' .. t[3]", "3 float 3.9"},
        {"v:SetInt(3, -1) return v:GetLong(3) .. ' ' .. math.type(t[3]) .. ' ' .. t[3]", "-1 integer -1"},
        {"v:SetLong(3, math.mininteger) return v:GetLong(3) .. ' ' .. math.type(t[3])",
         "-9223372036854775808 integer"},
        {"v:SetLong(3, (1 << 40) + 3) return v:GetInt(3) .. ' ' .. t[3]", "3 1099511627779"},
        {"return Err(v.SetInt, v, 3, 2^40)",
         "bad argument #3 to 'LuaArrAccess.SetInt' (integer out of range)"},
        {"return Err(v.SetInt, v, 3, 1.5)",
         "bad argument #3 to 'LuaArrAccess.SetInt' (number has no integer representation)"},
    };
    // The code of a row runs in a function of its own, so that it may hold several statements and
    // still give one value to turn into text.
    for (const auto& c : cases) EXPECT_EQ(Str(std::string("return tostring((function() ") + c.code + " end)())"), c.expected)
        << c.code;
}

TEST_F(SharedArrayTest, IndexesOutsideTheArrayRaise) {
    env.DoString("t, v = Ring(12)");
    for (const char* call : {"v:GetInt(0)", "v:GetLong(13)", "v:GetDouble(-1)", "v:SetInt(13, 1)", "v:SetLong(0, 1)",
                             "v:SetDouble(100, 1)"}) {
        std::string e = Str(std::string("return Err(function() return ") + call + " end)");
        EXPECT_EQ(e.rfind("index error ", 0), 0u) << call << ": " << e;
        // The last word of the message is the capacity, 12, whichever side of the range was
        // missed.
        EXPECT_EQ(e.substr(e.rfind(' ') + 1), "12") << call;
    }
    EXPECT_EQ(Str("return Err(function() return v:GetInt(0) end)"), "index error 0 12");
    EXPECT_EQ(Str("return Err(function() return v:SetInt(13, 0) end)"), "index error 13 12");
    // Both ends are valid: slot 12 still holds 0 and slot 1 the read position 2.
    EXPECT_EQ(Int("return v:GetInt(12) + v:GetInt(1)"), 2);
}

TEST_F(SharedArrayTest, UnboundViewReadsZeroAndDropsWrites) {
    env.DoString("v = LuaArrAccessAPI.CreateLuaShareAccess()");
    // The pieces are 0, 0, 0.0, 0 and false. Indexes 99 and -4 raise nothing, because an unbound
    // view has no array to check them against.
    EXPECT_EQ(Str("v:SetInt(1, 5) v:SetLong(1, 5) v:SetDouble(1, 5) "
                  "return v:GetInt(1) .. v:GetLong(99) .. v:GetDouble(-4) .. v:GetArrayCapacity() .. tostring(v:IsValid())"),
              "000.00false");
    EXPECT_EQ(Int("return v:HowManyCanRead()"), 0);
    // The usual sum with a capacity of 0: 0 - 2 - 1 = -3. Being negative it refuses even a single
    // write, so an unbound view reports an error through the ring calls although its plain setters
    // drop values silently.
    EXPECT_EQ(Int("return v:HowManyCanWrite()"), -3);
    EXPECT_EQ(Str("return Err(v.WriteInt, v, 1)"), "LuaArrAccessExtension Write length large than space");
    EXPECT_EQ(Str("return Err(v.ReadLong, v)"), "LuaArrAccessExtension Read length large than data's length");
    // A count of zero passes the check even without a table, and the position it returns is the 0
    // that an unbound view reads.
    EXPECT_EQ(Int("return v:MoveReadPosition(0)"), 0);
    // The abstract view does nothing at all.
    LuaArrAccess base;
    EXPECT_EQ(base.ToString(), "LuaArrAccess Unknown Type");
    EXPECT_FALSE(base.IsValid());
    base.SetLong(1, 5);
    EXPECT_EQ(base.GetLong(1), 0);
    EXPECT_EQ(LuaArrAccessExtension::HowManyCanWrite(base), -3);
}

TEST_F(SharedArrayTest, ATableGrownAfterBindingStaysReadable) {
    env.DoString("t, v = Ring(4) t[3], t[4] = 30, 40");
    // The constructor sizes the array part to exactly four slots. Growth by assignment goes
    // through a rehash, which picks a power of two, so filling up to index 40 gives 64.
    EXPECT_EQ(Int("return v:GetArrayCapacity()"), 4);
    // Growing the array part reallocates it; the view reads the header afresh.
    EXPECT_EQ(Str("for i = 5, 40 do t[i] = i * 10 end collectgarbage() "
                  "return v:GetArrayCapacity() .. ' ' .. v:GetInt(3) .. ' ' .. v:GetInt(40)"),
              "64 30 400");
    // Slot 33 did not exist when the view was bound, so this write must go to the new array and
    // not to the old memory.
    EXPECT_EQ(Str("v:SetInt(33, -7) return t[33]"), "-7");
}

TEST_F(SharedArrayTest, HostAndScriptShareTheSlots) {
    env.DoString("t, v = Ring(10)");
    // A shared pointer, so the host keeps the view alive independently of the script's variable v.
    std::shared_ptr<LuaArrAccess> view;
    {
        auto r = env.DoString("return v");
        // The lock covers the raw stack work and ends with the block, before the next script runs.
        Engine::Lua::StateLock lock(env.core().get());
        r[0].Push(env.L());
        view = Engine::Lua::Stack<std::shared_ptr<LuaArrAccess>>::Get(env.L(), -1);
        lua_pop(env.L(), 1);
    }
    // Fatal on failure, since the rest of the test dereferences the view.
    ASSERT_NE(dynamic_cast<LuaArrAccess64*>(view.get()), nullptr);
    env.DoString("v:WriteLong(-5) v:WriteInt(6)");
    // The host takes the first value and the script the second from the same read position in
    // t[1]. After the script's two reads it stands at 5, where the host's own value was stored.
    EXPECT_EQ(LuaArrAccessExtension::ReadLong(*view), -5);
    LuaArrAccessExtension::WriteLong(*view, int64_t{1} << 50);
    view->SetDouble(10, 0.125);
    EXPECT_EQ(Str("return v:ReadInt() .. ' ' .. v:ReadLong() .. ' ' .. t[10] .. ' ' .. t[1]"),
              "6 1125899906842624 0.125 5");
    EXPECT_THROW(view->GetInt(11), LuaAdapterException);
}

TEST_F(SharedArrayTest, JitViewsAreMadeOnlyWhenAskedAndNeverBindLua53Tables) {
    EXPECT_EQ(Str("return LuaArrAccessAPI.CreateLuaShareAccess():ToString()"), "LuaTablePin64 0");
    // IsLuajit decides the kind of view when it is made, so v stays a LuaJIT view after the flag
    // is set back to false. The flag is reset inside the snippet because it is static and would
    // change the views of later tests.
    EXPECT_EQ(Str("LuaArrAccessAPI.Init(true) local v = LuaArrAccessAPI.CreateLuaShareAccess() "
                  "local e = Err(lua_safe_pin_bind, Table(4), v) LuaArrAccessAPI.IsLuajit = false "
                  "return v:ToString() .. '|' .. v:GetLong(1) .. '|' .. e .. '|' .. tostring(v:IsValid())"),
              "LuaJitTablePin 0|0|lua_safe_pin_bind: a LuaJitArrAccess view cannot bind a table of " LUA_RELEASE
              "|false");
    EXPECT_FALSE(LuaArrAccessAPI::IsLuajit);
}

}  // namespace
