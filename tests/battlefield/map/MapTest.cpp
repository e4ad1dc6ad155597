// The map root and its run-time objects: a map from a template, the terrain layer, the atlas
// hand-over, the border, the explosion impulse, drifting decorations and touch boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "assets/AssetPacker.h"
#include "battlefield/map/MapBound.h"
#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapObjects.h"
#include "battlefield/map/MapTemplate.h"
#include "battlefield/map/Physics2DSeams.h"
#include "battlefield/markers/MarkPoint.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/PolygonShape.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "support/ErrorText.h"

using Engine::Layers;
using Engine::Loop;
using Engine::Vector2;
using Engine::Vector3;
using Vantor::MapComponent;
using Vantor::MapTemplate;

namespace {

// Checks map objects at run time, some read from this JSON template and some put together by hand.
// The template's names are near misses of one another, so that SetLand's rule for terrain pieces
// can be told from looser matches. Tests with hand-made maps set the fields first and add the
// component afterwards, since adding it is what starts its work. Engine effects are observed from
// outside: through a log sink, a replaced physics call, frames of a chosen length, or a listener
// on the physics world.
const char* kMap = R"({
  "name": "TestMap",
  "components": [{"type": "MapComponent", "mapW": 1000, "mapH": 600}],
  "children": [
    {"name": "GroundLand", "children": [{"name": "piece", "active": false}]},
    {"name": "GroundLand_2", "position": [5, 0, 0]},
    {"name": "groundland"},
    {"name": "XGroundLand", "children": [{"name": "GroundLand"}]},
    {"name": "Living", "children": [
      {"name": "prop", "position": [1, 2, 3], "components": [{"type": "SpriteRenderer"}, {"type": "SceneObject"}]},
      {"name": "cloud", "position": [0, 1, 0],
       "components": [{"type": "LoopObject", "velocity": [2, 0]}]},
      {"name": "MarkPoint1", "components": [{"type": "MarkPoint"}]},
      {"name": "MarkPoint2", "position": [4, 2, 0], "components": [{"type": "MarkPoint"}]}
    ]},
    {"name": "MapUILayer"}
  ],
  "connections": [{"from": "MarkPoint1", "to": "MarkPoint2", "pathType": 2}]
})";

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Time::SetClock(std::make_shared<Engine::ManualClock>());
        Layers::SetLayerName(8, "Land");
    }
    // Looked up by name, so the tests depend on the layer being called "Land" and not on its
    // index.
    int land() const { return Layers::LayerIndex("Land"); }
};

TEST_F(MapTest, TemplateBuildsTheTreeAndSetLandTakesOnlyTerrainPieces) {
    auto root = MapTemplate::Instantiate(kMap);
    auto map = root->FindComponent<MapComponent>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapW, 1000);
    auto t = root->transform();
    ASSERT_EQ(t->childCount(), 6);
    EXPECT_EQ(t->GetChild(4)->sceneObject()->name(), "Living");
    EXPECT_FLOAT_EQ(t->GetChild(1)->position().x, 5);
    map->SetLand();
    struct Case {
        const char* path;
        bool onLand;
    };
    // Terrain pieces are direct children of the root whose name starts with "GroundLand" in
    // exactly that case, and the layer spreads to their children, even to the inactive "piece".
    // "XGroundLand" only contains the word, and the "GroundLand" below it is not a direct child,
    // so both keep their layer.
    for (auto c : {Case{"GroundLand", true}, Case{"GroundLand/piece", true}, Case{"GroundLand_2", true},
                   Case{"groundland", false}, Case{"XGroundLand", false}, Case{"XGroundLand/GroundLand", false},
                   Case{"Living", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(t->Find(c.path)->sceneObject()->layer() == land(), c.onLand);
    }
    // The template's connection names its markers as text, so it can be resolved only once both
    // exist. The target then holds one reference back to MarkPoint1.
    auto b = t->Find("Living/MarkPoint2")->sceneObject()->FindComponent<Vantor::MarkPoint>();
    EXPECT_EQ(b->fromMarkPoints.size(), 1u);
}

TEST_F(MapTest, BadTemplatesAreClearErrorsAndLeaveNothing) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"{", "MapTemplate: the text is no JSON"},
        {R"({"components": [{"type": "Teleporter"}]})", "MapTemplate: unknown component type \"Teleporter\""},
        {R"({"children": [{"layer": "Nowhere"}]})", "MapTemplate: no layer is named \"Nowhere\""},
        {R"({"position": [1, 2]})", "MapTemplate: \"position\" needs 3 numbers"},
        {R"({"connections": [{"from": "a", "to": "b"}]})", "MapTemplate: no marker is named \"a\""},
        {std::string(70, '[') + std::string(70, ']'), "MapTemplate: an object is no JSON object"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { MapTemplate::Instantiate(c.text); }), c.error);
    // 71 opening pairs around "{}" are closed by 71 endings, so the text is valid JSON and only
    // the nesting limit can refuse it.
    std::string deep = "{\"children\": [";
    for (int i = 0; i < 70; ++i) deep += "{\"children\": [";
    deep += "{}";
    for (int i = 0; i < 71; ++i) deep += "]}";
    EXPECT_EQ(ErrorOf([&] { MapTemplate::Instantiate(deep); }), "MapTemplate: objects nested too deep");
    EXPECT_EQ(ErrorOf([] { MapTemplate::Load("../secret.json"); }), "MapTemplate: \"../secret.json\" leaves the packaged folder");
    // None of the refused templates names its object, so a leftover is looked for under the plain
    // name "object".
    EXPECT_EQ(Engine::SceneObject::Find("object"), nullptr);
}

TEST_F(MapTest, BakeResultsGoToTheAtlasBakerUnlessEmpty) {
    auto map = std::make_shared<MapComponent>();
    // Set before the component is added, because the hand-over to the baker happens during that
    // call. With no result materials there is nothing to hand over, and no AssetPacker object may
    // appear.
    map->BakeResults = std::make_shared<Engine::AtlasBake::BakeResultsAsset>("empty");
    Engine::SceneObject::New("Map")->AddComponentInstance(map);
    EXPECT_EQ(Engine::SceneObject::Find("AssetPacker"), nullptr);
    EXPECT_EQ(MapComponent::First(), map);

    // A name the baker refuses shows that the call was made, without touching any folder.
    std::vector<std::string> errors;
    int sink = Engine::PlatformLog::AddSink([&](const Engine::LogRecord& r) {
        if (r.type == Engine::LogKind::Error) errors.push_back(r.message);
    });
    auto baked = std::make_shared<MapComponent>();
    baked->BakeResults = std::make_shared<Engine::AtlasBake::BakeResultsAsset>("../evil");
    // A single default entry is enough to make the results count as not empty.
    baked->BakeResults->resultMaterials.push_back({});
    Engine::SceneObject::New("Map2")->AddComponentInstance(baked);
    // Removed before the first ASSERT: a failing ASSERT returns from the test, and the sink would
    // then keep a reference to a vector that no longer exists.
    Engine::PlatformLog::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"../evil\""), std::string::npos);
    EXPECT_EQ(MapComponent::First(), map);
}

TEST_F(MapTest, ExplosionImpulseFadesWithDistance) {
    Vantor::SceneObject prop;
    struct Case {
        Vector3 body;
        float length;
    };
    // The strength falls in a straight line to zero at distance 100: at 50, a force of 10 gives 10
    // x (1 - 50/100) = 5. At distance 0 there is no direction, so the result is zero, and beyond
    // 100 it must not turn negative. Depth counts towards the distance but is lost from the 2D
    // result: {30, 0, 40} is 50 away with strength 5, of which 30/50 lies along x, leaving 3.
    for (auto c : {Case{{0, 0, 0}, 0}, Case{{50, 0, 0}, 5}, Case{{0, 100, 0}, 0}, Case{{0, 150, 0}, 0},
                   Case{{30, 40, 0}, 5}, Case{{0, 0, 50}, 0}, Case{{30, 0, 40}, 3}}) {
        auto i = prop.ExplosionImpulse(c.body, {0, 0, 0}, 10);
        EXPECT_NEAR(std::sqrt(i.x * i.x + i.y * i.y), c.length, 1e-4) << c.body.x << "," << c.body.y << "," << c.body.z;
    }
    auto obj = Engine::SceneObject::New("b");
    // The z of 9 makes the next check meaningful. If it counted, the distance would be about 50.8
    // and the x part of the impulse about 4.84, outside the tolerance around 5.
    obj->transform()->SetPosition({50, 0, 9});
    auto body = obj->AddComponent<Engine::Body2D>();
    Vector2 got, at;
    Vantor::Physics2DSeams::applyImpulse = [&](Engine::Body2D&, Vector2 impulse, Vector2 point) {
        got = impulse;
        at = point;
    };
    prop.AddExplosionForce(*body, {0, 0, 0}, 10);  // the body's z plays no part
    EXPECT_NEAR(got.x, 5, 1e-4);
    EXPECT_FLOAT_EQ(at.x, 50);
}

TEST_F(MapTest, DriftingDecorationReentersAtTheOppositeEdge) {
    auto map = std::make_shared<MapComponent>();
    map->mapW = 1000;
    map->mapH = 600;
    auto root = Engine::SceneObject::New("Map");
    root->AddComponentInstance(map);
    auto cloud = Engine::SceneObject::New("cloud");
    cloud->transform()->SetParent(root->transform(), false);
    cloud->transform()->SetLocalPosition({10.5f, 1, 0});
    auto loop = cloud->AddComponent<Vantor::LoopObject>();
    loop->velocity = {2, 0};
    // A map width of 1000 is 10 units in the scene, so the cloud at 10.5 starts half a unit past
    // the right edge.
    EXPECT_FLOAT_EQ(loop->mapSize().x, 10);
    EXPECT_FLOAT_EQ(loop->scale(), 1);
    Loop::RunFrame(0.5f);
    // Past the right edge: back by its own x (no renderer), then on by 2 x 0.5.
    EXPECT_NEAR(cloud->transform()->localPosition().x, 1, 1e-5);
    EXPECT_FLOAT_EQ(cloud->transform()->localPosition().y, 1);
    // The cloud is now well inside the map, so this frame only adds its movement: 1 + 2 x 0.5 = 2.
    Loop::RunFrame(0.5f);
    EXPECT_NEAR(cloud->transform()->localPosition().x, 2, 1e-5);
}

TEST_F(MapTest, TouchBoxEdgesCountAsInside) {
    auto d = Engine::SceneObject::New("d")->AddComponent<Vantor::DestructibleObject>();
    EXPECT_TRUE(d->InTouchRect({0.4f, 0, 0}));
    // A corner of the box, 0.4 from the centre on both axes. The z of 7 has no influence.
    EXPECT_TRUE(d->InTouchRect({-0.4f, 0.4f, 7}));
    EXPECT_FALSE(d->InTouchRect({0.4001f, 0, 0}));
}

TEST_F(MapTest, BorderSwitchesOffWhatEntersAfterTheStep) {
    using namespace Quendal;
    auto m = std::make_shared<Physics2DWorldManager>();
    m->Gravity(QnVector2(FP(0), FP(0)));
    m->Init();
    auto make = [&](float x, bool sensor, BodyType type) {
        BodyDef def;
        def.BodyType = type;
        def.Position = QnVector2(FP(x), FP(0));
        auto body = m->GetWorld()->CreateBody(def);
        auto s = std::make_shared<PolygonShape>();
        // The arguments are half sizes, so each box is 2 wide. Bodies less than 2 apart on x
        // overlap, which holds for every pair placed below; with gravity at zero nothing pulls
        // them away.
        s->SetAsBox(FP(1), FP(1));
        FixtureDef fd;
        fd.Shape = s;
        fd.IsSensor = sensor;
        body->CreateFixture(fd);
        return body;
    };
    auto border = make(0, true, BodyType::Static);
    auto shell = make(0.5f, false, BodyType::Dynamic);
    auto sensorShell = make(-0.5f, true, BodyType::Dynamic);
    m->AddBody(border, 1);
    m->AddBody(shell, 2);
    m->AddBody(sensorShell, 3);
    auto bound = Engine::SceneObject::New("border")->AddComponent<Vantor::MapBound>();
    bound->Attach(m, border);
    bool activeInStep = false;
    // Records the shell's state while the enter reports are being delivered. Switching a body off
    // at that moment would change the world in the middle of its own step.
    m->OnCollisionDetected.Add([&](const std::string& name, int, int, const std::shared_ptr<QnCollision2D>&) {
        if (name == Physics2DWorldManager::OnSyncedTriggerEnter) activeInStep = shell->IsActive();
    });
    m->UpdateStep();
    EXPECT_TRUE(activeInStep);  // the switch-off waits for the end of the step
    EXPECT_FALSE(shell->IsActive());
    EXPECT_TRUE(border->IsActive());  // never the border itself
    Engine::Object::DestroyNow(bound->sceneObject());
    // The border's body is still in the world and overlaps this one. Only the MapBound component
    // was destroyed, so late staying active shows that its handler went with it.
    auto late = make(0.2f, false, BodyType::Dynamic);
    m->AddBody(late, 4);
    m->UpdateStep();
    EXPECT_TRUE(late->IsActive());  // the border is gone: nothing handles the report
}

}  // namespace
