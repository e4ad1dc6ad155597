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
    auto text = [](const std::optional<std::string>& t) -> std::string_view {
        return t ? std::string_view(*t) : std::string_view();
    };
    Class<JE>(env, "JorvaneExtensions")
        .Static("ToFloat", [text](std::optional<std::string> t) { return JE::ToFloat(text(t)); })
        .Static("ToInt32", [](const Engine::FormatArg& v) { return JE::ToInt32(v); })
        .Static("ToInt64", [text](std::optional<std::string> t) { return JE::ToInt64(text(t)); })
        .Static("ToByte", [text](std::optional<std::string> t) { return JE::ToByte(text(t)); })
        .Static("ToVector2", &JE::ToVector2)
        .Static("SetPositionX", &JE::SetPositionX)
        .Static("SetPositionY", &JE::SetPositionY)
        .Static("SetPositionZ", &JE::SetPositionZ)
        .Static("SetLocalPositionX", &JE::SetLocalPositionX)
        .Static("SetLocalPositionY", &JE::SetLocalPositionY)
        .Static("SetLocalPositionZ", &JE::SetLocalPositionZ)
        .Static("GetPositionX", &JE::GetPositionX)
        .Static("GetPositionY", &JE::GetPositionY)
        .Static("GetPositionZ", &JE::GetPositionZ)
        .Static("GetLocalPositionX", &JE::GetLocalPositionX)
        .Static("GetLocalPositionY", &JE::GetLocalPositionY)
        .Static("GetLocalPositionZ", &JE::GetLocalPositionZ)
        .Static("SetLocalScale", &JE::SetLocalScale)
        .Static("SetLocalScaleZero", &JE::SetLocalScaleZero);

    Class<Engine::Transform>(env, "Engine.Transform")
        .Method("SetPositionX", &JE::SetPositionX)
        .Method("SetPositionY", &JE::SetPositionY)
        .Method("SetPositionZ", &JE::SetPositionZ)
        .Method("SetLocalPositionX", &JE::SetLocalPositionX)
        .Method("SetLocalPositionY", &JE::SetLocalPositionY)
        .Method("SetLocalPositionZ", &JE::SetLocalPositionZ)
        .Method("GetPositionX", &JE::GetPositionX)
        .Method("GetPositionY", &JE::GetPositionY)
        .Method("GetPositionZ", &JE::GetPositionZ)
        .Method("GetLocalPositionX", &JE::GetLocalPositionX)
        .Method("GetLocalPositionY", &JE::GetLocalPositionY)
        .Method("GetLocalPositionZ", &JE::GetLocalPositionZ)
        .Method("SetLocalScale", &JE::SetLocalScale)
        .Method("SetLocalScaleZero", &JE::SetLocalScaleZero);
    Class<Engine::Vector3>(env, "Engine.Vector3").Method("ToVector2", &JE::ToVector2);
}

void RegisterTime(LuaEnv& env) {
    Class<DateTime>(env, "Engine.DateTime")
        .Getter("Year", [](const DateTime& t) { return t.Year(); })
        .Getter("Month", [](const DateTime& t) { return t.Month(); })
        .Getter("Day", [](const DateTime& t) { return t.Day(); })
        .Getter("Hour", [](const DateTime& t) { return t.Hour(); })
        .Getter("Minute", [](const DateTime& t) { return t.Minute(); })
        .Getter("Second", [](const DateTime& t) { return t.Second(); })
        .Getter("DayOfWeek", [](const DateTime& t) { return t.DayOfWeek(); })
        .Getter("DayOfYear", [](const DateTime& t) { return t.DayOfYear(); })
        .Method("ToString",
                [](const DateTime& t, std::optional<std::string> format) { return t.ToString(format.value_or("")); })
        .Meta("__tostring", [](const DateTime& t) { return t.ToString(); })
        .Meta("__eq", [](const DateTime& a, const DateTime& b) { return a == b; });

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
            if (n == 0 || lua_type(L, 1) <= LUA_TNIL) {
                lua_pushboolean(L, 0);
                return {1};
            }
            ReserveCallStack(L, n);
            for (int i = 1; i <= n; ++i) lua_pushvalue(L, i);
            ProtectedCall(L, n - 1, 0);
            lua_pushboolean(L, 1);
            return {1};
        });
    Class<ClassExtention>(env, "ClassExtention")
        .Static("IsNull", [](lua_State* L) { return lua_type(L, 1) <= LUA_TNIL; })
        .Static("IsNotNull", [](lua_State* L) { return lua_type(L, 1) > LUA_TNIL; });
}

}  // namespace

void RegisterHelperBindings(LuaEnv& env) {
    Require(env, &RegisterEngineValueTypes);
    RegisterConversions(env);
    RegisterTime(env);
    RegisterDigests(env);
    RegisterText(env);
    RegisterCallbacks(env);
}
