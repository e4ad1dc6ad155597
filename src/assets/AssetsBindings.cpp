/*
 * Makes the asset classes, their paths and two enums available to Lua under fixed names. The
 * single function fills the given environment, passing three further groups of bindings to
 * Require: the cache group before its own classes, the facade and Jorvane groups after them. The
 * names in quotes are what scripts use, so renaming a C++ member does not affect scripts as long
 * as its string stays.
 */
#include "assets/AssetsBindings.h"

#include "assets/AssetCacheBindings.h"
#include "assets/AssetFacadeBindings.h"
#include "assets/AssetManager.h"
#include "assets/FileHelper.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/PathManager.h"
#include "assets/Versions.h"
#include "assets/jorvane/JResourceModule.h"
#include "assets/jorvane/JorvaneBindings.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;

void RegisterAssetsBindings(LuaEnv& env) {
    Require(env, &RegisterAssetCacheBindings);
    // The three StaticGetter entries are functions in C++ that scripts read as plain values, while
    // the Static entries are called.
    Class<PathManager>(env, "PathManager")
        .StaticGetter("PlayerDataPath", &PathManager::PlayerDataPath)
        .StaticGetter("DownloadDataPath", &PathManager::DownloadDataPath)
        .StaticGetter("PlatformName", &PathManager::PlatformName)
        .Static("GetDownloadDataPath", &PathManager::GetDownloadDataPath)
        .Static("GetPlayerDataPath", &PathManager::GetPlayerDataPath)
        .Static("GetActualPath", [](const std::string& rel, bool& isBuiltIn) {
            // GetActualPath can also be called with the path alone, so the lambda settles on the
            // form with two arguments. isBuiltIn is a reference because the callee reports through
            // it.
            return PathManager::GetActualPath(rel, isBuiltIn);
        });

    // The function addresses are passed directly, so parameters and results follow the C++
    // declarations: changing a signature there changes what scripts must pass.
    Class<FileHelper>(env, "FileHelper")
        .Static("ExistsInApp", &FileHelper::ExistsInApp)
        .Static("ReadAllBytesInApp", &FileHelper::ReadAllBytesInApp)
        .Static("ReadAllTextInApp", &FileHelper::ReadAllTextInApp)
        .Static("ReadAllBytes", &FileHelper::ReadAllBytes)
        .Static("CopyFolder", &FileHelper::CopyFolder);

    Class<JorvaneAndroidPlugin>(env, "JorvaneAndroidPlugin")
        .Static("IsAssetExists", &JorvaneAndroidPlugin::IsAssetExists)
        .Static("GetAssetString", &JorvaneAndroidPlugin::GetAssetString)
        .Static("GetAssetBytes", &JorvaneAndroidPlugin::GetAssetBytes);

    Class<Versions>(env, "Versions").Static("ClearDownload", &Versions::ClearDownload);

    // LoadScript rewrites its argument, so the name travels in a Ref: a script passing "a.b" can
    // read "a/b.lua" from it afterwards.
    Class<AssetManager>(env, "AssetManager").Static("LoadScript", [](Ref<std::string>& name) {
        return AssetManager::LoadScript(name.value);
    });

    using Jorvane::JResourceModule;
    // The numbers are literals with no tie to a C++ enum here, so a change of values must be made
    // in both places. They are not in order of size: Hd is 1, Sd 2 and Ld 4.
    Enum(env, "Jorvane.JResourceQuality", {{"Sd", 2}, {"Hd", 1}, {"Ld", 4}});
    Enum(env, "Jorvane.JResourcePathPriorityType",
         {{"Invalid", 0}, {"InAppPathPriority", 1}, {"PersistentFolderPriority", 2}});
    // StaticField takes the address of a variable, so it refers to the module's own storage, not
    // to a copy made at registration.
    Class<JResourceModule>(env, "Jorvane.JResourceModule")
        .StaticField("Quality", &JResourceModule::Quality)
        .StaticField("LoadByQueue", &JResourceModule::LoadByQueue)
        .StaticField("LogLevel", &JResourceModule::LogLevel)
        .StaticField("ProductPathWithProtocol", &JResourceModule::ProductPathWithProtocol)
        .StaticField("ProductPathWithoutFileProtocol", &JResourceModule::ProductPathWithoutFileProtocol)
        .StaticField("BundlesPathRelative", &JResourceModule::BundlesPathRelative)
        .StaticField("ApplicationPath", &JResourceModule::ApplicationPath)
        .StaticField("DocumentResourcesPath", &JResourceModule::DocumentResourcesPath)
        .StaticField("ResourcePathPriorityType", &JResourceModule::ResourcePathPriorityType)
        .StaticField("CustomGetResourcesPath", &JResourceModule::CustomGetResourcesPath)
        .StaticGetter("Instance", &JResourceModule::Instance)
        .StaticGetter("BuildPlatformName", &JResourceModule::BuildPlatformName)
        .Static("InitResourcePath", &JResourceModule::InitResourcePath);
    Require(env, &RegisterAssetFacadeBindings);
    Require(env, &RegisterJorvaneBindings);
}
