/*
 * Exposes the resource loaders, the behaviour base and the HTTP downloader to Lua.
 * RegisterJorvaneBindings runs once per Lua environment and describes each class with small
 * lambdas that forward to the C++ object. Most loader state is offered through getters alone, so
 * scripts watch progress and results but steer a loader only through its methods. Optional script
 * arguments are turned into C++ defaults here, and script callbacks pass through ToCallback on
 * their way to the loaders.
 */
#include "assets/jorvane/JorvaneBindings.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "assets/jorvane/JBehaviour.h"
#include "assets/jorvane/JHttpDownloader.h"
#include "assets/jorvane/JLoaders.h"
#include "assets/jorvane/JRecords.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/LuaFunction.h"

using namespace Engine::Lua;

namespace {
using namespace Jorvane;
using ARL = AbstractResourceLoader;

// Turns an optional script function into a loader callback. An omitted function becomes a null
// Callback rather than a wrapper around nothing.
ARL::Callback ToCallback(std::optional<LuaFunction> fn) {
    if (!fn) return nullptr;
    // The lambda holds its own copy of the function, because an asynchronous load can finish long
    // after the binding call and its argument have gone. Whatever the script function returns is
    // dropped.
    return [fn = *fn](bool ok, std::shared_ptr<Engine::Object> result) { fn.Call<void>(ok, result); };
}
}  // namespace

// Registers the scene bindings first, then the classes with each base ahead of those derived from
// it: ARL before the two asset loaders, JBehaviour before JHttpDownloader. Keep that order when
// adding a class that names a Base.
void RegisterJorvaneBindings(LuaEnv& env) {
    Require(env, &RegisterEngineSceneBindings);
    Class<ARL>(env, "Jorvane.AbstractResourceLoader")
        .Getter("IsCompleted", [](ARL* l) { return l->IsCompleted; })
        .Getter("IsError", [](ARL* l) { return l->IsError; })
        .Getter("IsSuccess", [](ARL* l) { return l->IsSuccess(); })
        .Getter("IsForceNew", [](ARL* l) { return l->IsForceNew; })
        .Getter("IsReadyDisposed", [](ARL* l) { return l->IsReadyDisposed; })
        .Getter("IsDisposed", [](ARL* l) { return l->IsDisposed; })
        .Getter("RefCount", [](ARL* l) { return l->RefCount; })
        .Getter("Url", [](ARL* l) { return l->Url; })
        .Getter("Progress", [](ARL* l) { return l->Progress(); })
        .Getter("ResultObject", [](ARL* l) { return l->ResultObject; })
        .Getter("AsyncResult", [](ARL* l) { return l->AsyncResult(); })
        .Getter("InitTiming", [](ARL* l) { return l->InitTiming; })
        .Getter("FinishTiming", [](ARL* l) { return l->FinishTiming; })
        .Property("Desc", [](ARL* l) { return l->Desc(); }, [](ARL* l, std::string d) { l->SetDesc(std::move(d)); })
        .Method("Release", [](ARL* l, std::optional<bool> gcNow) {
            // An omitted argument calls Release() with no value, so the default stays decided by
            // the C++ class and is not repeated here. An explicit false is still passed on as
            // false.
            if (gcNow) l->Release(*gcNow);
            else l->Release();
        })
        .Method("ForceDispose", &ARL::ForceDispose)
        .Method("AddCallback", [](ARL* l, LuaFunction fn) { l->AddCallback(ToCallback(fn)); })
        .StaticGetter("GcIntervalTime", &ARL::GcIntervalTime)
        .StaticGetter("LoaderDisposeTime", [] { return ARL::LoaderDisposeTime; })
        .Static("DoGarbageCollect", &ARL::DoGarbageCollect);

    Class<JAssetBundleLoader>(env, "Jorvane.JAssetBundleLoader")
        .Base<ARL>()
        .Getter("Bundle", [](JAssetBundleLoader* l) { return l->Bundle(); })
        .Static("Load", [](const std::string& url, std::optional<LuaFunction> cb, std::optional<LoaderMode> mode) {
            // A script that gives only the url gets a null callback and LoaderMode::Async; it must
            // pass the mode to load in any other way.
            return JAssetBundleLoader::Load(url, ToCallback(std::move(cb)), mode.value_or(LoaderMode::Async));
        });
    Class<JAssetFileLoader>(env, "Jorvane.JAssetFileLoader")
        .Base<ARL>()
        .Static("Load", [](const std::string& path, std::optional<LuaFunction> cb, std::optional<LoaderMode> mode) {
            return JAssetFileLoader::Load(path, ToCallback(std::move(cb)), mode.value_or(LoaderMode::Async));
        })
        .Static("RefreshMaterialsShaders", &JAssetFileLoader::RefreshMaterialsShaders);

    Class<JBehaviour>(env, "Jorvane.JBehaviour")
        .Base<Engine::Behaviour>()
        .Getter("IsDestroyed", [](JBehaviour* b) { return b->IsDestroyed; })
        .Field("TimeScale", &JBehaviour::TimeScale)
        .StaticGetter("IsApplicationQuited", &JBehaviour::IsApplicationQuited);
    // The download's status values are each read by a separate load(), so two getters called one
    // after the other may describe different moments of a running download.
    Class<JHttpDownloader>(env, "Jorvane.JHttpDownloader")
        .Base<JBehaviour>()
        .Static("Load",
                [](const std::string& url, const std::string& savePath, std::optional<bool> useCache,
                   std::optional<int> expireDays) {
                    // Load(url, savePath) from a script therefore means useCache true and
                    // expireDays 2147483647, in effect a cached file that does not expire by age.
                    return JHttpDownloader::Load(url, savePath, useCache.value_or(true), expireDays.value_or(INT_MAX));
                })
        .Getter("Url", [](JHttpDownloader* d) { return d->Url; })
        .Getter("SavePath", [](JHttpDownloader* d) { return d->SavePath; })
        .Getter("UseCache", [](JHttpDownloader* d) { return d->UseCache; })
        .Getter("ExpireDays", [](JHttpDownloader* d) { return d->ExpireDays; })
        .Field("TimeoutSeconds", &JHttpDownloader::TimeoutSeconds)
        .Getter("IsFinished", [](JHttpDownloader* d) { return d->IsFinished.load(); })
        .Getter("IsError", [](JHttpDownloader* d) { return d->IsError.load(); })
        .Getter("Progress", [](JHttpDownloader* d) { return d->Progress.load(); })
        .Getter("TotalSize", [](JHttpDownloader* d) { return d->TotalSize.load(); })
        .Method("GetDatas", &JHttpDownloader::GetDatas);

    Class<JTabFileDef>(env, "Jorvane.JTabFileDef").StaticGetter("Separators", [] { return JTabFileDef::Separators; });
}
