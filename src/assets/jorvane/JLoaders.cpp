#include "assets/jorvane/JLoaders.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "assets/JorvaneAndroidPlugin.h"
#include "assets/jorvane/JResourceModule.h"
#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/web/WebRequest.h"
#include "platform/engine/ResetRegistry.h"

namespace Jorvane {

namespace {
using Engine::Application;
using Engine::PlatformKind;

void Start(Engine::Routine routine) { JResourceModule::Instance()->StartRoutine(std::move(routine)); }

std::shared_ptr<Engine::Object> BytesObject(const std::string& name, std::string bytes) {
    return std::make_shared<Engine::TextFile>(name, std::move(bytes));
}

// A file:// or packaged jar: URL read directly; none when it is neither or cannot be read.
std::optional<std::string> ReadLocal(const std::string& url) {
    if (url.rfind("jar:", 0) == 0) {
        const auto at = url.find("!/assets/");
        if (at == std::string::npos) return std::nullopt;
        return JorvaneAndroidPlugin::GetAssetBytes(url.substr(at + 9));
    }
    std::string path = url.substr(7);
    if (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
    try {
        return JResourceModule::ReadAllBytes(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct MainBundleState {
    bool loaded = false;
    std::shared_ptr<Engine::AssetBundle> bundle;
    std::shared_ptr<Engine::AssetBundleManifest> manifest;
};
MainBundleState& Main() {
    static auto* m = new MainBundleState;
    return *m;
}
}  // namespace

// ---- JWWWLoader

std::shared_ptr<JWWWLoader> JWWWLoader::Load(const std::string& url, const Callback& callback) {
    return AutoNew<JWWWLoader>(url, callback);
}

void JWWWLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Bytes.clear();
    Start(Run(std::static_pointer_cast<JWWWLoader>(shared_from_this())));
}

Engine::Routine JWWWLoader::Run(std::shared_ptr<JWWWLoader> self) {
    const std::string url = self->Url;
    if (url.rfind("file://", 0) == 0 || url.rfind("jar:", 0) == 0) {
        co_await Engine::NextFrame{};
        auto bytes = ReadLocal(url);
        if (!bytes) LogUtil::Error("[JWWWLoader]Error: {0}", {url});
        self->OnFinish(bytes ? BytesObject(url, *bytes) : nullptr);
        co_return;
    }
    std::shared_ptr<Engine::Web::WebRequest> request;
    try {
        request = Engine::Web::WebRequest::Get(url);
        self->_request = request;
        auto op = request->SendWebRequest();
        while (!request->isDone()) {
            self->SetProgress(request->downloadProgress());
            co_await Engine::NextFrame{};
        }
    } catch (const std::exception& e) {
        LogUtil::Error("[JWWWLoader]Error: {0} {1}", {url, std::string(e.what())});
        self->OnFinish(nullptr);
        co_return;
    }
    if (request->result() != Engine::Web::WebRequestResult::Success) {
        LogUtil::Error("[JWWWLoader]Error: {0} {1}", {url, request->error()});
        self->OnFinish(nullptr);
        co_return;
    }
    const auto& data = request->downloadHandler->data();
    self->OnFinish(BytesObject(url, std::string(data.begin(), data.end())));
}

void JWWWLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (auto t = std::dynamic_pointer_cast<Engine::TextFile>(result)) Bytes = t->bytes();
    AbstractResourceLoader::OnFinish(std::move(result));
}

void JWWWLoader::DoDispose() {
    if (auto r = std::static_pointer_cast<Engine::Web::WebRequest>(_request)) r->Dispose();
    _request.reset();
}

// ---- JBytesLoader

std::shared_ptr<JBytesLoader> JBytesLoader::Load(const std::string& path, LoaderMode mode) {
    return AutoNew<JBytesLoader>(path, nullptr, false, mode);
}

void JBytesLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Bytes.clear();
    Mode = mode;
    Start(Run(std::static_pointer_cast<JBytesLoader>(shared_from_this())));
}

Engine::Routine JBytesLoader::Run(std::shared_ptr<JBytesLoader> self) {
    const std::string url = self->Url;
    std::string full;
    const auto where = JResourceModule::GetResourceFullPath(url, self->Mode == LoaderMode::Async, full);
    if (where == GetResourceFullPathType::Invalid) {
        if (Application::isDebugBuild()) LogUtil::Error("[JBytesLoader]Error Path: {0}", {url});
        self->OnFinish(nullptr);
        co_return;
    }
    if (self->Mode == LoaderMode::Sync) {
        std::optional<std::string> bytes;
        try {
            if (where == GetResourceFullPathType::InDocument) {
                bytes = JResourceModule::ReadAllBytes(full);
            } else if (Application::isEditor() || Application::platform() == PlatformKind::Windows) {
                bytes = JResourceModule::ReadAllBytes(JResourceModule::ProductPathWithoutFileProtocol + url);
            } else {
                bytes = JResourceModule::LoadSyncFromStreamingAssets(url);
            }
        } catch (const std::exception& e) {
            LogUtil::Error("[JBytesLoader]{0}", {std::string(e.what())});
        }
        if (bytes) self->Bytes = *bytes;
        self->OnFinish(bytes ? BytesObject(url, std::move(*bytes)) : nullptr);
        co_return;
    }
    self->_www = JWWWLoader::Load(full);
    while (!self->_www->IsCompleted) {
        self->SetProgress(self->_www->Progress());
        co_await Engine::NextFrame{};
    }
    if (self->IsDisposed) co_return;
    if (self->_www->IsError) {
        LogUtil::Error("[HotBytesLoader]Error Load WWW: {0}", {full});
        self->OnFinish(nullptr);
        co_return;
    }
    self->Bytes = self->_www->Bytes;
    self->OnFinish(BytesObject(url, self->Bytes));
}

void JBytesLoader::DoDispose() {
    if (_www) _www->Release();
    _www.reset();
}

// ---- JAssetBundleLoader

Engine::Event<const std::string&> JAssetBundleLoader::NewAssetBundleLoaderEvent;
Engine::Event<const std::string&> JAssetBundleLoader::AssetBundlerLoaderErrorEvent;
std::function<std::string(const std::string&, std::string)> JAssetBundleLoader::BundleBytesFilter;

std::shared_ptr<Engine::AssetBundle> JAssetBundleLoader::MainBundle() { return Main().bundle; }
std::shared_ptr<Engine::AssetBundleManifest> JAssetBundleLoader::Manifest() { return Main().manifest; }

void JAssetBundleLoader::ResetForTests() {
    Main() = MainBundleState{};
    BundleBytesFilter = nullptr;
}

std::shared_ptr<JAssetBundleLoader> JAssetBundleLoader::Load(const std::string& url, const Callback& callback,
                                                             LoaderMode mode) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    Callback passOn;
    if (callback)
        passOn = [callback](bool ok, std::shared_ptr<Engine::Object> r) {
            callback(ok, std::dynamic_pointer_cast<Engine::AssetBundle>(r));
        };
    return AutoNew<JAssetBundleLoader>(lower, passOn, false, mode);
}

namespace {
std::optional<std::string> BytesOf(const std::string& rel) {
    std::string full;
    if (JResourceModule::GetResourceFullPath(rel, false, full, false) == GetResourceFullPathType::Invalid)
        return std::nullopt;
    try {
        if (Application::platform() == PlatformKind::Android && full.find("!/assets/") != std::string::npos)
            return JResourceModule::LoadSyncFromStreamingAssets(rel);
        return JResourceModule::ReadAllBytes(full);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

void JAssetBundleLoader::Init(const std::string& url, LoaderMode mode) {
    auto& m = Main();
    if (!m.loaded) {
        m.loaded = true;
        const std::string rel = JResourceModule::BundlesPathRelative + JResourceModule::BuildPlatformName();
        if (auto bytes = BytesOf(rel)) {
            std::string data = BundleBytesFilter ? BundleBytesFilter(rel, std::move(*bytes)) : std::move(*bytes);
            m.bundle = Engine::AssetBundle::OpenMemory(data, rel);
        }
        if (m.bundle)
            m.manifest = std::dynamic_pointer_cast<Engine::AssetBundleManifest>(
                m.bundle->LoadAsset("AssetBundleManifest", "AssetBundleManifest"));
        LogUtil::Assert(m.bundle != nullptr, "");
        LogUtil::Assert(m.manifest != nullptr, "");
    }
    AbstractResourceLoader::Init(url, mode);
    Mode = mode;
    NewAssetBundleLoaderEvent.Invoke(url);
    JResourceModule::LogRequest("AssetBundle", url);
    Start(Run(std::static_pointer_cast<JAssetBundleLoader>(shared_from_this())));
}

Engine::Routine JAssetBundleLoader::Run(std::shared_ptr<JAssetBundleLoader> self) {
    const std::string url = self->Url;
    // No main bundle or manifest: nothing can be resolved.
    auto manifest = Main().manifest;
    if (!manifest) {
        LogUtil::Error("[AssetBundleLoader]No bundle manifest: {0}", {url});
        self->OnFinish(nullptr);
        co_return;
    }
    (void)manifest->GetAllDependencies(url);  // dependencies are not fetched
    const std::string rel = JResourceModule::BundlesPathRelative + url;
    auto bytesLoader = JBytesLoader::Load(rel, self->Mode);
    while (!bytesLoader->IsCompleted) {
        co_await Engine::NextFrame{};
        if (self->IsDisposed) {
            bytesLoader->Release();
            co_return;
        }
    }
    if (bytesLoader->IsError) {
        AssetBundlerLoaderErrorEvent.Invoke(url);
        LogUtil::Error("[AssetBundleLoader]Error Load Bytes AssetBundle: {0}", {url});
        bytesLoader->Release();
        self->OnFinish(nullptr);
        co_return;
    }
    self->SetProgress(0.5f);
    std::string bytes = bytesLoader->Bytes;
    bytesLoader->Release();
    if (BundleBytesFilter) bytes = BundleBytesFilter(rel, std::move(bytes));
    std::shared_ptr<Engine::AssetBundle> bundle;
    if (self->Mode == LoaderMode::Sync) {
        bundle = Engine::AssetBundle::OpenMemory(bytes, rel);
    } else {
        auto op = Engine::AssetBundle::OpenMemoryAsync(bytes, rel);
        while (!op->isDone()) {
            self->SetProgress(0.5f + op->progress() / 2);
            co_await Engine::NextFrame{};
        }
        bundle = op->assetBundle();
    }
    self->SetProgress(1);
    if (!bundle) LogUtil::Error("[AssetBundleLoader]No bundle: {0}", {url});
    self->OnFinish(bundle);
}

void JAssetBundleLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (IsDisposed) return;
    AbstractResourceLoader::OnFinish(std::move(result));
    Release();
}

void JAssetBundleLoader::Release() {
    if (Application::isEditor() && Url.find("Arial") != std::string::npos)
        LogUtil::Error("要释放Arial字体！！错啦！！builtinextra:{0}", {Url});
    AbstractResourceLoader::Release();
}

std::shared_ptr<Engine::AssetBundle> JAssetBundleLoader::Bundle() const {
    return std::dynamic_pointer_cast<Engine::AssetBundle>(ResultObject);
}

void JAssetBundleLoader::DoDispose() {
    // The bundle stays open; only the loader lets go of it.
    ResultObject.reset();
}

// ---- JAssetFileLoader

std::shared_ptr<JAssetFileLoader> JAssetFileLoader::Load(const std::string& path, const Callback& callback,
                                                         LoaderMode mode) {
    return AutoNew<JAssetFileLoader>(path, callback, false, mode);
}

float JAssetFileLoader::Progress() const { return _bundleLoader ? _bundleLoader->Progress() : 0; }

void JAssetFileLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Start(Run(std::static_pointer_cast<JAssetFileLoader>(shared_from_this())));
}

Engine::Routine JAssetFileLoader::Run(std::shared_ptr<JAssetFileLoader> self) {
    co_await Engine::NextFrame{};
    const std::string path = self->Url;
    const auto& config = AppConfig::Instance();
    if (config.isLoadAssetBundle) {
        JResourceModule::LogLoadTime("AssetFileBridge", path, self->InitTiming);
        LogUtil::Error("Asset is NULL: {0}", {path});
        self->OnFinish(nullptr);
        co_return;
    }
    if (Application::isEditor() && config.isEditorLoadAsset) {
        self->OnFinish(nullptr);
        co_return;
    }
    std::string stem = path;
    if (auto dot = stem.rfind('.'); dot != std::string::npos && stem.find('/', dot) == std::string::npos)
        stem.erase(dot);
    auto obj = Engine::Resources::Load(stem);
    if (!obj) LogUtil::Error("Asset is NULL(from Resources Folder): {0}", {path});
    self->OnFinish(obj);
}

void JAssetFileLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (IsDisposed) return;
    AbstractResourceLoader::OnFinish(std::move(result));
    Release();
}

void JAssetFileLoader::DoDispose() {
    if (_bundleLoader) _bundleLoader->Release();
    _bundleLoader.reset();
    if (ResultObject) Engine::Resources::UnloadAsset(ResultObject);
    ResultObject.reset();
}

// ---- JSpriteAtlasLoader

std::shared_ptr<JSpriteAtlasLoader> JSpriteAtlasLoader::Load(const std::string& path, const std::string& spriteName,
                                                             const Callback& callback) {
    Callback passOn;
    if (callback) passOn = [callback](bool ok, std::shared_ptr<Engine::Object>) { callback(false, nullptr); };
    (void)spriteName;
    return AutoNew<JSpriteAtlasLoader>(path, passOn);
}

float JSpriteAtlasLoader::Progress() const { return _fileLoader ? _fileLoader->Progress() : 0; }

void JSpriteAtlasLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Path = url;
    std::weak_ptr<AbstractResourceLoader> weak = shared_from_this();
    _fileLoader = JAssetFileLoader::Load(url, [weak](bool, std::shared_ptr<Engine::Object> result) {
        if (auto self = weak.lock()) self->OnFinish(std::move(result));
    });
}

std::shared_ptr<Engine::SpriteAtlas> JSpriteAtlasLoader::Asset() const {
    return std::dynamic_pointer_cast<Engine::SpriteAtlas>(ResultObject);
}

void JSpriteAtlasLoader::DoDispose() {
    if (_fileLoader) _fileLoader->Release();
    _fileLoader.reset();
}

}  // namespace Jorvane

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Jorvane::JAssetBundleLoader", Engine::ResetRegistry::Stage::System, &Jorvane::JAssetBundleLoader::ResetForTests);
}  // namespace
