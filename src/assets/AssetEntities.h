#pragma once
// Preload entity records that the scripts fill and read.
#include <memory>
#include <string>
#include <vector>

enum class AssetTypeEnum { AssetBundle = 0, Texture, Byte, Audio, Font, Sprite, Material, Shader, Scene, Preb };

enum class LoaderMode { Async = 0, Sync = 1 };

struct AssetItemEntity {
    std::string Url;
    AssetTypeEnum AssetType = AssetTypeEnum::AssetBundle;
    int Priority = 0;
};

struct AssetPacketEntity {
    std::vector<AssetItemEntity> AssetList;
    std::string AssetUrl;
    AssetTypeEnum AssetType = AssetTypeEnum::AssetBundle;
    ::LoaderMode LoaderMode = ::LoaderMode::Async;

    AssetPacketEntity() = default;
    // Asynchronous, with one item for url and type at priority 1.
    AssetPacketEntity(std::string url, AssetTypeEnum type) : AssetUrl(url), AssetType(type) { AddAsset(url, type, 1); }
    void AddAsset(std::string url, AssetTypeEnum type, int priority) {
        AssetList.push_back({std::move(url), type, priority});
    }
};
