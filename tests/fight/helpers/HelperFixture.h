#pragma once
// A real Lua state with the channel, physics, modifier and helper bindings, and a world manager
// (set as Physics2DWorldManager.instance) whose bodies the tests place by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fight/channels/ChannelFixture.h"
#include "fight/helpers/FightHelperBindings.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QuendalLua.h"

class HelperFixture : public LuaTest::Scripts<> {
protected:
    using Body = Quendal::Body;
    using FP = Quendal::FP;
    using QnVector2 = Quendal::QnVector2;

    void SetUp() override {
        PrepareChannelState(env);
        Engine::Lua::Require(env, &RegisterFightHelperBindings);
        manager = std::make_shared<Quendal::Physics2DWorldManager>();
        manager->Gravity(QnVector2(FP(0), FP(-10)));
        manager->Init();
        {
            Engine::Lua::StateLock lock(env.core().get());  // the state's own manager
            Quendal::Physics2DWorldManager::instance.store(manager);
        }
    }
    void TearDown() override {
        Engine::Lua::StateLock lock(env.core().get());
        Quendal::Physics2DWorldManager::instance.store(nullptr);
    }

    // A dynamic body registered under id (0: not registered), with a unit box of density 1.
    std::shared_ptr<Body> Make(int id, float x, float y, float degrees = 0, bool withFixture = true) {
        Quendal::BodyDef def;
        def.BodyType = Quendal::BodyType::Dynamic;
        def.Position = QnVector2(FP(x), FP(y));
        def.Angle = FP(degrees) * FP::Deg2Rad;
        auto body = manager->GetWorld()->CreateBody(def);
        if (withFixture) {
            auto box = std::make_shared<Quendal::PolygonShape>();
            box->SetAsBox(FP(0.5f), FP(0.5f));
            body->CreateFixture(box, FP::One);
        }
        if (id) manager->AddBody(body, id);
        return body;
    }

    template <class T>
    T Get(const std::string& expr) {
        return LuaTest::Value<T>(env, "return " + expr);
    }
    std::shared_ptr<LuaArrAccess> View(const std::string& expr) { return Get<std::shared_ptr<LuaArrAccess>>(expr); }
    std::string Lua(const std::string& code) { return EvalBlock(code); }

    std::shared_ptr<Quendal::Physics2DWorldManager> manager;
};

// The value of a serialised item.
inline float Decode(int64_t raw) { return Quendal::FP::FromRaw(raw).AsFloat(); }
