/*
 * Installs the core services in a Lua state: the replacement for print, the settings record, the
 * path constants and the two logging classes. The print function goes in through the raw Lua API
 * under a lock, the rest through the class binder. Settings become properties whose accessors copy
 * whole values, so scripts on either thread can use them.
 */
#include "core/CoreBindings.h"

#include "core/AppConfig.h"
#include "core/Utility.h"
#include "core/log/LogUtil.h"
#include "core/log/LuaPrint.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;

namespace {
using Args = Varargs<Engine::FormatArg>;
}  // namespace

void RegisterCoreBindings(LuaEnv& env) {
    {
        // The inner block limits the lock to the raw Lua calls. Setting the global pops the pushed
        // function, so the stack ends as it began.
        StateLock lock(env.core().get());
        lua_pushcfunction(env.L(), LuaPrint);
        lua_setglobal(env.L(), "print");
    }
    auto config = Class<AppConfig>(env, "AppConfig");
    // Unowned because the record lives for the whole process and no script reference may delete
    // it. There is no constructor, so Instance is the only way in. Calling init from a script puts
    // every field back to its built-in value, discarding earlier changes.
    config.StaticGetter("Instance", []() { return Unowned(AppConfig::Instance()); })
        .Method("init", &AppConfig::init)
        .Method("ResetAppConfig", &AppConfig::ResetAppConfig);
    // Both script threads reach the record: each field is read and written whole.
    for (auto entry : {std::pair{"assetBundleExt", &AppConfig::assetBundleExt},
                               {"assetsPath", &AppConfig::assetsPath},
                               {"assetsExportPath", &AppConfig::assetsExportPath},
                               {"assetBundleBuildRelPath", &AppConfig::assetBundleBuildRelPath},
                               {"scriptPath", &AppConfig::scriptPath},
                               {"LuaEncryptionPath", &AppConfig::LuaEncryptionPath},
                               {"LuaDecryptPath", &AppConfig::LuaDecryptPath},
                               {"streamingBundlesFolderName", &AppConfig::streamingBundlesFolderName},
                               {"exeExportPath", &AppConfig::exeExportPath},
                               {"audioPath", &AppConfig::audioPath}}) {
        // A pointer to member, copied into both closures because entry is gone after each pass of
        // the loop. A new text setting needs a row in this table to be visible to scripts.
        auto field = entry.second;
        config.Property(
            entry.first, [field](AppConfig* c) { return (c->*field).load(); },
            [field](AppConfig* c, std::string v) { (c->*field).store(std::move(v)); });
    }
    config.Property(
        "perAbMax", [](AppConfig* c) { return c->perAbMax.load(); }, [](AppConfig* c, int32_t v) { c->perAbMax = v; });
    // A loop of its own, because the rows of one list must share a type and these members are
    // atomic flags, not SharedText.
    for (auto entry : {std::pair{"isLoadAssetBundle", &AppConfig::isLoadAssetBundle},
                               {"isEditorLoadAsset", &AppConfig::isEditorLoadAsset},
                               {"isDebug", &AppConfig::isDebug},
                               {"assetDelivery", &AppConfig::assetDelivery}}) {
        auto field = entry.second;
        config.Property(
            entry.first, [field](AppConfig* c) { return (c->*field).load(); }, [field](AppConfig* c, bool v) { (c->*field) = v; });
    }

    // Getters only, so scripts can't change the constants.
    Class<Utility>(env, "Utility")
        .StaticGetter("resPath", &Utility::resPath)
        .StaticGetter("luaPath", &Utility::luaPath)
        .StaticGetter("audioPath", &Utility::audioPath)
        .StaticGetter("logPath", &Utility::logPath)
        .StaticGetter("unsupportedPlatform", &Utility::unsupportedPlatform)
        .StaticGetter("offsetBundle", &Utility::offsetBundle)
        .Static("GetPlatformName", &Utility::GetPlatformName);

    // Arguments after the format text are collected into a.values. InfoColor takes the colour and
    // Assert the condition ahead of the format. The isDebug and username properties go through
    // their getter and setter functions.
    Class<LogUtil>(env, "LogUtil")
        .StaticProperty("isDebug", &LogUtil::isDebug, &LogUtil::setIsDebug)
        .StaticProperty("username", &LogUtil::username, &LogUtil::setUsername)
        .Static("Info", [](std::string_view f, Args a) { LogUtil::Info(f, a.values); })
        .Static("InfoColor", [](std::string_view c, std::string_view f, Args a) { LogUtil::InfoColor(c, f, a.values); })
        .Static("Warning", [](std::string_view f, Args a) { LogUtil::Warning(f, a.values); })
        .Static("Error", [](std::string_view f, Args a) { LogUtil::Error(f, a.values); })
        .Static("Assert", [](bool c, std::string_view f, Args a) { LogUtil::Assert(c, f, a.values); })
        .Static("SetLogEnabled", &LogUtil::SetLogEnabled)
        .Static("SetDebug", &LogUtil::SetDebug)
        .Static("SetUserName", &LogUtil::SetUserName)
        .Static("MessageBox", &LogUtil::MessageBox)
        .Static("LogToFile", &LogUtil::LogToFile)
        .Static("GetLogPath", &LogUtil::GetLogPath);

    // Loggable is bound as the variable itself, without accessor functions.
    Class<Logger>(env, "Logger")
        .StaticField("Loggable", &Logger::Loggable)
        .Static("E", [](std::string_view f, Args a) { Logger::E(f, a.values); })
        .Static("W", [](std::string_view f, Args a) { Logger::W(f, a.values); })
        .Static("I", [](std::string_view f, Args a) { Logger::I(f, a.values); });
}
