/*
 * Exposes the download types to Lua under the names the scripts use: the file description, the
 * handlers, the polled operation and the URL component. Scripts and native handlers share the same
 * objects through shared pointers, so a size changed on one side is seen on the other. Arguments
 * that would put native code in an undefined state are checked here and turned into exceptions.
 */
#include "assets/download/DownloadBindings.h"

#include "assets/download/DownloadAsyncOperation.h"
#include "assets/download/HttpWebRequestHandler.h"
#include "assets/download/WebRequestHandler.h"
#include "assets/download/WebReuqest.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;
using namespace Velmont::Download;

namespace {

using Op = DownloadAsyncOperation;
using OpPtr = std::shared_ptr<Op>;

void RegisterInfo(LuaEnv& env) {
    // The sizes can be written by scripts: a currentSize set before the start is the offset the
    // handler tries to resume from.
    Class<DownloadInfo>(env, "Velmont.Download.DownloadInfo")
        .Constructor([]() { return std::make_shared<DownloadInfo>(); })
        .Field("name", &DownloadInfo::name)
        .Field("url", &DownloadInfo::url)
        .Field("path", &DownloadInfo::path)
        .Field("totalSize", &DownloadInfo::totalSize)
        .Field("currentSize", &DownloadInfo::currentSize);

    // These numbers must stay equal to the values of the C++ enum, since ToState casts them
    // straight across.
    Enum(env, "Velmont.Download.DownloadState",
         {{"none", 0}, {"downloading", 1}, {"error", 2}, {"done", 3}});
}

DownloadState ToState(int32_t v) {
    // 3 passes and 4 throws. An unchecked cast could store a state that the scheduler neither
    // counts as running nor ever starts.
    if (v < 0 || v > 3) throw std::invalid_argument("DownloadState: no state " + std::to_string(v));
    return static_cast<DownloadState>(v);
}

void RegisterHandlers(LuaEnv& env) {
    // Reading state yields the enum, but writing takes a plain number so that it can be
    // range-checked first.
    Class<IDownloadHandler>(env, "Velmont.Download.IDownloadHandler")
        .Property("info", &IDownloadHandler::info, &IDownloadHandler::set_info)
        .Property("state", &IDownloadHandler::state, [](IDownloadHandler& self, int32_t v) { self.set_state(ToState(v)); })
        .Getter("progress", &IDownloadHandler::progress)
        .Method("Start", &IDownloadHandler::Start)
        .Method("Cancel", &IDownloadHandler::Cancel);
    // Both handler kinds are created without a DownloadInfo; a script that drives one by itself
    // has to set info before it calls Start.
    Class<WebRequestHandler>(env, "Velmont.Download.WebRequestHandler")
        .Base<IDownloadHandler>()
        .Constructor([]() { return std::make_shared<WebRequestHandler>(); });
    Class<HttpWebRequestHandler>(env, "Velmont.Download.HttpWebRequestHandler")
        .Base<IDownloadHandler>()
        .Constructor([]() { return std::make_shared<HttpWebRequestHandler>(); });
}

void RegisterOperation(LuaEnv& env) {
    // Start is a template, so the lambda settles its type: operations made by scripts use
    // WebRequestHandler. Reading isDone or keepWaiting is a poll with effects, which may start a
    // download or raise completed, while progress only returns what was last measured.
    Class<Op>(env, "Velmont.Download.DownloadAsyncOperation")
        .Static("Start", [](const Op::Files& files, int32_t parallelCount) { return Op::Start(files, parallelCount); })
        .Static("StartSingle",
                [](std::shared_ptr<DownloadInfo> file) {
                    // Checked here so that the message names StartSingle; the shared path would
                    // report a null file under the name Start.
                    if (!file) throw std::invalid_argument("DownloadAsyncOperation.StartSingle: file is null");
                    return Op::StartSingle(std::move(file));
                })
        .Getter("isDone", &Op::isDone)
        .Getter("keepWaiting", &Op::keepWaiting)
        .Getter("progress", &Op::progress)
        .Getter("downloadHandles", &Op::downloadHandles)
        // Adding goes through the operation, which raises the event at once when it is done.
        .Event("completed", &Op::completed, &Op::add_completed)
        .Method("Cancel", &Op::Cancel);
}

void RegisterUrlFetch(LuaEnv& env) {
    Class<WebReuqest>(env, "WebReuqest")
        .Base<Engine::Behaviour>()
        .Field("urlText", &WebReuqest::urlText)
        .Method("StartRequestUrl", &WebReuqest::StartRequestUrl);
    RegisterComponentType<WebReuqest>(env);
}

}  // namespace

void RegisterDownloadBindings(LuaEnv& env) {
    // The scene bindings have to be there first, because WebReuqest names Engine::Behaviour as its
    // base.
    Require(env, &RegisterEngineSceneBindings);
    RegisterInfo(env);
    RegisterHandlers(env);
    RegisterOperation(env);
    RegisterUrlFetch(env);
}
