#pragma once
// The framework's loader kinds: a file's bytes, a web resource, an engine bundle, an asset
// from the built-in resources folder and a sprite atlas. Each runs a routine on the module
// component and finishes through OnFinish.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/jorvane/AbstractResourceLoader.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Event.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SpriteAtlasRequests.h"

namespace Jorvane {

// A web resource (http and https through the engine's web requests; file:// and the
// packaged jar: URLs are read directly, one frame later). The result is an Engine::TextFile.
class JWWWLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JWWWLoader";
    const char* KindName() const override { return Kind; }
    static std::shared_ptr<JWWWLoader> Load(const std::string& url, const Callback& callback = nullptr);
    void Init(const std::string& url, LoaderMode mode) override;
    void OnFinish(std::shared_ptr<Engine::Object> result) override;
    void DoDispose() override;
    // The body received, empty until done.
    std::string Bytes;

private:
    static Engine::Routine Run(std::shared_ptr<JWWWLoader> self);
    std::shared_ptr<void> _request;
};

// A file's bytes from the writable or the packaged root (JResourceModule paths).
class JBytesLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JBytesLoader";
    const char* KindName() const override { return Kind; }
    static std::shared_ptr<JBytesLoader> Load(const std::string& path, LoaderMode mode);
    void Init(const std::string& url, LoaderMode mode) override;
    void DoDispose() override;
    std::string Bytes;
    LoaderMode Mode = LoaderMode::Async;

private:
    static Engine::Routine Run(std::shared_ptr<JBytesLoader> self);
    std::shared_ptr<JWWWLoader> _www;
};

class JAssetBundleLoader;

// A bundle loader that another loader waits for. A bundle loader gives back its own reference
// when it finishes, so the holder owns one only when the loader had already finished when it
// was taken; LetGo gives that one back (once).
struct HeldBundle {
    std::shared_ptr<JAssetBundleLoader> loader;
    bool owns = false;
    static HeldBundle Take(const std::string& url, LoaderMode mode);
    void LetGo();
};

// An engine bundle read from bytes, after the bundles it needs (from the main bundle's
// manifest); it gives back its own reference when it finishes.
class JAssetBundleLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JAssetBundleLoader";
    const char* KindName() const override { return Kind; }
    // The url is used in lower case.
    static std::shared_ptr<JAssetBundleLoader> Load(const std::string& url, const Callback& callback = nullptr,
                                                    LoaderMode mode = LoaderMode::Async);
    void Init(const std::string& url, LoaderMode mode) override;
    void OnFinish(std::shared_ptr<Engine::Object> result) override;
    void Release() override;
    void DoDispose() override;
    std::shared_ptr<Engine::AssetBundle> Bundle() const;

    static Engine::Event<const std::string&> NewAssetBundleLoaderEvent;
    static Engine::Event<const std::string&> AssetBundlerLoaderErrorEvent;
    // Applied to the bytes before they are opened: (relative path, bytes) -> bytes.
    static std::function<std::string(const std::string&, std::string)> BundleBytesFilter;
    // The main bundle and its manifest, loaded by the first Init (none when missing).
    static std::shared_ptr<Engine::AssetBundle> MainBundle();
    static std::shared_ptr<Engine::AssetBundleManifest> Manifest();
    static void ResetForTests();

    // A bundle that needs more bundles than this (directly or through others), whose chain
    // of needs is deeper, or that lies on or leads into a cycle of needs is refused.
    static constexpr std::size_t kMaxDependencies = 256;
    static constexpr int kMaxDependencyDepth = 16;
    // The loaders of the bundles it needs, in the manifest's order (empty until its routine
    // has asked for them).
    std::vector<std::shared_ptr<JAssetBundleLoader>> DependencyLoaders() const;

    LoaderMode Mode = LoaderMode::Async;

private:
    static Engine::Routine Run(std::shared_ptr<JAssetBundleLoader> self);
    std::vector<HeldBundle> _dependencies;
};

// An asset: with AppConfig.isLoadAssetBundle (the built-in configuration) from the bundle
// that the bundle manifest (Versions) names for it, through a bundle loader, its name then
// becoming "<name>~<url>"; otherwise from the engine's built-in resources folder. It gives
// back its own reference when it finishes.
class JAssetFileLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JAssetFileLoader";
    const char* KindName() const override { return Kind; }
    static std::shared_ptr<JAssetFileLoader> Load(const std::string& path, const Callback& callback = nullptr,
                                                  LoaderMode mode = LoaderMode::Async);
    float Progress() const override;
    void Init(const std::string& url, LoaderMode mode) override;
    void OnFinish(std::shared_ptr<Engine::Object> result) override;
    void DoDispose() override;
    // Each shared material of the renderer that has a shader gets the shader registered under
    // that shader's name again (a material keeps its shader when none is registered).
    static void RefreshMaterialsShaders(const std::shared_ptr<Engine::Renderer>& renderer);

    LoaderMode Mode = LoaderMode::Async;

private:
    static Engine::Routine Run(std::shared_ptr<JAssetFileLoader> self);
    HeldBundle _bundle;
    bool _fromBundle = false;
};

// A sprite atlas through an asset-file loader of the same path.
class JSpriteAtlasLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JSpriteAtlasLoader";
    const char* KindName() const override { return Kind; }
    // The callback receives the atlas's sprite named spriteName (an Engine::Sprite), or none
    // (false, none) when the atlas did not load or holds no such sprite.
    static std::shared_ptr<JSpriteAtlasLoader> Load(const std::string& path, const std::string& spriteName,
                                                    const Callback& callback = nullptr);
    float Progress() const override;
    void Init(const std::string& url, LoaderMode mode) override;
    void DoDispose() override;
    std::shared_ptr<Engine::SpriteAtlas> Asset() const;
    std::string Path;

private:
    std::shared_ptr<JAssetFileLoader> _fileLoader;
};

}  // namespace Jorvane
