/*
 * Loads web data, file bytes, engine bundles, assets and sprite atlases through loaders that build
 * on one another. An atlas loader waits for an asset loader, which may take a bundle loader, which
 * reads its file through a bytes loader; in asynchronous mode that one reads through the web
 * loader. A failure travels up this chain as a null result. Bundle loaders share one main bundle
 * and manifest, read by the first Init, so the module's resource paths must be set before that.
 * Bundle and asset loaders give back a reference of their own on finishing, which is why a holder
 * must track whether it still owns one.
 */
#include "assets/jorvane/JLoaders.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <optional>

#include "assets/JorvaneAndroidPlugin.h"
#include "assets/Versions.h"
#include "assets/jorvane/JResourceModule.h"
#include "core/AppConfig.h"
#include "core/Utility.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/web/WebRequest.h"
#include "platform/engine/ResetRegistry.h"

namespace Jorvane {

namespace {
using Engine::Application;
using Engine::PlatformKind;

// Routines run on the module component, so starting one creates that component when none is alive.
void Start(Engine::Routine routine) { JResourceModule::Instance()->StartRoutine(std::move(routine)); }

// Wraps raw bytes as an engine object, since loaders pass results on as objects;
// JWWWLoader::OnFinish takes the bytes out again.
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
        // An unreadable file becomes an empty optional here, so JWWWLoader::Run can finish with a
        // null result instead of an exception ending the routine.
        return std::nullopt;
    }
}

// State shared by the bundle loaders. The loaded flag records that reading was tried, not that it
// succeeded, so bundle and manifest may both be null while it is true.
struct MainBundleState {
    bool loaded = false;
    std::shared_ptr<Engine::AssetBundle> bundle;
    std::shared_ptr<Engine::AssetBundleManifest> manifest;
};
MainBundleState& Main() {
    // Allocated once and not freed, so it stays usable while other static objects are destroyed at
    // exit.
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
    // The base Init must come first, because Run reads Url from the loader as soon as it starts.
    Start(Run(std::static_pointer_cast<JWWWLoader>(shared_from_this())));
}

// A static routine that takes the loader as a shared pointer: the coroutine frame keeps its own
// copy, so the loader stays alive across each wait even when its holders have let go.
Engine::Routine JWWWLoader::Run(std::shared_ptr<JWWWLoader> self) {
    const std::string url = self->Url;
    if (url.rfind("file://", 0) == 0 || url.rfind("jar:", 0) == 0) {
        // Without this wait a local read could finish inside Init, before Load has handed the
        // loader to its caller.
        co_await Engine::NextFrame{};
        auto bytes = ReadLocal(url);
        if (!bytes) LogUtil::Error("[JWWWLoader]Error: {0}", {url});
        self->OnFinish(bytes ? BytesObject(url, *bytes) : nullptr);
        co_return;
    }
    std::shared_ptr<Engine::Web::WebRequest> request;
    try {
        request = Engine::Web::WebRequest::Get(url);
        // Stored in the loader so that DoDispose can reach the request; the local pointer keeps
        // the object alive for this routine after DoDispose has reset the member.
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
    // The reference points into the request's handler, which the local request pointer keeps alive
    // until the bytes have been copied.
    const auto& data = request->downloadHandler->data();
    self->OnFinish(BytesObject(url, std::string(data.begin(), data.end())));
}

// Fills Bytes before the base class finishes the loader, so that whoever reacts to completion
// finds them in place. A null result fails the cast and leaves Bytes empty.
void JWWWLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (auto t = std::dynamic_pointer_cast<Engine::TextFile>(result)) Bytes = t->bytes();
    AbstractResourceLoader::OnFinish(std::move(result));
}

void JWWWLoader::DoDispose() {
    // The member is a pointer to void, so this cast is right only while Run stores nothing but a
    // WebRequest in it.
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
    // Mode has to be set before the routine starts, since Run uses it to choose between reading
    // directly and going through a web loader.
    Mode = mode;
    Start(Run(std::static_pointer_cast<JBytesLoader>(shared_from_this())));
}

// Resolves the path first, then either reads the file without suspending (synchronous mode) or
// waits for a JWWWLoader frame by frame (asynchronous mode). Either way Bytes is filled before
// OnFinish is called.
Engine::Routine JBytesLoader::Run(std::shared_ptr<JBytesLoader> self) {
    const std::string url = self->Url;
    std::string full;
    // The asynchronous way needs the protocol, because JWWWLoader chooses its reader by the start
    // of the URL; the synchronous way needs a plain path that can be opened as a file.
    const auto where = JResourceModule::GetResourceFullPath(url, self->Mode == LoaderMode::Async, full);
    if (where == GetResourceFullPathType::Invalid) {
        if (Application::isDebugBuild()) LogUtil::Error("[JBytesLoader]Error Path: {0}", {url});
        self->OnFinish(nullptr);
        co_return;
    }
    if (self->Mode == LoaderMode::Sync) {
        // Stays empty when a read throws. An empty file is different: it gives an optional holding
        // an empty string, so the load still succeeds with a TextFile of no bytes.
        std::optional<std::string> bytes;
        try {
            if (where == GetResourceFullPathType::InDocument) {
                bytes = JResourceModule::ReadAllBytes(full);
            } else if (Application::isEditor() || Application::platform() == PlatformKind::Windows) {
                // InitResourcePath points the product root at the export folder for these
                // platforms, whereas LoadSyncFromStreamingAssets reads from the packaged folder.
                bytes = JResourceModule::ReadAllBytes(JResourceModule::ProductPathWithoutFileProtocol + url);
            } else {
                bytes = JResourceModule::LoadSyncFromStreamingAssets(url);
            }
        } catch (const std::exception& e) {
            LogUtil::Error("[JBytesLoader]{0}", {std::string(e.what())});
        }
        // Copied before the next line moves the string away.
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

// Clearing the loaded flag along with the pointers makes the next Init read the main bundle again;
// the filter goes too, so that it does not affect later loads.
void JAssetBundleLoader::ResetForTests() {
    Main() = MainBundleState{};
    BundleBytesFilter = nullptr;
}

// Lowers the letters of the url before it reaches AutoNew, so "UI/Main.ab" and "ui/main.ab" ask
// for the same bundle. The lambda takes an unsigned char because tolower is undefined for negative
// values other than EOF.
std::shared_ptr<JAssetBundleLoader> JAssetBundleLoader::Load(const std::string& url, const Callback& callback,
                                                             LoaderMode mode) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The caller's callback gets the success flag unchanged, but its object is cast, so it
    // receives either an asset bundle or null.
    Callback passOn;
    if (callback)
        passOn = [callback](bool ok, std::shared_ptr<Engine::Object> r) {
            callback(ok, std::dynamic_pointer_cast<Engine::AssetBundle>(r));
        };
    return AutoNew<JAssetBundleLoader>(lower, passOn, false, mode);
}

namespace {
// Reads a whole file at once for the main bundle, in either load mode. A missing or unreadable
// file gives no value, and the lookup itself logs no "not found" error because its last argument
// is false.
std::optional<std::string> BytesOf(const std::string& rel) {
    std::string full;
    if (JResourceModule::GetResourceFullPath(rel, false, full, false) == GetResourceFullPathType::Invalid)
        return std::nullopt;
    try {
        // A packaged path on Android lies inside the package and cannot be opened as a file, so it
        // goes through the plugin. A copy in the writable folder has no such marker and is read
        // normally below.
        if (Application::platform() == PlatformKind::Android && full.find("!/assets/") != std::string::npos)
            return JResourceModule::LoadSyncFromStreamingAssets(rel);
        return JResourceModule::ReadAllBytes(full);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
}  // namespace

namespace {
constexpr char kBundleMagic[] = "VNBUNDLE";

// Without a filter, bytes that carry the content build's packed-file prefix are read from
// behind it.
std::string Filtered(const std::string& rel, std::string bytes) {
    // A filter replaces the prefix handling altogether: its output is used as it is, so it must
    // return bytes that can be opened.
    if (JAssetBundleLoader::BundleBytesFilter) return JAssetBundleLoader::BundleBytesFilter(rel, std::move(bytes));
    const size_t prefix = static_cast<size_t>(Utility::offsetBundle);
    // Bytes that already start with the magic are left alone. The size test must precede the
    // second compare, which throws when its start lies beyond the end. If the magic is in neither
    // place, the bytes pass through unchanged.
    if (bytes.compare(0, 8, kBundleMagic) != 0 && bytes.size() > prefix && bytes.compare(prefix, 8, kBundleMagic) == 0)
        bytes.erase(0, prefix);
    return bytes;
}

// Walks the needs of a bundle: the height of each bundle's chain, with cycles and chains
// deeper than the bound reported.
class NeedsWalk {
public:
    explicit NeedsWalk(const Engine::AssetBundleManifest& m) : _m(m) {}
    // Returns the first problem found, or none. The memory of visited bundles belongs to the
    // object, so Run makes a new walk for each check.
    std::optional<std::string> Check(const std::string& bundle) {
        Height(bundle, 0);
        return _problem;
    }

private:
    // Returns the longest chain of needs below b, while level counts the steps from the starting
    // bundle. If a needs b and c, and c needs d, the heights are d 0, c 1, b 0 and a 2. Once a
    // problem is recorded the returned heights mean nothing, and the remaining calls return at
    // once.
    int Height(const std::string& b, int level) {
        if (_problem) return 0;
        // The starting bundle is at level 0, so a chain of 16 steps passes and the 17th is
        // refused. This also bounds the recursion.
        if (level > JAssetBundleLoader::kMaxDependencyDepth) {
            _problem = "its needs are chained deeper than " + std::to_string(JAssetBundleLoader::kMaxDependencyDepth);
            return 0;
        }
        auto [it, fresh] = _state.try_emplace(b, State{});
        if (!fresh) {
            // A bundle met again while its own needs are still being walked closes a cycle.
            // Loaders in such a cycle would wait for each other without end.
            if (it->second.onPath) {
                _problem = "its needs run in a cycle through " + b;
                return 0;
            }
            // A bundle measured earlier is not walked again, but it may now sit deeper: with
            // height 7 it is fine at level 9 (16 in all) and refused at level 10 (17).
            if (level + it->second.height > JAssetBundleLoader::kMaxDependencyDepth)
                _problem = "its needs are chained deeper than " + std::to_string(JAssetBundleLoader::kMaxDependencyDepth);
            return it->second.height;
        }
        it->second.onPath = true;
        int h = 0;
        for (const auto& d : _m.Needs(b)) h = std::max(h, 1 + Height(d, level + 1));
        auto& st = _state[b];
        st.onPath = false;
        st.height = h;
        return h;
    }
    struct State {
        bool onPath = false;
        int height = 0;
    };
    const Engine::AssetBundleManifest& _m;
    std::map<std::string, State> _state;
    std::optional<std::string> _problem;
};
}  // namespace

namespace {
// Finds a living bundle that was opened from memory under the same relative path, so that Run can
// reuse it.
std::shared_ptr<Engine::AssetBundle> OpenBundle(const std::string& rel) {
    for (const auto& b : Engine::AssetBundle::AllOpen())
        if (b->IsAlive() && b->filePath() == "memory:" + rel) return b;
    return nullptr;
}
}  // namespace

HeldBundle HeldBundle::Take(const std::string& url, LoaderMode mode) {
    HeldBundle h;
    h.loader = JAssetBundleLoader::Load(url, nullptr, mode);
    // A loader that finished before it was taken will not give this reference back itself.
    h.owns = h.loader->IsCompleted && h.loader->RefCount > 0;
    return h;
}

// Clearing the flag makes a second call do nothing. The loader pointer stays, so its state and
// result can still be read afterwards.
void HeldBundle::LetGo() {
    if (owns && loader) loader->Release();
    owns = false;
}

// The list remains filled after disposal, because letting go of a dependency leaves its loader
// pointer in place.
std::vector<std::shared_ptr<JAssetBundleLoader>> JAssetBundleLoader::DependencyLoaders() const {
    std::vector<std::shared_ptr<JAssetBundleLoader>> out;
    for (const auto& d : _dependencies) out.push_back(d.loader);
    return out;
}

void JAssetBundleLoader::Init(const std::string& url, LoaderMode mode) {
    auto& m = Main();
    if (!m.loaded) {
        // Set before the read, so a missing or broken main bundle is not tried again by each later
        // loader; those finish with null in Run for want of a manifest.
        m.loaded = true;
        // The main bundle is named after its own folder: for the platform name "Windows" the path
        // ends in "Windows/Windows". BundlesPathRelative already ends with a slash.
        const std::string rel = JResourceModule::BundlesPathRelative + JResourceModule::BuildPlatformName();
        if (auto bytes = BytesOf(rel)) {
            m.bundle = Engine::AssetBundle::OpenMemory(Filtered(rel, std::move(*bytes)), rel);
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

// Works in order: check the needs against the manifest, load all needed bundles, then reuse an
// open bundle or read and open the bytes. Each wait before the bytes arrive is followed by a
// disposal check, so an abandoned load stops early.
Engine::Routine JAssetBundleLoader::Run(std::shared_ptr<JAssetBundleLoader> self) {
    const std::string url = self->Url;
    // No main bundle or manifest: nothing can be resolved.
    auto manifest = Main().manifest;
    if (!manifest) {
        LogUtil::Error("[AssetBundleLoader]No bundle manifest: {0}", {url});
        self->OnFinish(nullptr);
        co_return;
    }
    // Checked before any dependency loader is taken, so a refused bundle starts no other loads and
    // has none to give back.
    auto problem = NeedsWalk(*manifest).Check(url);
    auto needs = manifest->GetAllDependencies(url);
    if (!problem && needs.size() > kMaxDependencies)
        problem = "it needs more than " + std::to_string(kMaxDependencies) + " bundles";
    if (problem) {
        AssetBundlerLoaderErrorEvent.Invoke(url);
        LogUtil::Error("[AssetBundleLoader]Refused: {0}, {1}", {url, *problem});
        self->OnFinish(nullptr);
        co_return;
    }
    // All are taken before the first wait, so in asynchronous mode they load side by side rather
    // than one after another.
    for (const auto& need : needs) self->_dependencies.push_back(HeldBundle::Take(need, self->Mode));
    // The index moves on only past a completed loader; otherwise the same one is tested again next
    // frame. A failed dependency is logged but counts as completed, so this bundle is still
    // opened.
    for (size_t i = 0; i < self->_dependencies.size();) {
        if (self->_dependencies[i].loader->IsCompleted) {
            if (self->_dependencies[i].loader->IsError)
                LogUtil::Error("[AssetBundleLoader]Error Load Dependency: {0}, needed by {1}",
                               {self->_dependencies[i].loader->Url, url});
            ++i;
            continue;
        }
        co_await Engine::NextFrame{};
        if (self->IsDisposed) co_return;
    }
    const std::string rel = JResourceModule::BundlesPathRelative + url;
    // Disposed loaders leave their bundles open: a later loader of the same bundle takes it
    // instead of failing to open it a second time.
    if (auto open = OpenBundle(rel)) {
        self->SetProgress(1);
        self->OnFinish(open);
        co_return;
    }
    // This routine owns the bytes loader, which does not release itself, so each way out from here
    // on has to release it once.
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
    // Copied before the release, after which this routine no longer has a claim on the loader.
    std::string bytes = bytesLoader->Bytes;
    bytesLoader->Release();
    bytes = Filtered(rel, std::move(bytes));
    std::shared_ptr<Engine::AssetBundle> bundle;
    if (self->Mode == LoaderMode::Sync) {
        bundle = Engine::AssetBundle::OpenMemory(bytes, rel);
    } else {
        auto op = Engine::AssetBundle::OpenMemoryAsync(bytes, rel);
        while (!op->isDone()) {
            // Reading the bytes counts as the first half and opening as the second: an opening
            // progress of 0.6 shows as 0.8.
            self->SetProgress(0.5f + op->progress() / 2);
            co_await Engine::NextFrame{};
        }
        bundle = op->assetBundle();
    }
    self->SetProgress(1);
    if (!bundle) LogUtil::Error("[AssetBundleLoader]No bundle: {0}", {url});
    self->OnFinish(bundle);
}

// The base class takes the result before Release, since releasing can lead to DoDispose, which
// drops ResultObject. A routine that ends after disposal is stopped by the first test and gives
// back nothing twice.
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
    // Releases just those dependencies that had already finished when they were taken; the others
    // gave back their reference in their own OnFinish.
    for (auto& d : _dependencies) d.LetGo();
}

// ---- JAssetFileLoader

std::shared_ptr<JAssetFileLoader> JAssetFileLoader::Load(const std::string& path, const Callback& callback,
                                                         LoaderMode mode) {
    return AutoNew<JAssetFileLoader>(path, callback, false, mode);
}

// Passes on the bundle loader's progress. It is 0 until a bundle has been taken, and stays 0 for
// assets from the resources folder.
float JAssetFileLoader::Progress() const { return _bundle.loader ? _bundle.loader->Progress() : 0; }

void JAssetFileLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Mode = mode;
    _fromBundle = false;
    Start(Run(std::static_pointer_cast<JAssetFileLoader>(shared_from_this())));
}

// Waits one frame in both modes, then loads from a bundle or from the resources folder as the
// configuration says. Even with a synchronous bundle load the asset is therefore not ready when
// Load returns.
Engine::Routine JAssetFileLoader::Run(std::shared_ptr<JAssetFileLoader> self) {
    co_await Engine::NextFrame{};
    const std::string path = self->Url;
    const auto& config = AppConfig::Instance();
    if (config.isLoadAssetBundle) {
        // Versions is asked with the full asset path, so "UI/a.png" is looked up as
        // "Assets/UI/a.png" and a path that already has the prefix is kept.
        const std::string assetPath = path.rfind("Assets/", 0) == 0 ? path : "Assets/" + path;
        std::vector<std::string> bundles;
        std::shared_ptr<Engine::Object> obj;
        if (Versions::GetDependencies(assetPath, bundles) && !bundles.empty()) {
            // Only the first bundle in the list is taken here, and the asset is read from it. The
            // bundles it needs are loaded by the bundle loader from the main manifest.
            self->_bundle = HeldBundle::Take(bundles[0], self->Mode);
            while (!self->_bundle.loader->IsCompleted) {
                co_await Engine::NextFrame{};
                if (self->IsDisposed) co_return;
            }
            auto bundle = self->_bundle.loader->Bundle();
            if (bundle && bundle->IsAlive()) obj = bundle->LoadAsset(assetPath);
        }
        JResourceModule::LogLoadTime("AssetFileBridge", path, self->InitTiming);
        // One exit for several cases: no bundle is listed for the path, the bundle failed or is no
        // longer alive, or it does not hold the asset.
        if (!obj) {
            LogUtil::Error("Asset is NULL: {0}", {path});
            self->OnFinish(nullptr);
            co_return;
        }
        // A bundle gives the same object each time: it is named once.
        const std::string suffix = "~" + path;
        const std::string& name = obj->name();
        // For the path "UI/a.png" an object "a" becomes "a~UI/a.png". On the next load the name
        // already ends with that suffix and is left alone; the size test keeps the subtraction
        // from wrapping round.
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            obj->SetName(name + suffix);
        // Must be set before OnFinish, which releases the loader: DoDispose reads it to decide
        // whether the object may be unloaded.
        self->_fromBundle = true;
        self->OnFinish(obj);
        co_return;
    }
    if (Application::isEditor() && config.isEditorLoadAsset) {
        self->OnFinish(nullptr);
        co_return;
    }
    std::string stem = path;
    // Resources are looked up without their extension, so "ui/a.png" becomes "ui/a". A dot in a
    // folder name does not count: "ui.v2/a" has a slash after its last dot and stays whole.
    if (auto dot = stem.rfind('.'); dot != std::string::npos && stem.find('/', dot) == std::string::npos)
        stem.erase(dot);
    auto obj = Engine::Resources::Load(stem);
    if (!obj) LogUtil::Error("Asset is NULL(from Resources Folder): {0}", {path});
    self->OnFinish(obj);
}

// After disposal the result is dropped. Otherwise the base class stores it first, and then the
// loader gives back its own reference.
void JAssetFileLoader::OnFinish(std::shared_ptr<Engine::Object> result) {
    if (IsDisposed) return;
    AbstractResourceLoader::OnFinish(std::move(result));
    Release();
}

void JAssetFileLoader::DoDispose() {
    _bundle.LetGo();
    // An object from a bundle belongs to that bundle, which stays open and may hand it to others,
    // so only objects from the resources folder are unloaded.
    if (ResultObject && !_fromBundle) Engine::Resources::UnloadAsset(ResultObject);
    ResultObject.reset();
}

void JAssetFileLoader::RefreshMaterialsShaders(const std::shared_ptr<Engine::Renderer>& renderer) {
    if (!renderer) return;
    // The stand-in's renderers share one material.
    const auto& material = renderer->baseMaterial();
    // Without a shader there is no name to look up.
    if (!material || !material->shader()) return;
    if (auto found = Engine::ShaderProgram::Find(material->shader()->name())) material->SetShader(std::move(found));
}

// ---- JSpriteAtlasLoader

std::shared_ptr<JSpriteAtlasLoader> JSpriteAtlasLoader::Load(const std::string& path, const std::string& spriteName,
                                                             const Callback& callback) {
    // The sprite name lives in this wrapper, while the loader's own result stays the whole atlas.
    // The incoming flag is ignored, because finding the sprite decides success.
    Callback passOn;
    if (callback)
        passOn = [callback, spriteName](bool, std::shared_ptr<Engine::Object> result) {
            auto atlas = std::dynamic_pointer_cast<Engine::SpriteAtlas>(result);
            auto sprite = atlas ? atlas->FindSprite(spriteName) : nullptr;
            callback(sprite != nullptr, sprite);
        };
    return AutoNew<JSpriteAtlasLoader>(path, passOn);
}

float JSpriteAtlasLoader::Progress() const { return _fileLoader ? _fileLoader->Progress() : 0; }

void JSpriteAtlasLoader::Init(const std::string& url, LoaderMode mode) {
    AbstractResourceLoader::Init(url, mode);
    Path = url;
    // The file loader keeps this callback and this loader keeps the file loader, so a strong
    // pointer here would tie the two into a cycle. If the atlas loader is gone when the asset
    // arrives, nothing happens.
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
// Constructing this static object registers the reset of the shared main bundle state and the
// filter at program start.
const Engine::ResetRegistry::Join kResetJoin0("Jorvane::JAssetBundleLoader", Engine::ResetRegistry::Stage::System, &Jorvane::JAssetBundleLoader::ResetForTests);
}  // namespace
