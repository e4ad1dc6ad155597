/*
 * Exposes the general helpers to Lua, grouped into script classes through the binder's Class and
 * Extension builders. Several entries go through a lambda that takes an optional, so that nil
 * becomes an empty text, an empty format or 0 before the helper is reached. The callback group
 * reads the Lua stack directly, because its arguments can be of any number and type.
 * RegisterHelperBindings is the entry point: it asks for the engine's value types and then runs
 * the group functions in turn.
 */
#include "core/helpers/HelperBindings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/helpers/ClassExtention.h"
#include "core/helpers/EncryptionUtils.h"
#include "core/helpers/FuncOrActionOrEventExtension.h"
#include "core/helpers/HelperLua.h"
#include "core/helpers/JorvaneExtensions.h"
#include "core/helpers/Security.h"
#include "core/helpers/TextFieldUtils.h"
#include "core/helpers/TimeUtil.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineLua.h"

using namespace Engine::Lua;
using Engine::DateTime;
using JE = JorvaneExtensions;

namespace {

void RegisterConversions(LuaEnv& env) {
    // Nil becomes an empty view, which the parsers reject and the To... helpers therefore turn
    // into 0. The view points into the optional's own string, so it must not outlive the parameter
    // it was made from; each lambda below uses it within the same call.
    auto text = [](const std::optional<std::string>& t) -> std::string_view {
        return t ? std::string_view(*t) : std::string_view();
    };
    // ToInt32 takes a loose value where its neighbours take a text, which selects the FormatArg
    // overload and lets booleans and numbers through as well.
    Class<JE>(env, "JorvaneExtensions")
        .Static("ToFloat", [text](std::optional<std::string> t) { return JE::ToFloat(text(t)); })
        .Static("ToInt32", [](const Engine::FormatArg& v) { return JE::ToInt32(v); })
        .Static("ToInt64", [text](std::optional<std::string> t) { return JE::ToInt64(text(t)); })
        .Static("ToByte", [text](std::optional<std::string> t) { return JE::ToByte(text(t)); });
    Extension<JE, Engine::Vector3>(env, "JorvaneExtensions", "Engine.Vector3").Member("ToVector2", &JE::ToVector2);
    Extension<JE, Engine::Transform>(env, "JorvaneExtensions", "Engine.Transform")
        .Member("SetPositionX", &JE::SetPositionX)
        .Member("SetPositionY", &JE::SetPositionY)
        .Member("SetPositionZ", &JE::SetPositionZ)
        .Member("SetLocalPositionX", &JE::SetLocalPositionX)
        .Member("SetLocalPositionY", &JE::SetLocalPositionY)
        .Member("SetLocalPositionZ", &JE::SetLocalPositionZ)
        .Member("GetPositionX", &JE::GetPositionX)
        .Member("GetPositionY", &JE::GetPositionY)
        .Member("GetPositionZ", &JE::GetPositionZ)
        .Member("GetLocalPositionX", &JE::GetLocalPositionX)
        .Member("GetLocalPositionY", &JE::GetLocalPositionY)
        .Member("GetLocalPositionZ", &JE::GetLocalPositionZ)
        .Member("SetLocalScale", &JE::SetLocalScale)
        .Member("SetLocalScaleZero", &JE::SetLocalScaleZero);
}

void RegisterTime(LuaEnv& env) {
    Class<DateTime>(env, "Engine.DateTime")
        .Getter("Year", &DateTime::Year)
        .Getter("Month", &DateTime::Month)
        .Getter("Day", &DateTime::Day)
        .Getter("Hour", &DateTime::Hour)
        .Getter("Minute", &DateTime::Minute)
        .Getter("Second", &DateTime::Second)
        .Getter("DayOfWeek", &DateTime::DayOfWeek)
        .Getter("DayOfYear", &DateTime::DayOfYear)
        .Method("ToString",
                [](const DateTime& t, std::optional<std::string> format) { return t.ToString(format.value_or("")); })
        .Meta("__tostring", [](const DateTime& t) { return t.ToString(); })
        .Meta("__eq", [](const DateTime& a, const DateTime& b) { return a == b; });

    // GetUtcTime is overloaded, so the cast picks the form with six integers, and the lambda
    // beside it serves the text form. A nil text gives 0 without calling the helper.
    Class<TimeUtil>(env, "TimeUtil")
        .Static("GetOSTime", &TimeUtil::GetOSTime)
        .Static("GetUtcTime", static_cast<int64_t (*)(int, int, int, int, int, int)>(&TimeUtil::GetUtcTime),
                [](std::optional<std::string> text) { return text ? TimeUtil::GetUtcTime(*text) : int64_t{0}; })
        .Static("GetUtcDate", &TimeUtil::GetUtcDate)
        .Static("GetUtcTimeString", [](int64_t seconds, std::optional<std::string> format) {
            return TimeUtil::GetUtcTimeString(seconds, format.value_or(""));
        });
}

void RegisterDigests(LuaEnv& env) {
    Class<Security>(env, "Security").Static("ComputeHash", [](const std::vector<std::string>& texts) {
        return Security::ComputeHash(texts);
    });
    Class<EncryptionUtils>(env, "EncryptionUtils")
        .Static("GetMD5By16", &EncryptionUtils::GetMD5By16)
        .Static("GetMD5By32", &EncryptionUtils::GetMD5By32);
}

void RegisterText(LuaEnv& env) {
    Class<TextFieldUtils>(env, "TextFieldUtils")
        .StaticProperty(
            "vnCharList", []() { return TextFieldUtils::vnCharList; },
            [](std::vector<char32_t> list) {
                // The whole list is checked before the assignment, so a rejected list leaves the
                // current one untouched. The message adds 1 to the index to match Lua's counting
                // from 1: a bad value at i = 0 is reported as element 1.
                for (size_t i = 0; i < list.size(); ++i)
                    if (!TextFieldUtils::IsCharacter(list[i]))
                        throw std::invalid_argument("vnCharList: element " + std::to_string(i + 1) + " (" +
                                                    std::to_string(static_cast<uint32_t>(list[i])) +
                                                    ") is not a character");
                TextFieldUtils::vnCharList = std::move(list);
            })
        .Static("SetVnCharList", &TextFieldUtils::SetVnCharList);
}

void RegisterCallbacks(LuaEnv& env) {
    // Calls the first argument with the others when it is not nil: true; otherwise false.
    Class<FuncOrActionOrEventExtension>(env, "FuncOrActionOrEventExtension")
        .Static("InvokeGracefully", [](lua_State* L) -> Pushed {
            int n = lua_gettop(L);
            // lua_type gives LUA_TNONE (-1) for a missing argument and LUA_TNIL (0) for nil, so
            // one comparison covers both.
            if (n == 0 || lua_type(L, 1) <= LUA_TNIL) {
                lua_pushboolean(L, 0);
                return {1};
            }
            // Room is reserved before the copies are pushed, since lua_pushvalue does not grow the
            // stack itself. For a call with (f, 1, 2), n is 3: f and both values are copied on
            // top, and the call is made with n - 1 = 2 arguments. No results are requested, so the
            // script gets true and not the callback's own result, unlike the C++ overload for
            // functions that return something.
            ReserveCallStack(L, n);
            for (int i = 1; i <= n; ++i) lua_pushvalue(L, i);
            ProtectedCall(L, n - 1, 0);
            lua_pushboolean(L, 1);
            return {1};
        });
    // A missing argument counts as null here just like nil, while false does not, because its type
    // is above LUA_TNIL.
    Class<ClassExtention>(env, "ClassExtention")
        .Static("IsNull", [](lua_State* L) { return lua_type(L, 1) <= LUA_TNIL; })
        .Static("IsNotNull", [](lua_State* L) { return lua_type(L, 1) > LUA_TNIL; });
}

}  // namespace

void RegisterHelperBindings(LuaEnv& env) {
    // Requested ahead of the helpers, which add members to Engine.Vector3 and Engine.Transform.
    Require(env, &RegisterEngineValueTypes);
    RegisterConversions(env);
    RegisterTime(env);
    RegisterDigests(env);
    RegisterText(env);
    RegisterCallbacks(env);
}
