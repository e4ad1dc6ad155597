/*
 * Creates the process-wide settings record and fills it with its built-in values.
 */
#include "core/AppConfig.h"

AppConfig& AppConfig::Instance() {
    // The language runs this initializer once even if both threads arrive together, so neither
    // sees the record before init has finished.
    static AppConfig* instance = [] {
        auto* c = new AppConfig;  // process-wide, never replaced or destroyed
        c->init();
        return c;
    }();
    return *instance;
}

void AppConfig::init() {
    assetBundleExt = ".drm";
    assetsPath = "GameAssets";
    perAbMax = 2 * 1024 * 1024;
    const std::string exportPath = "../../Develop/Game";
    assetsExportPath = exportPath;
    assetBundleBuildRelPath = exportPath + "/Res";
    scriptPath = "Src";
    LuaEncryptionPath = "LuaEncryption";
    LuaDecryptPath = "LuaDecrypt";
    streamingBundlesFolderName = "Res";
    // Resolves to ../../Develop/BinDev.
    exeExportPath = exportPath + "/../BinDev";
    audioPath = "Audio/GeneratedSoundBanks";
    isLoadAssetBundle = true;
    isEditorLoadAsset = true;
    isDebug = false;
    assetDelivery = false;
}
