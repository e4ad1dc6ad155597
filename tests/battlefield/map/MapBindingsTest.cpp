// The map, sorter and decal members as the scripts reach them.
#include <gtest/gtest.h>

#include "battlefield/decal/DecalBindings.h"
#include "battlefield/map/MapBindings.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Time.h"
#include "support/LuaScripts.h"

namespace {

// Drives the map and decal bindings from Lua. A script builds objects and leaves them in global
// variables, and later snippets in the same test read those globals back. Results are compared as
// text, which is why numbers and booleans are expected as strings. Both sets of bindings are
// registered before a test body runs, and the layer name is set there too, because SetLand needs a
// layer called "Land".
class MapScripts : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        Engine::Time::SetClock(std::make_shared<Engine::ManualClock>());
        Engine::Layers::SetLayerName(8, "Land");
        RegisterMapBindings(env);
        RegisterDecalBindings(env);
    }
};

TEST_F(MapScripts, MapFromATemplateSortsAndItsDecalMerges) {
    // The JSON sits in a level-two long bracket because the mask paths contain "]]", which would
    // end a plain [[ ]] string in the middle of the data.
    Run(R"(
      map = Vantor.MapTemplate.Instantiate([==[{
        "name": "M",
        "components": [{"type": "MapComponent", "mapW": 800, "mapH": 400}],
        "children": [
          {"name": "GroundLand_1"},
          {"name": "Living", "children": [
            {"name": "far", "position": [0, 0, 3], "components": [{"type": "SpriteRenderer"}]},
            {"name": "near", "position": [0, 0, 1], "components": [{"type": "SpriteRenderer"}]}
          ]},
          {"name": "decal", "components": [{"type": "PolygonCollider", "isTrigger": true}, {"type": "Decal"}]},
          {"name": "maskA", "components": [{"type": "DecalMask", "paths": [[[0,0],[2,0],[2,2],[0,2]]]}]},
          {"name": "maskB", "components": [{"type": "DecalMask", "paths": [[[1,1],[3,1],[3,3],[1,3]]]}]}
        ]}]==])
      mc = map:FindComponent(Vantor.MapComponent)
      mc:SetLand()
      sorter = map:AddComponent(Vantor.MapSorting)
      sorter:AddMap(map)
      sorter:SortRender()
    )");
    EXPECT_EQ(Eval("return mc.mapW"), "800");
    EXPECT_EQ(Eval("return map.transform:Find('Living/near').sceneObject:FindComponent(Engine.SpriteRenderer).sortingOrder"),
              "1001");
    EXPECT_EQ(Eval("return #sorter:GetRenderers()"), "2");
    EXPECT_EQ(Eval("return map.transform:Find('GroundLand_1').sceneObject.layer"), "8");
    Run(R"(
      decal = map.transform:Find('decal').sceneObject:FindComponent(Decal)
      a = map.transform:Find('maskA').sceneObject:FindComponent(DecalMask)
      b = map.transform:Find('maskB').sceneObject:FindComponent(DecalMask)
      decal:AddMask(a)
      decal:AddMaskList({b, b})
      decal:Stamp()
    )");
    // One mask from AddMask and two from AddMaskList make 3: the list keeps the repeated b instead
    // of dropping it.
    EXPECT_EQ(Eval("return #decal.maskList"), "3");
    // The squares 0..2 and 1..3 overlap between 1 and 2, so their union has a single outline. The
    // second b covers nothing new and must not add a path.
    EXPECT_EQ(Eval("return decal.collider2d.pathCount"), "1");
    EXPECT_EQ(Eval("return #DecalBuilder.Merge(decal, {a})[1]"), "4");
    EXPECT_EQ(Eval("return #DecalMask.AllDecalMasks"), "2");
    // Its sprite is reachable, and replacing it with nothing changes nothing.
    EXPECT_EQ(Eval("local t = decal.MainTex decal:ReplaceWith(nil) "
                   "return tostring(decal.sprite) .. ' ' .. tostring(rawequal(decal.MainTex, t))"),
              "nil true");
}

TEST_F(MapScripts, ObjectsHoldTheirDataAndRefuseBadInput) {
    Run(R"(
      go = Engine.SceneObject('o')
      d = go:AddComponent(Vantor.DestructibleObject)
      other = Engine.SceneObject('p'):AddComponent(Vantor.BreakObject)
      link = Vantor.Chain()
      link.go = other
      d.chain = {link}
      d.IsSelect = true
      p = go:AddComponent(Vantor.PlatformObject)
      s = go:AddComponent(Vantor.SceneObject)
    )");
    EXPECT_EQ(Eval("return d.chain[1].percent"), "100");
    EXPECT_EQ(Eval("return d.chain[1].go == other"), "true");
    EXPECT_EQ(Eval("return d.IsSelect"), "true");
    EXPECT_EQ(Eval("return d:InTouchRect(Engine.Vector3(0.4, 0, 0))"), "true");
    EXPECT_EQ(Eval("return p.executeRange[1]"), "0");
    EXPECT_EQ(Eval("return s.score"), "10,1");
    // Only a part of the message is searched for, so any text that surrounds it in the script
    // error may change freely.
    EXPECT_NE(ErrorOf("Vantor.MapTemplate.Instantiate('{\"components\": 3}')").find("\"components\" is no list"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Vantor.MapTemplate.Load('/etc/passwd')").find("is no relative path"), std::string::npos);
    // No value is compared here. Adding a nil map, then destroying go at once with its four
    // components, only has to run through.
    Run("async = go:AddComponent(Vantor.MapAsyncSort); async:AddMap(nil); Engine.Object.DestroyNow(go)");
}

}  // namespace
