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

class SceneScripts : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Engine::Lua::Require(env, &RegisterSceneBindings);
    }
    void Run(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The message of the error the code raises ("" when it raises none).
    std::string ErrorOf(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    template <class T>
    void SetGlobal(const char* name, const std::shared_ptr<T>& value) {
        Engine::Lua::StateLock lock(env.core().get());
        Engine::Lua::Stack<std::shared_ptr<T>>::Push(env.L(), value);
        lua_setglobal(env.L(), name);
    }
    Engine::Lua::LuaEnv env;
};
