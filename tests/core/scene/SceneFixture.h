#pragma once
// A fresh engine scene with the project's "Map" layer, and a real Lua state with the scene
// helpers' bindings for the tests whose scripts reach them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/scene/SceneBindings.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Layers.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaScripts.h"

class SceneFixture : public EngineTest::EngineFixture {
protected:
    static constexpr int kMapLayer = 9;

    void SetUp() override {
        EngineFixture::SetUp();
        Engine::Layers::SetLayerName(kMapLayer, "Map");
        Engine::Layers::SetLayerName(10, "Land");
    }

    // A new object under parent (a root when null).
    static std::shared_ptr<Engine::SceneObject> Make(const std::string& name,
                                                    const std::shared_ptr<Engine::SceneObject>& parent = nullptr) {
        auto go = Engine::SceneObject::New(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
};

class SceneScripts : public LuaTest::Scripts<SceneFixture> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Engine::Lua::Require(env, &RegisterSceneBindings);
    }
};
