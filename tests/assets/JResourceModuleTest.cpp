/*
 * Checks how JResourceModule derives its static path strings and how its single instance is
 * created and found again. InitResourcePath combines the platform, the editor build target, the
 * quality, the AppConfig settings and the folders known to Engine::Application, so a test sets
 * these first, calls it and then compares the strings. Those inputs and results are static or
 * shared and outlive a test, which is why the fixture resets many of them around each one. The
 * instance tests follow the module through scene loading, destruction and the log output of its
 * creation.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "assets/jorvane/JResourceModule.h"
#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"

namespace {

using namespace assets_test;
using Engine::Application;
using Engine::LogCapture;
using Engine::LogKind;
using Engine::PlatformKind;
using Jorvane::JResourceModule;
using Jorvane::JResourceQuality;

class JResourceModuleTest : public AssetsFixture {
protected:
    void SetUp() override {
        // Must come first: root, used for the export path below, is assigned there.
        AssetsFixture::SetUp();
        AppConfig::Instance().init();
        // The detour through tools/.. is deliberate. The tests expect export/Game, so the path has
        // to be normalized before it is used.
        AppConfig::Instance().assetsExportPath = (root / "export/tools/../Game").string();
        // Remembered because the flag is global and TearDown has to put the earlier value back.
        wasDebug = LogUtil::isDebug();
        LogUtil::setIsDebug(true);
        JResourceModule::Quality = JResourceQuality::Sd;
        ClearPaths();
    }
    void TearDown() override {
        LogUtil::setIsDebug(wasDebug);
        JResourceModule::Quality = JResourceQuality::Sd;
        AppConfig::Instance().init();
        AssetsFixture::TearDown();
    }
    // A marker that no real path equals shows whether InitResourcePath assigned a string or left
    // it alone. Without it, a value from an earlier call could pass for a fresh one.
    static void ClearPaths() {
        JResourceModule::ApplicationPath = "unset";
        JResourceModule::ProductPathWithProtocol = "unset";
        JResourceModule::ProductPathWithoutFileProtocol = "unset";
        JResourceModule::BundlesPathRelative = "unset";
        JResourceModule::DocumentResourcesPath = "unset";
    }
    bool wasDebug = false;
};

// These values are static, so the checks hold only while no earlier test in the process leaves
// them changed. Quality is missing here because SetUp assigns it.
TEST_F(JResourceModuleTest, DefaultsOfTheStaticState) {
    EXPECT_EQ(static_cast<int>(JResourceQuality::Sd), 2);
    EXPECT_EQ(static_cast<int>(JResourceQuality::Hd), 1);
    EXPECT_EQ(static_cast<int>(JResourceQuality::Ld), 4);
    EXPECT_EQ(static_cast<int>(Jorvane::JResourcePathPriorityType::Invalid), 0);
    EXPECT_EQ(static_cast<int>(Jorvane::JResourcePathPriorityType::InAppPathPriority), 1);
    EXPECT_EQ(JResourceModule::ResourcePathPriorityType, Jorvane::JResourcePathPriorityType::PersistentFolderPriority);
    EXPECT_FALSE(JResourceModule::LoadByQueue);
    EXPECT_EQ(JResourceModule::LogLevel, 0);
    EXPECT_FALSE(JResourceModule::CustomGetResourcesPath);
}

TEST_F(JResourceModuleTest, AndroidPathsPointIntoTheInstalledPackage) {
    Application::SetInstallFolder("/data/app/com.vantor.game-1/base.apk");
    JResourceModule::InitResourcePath();
    EXPECT_EQ(JResourceModule::BundlesPathRelative, "Res/Android/");
    EXPECT_EQ(JResourceModule::ApplicationPath, "jar:file:///data/app/com.vantor.game-1/base.apk!/assets");
    EXPECT_EQ(JResourceModule::ProductPathWithProtocol, "jar:file:///data/app/com.vantor.game-1/base.apk!/assets/");
    EXPECT_EQ(JResourceModule::ProductPathWithoutFileProtocol, "/data/app/com.vantor.game-1/base.apk!/assets/");
    EXPECT_EQ(JResourceModule::DocumentResourcesPath, "file://" + downloaded.string() + "/");

    JResourceModule::Quality = JResourceQuality::Hd;
    // The name follows Quality at once, but BundlesPathRelative keeps its old value until
    // InitResourcePath runs again, as it does for Ld below.
    EXPECT_EQ(JResourceModule::BuildPlatformName(), "AndroidHD");
    JResourceModule::Quality = JResourceQuality::Ld;
    JResourceModule::InitResourcePath();
    EXPECT_EQ(JResourceModule::BundlesPathRelative, "Res/AndroidLD/");
    JResourceModule::Quality = JResourceQuality::Sd;

    // Asset delivery: bundles come from the split package, files from the base one.
    AppConfig::Instance().assetDelivery = true;
    JResourceModule::InitResourcePath();
    // The split package is looked for beside the base one: the folder stays the same and base.apk
    // gives way to split_Bundles.apk.
    EXPECT_EQ(JResourceModule::ApplicationPath, "jar:file:///data/app/com.vantor.game-1/split_Bundles.apk!/assets");
    EXPECT_EQ(JResourceModule::ProductPathWithProtocol,
              "jar:file:///data/app/com.vantor.game-1/split_Bundles.apk!/assets/");
    EXPECT_EQ(JResourceModule::ProductPathWithoutFileProtocol, "/data/app/com.vantor.game-1/base.apk!/assets/");
}

// Each row gives the inputs for one platform and the five strings expected from them. Where the
// packaged folder is /unused, the product paths come from assetsExportPath instead. In the editors
// the build target, not the host, picks the bundle folder: MacEditor with iPhone gives Res/iOS/.
// Spaces become %20 in the iPhone URLs but stay in the plain path, and the MacOS row turns
// backslashes into slashes.
TEST_F(JResourceModuleTest, PathsPerPlatform) {
    const std::string game = (root / "export/Game").string();
    // The rows fill these members by position, so a new member or a changed order affects every
    // row.
    struct Case {
        PlatformKind platform;
        const char* buildTarget;
        const char* streaming;
        std::string bundles, app, withProtocol, without, document;
    } cases[] = {
        {PlatformKind::IPhone, "", "/var/containers/My Game.app/Data/Raw", "Res/iOS/",
         "file:///var/containers/My%20Game.app/Data/Raw", "file:///var/containers/My%20Game.app/Data/Raw/",
         "/var/containers/My Game.app/Data/Raw/", "file://" + downloaded.string() + "/"},
        {PlatformKind::MacOS, "", "C:\\Game\\Contents\\Resources\\Data\\StreamingAssets", "Res/MacOS/",
         "file:///data/app/com.vantor.game/base.apk", "file://C:/Game/Contents/Resources/Data/StreamingAssets/",
         "C:/Game/Contents/Resources/Data/StreamingAssets/", "file://" + downloaded.string() + "/"},
        {PlatformKind::Windows, "", "/unused", "Res/Windows/", "file:///" + game, "file:///" + game + "/",
         game + "/", "file:///" + downloaded.string() + "/"},
        {PlatformKind::MacEditor, "StandaloneOSXUniversal", "/unused", "Res/MacOS/", "file://" + game,
         "file://" + game + "/", game + "/", "file://" + downloaded.string() + "/"},
        {PlatformKind::MacEditor, "iPhone", "/unused", "Res/iOS/", "file://" + game, "file://" + game + "/",
         game + "/", "file://" + downloaded.string() + "/"},
        {PlatformKind::WindowsEditor, "StandaloneWindows64", "/unused", "Res/Windows/", "file:///" + game,
         "file:///" + game + "/", game + "/", "file:///" + (root / "editor/Assets").string() + "/"},
        {PlatformKind::WindowsEditor, "Android", "/unused", "Res/Android/", "file:///" + game,
         "file:///" + game + "/", game + "/", "file:///" + (root / "editor/Assets").string() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Engine::PlatformKindName(c.platform)) + " " + c.buildTarget);
        Application::SetPlatform(c.platform);
        Application::SetEditorBuildTarget(c.buildTarget);
        Application::SetPackagedFolder(c.streaming);
        // The Windows editor takes its document path from the install folder and creates it, so
        // that row gets a folder below root, which TearDown removes.
        Application::SetInstallFolder(c.platform == PlatformKind::WindowsEditor ? (root / "editor/Assets").string()
                                                                             : "/data/app/com.vantor.game/base.apk");
        ClearPaths();
        // A new capture for each row keeps the assertion count from carrying over to the next.
        LogCapture capture;
        JResourceModule::InitResourcePath();
        EXPECT_EQ(JResourceModule::BundlesPathRelative, c.bundles);
        EXPECT_EQ(JResourceModule::ApplicationPath, c.app);
        EXPECT_EQ(JResourceModule::ProductPathWithProtocol, c.withProtocol);
        EXPECT_EQ(JResourceModule::ProductPathWithoutFileProtocol, c.without);
        EXPECT_EQ(JResourceModule::DocumentResourcesPath, c.document);
        EXPECT_EQ(capture.Count(LogKind::Assert), 0u);
    }
    // The Windows editor creates its data folder.
    EXPECT_TRUE(fs::is_directory(root / "editor/Assets"));
}

TEST_F(JResourceModuleTest, OtherPlatformsAssertAndSetNoProductPath) {
    // std::pair deduces const char* from literals of different lengths, so the three elements
    // share one type, as the list requires.
    for (auto [platform, target] : {std::pair{PlatformKind::Browser, ""},
                                    std::pair{PlatformKind::Linux, ""},
                                    std::pair{PlatformKind::LinuxEditor, "StandaloneLinux64"}}) {
        SCOPED_TRACE(Engine::PlatformKindName(platform));
        Application::SetPlatform(platform);
        Application::SetEditorBuildTarget(target);
        ClearPaths();
        LogCapture capture;
        EXPECT_EQ(JResourceModule::BuildPlatformName(), "Windows");
        EXPECT_EQ(capture.Count(LogKind::Assert), 1u);
        // Adds two assertions to the one above. The bundle folder falls back to the Windows name
        // and the document path is still set, while the three product strings keep their marker.
        JResourceModule::InitResourcePath();
        EXPECT_EQ(capture.Count(LogKind::Assert), 3u);  // the name, then the path table
        EXPECT_EQ(JResourceModule::BundlesPathRelative, "Res/Windows/");
        EXPECT_EQ(JResourceModule::DocumentResourcesPath, "file://" + downloaded.string() + "/");
        EXPECT_EQ(JResourceModule::ApplicationPath, "unset");
        EXPECT_EQ(JResourceModule::ProductPathWithProtocol, "unset");
        EXPECT_EQ(JResourceModule::ProductPathWithoutFileProtocol, "unset");
    }
}

TEST_F(JResourceModuleTest, InstanceLivesOnAKeptSceneObject) {
    auto module = JResourceModule::Instance();
    ASSERT_TRUE(module);
    auto go = Engine::SceneObject::Find("_ResourceModule_");
    ASSERT_TRUE(go);
    EXPECT_EQ(module->sceneObject(), go);
    EXPECT_TRUE(Engine::SceneObject::IsSurviveSceneLoads(*go));
    EXPECT_EQ(JResourceModule::Instance(), module);
    EXPECT_EQ(go->FindComponents<JResourceModule>().size(), 1u);

    // The module must survive this because its object was marked to be kept. Were it lost, the
    // next Instance call would return a different module.
    Engine::Loop::LoadScene();
    EXPECT_EQ(JResourceModule::Instance(), module);

    // Once its object is gone, the next use makes a new module.
    Engine::Object::DestroyNow(go);
    auto again = JResourceModule::Instance();
    EXPECT_NE(again, module);
    EXPECT_TRUE(again->IsAlive());
}

TEST_F(JResourceModuleTest, InstanceUsesAnExistingObjectOfThatName) {
    // Made before the first Instance call, so the module is attached to this object instead of a
    // new one, and the object's own scene lifetime is left as it was.
    auto go = Engine::SceneObject::New("_ResourceModule_");
    auto module = JResourceModule::Instance();
    EXPECT_EQ(module->sceneObject(), go);
    EXPECT_FALSE(Engine::SceneObject::IsSurviveSceneLoads(*go));  // only a new object is kept
}

TEST_F(JResourceModuleTest, CreationLogsThePathsInADebugBuild) {
    // The paths are filled first because creating the module only logs them. The expected texts
    // below are built from the same strings.
    JResourceModule::InitResourcePath();
    {
        LogCapture capture;
        JResourceModule::Instance();
        // LogUtil's debug flag is already on from SetUp, so this shows that the flag alone does
        // not cause the output; the debug build setting is needed too.
        EXPECT_EQ(capture.Count(LogKind::Info), 0u);
    }
    // The lines are written on creation, so the module made above has to be gone before the next
    // Instance call can log anything.
    Engine::Loop::ResetForTests();
    Application::SetDebugBuild(true);
    LogCapture capture;
    auto module = JResourceModule::Instance();
    const auto records = capture.records();
    // Four paths and a closing rule of 80 equals signs. The check is fatal because the loop below
    // indexes five records.
    ASSERT_EQ(records.size(), 5u);
    const std::string expected[] = {
        "ResourceManager ApplicationPath: " + JResourceModule::ApplicationPath,
        "ResourceManager ProductPathWithProtocol: " + JResourceModule::ProductPathWithProtocol,
        "ResourceManager ProductPathWithoutProtocol: " + JResourceModule::ProductPathWithoutFileProtocol,
        "ResourceManager DocumentResourcesPath: " + JResourceModule::DocumentResourcesPath,
        std::string(80, '='),
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].type, LogKind::Info);
        // Each text must follow a closing bracket and end with a newline, so the prefix before the
        // bracket may vary while the path itself has to match in full.
        EXPECT_NE(records[i].message.find("]" + expected[i] + "\n"), std::string::npos) << records[i].message;
    }
    EXPECT_EQ(capture.Count(LogKind::Assert), 0u);

    // A second module while one is known asserts.
    capture.Clear();
    // Attaching the component directly bypasses Instance. That raises one assertion, and the
    // module known first stays the one Instance returns.
    Engine::SceneObject::New("other")->AddComponent<JResourceModule>();
    EXPECT_EQ(capture.Count(LogKind::Assert), 1u);
    EXPECT_EQ(JResourceModule::Instance(), module);
}

}  // namespace
