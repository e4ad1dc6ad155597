#pragma once
// The resource framework's loaders: one per kind and URL, counted by reference, disposed of
// at the first collection after the last reference went. Main thread only; loaders are
// shared, so one a script still holds after its disposal stays a valid (disposed) value.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetEntities.h"
#include "core/log/LogUtil.h"
#include "platform/engine/Object.h"

namespace Jorvane {

using ::LoaderMode;  // shared with the preload records

class AbstractResourceLoader : public std::enable_shared_from_this<AbstractResourceLoader> {
public:
    using Callback = std::function<void(bool isOk, std::shared_ptr<Engine::Object> result)>;
    using Ptr = std::shared_ptr<AbstractResourceLoader>;

    virtual ~AbstractResourceLoader() = default;
    // The kind's name ("JBytesLoader", ...), the key of its cache map.
    virtual const char* KindName() const = 0;

    std::vector<Callback> AfterFinishedCallbacks;
    std::shared_ptr<Engine::Object> ResultObject;
    bool IsCompleted = false;
    bool IsError = false;
    bool IsForceNew = false;
    bool IsReadyDisposed = false;
    bool IsDisposed = false;
    std::function<void()> DisposeEvent;
    float InitTiming = -1;
    float FinishTiming = -1;
    int RefCount = 0;
    std::string Url;
    std::function<void(const std::string&)> SetDescEvent;

    bool IsSuccess() const { return IsCompleted && !IsError; }
    std::shared_ptr<Engine::Object> AsyncResult() const { return ResultObject; }
    virtual float Progress() const { return _progress; }
    virtual void SetProgress(float p) { _progress = p; }
    const std::string& Desc() const { return _desc; }
    void SetDesc(std::string d);

    virtual void Revive();
    virtual void Init(const std::string& url, LoaderMode mode);
    virtual void OnFinish(std::shared_ptr<Engine::Object> result);
    void Release(bool gcNow);
    virtual void Release();
    virtual void OnReadyDisposed() {}
    virtual void DoDispose() {}
    void ForceDispose();

    // Calls at once when completed (warning "Null ResultAsset {0}" for no result), otherwise
    // after OnFinish; nothing for no callback.
    void AddCallback(const Callback& callback);

    // The cached T of url (one more reference), or a new one (forced: never cached).
    template <class T>
    static std::shared_ptr<T> AutoNew(const std::string& url, const Callback& callback = nullptr,
                                      bool forceCreateNew = false, LoaderMode mode = LoaderMode::Async) {
        if (url.empty()) LogUtil::Error("[{0}:AutoNew]url为空", {T::Kind});
        std::shared_ptr<T> loader;
        bool fresh = false;
        if (forceCreateNew) {
            loader = std::make_shared<T>();
            fresh = true;
        } else {
            auto& map = Pool()[T::Kind];
            if (auto it = map.find(url); it != map.end()) {
                loader = std::static_pointer_cast<T>(it->second);
            } else {
                loader = std::make_shared<T>();
                map[url] = loader;
                fresh = true;
            }
        }
        if (!fresh) {
            if (loader->RefCount < 0) LogUtil::Error("Error RefCount!");
            else ++loader->RefCount;
        } else {
            loader->IsForceNew = forceCreateNew;
            loader->RefCount = 1;
            loader->Init(url, mode);
        }
        // Only a loader taken from the cache is revived: a new one that finished and released
        // itself inside Init stays queued.
        if (auto it = UnUsesLoaders().find(loader); !fresh && it != UnUsesLoaders().end()) {
            UnUsesLoaders().erase(it);
            loader->Revive();
        }
        loader->AddCallback(callback);
        return loader;
    }

    // ---- statics
    static std::map<std::string, std::map<std::string, Ptr>>& Pool();
    // Loaders released to zero, with the game time at which that happened.
    static std::map<Ptr, float>& UnUsesLoaders();
    static float& _lastGcTime();
    static constexpr float LoaderDisposeTime = 0;
    // 1 s in the editor, 5 s in a debug build, 10 s otherwise.
    static float GcIntervalTime();
    // Runs a collection when none ran yet or the interval has passed (every frame).
    static void CheckGcCollect();
    // Disposes of every unused loader, the last collected first.
    static void DoGarbageCollect();
    static void ResetForTests();

protected:
    void Dispose();

private:
    float _progress = 0;
    std::string _desc;
};

}  // namespace Jorvane
