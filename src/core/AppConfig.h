#pragma once
// The built-in configuration record. There is no configuration file: `init` sets every field
// to its built-in value and the scripts may change any field afterwards.
#include <cstdint>
#include <string>

class AppConfig {
public:
    // Creates the record on first use (running `init`) and returns it.
    static AppConfig& Instance();

    void init();
    void ResetAppConfig() {}

    std::string assetBundleExt;
    std::string assetsPath;
    int32_t perAbMax = 0;
    std::string assetsExportPath;
    std::string assetBundleBuildRelPath;
    std::string scriptPath;
    std::string LuaEncryptionPath;
    std::string LuaDecryptPath;
    std::string streamingBundlesFolderName;
    std::string exeExportPath;
    std::string audioPath;
    bool isLoadAssetBundle = false;
    bool isEditorLoadAsset = false;
    bool isDebug = false;
    bool assetDelivery = false;

private:
    AppConfig() = default;
};
