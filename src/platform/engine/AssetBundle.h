#pragma once
// The engine's asset bundles: files that hold named assets of a kind, opened from a byte
// offset, whose assets are loaded by name and type and unloaded with the bundle.
//
// File layout from the offset on (all integers little-endian):
//   magic    8 bytes "VNBUNDLE"
//   version  u32, 1
//   count    u32, number of entries
//   entries  count times: u32 name length, name (UTF-8), u32 kind length, kind,
//            u64 data length, data
// Names are unique within a bundle. The kind names the object an entry becomes (see
// RegisterKind; "TextFile" and "SpriteAtlas" are built in). A file that is cut short, has
// lengths running past its end, a duplicate name or bytes after the last entry is no bundle.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Object.h"

namespace Engine {

// Bytes or text kept as an asset.
class TextFile final : public Object {
public:
    TextFile(std::string name, std::string bytes) : Object(std::move(name)), _bytes(std::move(bytes)) {}
    const std::string& bytes() const { return _bytes; }
    const std::string& text() const { return _bytes; }

private:
    std::string _bytes;
};

class AssetBundle;

// The dependencies of the bundles of a build. Its entry kind is "AssetBundleManifest"; the
// data is one line per bundle: the name, then the names of the bundles it needs.
class AssetBundleManifest final : public Object {
public:
    explicit AssetBundleManifest(std::string name) : Object(std::move(name)) {}
    static std::shared_ptr<AssetBundleManifest> Parse(const std::string& name, const std::string& text);
    std::vector<std::string> GetAllAssetBundles() const;
    // The bundles it needs, directly or through others, each once.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    // The bundles named on its own line (empty for a bundle it does not list).
    const std::vector<std::string>& Needs(const std::string& bundle) const;

private:
    std::map<std::string, std::vector<std::string>> _dependencies;
};

// A bundle opening that finishes in a later frame.
class AssetBundleOpenRequest final : public AsyncOperation {
public:
    AssetBundleOpenRequest(std::shared_ptr<AssetBundle> bundle, int doneFrame)
        : _bundle(std::move(bundle)), _doneFrame(doneFrame) {}
    bool isDone() const override;
    float progress() const override { return isDone() ? 1.0f : 0.0f; }
    // The bundle, none when it could not be opened; reading it early gives the result at once.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return _bundle; }

private:
    std::shared_ptr<AssetBundle> _bundle;
    int _doneFrame;
};

// An asset load that finishes in a later frame.
class AssetBundleRequest final : public AsyncOperation {
public:
    AssetBundleRequest(std::shared_ptr<Object> asset, int doneFrame) : _asset(std::move(asset)), _doneFrame(doneFrame) {}
    bool isDone() const override;
    float progress() const override { return isDone() ? 1.0f : 0.0f; }
    const std::shared_ptr<Object>& asset() const { return _asset; }

private:
    std::shared_ptr<Object> _asset;
    int _doneFrame;
};

class AssetBundle final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    // Makes the object of an entry from its name and data; may return none (no object).
    using Factory = std::function<std::shared_ptr<Object>(const std::string& name, const std::string& data)>;
    // The type that matches every kind.
    static constexpr const char* AnyType = "Object";

    struct Entry {
        std::string kind;
        std::string data;
    };

    AssetBundle(Key, std::string path, uint64_t offset, std::unordered_map<std::string, Entry> entries,
                std::vector<std::string> order);

    // Opens the bundle in the file at byte offset `offset`. crc 0 skips the checksum test;
    // any other value must equal the CRC-32 of the bytes from the offset on. None when the
    // file cannot be read, is no bundle, fails the checksum, or is already open (same file
    // and offset) in a bundle that has not been unloaded; the last two log an error.
    static std::shared_ptr<AssetBundle> OpenFile(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
    // The same, done from the next frame on.
    static std::shared_ptr<AssetBundleOpenRequest> OpenFileAsync(const std::string& path, uint32_t crc = 0,
                                                                      uint64_t offset = 0);

    // A bundle from bytes (from the magic on), known by name: none when they are no bundle or
    // a bundle of that name is open (an error line).
    static std::shared_ptr<AssetBundle> OpenMemory(const std::string& bytes, const std::string& name);
    static std::shared_ptr<AssetBundleOpenRequest> OpenMemoryAsync(const std::string& bytes, const std::string& name);

    // The file the bundle was opened from ("memory:" + name for one opened from bytes).
    const std::string& filePath() const { return _path; }
    bool Contains(const std::string& name) const;
    std::vector<std::string> AssetNames() const;  // in file order

    // The object of the named entry when its kind is `type` (or a kind registered with
    // `type` as a base, or type is AnyType); none otherwise. The object is made once and
    // the same one returned until the bundle is unloaded with its objects.
    // Throws DestroyedObjectError once the bundle has been unloaded.
    std::shared_ptr<Object> LoadAsset(const std::string& name, const std::string& type = AnyType);
    // The same, done from the next frame on.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name, const std::string& type = AnyType);

    // Closes the bundle. With unloadAllLoadedObjects the objects loaded from it are destroyed
    // too; otherwise they stay usable. Unloading twice does nothing.
    void Unload(bool unloadAllLoadedObjects);

    // Every open bundle, in opening order.
    static std::vector<std::shared_ptr<AssetBundle>> AllOpen();
    static void UnloadAll(bool unloadAllObjects);

    // Registers the object maker of a kind; `bases` are the type names it also answers to.
    // Replaces an earlier registration of the kind.
    static void RegisterKind(const std::string& kind, Factory factory, std::vector<std::string> bases = {});

    // Reads the entries of bundle bytes (from the magic on); none when they are no bundle.
    static std::optional<std::vector<std::pair<std::string, Entry>>> Parse(const std::string& bytes);
    // The bytes of a bundle holding the entries in order (the format above).
    static std::string Write(const std::vector<std::pair<std::string, Entry>>& entries);
    // CRC-32 (IEEE) of bytes.
    static uint32_t Crc32(const std::string& bytes);

    // Forgets every open bundle (without destroying objects) and restores the built-in kinds.
    static void ResetForTests();

protected:
    void DestroyNow() override;

private:
    std::string _path;
    uint64_t _offset = 0;
    std::unordered_map<std::string, Entry> _entries;
    std::vector<std::string> _order;
    std::unordered_map<std::string, std::shared_ptr<Object>> _loaded;
};

}  // namespace Engine
