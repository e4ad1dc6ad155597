/*
 * Runs the helpers from Lua scripts to check what scripts see: converted arguments, error messages
 * and native state reached through tables. Every test starts with the bindings registered and the
 * clock at a fixed time, and most checks evaluate a Lua block and compare its result as text, so
 * the expected strings also show whether a number is an integer or a float. The clock, the
 * character list and the HMAC key live outside the Lua environment, which is why the fixture sets
 * or clears them itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/helpers/HelperBindings.h"
#include "core/helpers/Security.h"
#include "core/helpers/TextFieldUtils.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Time.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineLua.h"
#include "support/LuaScripts.h"

namespace {

class HelperBindingsTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        auto clock = std::make_shared<Engine::ManualClock>();
        // 1709649015 is 2024-03-05 14:30:15 UTC; the time tests below depend on this exact second.
        clock->SetWallStart(std::chrono::system_clock::time_point(std::chrono::seconds(1709649015)));
        Engine::Time::SetClock(clock);
        TextFieldUtils::vnCharList.clear();
        Engine::Lua::Require(env, &Engine::Lua::RegisterEngineValueTypes);
        Engine::Lua::Require(env, &RegisterHelperBindings);
        // Gives the scripts Err, which calls a function with the arguments that follow it and
        // returns the error message, so a failure can be compared like a result.
        LuaTest::DefineErr(env);
    }
    void TearDown() override {
        TextFieldUtils::vnCharList.clear();
        Security::SetHmacKey("");
    }
    // The block's result, as text.
    std::string Lua(const std::string& code) { return EvalBlock(code); }
};

TEST_F(HelperBindingsTest, Conversions) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // ToInt32 rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text must be a
    // number as a whole: '12a' gives 0, not 12, though spaces around it are ignored. '256' does
    // not fit a byte and gives 0 instead of being clamped to 255. A wrong argument type for
    // ToFloat is an error, but nil is accepted as 0.0.
    for (const auto& c : {
             Case{"return JorvaneExtensions.ToFloat('1.5')", "1.5"},
             Case{"return math.type(JorvaneExtensions.ToFloat(''))", "float"},
             Case{"return JorvaneExtensions.ToFloat(nil)", "0.0"},
             Case{"return JorvaneExtensions.ToInt32('12a')", "0"},
             Case{"return JorvaneExtensions.ToInt32(' 12 ')", "12"},
             Case{"return JorvaneExtensions.ToInt32(2.5)", "2"},
             Case{"return JorvaneExtensions.ToInt32(3.5)", "4"},
             Case{"return JorvaneExtensions.ToInt32(true)", "1"},
             Case{"return JorvaneExtensions.ToInt32(nil)", "0"},
             Case{"return JorvaneExtensions.ToInt32({})", "0"},
             Case{"return JorvaneExtensions.ToInt64('-9000000000')", "-9000000000"},
             Case{"return JorvaneExtensions.ToByte('256')", "0"},
             Case{"return JorvaneExtensions.ToByte('255')", "255"},
             Case{"return Err(JorvaneExtensions.ToFloat, 5)",
                  "bad argument #1 to 'JorvaneExtensions.ToFloat' (string expected, got number)"},
         }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Lua(c.code), c.expected);
    }
}

TEST_F(HelperBindingsTest, TransformCoordinatesAsMembersAndStatics) {
    auto go = Engine::SceneObject::New("a");
    SetGlobal("t", go->transform());
    // The method form and the static form must reach the same transform. It has no parent, so
    // local and world positions agree and the three setters together give (3, 4, 5).
    env.DoString("t:SetPositionX(3) JorvaneExtensions.SetPositionY(t, 4) t:SetLocalPositionZ(5)");
    EXPECT_EQ(go->transform()->position(), Engine::Vector3(3, 4, 5));
    EXPECT_EQ(Lua("return t:GetPositionX() + JorvaneExtensions.GetLocalPositionY(t) + t:GetPositionZ()"), "12.0");
    env.DoString("t:SetLocalScale(Engine.Vector3(1, 2, 3))");
    EXPECT_EQ(go->transform()->localScale(), Engine::Vector3(1, 2, 3));
    env.DoString("JorvaneExtensions.SetLocalScaleZero(t)");
    EXPECT_EQ(go->transform()->localScale(), Engine::Vector3::zero());
    EXPECT_EQ(Lua("local v = Engine.Vector3(1, 2, 3):ToVector2() return v.x .. ',' .. v.y"), "1.0,2.0");
    EXPECT_EQ(Lua("local v = JorvaneExtensions.ToVector2(Engine.Vector3(4, 5, 6)) return v.y"), "5.0");
    // The Lua global t still refers to the transform after this, so using it must raise a Lua
    // error instead of reaching a destroyed object.
    Engine::Object::DestroyNow(go);
    EXPECT_NE(Lua("return Err(function() t:SetPositionX(1) end)")
                  .find("this Engine.Transform has been destroyed and can no longer be used"),
              std::string::npos);
}

TEST_F(HelperBindingsTest, TimeAndDates) {
    EXPECT_EQ(Lua("return TimeUtil.GetOSTime()"), "1709649015");
    EXPECT_EQ(Lua("return math.type(TimeUtil.GetOSTime())"), "integer");
    EXPECT_EQ(Lua("return TimeUtil.GetUtcTime(1970, 1, 2, 0, 0, 0)"), "86400");
    EXPECT_EQ(Lua("return TimeUtil.GetUtcTime('1970-01-02')"), "86400");
    EXPECT_EQ(Lua("return TimeUtil.GetUtcTime('garbage')"), "0");
    EXPECT_EQ(Lua("return TimeUtil.GetUtcTime(nil)"), "0");
    // Six numeric parts that name no date raise an error, whereas the text form above answers 0
    // for what it cannot read. 2023 has no 29 February.
    EXPECT_EQ(Lua("return Err(TimeUtil.GetUtcTime, 2023, 2, 29, 0, 0, 0)"),
              "2023-02-29 00:00:00 is not a valid date and time");
    EXPECT_EQ(Lua("return TimeUtil.GetUtcTimeString(0, 'yyyy-MM-dd HH:mm:ss')"), "1970-01-01 00:00:00");
    EXPECT_EQ(Lua("return Err(TimeUtil.GetUtcTimeString, 0, 'q')"), "'q' is not a date-time format");
    // DayOfWeek counts from Sunday as 0, so Tuesday is 2. DayOfYear counts from 1: 31 + 29 + 5 =
    // 65 in a leap year.
    EXPECT_EQ(Lua("local d = TimeUtil.GetUtcDate(1709649015) "
                  "return table.concat({d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.DayOfWeek, "
                  "d.DayOfYear}, ' ')"),
              "2024 3 5 14 30 15 2 65");
    EXPECT_EQ(Lua("local d = TimeUtil.GetUtcDate(-1) return d:ToString('yyyy-MM-dd HH:mm:ss') .. '|' .. tostring(d)"),
              "1969-12-31 23:59:59|12/31/1969 23:59:59");
    // The two dates come from separate calls, so they must compare by the moment they hold and not
    // by identity.
    EXPECT_EQ(Lua("return TimeUtil.GetUtcDate(5) == TimeUtil.GetUtcDate(5)"), "true");
    // 1 << 50 fits a Lua integer but lies far beyond the last second of year 9999, 253402300799.
    EXPECT_EQ(Lua("return Err(TimeUtil.GetUtcDate, 1 << 50)"),
              "1125899906842624 seconds is outside the years 1 to 9999");
}

TEST_F(HelperBindingsTest, Digests) {
    EXPECT_EQ(Lua("return Security.ComputeHash({'a', 'bc'})"), "m0qRjzmNdNPjZ5cKujy+VOTStdk=");
    Security::SetHmacKey("Jefe");
    EXPECT_EQ(Lua("return Security.ComputeHash({'what do ya want for nothing?'})"), "7/zfauXrL6LSdBbV8YTfnCWafHk=");
    EXPECT_EQ(Lua("return Err(Security.ComputeHash, {})"), "Security.ComputeHash: nothing to hash");
    // The message gives the element's position, counted from 1 as in Lua. The number is refused
    // although Lua itself often converts numbers to strings.
    EXPECT_EQ(Lua("return Err(Security.ComputeHash, {'a', 1})"),
              "bad argument #1 to 'Security.ComputeHash' (element 2: string expected, got number)");
    EXPECT_EQ(Lua("return EncryptionUtils.GetMD5By32('')"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Lua("return EncryptionUtils.GetMD5By16('')"), "8F00B204E9800998");
}

TEST_F(HelperBindingsTest, CharacterListIsReadAppendedAndReplaced) {
    // The doubled backslashes leave the escapes to Lua. The bytes E1 BA A1 are one character, 7841
    // in decimal, and the repeated "a" is kept.
    env.DoString("TextFieldUtils.SetVnCharList('a\\xE1\\xBA\\xA1a')");  // "a", U+1EA1, "a"
    EXPECT_EQ(Lua("return table.concat(TextFieldUtils.vnCharList, ',')"), "97,7841,97");
    // The setter appends, so the three entries become four; only assigning to the field, as below,
    // replaces the list.
    env.DoString("TextFieldUtils.SetVnCharList('b')");
    EXPECT_EQ(Lua("return #TextFieldUtils.vnCharList"), "4");
    env.DoString("TextFieldUtils.vnCharList = {utf8.codepoint('\\xC4\\x91'), 65}");
    EXPECT_EQ(Lua("return utf8.char(table.unpack(TextFieldUtils.vnCharList))"), "\xC4\x91" "A");
    // 0xD800 is a surrogate, not a character. The valid 66 before it must not get in either: the
    // list is taken whole or not at all.
    EXPECT_EQ(Lua("return Err(function() TextFieldUtils.vnCharList = {66, 0xD800} end)"),
              "vnCharList: element 2 (55296) is not a character");
    EXPECT_EQ(TextFieldUtils::vnCharList.size(), 2u);  // unchanged by the refused list
    env.DoString("TextFieldUtils.vnCharList = nil");
    EXPECT_TRUE(TextFieldUtils::vnCharList.empty());
}

TEST_F(HelperBindingsTest, InvokeGracefullyAndNullTests) {
    // note joins its arguments with '+', so a call without arguments records an empty entry. That
    // is why the joined text below starts with '|', and its three entries show that the nil
    // callbacks recorded nothing.
    env.DoString("seen = {} function note(...) seen[#seen + 1] = table.concat({...}, '+') end");
    EXPECT_EQ(Lua("return FuncOrActionOrEventExtension.InvokeGracefully(note)"), "true");
    EXPECT_EQ(Lua("return FuncOrActionOrEventExtension.InvokeGracefully(note, 1)"), "true");
    EXPECT_EQ(Lua("return FuncOrActionOrEventExtension.InvokeGracefully(note, 1, 'x', 3)"), "true");
    EXPECT_EQ(Lua("return FuncOrActionOrEventExtension.InvokeGracefully(nil, 1)"), "false");
    EXPECT_EQ(Lua("return FuncOrActionOrEventExtension.InvokeGracefully()"), "false");
    EXPECT_EQ(Lua("return table.concat(seen, '|')"), "|1|1+x+3");
    // A callback's error reaches the caller with its message; the state stays usable.
    EXPECT_EQ(Lua("return Err(FuncOrActionOrEventExtension.InvokeGracefully, function(m) error(m, 0) end, 'boom')"),
              "boom");
    // Only a nil callback is skipped quietly; any other value is called, and 5 fails with Lua's
    // own message.
    EXPECT_EQ(Lua("return Err(FuncOrActionOrEventExtension.InvokeGracefully, 5)"),
              "attempt to call a number value");
    // Only nil counts as null: false and 0 are values, and a missing argument is treated as nil.
    EXPECT_EQ(Lua("return tostring(ClassExtention.IsNull(nil)) .. tostring(ClassExtention.IsNull(false)) .. "
                  "tostring(ClassExtention.IsNotNull(0)) .. tostring(ClassExtention.IsNotNull())"),
              "truefalsetruefalse");
}

}  // namespace
