/*
 * Reads and writes a binary container of named assets and turns entries into objects on demand.
 * OpenFile and OpenMemory pass the bytes through Parse and add the bundle to a shared list of open
 * ones, which also serves to refuse a second opening. LoadAsset looks up the entry's kind in a
 * registry of factories, builds the object and caches it until Unload. The async forms do their
 * work immediately and only report completion a frame later. The manifest part reads a text list
 * of which bundle needs which and follows it transitively.
 */
#include "platform/engine/AssetBundle.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace {

constexpr char kMagic[8] = {'V', 'N', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr uint32_t kVersion = 1;

// What the registry knows of an asset kind: how to build it from a name and data, and which other
// type names a request may use for it.
struct Kind {
    AssetBundle::Factory factory;
    std::vector<std::string> bases;
};

// Drops folders and the last extension: "ui/hero.big.png" gives "hero.big". A leading dot isn't an
// extension, so ".config" stays whole.
std::string StemOf(const std::string& name) {
    auto slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::unordered_map<std::string, Kind> BuiltInKinds() {
    std::unordered_map<std::string, Kind> kinds;
    kinds["TextFile"] = {[](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
                              return std::make_shared<TextFile>(StemOf(name), data);
                          },
                          {}};
    // A plain tag or an atlas with its sprites (SpriteAtlas.h); a damaged one loads as none.
    kinds["SpriteAtlas"] = {[](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
                                try {
                                    // Takes the full entry name, where the other built-in kinds
                                    // get only the stem. Only invalid_argument is turned into a
                                    // null result; other exceptions reach the caller of LoadAsset.
                                    return SpriteAtlas::Parse(name, data);
                                } catch (const std::invalid_argument& e) {
                                    PlatformLog::Error(name + ": " + e.what());
                                    return nullptr;
                                }
                            },
                            {}};
    kinds["AssetBundleManifest"] = {[](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
                                        return AssetBundleManifest::Parse(StemOf(name), data);
                                    },
                                    {}};
    kinds["ObjectTemplate"] = {[](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
                                   // A damaged template loads as none.
                                   try {
                                       return ObjectTemplate::Parse(StemOf(name), data);
                                   } catch (const std::invalid_argument& e) {
                                       PlatformLog::Error(name + ": " + e.what());
                                       return nullptr;
                                   }
                               },
                               {}};
    return kinds;
}

std::unordered_map<std::string, Kind>& Kinds() {
    static auto* kinds = new std::unordered_map<std::string, Kind>(BuiltInKinds());
    return *kinds;
}

// Open bundles in opening order (main thread only).
std::vector<std::shared_ptr<AssetBundle>>& Open() {
    // The list owns a reference to each bundle, so an open bundle lives on even when its opener
    // drops the pointer.
    static auto* open = new std::vector<std::shared_ptr<AssetBundle>>;
    return *open;
}

// Equal text is checked first, which also covers names that aren't files. The file system then
// recognizes one file under two spellings or links; an error there counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// A cursor over a byte string it doesn't own, so the string must outlive it. A failed read leaves
// the position unchanged.
class Reader {
public:
    explicit Reader(const std::string& s) : _s(s) {}
    bool Take(size_t n, std::string& out) {
        // Compares with the bytes left instead of adding to _pos, so a huge length can't overflow.
        // _pos never passes the size, so the subtraction can't wrap.
        if (n > _s.size() - _pos) return false;
        out.assign(_s, _pos, n);
        _pos += n;
        return true;
    }
    template <class U>
    bool Int(U& v) {
        if (sizeof(U) > _s.size() - _pos) return false;
        v = 0;
        // Lowest byte first, whatever the machine's own order: 2C 01 00 00 reads as 44 + 256 =
        // 300. PutInt writes the same order. The unsigned char cast keeps bytes above 7F from
        // being sign-extended.
        for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<unsigned char>(_s[_pos + i])) << (8 * i);
        _pos += sizeof(U);
        return true;
    }
    bool AtEnd() const { return _pos == _s.size(); }

private:
    const std::string& _s;
    size_t _pos = 0;
};

template <class U>
void PutInt(std::string& out, U v) {
    for (size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// An empty type or AnyType accepts everything. Bases are compared by name only and not followed
// further, so a kind must list each ancestor it should answer to.
bool IsOfType(const std::string& kind, const std::string& type) {
    if (type.empty() || type == AssetBundle::AnyType || kind == type) return true;
    auto it = Kinds().find(kind);
    return it != Kinds().end() && std::find(it->second.bases.begin(), it->second.bases.end(), type) != it->second.bases.end();
}

}  // namespace

bool AssetBundleOpenRequest::isDone() const { return Time::frameCount() >= _doneFrame; }
bool AssetBundleRequest::isDone() const { return Time::frameCount() >= _doneFrame; }

// The base class is initialized first, so StemOf reads path before it is moved into _path.
AssetBundle::AssetBundle(Key, std::string path, uint64_t offset, std::unordered_map<std::string, Entry> entries,
                         std::vector<std::string> order)
    : Object(StemOf(path)), _path(std::move(path)), _offset(offset), _entries(std::move(entries)), _order(std::move(order)) {}

// The layout is magic, version and count, then for each entry a 4-byte name length and name, a
// 4-byte kind length and kind, an 8-byte data length and data. An empty bundle takes 16 bytes; one
// entry "a.txt" of kind "TextFile" holding "hi" adds 4+5+4+8+8+2 = 31. Any mismatch rejects the
// whole bundle, so no partial list is returned.
std::optional<std::vector<std::pair<std::string, AssetBundle::Entry>>> AssetBundle::Parse(const std::string& bytes) {
    Reader r(bytes);
    std::string magic;
    uint32_t version = 0, count = 0;
    if (!r.Take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    if (!r.Int(version) || version != kVersion || !r.Int(count)) return std::nullopt;
    std::vector<std::pair<std::string, Entry>> entries;
    std::unordered_map<std::string, bool> seen;
    // The count is not used to reserve memory; a count larger than the real content fails at the
    // first missing entry.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLen = 0, kindLen = 0;
        uint64_t dataLen = 0;
        std::string name;
        Entry e;
        if (!r.Int(nameLen) || !r.Take(nameLen, name)) return std::nullopt;
        if (!r.Int(kindLen) || !r.Take(kindLen, e.kind)) return std::nullopt;
        // The size is checked before the cast, since where size_t has 32 bits a larger length
        // would be cut to a small one that seems to fit.
        if (!r.Int(dataLen) || dataLen > bytes.size() || !r.Take(static_cast<size_t>(dataLen), e.data)) return std::nullopt;
        // Names are the lookup keys later, so a repeated one would hide an entry.
        if (!seen.emplace(name, true).second) return std::nullopt;
        entries.emplace_back(std::move(name), std::move(e));
    }
    // Bytes left over after the last entry make the bundle invalid too.
    if (!r.AtEnd()) return std::nullopt;
    return entries;
}

// The mirror of Parse; a change of layout has to be made in both, together with kVersion. Names
// must be unique, as Parse refuses duplicates.
std::string AssetBundle::Write(const std::vector<std::pair<std::string, Entry>>& entries) {
    std::string out(kMagic, sizeof kMagic);
    PutInt<uint32_t>(out, kVersion);
    PutInt<uint32_t>(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, e] : entries) {
        PutInt<uint32_t>(out, static_cast<uint32_t>(name.size()));
        out += name;
        PutInt<uint32_t>(out, static_cast<uint32_t>(e.kind.size()));
        out += e.kind;
        PutInt<uint64_t>(out, e.data.size());
        out += e.data;
    }
    return out;
}

// The common reflected CRC-32, as used by zip: the text "123456789" gives CBF43926 and empty input
// gives 0.
uint32_t AssetBundle::Crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Works out in advance what eight single-bit steps do to each byte value, so the loop
            // below needs one lookup per byte.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::shared_ptr<AssetBundle> AssetBundle::OpenMemory(const std::string& bytes, const std::string& name) {
    // The prefix keeps memory bundles apart from file paths in the open list. The name alone
    // decides whether one is already open; the bytes aren't compared.
    const std::string path = "memory:" + name;
    for (const auto& b : Open()) {
        if (b->_path == path) {
            PlatformLog::Error("The asset bundle '" + name + "' is already loaded.");
            return nullptr;
        }
    }
    auto parsed = Parse(bytes);
    if (!parsed) return nullptr;
    std::unordered_map<std::string, Entry> entries;
    std::vector<std::string> order;
    // The map has no useful order, so the names are kept separately in bundle order for
    // AssetNames.
    for (auto& [n, e] : *parsed) {
        order.push_back(n);
        entries.emplace(n, std::move(e));
    }
    auto bundle = std::make_shared<AssetBundle>(Key{}, path, 0, std::move(entries), std::move(order));
    Open().push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundleOpenRequest> AssetBundle::OpenMemoryAsync(const std::string& bytes, const std::string& name) {
    // The bundle is opened and listed right here; only isDone waits. A request made in frame 41
    // reports done from frame 42.
    return std::make_shared<AssetBundleOpenRequest>(OpenMemory(bytes, name), Time::frameCount() + 1);
}

// The bundle may begin partway into the file: with offset 200 in a 1000-byte file, the last 800
// bytes are checked and parsed, and they must all belong to it. Returns null on every failure, but
// logs only a repeated opening or a CRC mismatch.
std::shared_ptr<AssetBundle> AssetBundle::OpenFile(const std::string& path, uint32_t crc, uint64_t offset) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An offset equal to the size passes here and leaves no bytes, which Parse then rejects.
    if (in.bad() || offset > bytes.size()) return nullptr;
    bytes.erase(0, static_cast<size_t>(offset));

    for (const auto& b : Open()) {
        // The same file at another offset is a different bundle and may be open at the same time.
        if (b->_offset == offset && SameFile(b->_path, path)) {
            PlatformLog::Error("The asset bundle '" + path + "' is already loaded.");
            return nullptr;
        }
    }
    // A crc of 0 means no check. The sum covers only the bytes from offset on.
    if (crc != 0 && Crc32(bytes) != crc) {
        PlatformLog::Error("The asset bundle '" + path + "' failed its CRC check.");
        return nullptr;
    }
    auto parsed = Parse(bytes);
    if (!parsed) return nullptr;
    std::unordered_map<std::string, Entry> entries;
    std::vector<std::string> order;
    for (auto& [name, e] : *parsed) {
        order.push_back(name);
        entries.emplace(name, std::move(e));
    }
    auto bundle = std::make_shared<AssetBundle>(Key{}, path, offset, std::move(entries), std::move(order));
    Open().push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundleOpenRequest> AssetBundle::OpenFileAsync(const std::string& path, uint32_t crc,
                                                                         uint64_t offset) {
    return std::make_shared<AssetBundleOpenRequest>(OpenFile(path, crc, offset), Time::frameCount() + 1);
}

bool AssetBundle::Contains(const std::string& name) const {
    CheckAlive();
    return _entries.count(name) != 0;
}

std::vector<std::string> AssetBundle::AssetNames() const {
    CheckAlive();
    return _order;
}

// Null means a missing name, a kind that doesn't match the type, an unregistered kind or a factory
// that failed. The type is tested before the cache, so a wrong type gives null even for an asset
// already loaded.
std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name, const std::string& type) {
    CheckAlive();
    auto it = _entries.find(name);
    if (it == _entries.end() || !IsOfType(it->second.kind, type)) return nullptr;
    auto loaded = _loaded.find(name);
    // Repeated loads share one object while it is alive; after it has been destroyed, the next
    // load builds a new one from the stored data.
    if (loaded != _loaded.end() && loaded->second->IsAlive()) return loaded->second;
    auto kind = Kinds().find(it->second.kind);
    if (kind == Kinds().end() || !kind->second.factory) return nullptr;
    auto obj = kind->second.factory(name, it->second.data);
    // Failures aren't cached, so the next request runs the factory again.
    if (obj) _loaded[name] = obj;
    return obj;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, const std::string& type) {
    return std::make_shared<AssetBundleRequest>(LoadAsset(name, type), Time::frameCount() + 1);
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!IsAlive()) return;
    // This drops the list's reference, so the caller must hold its own shared_ptr for the rest of
    // the method to have a live object.
    std::erase_if(Open(), [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
    // The cache is emptied before anything is destroyed, so code run by a destruction can't find
    // the dying objects through it.
    auto loaded = std::move(_loaded);
    _loaded.clear();
    // With false the bundle only lets go of its references, and objects held elsewhere stay
    // usable.
    if (unloadAllLoadedObjects) {
        for (auto& [name, obj] : loaded) Object::DestroyNow(obj);
    }
    MarkDead();
}

// Destroying a bundle as a plain object spares the assets loaded from it.
void AssetBundle::DestroyNow() { Unload(false); }

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::AllOpen() { return Open(); }

void AssetBundle::UnloadAll(bool unloadAllObjects) {
    // Works on a copy because each Unload erases from the list; the copy also keeps every bundle
    // alive while it unloads.
    auto open = Open();
    for (auto& b : open) b->Unload(unloadAllObjects);
}

void AssetBundle::RegisterKind(const std::string& kind, Factory factory, std::vector<std::string> bases) {
    // Replaces an earlier registration, built-in ones included. Kinds are looked up at load time,
    // so bundles already open use the new factory for assets not yet cached.
    Kinds()[kind] = {std::move(factory), std::move(bases)};
}

void AssetBundle::ResetForTests() {
    // Only empties the list: bundles still held elsewhere are not unloaded and stay alive. Custom
    // kinds are dropped below.
    Open().clear();
    Kinds() = BuiltInKinds();
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::AssetBundle", Engine::ResetRegistry::Stage::Platform,
                                             &AssetBundle::ResetForTests);
}  // namespace

}  // namespace Engine

namespace Engine {

// Each line names a bundle followed by those it needs directly: "ui fonts shared" makes ui depend
// on fonts and shared. Any whitespace separates words, so a carriage return at the line's end is
// ignored.
std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(const std::string& name, const std::string& text) {
    auto m = std::make_shared<AssetBundleManifest>(name);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> words;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty()) continue;
        auto& deps = m->_dependencies[words[0]];
        // If a bundle has several lines, the last one replaces the earlier lists. A line with one
        // word records a bundle that needs nothing.
        deps.assign(words.begin() + 1, words.end());
    }
    return m;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& [n, d] : _dependencies) names.push_back(n);
    return names;
}

const std::vector<std::string>& AssetBundleManifest::Needs(const std::string& bundle) const {
    // Unknown bundles share this empty list, so the returned reference is valid in that case as
    // well.
    static const std::vector<std::string> kNone;
    auto it = _dependencies.find(bundle);
    return it == _dependencies.end() ? kNone : it->second;
}

// Walks the graph with a stack. If a needs b and c, and b needs d, the result is b, c, d: direct
// needs come first, so this isn't an order in which dependencies precede their users.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    std::vector<std::string> todo{bundle};
    while (!todo.empty()) {
        auto it = _dependencies.find(todo.back());
        todo.pop_back();
        // A dependency without a line of its own is still in the result but leads no further.
        if (it == _dependencies.end()) continue;
        for (const auto& d : it->second) {
            // Skipping what was already found, and the starting bundle itself, ends the walk on
            // cycles such as a needing b and b needing a.
            if (d == bundle || std::find(out.begin(), out.end(), d) != out.end()) continue;
            out.push_back(d);
            todo.push_back(d);
        }
    }
    return out;
}

}  // namespace Engine
