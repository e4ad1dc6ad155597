/*
 * Exposes asset loading, instantiation, UI packages, auto-release, content paths, atlas baking and
 * the preload records to Lua. Most entries forward straight to the C++ function; lambdas step in
 * where an overload must be chosen, a pointer unwrapped or a list converted. Lists of plain
 * structs are turned into new shared_ptr copies on every read, so a script changes such data
 * through the owner's methods and not through the list. Enum values are written out as numbers and
 * have to agree with the C++ enumerators.
 */
#include "assets/AssetFacadeBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "assets/AssetEntities.h"
#include "assets/AssetManager.h"
#include "assets/AssetPacker.h"
#include "assets/AssetsPathUtil.h"
#include "assets/AutoReleaseAsset.h"
#include "core/scene/SceneNodeExtension.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/LuaFunction.h"
#include "platform/packages/uikit/UIPackage.h"

using namespace Engine::Lua;

namespace {
using Engine::SceneObject;
using Engine::Transform;

// One plain function that serves both registrations below, as a method and as a static. path is
// handed on as the script wrote it, whereas AssetManager's Instantiate passes the normalized form.
std::shared_ptr<AutoReleaseAsset> Attach(SceneObject& go, const std::string& path) {
    return AutoReleaseAsset::Attach(go, path);
}
}  // namespace

void RegisterAssetFacadeBindings(LuaEnv& env) {
    // Bound with a base and no members of its own: scripts can hold a template, but copies are
    // made through AssetManager.Instantiate.
    Class<Engine::ObjectTemplate>(env, "Engine.ObjectTemplate").Base<Engine::Object>();
    // Raises the engine's atlas request as a sprite with a late-bound atlas would.
    Class<Engine::SpriteAtlasRequests>(env, "Engine.SpriteAtlasRequests")
        .Static("RequestAtlas", [](const std::string& tag, LuaFunction answer) {
            // answer is captured by value, so the callback owns its own handle to the Lua function
            // and stays usable if it is kept after this call returns. A reference to the parameter
            // would dangle.
            return Engine::SpriteAtlasRequests::RequestAtlas(
                tag, [answer](std::shared_ptr<Engine::SpriteAtlas> atlas) { answer.Call<void>(atlas); });
        });

    using Engine::UiKit::UIPackage;
    Enum(env, "Engine.UiKit.DestroyMethod", {{"Destroy", 0}, {"Unload", 1}, {"None", 2}});
    // AddPackage is not offered here but on AssetManager, which supplies loadUIPackage as the
    // loader, so a package's resources come from the asset cache.
    Class<UIPackage>(env, "Engine.UiKit.UIPackage")
        .Getter("descFilePath", [](UIPackage* p) { return p->descFilePath(); })
        .Method("GetResource", &UIPackage::GetResource)
        .Static("RemoveAllPackages", &UIPackage::RemoveAllPackages);

    // For a preload record a script calls BeginRecording, loads assets, then SaveRecord and at
    // last EndRecording, which empties the list. tempLoadResDictionary and spriteAtlasMap return
    // copies, so changing what they return does not alter the facade's state.
    Class<AssetManager>(env, "AssetManager")
        .Static("Load", [](const std::string& url) { return AssetManager::Load(url); })
        .Static("UnLoad", [](const std::string& url) { AssetManager::UnLoad(url); })
        .Static(
            "Instantiate", [](const std::string& url) { return AssetManager::Instantiate(url); },
            [](const std::string& url, std::shared_ptr<Transform> parent) {
                // The shared_ptr parameter keeps the Transform alive for the length of the call.
                // An empty one becomes a null parent.
                return AssetManager::Instantiate(url, parent.get());
            },
            [](const std::string& url, std::shared_ptr<Transform> parent, bool worldSpace) {
                return AssetManager::Instantiate(url, parent.get(), worldSpace);
            },
            [](const std::string& url, float x, float y, float z, float qx, float qy, float qz, float qw) {
                // Position first, then the rotation as a quaternion with w last.
                return AssetManager::Instantiate(url, x, y, z, qx, qy, qz, qw);
            })
        .Static("LoadSpriteAtlas", &AssetManager::LoadSpriteAtlas)
        .Static("UnloadAllSpriteAtlas", &AssetManager::UnloadAllSpriteAtlas)
        .Static("Exists", [](const std::string& path) { return AssetManager::Exists(path); })
        .Static("LoadByteFile", &AssetManager::LoadByteFile)
        .Static("GetFileSize", &AssetManager::GetFileSize)
        .Static("ClearAssets", &AssetManager::ClearAssets)
        .Static("Clear", &AssetManager::Clear)
        .Static("AddPackage", &AssetManager::AddPackage)
        .StaticProperty("IsAudioInit", &AssetManager::IsAudioInit, &AssetManager::SetIsAudioInit)
        .Static("BeginRecording", &AssetManager::BeginRecording)
        .Static("SaveRecord", &AssetManager::SaveRecord)
        .Static("EndRecording", &AssetManager::EndRecording)
        .StaticGetter("isRecording", &AssetManager::isRecording)
        .StaticGetter("tempLoadResDictionary", [] { return AssetManager::tempLoadResDictionary(); })
        .StaticGetter("spriteAtlasMap", [] { return AssetManager::spriteAtlasMap(); })
        .Static("UnZipHotUpdate", &AssetManager::UnZipHotUpdate)
        .Static("RestartGame", &AssetManager::RestartGame);

    Class<AutoReleaseAsset>(env, "AutoReleaseAsset")
        .Base<Engine::Component>()
        .Field("Path", &AutoReleaseAsset::Path)
        .Method("Setup", [](AutoReleaseAsset* self, const std::string& path) {
            self->Setup(path);
            // Returns the component itself so that a script can chain on it. shared_from_this
            // shares the existing ownership; a new shared_ptr made from self would delete the
            // object a second time.
            return std::static_pointer_cast<AutoReleaseAsset>(self->shared_from_this());
        });
    RegisterComponentType<AutoReleaseAsset>(env);
    // Adds to the engine's scene object class, so a script can write go:AutoReleaseAsset(path).
    // The next line offers the same function as a static that takes the object as its first
    // argument.
    Class<SceneObject>(env, "Engine.SceneObject").Method("AutoReleaseAsset", &Attach);
    Class<SceneNodeExtension>(env, "SceneNodeExtension").Static("AutoReleaseAsset", &Attach);

    // Taking these addresses directly works while the names are not overloaded. A second overload
    // would make the address ambiguous and call for a lambda, as with Instantiate above.
    Class<AssetsPathUtil>(env, "AssetsPathUtil")
        .Static("GetMapDigLayerDataPath", &AssetsPathUtil::GetMapDigLayerDataPath)
        .Static("GetBombCraterDataPath", &AssetsPathUtil::GetBombCraterDataPath)
        .Static("GetBombCraterTexturePath", &AssetsPathUtil::GetBombCraterTexturePath)
        .Static("GetBombBrinkTexturePath", &AssetsPathUtil::GetBombBrinkTexturePath)
        .Static("GetBombCraterBrinkDataPath", &AssetsPathUtil::GetBombCraterBrinkDataPath)
        .Static("GetScriptPath", &AssetsPathUtil::GetScriptPath)
        .Static("GetPbPath", &AssetsPathUtil::GetPbPath)
        .Static("GetDirectoryNamesInDirectory", &AssetsPathUtil::GetDirectoryNamesInDirectory)
        .Static("GetFileNamesInDirectory", &AssetsPathUtil::GetFileNamesInDirectory);

    using namespace Engine::AtlasBake;
    Class<Material>(env, "Engine.AtlasBake.Material")
        .Base<Engine::Object>()
        .Constructor([](std::string name) { return std::make_shared<Material>(std::move(name)); })
        .Field("shaderName", &Material::shaderName)
        .Method("GetTexture", &Material::GetTexture)
        .Method("SetTexture", &Material::SetTexture)
        .Method("HasProperty", &Material::HasProperty);
    Class<ResultMaterial>(env, "Engine.AtlasBake.ResultMaterial")
        .Getter("combinedMaterial", [](ResultMaterial* r) { return r->combinedMaterial; })
        .Getter("sourceMaterials", [](ResultMaterial* r) { return r->sourceMaterials; });
    Class<BakeResultsAsset>(env, "Engine.AtlasBake.BakeResultsAsset")
        .Base<Engine::Object>()
        .Getter("resVersion", [](BakeResultsAsset* b) { return b->resVersion; })
        .Getter("resultMaterials", [](BakeResultsAsset* b) {
            // Each element is copied into its own shared_ptr, so a script may keep it after the
            // asset is gone. Two reads of resultMaterials give different objects.
            std::vector<std::shared_ptr<ResultMaterial>> out;
            for (const auto& r : b->resultMaterials) out.push_back(std::make_shared<ResultMaterial>(r));
            return out;
        });
    Class<AssetPacker>(env, "AssetPacker")
        .Base<Engine::Behaviour>()
        .StaticGetter("Instance", &AssetPacker::Instance)
        .StaticGetter("MainTex", [] { return AssetPacker::MainTex; })
        .Field("allow4096Textures", &AssetPacker::allow4096Textures)
        .Field("useCache", &AssetPacker::useCache)
        .Method("Process", &AssetPacker::Process)
        .Static("RoundToNearestPositivePowerOfTwo", &AssetPacker::RoundToNearestPositivePowerOfTwo);

    // Repeats the numbering of the C++ enum, which counts up from AssetBundle = 0 to Preb = 9.
    // Inserting an enumerator in the middle there shifts the later ones, and this table must
    // follow.
    Enum(env, "AssetTypeEnum",
         {{"AssetBundle", 0}, {"Texture", 1}, {"Byte", 2}, {"Audio", 3}, {"Font", 4}, {"Sprite", 5}, {"Material", 6},
          {"Shader", 7}, {"Scene", 8}, {"Preb", 9}});
    Enum(env, "LoaderMode", {{"Async", 0}, {"Sync", 1}});
    // A new item starts with an empty Url, type AssetBundle and priority 0.
    Class<AssetItemEntity>(env, "AssetItemEntity")
        .Constructor([] { return std::make_shared<AssetItemEntity>(); })
        .Field("Url", &AssetItemEntity::Url)
        .Field("AssetType", &AssetItemEntity::AssetType)
        .Field("Priority", &AssetItemEntity::Priority);
    // The constructor already puts one item for url and type into the packet at priority 1, so
    // AddAsset is for further items. LoaderMode starts as Async.
    Class<AssetPacketEntity>(env, "AssetPacketEntity")
        .Constructor([](const std::string& url, AssetTypeEnum type) { return std::make_shared<AssetPacketEntity>(url, type); })
        .Getter("AssetList", [](AssetPacketEntity* self) {
            // The items are copies: with a packet fresh from its constructor, setting the priority
            // of the listed item to 5 leaves the packet's own item at 1.
            std::vector<std::shared_ptr<AssetItemEntity>> items;
            for (const auto& i : self->AssetList) items.push_back(std::make_shared<AssetItemEntity>(i));
            return items;
        })
        .Field("AssetUrl", &AssetPacketEntity::AssetUrl)
        .Field("AssetType", &AssetPacketEntity::AssetType)
        .Field("LoaderMode", &AssetPacketEntity::LoaderMode)
        .Method("AddAsset", [](AssetPacketEntity* self, const std::string& url, AssetTypeEnum type, int priority) {
            // Appends without looking for an equal url, so adding the same one twice gives two
            // items.
            self->AddAsset(url, type, priority);
        });
}
