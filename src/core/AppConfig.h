#pragma once
// The built-in configuration record. There is no configuration file: `init` sets every field
// to its built-in value and the scripts may change any field afterwards. Both script threads
// reach the record: each field is read and written whole (texts as SharedText, the rest atomic).
#include <atomic>
#include <cstdint>
#include <string>

#include "core/SharedText.h"

class AppConfig {
public:
    // Creates the record on first use (running `init`) and returns it.
    static AppConfig& Instance();

    void init();
    void ResetAppConfig() {}

    SharedText assetBundleExt;
    SharedText assetsPath;
    std::atomic<int32_t> perAbMax{0};
    SharedText assetsExportPath;
    SharedText assetBundleBuildRelPath;
    SharedText scriptPath;
    SharedText LuaEncryptionPath;
    SharedText LuaDecryptPath;
    SharedText streamingBundlesFolderName;
    SharedText exeExportPath;
    SharedText audioPath;
    std::atomic<bool> isLoadAssetBundle{false};
    std::atomic<bool> isEditorLoadAsset{false};
    std::atomic<bool> isDebug{false};
    std::atomic<bool> assetDelivery{false};

private:
    AppConfig() = default;
};
