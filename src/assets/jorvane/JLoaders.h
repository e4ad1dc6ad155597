#pragma once
// The framework's loader kinds: a file's bytes, a web resource, an engine bundle, an asset
// from the built-in resources folder and a sprite atlas. Each runs a routine on the module
// component and finishes through OnFinish.
#include <functional>
#include <memory>
#include <string>

#include "assets/jorvane/AbstractResourceLoader.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Event.h"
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

// An engine bundle read from bytes; it gives back its own reference when it finishes.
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

    LoaderMode Mode = LoaderMode::Async;

private:
    static Engine::Routine Run(std::shared_ptr<JAssetBundleLoader> self);
};

// An asset: with AppConfig.isLoadAssetBundle (the built-in configuration) always none,
// otherwise from the engine's built-in resources folder. It gives back its own reference
// when it finishes.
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

private:
    static Engine::Routine Run(std::shared_ptr<JAssetFileLoader> self);
    std::shared_ptr<JAssetBundleLoader> _bundleLoader;
};

// A sprite atlas through an asset-file loader of the same path.
class JSpriteAtlasLoader : public AbstractResourceLoader {
public:
    static constexpr const char* Kind = "JSpriteAtlasLoader";
    const char* KindName() const override { return Kind; }
    // The callback receives the named sprite of the atlas; the stand-in's atlases hold no
    // sprites, so it receives none.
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
