/*
 * Makes the decal classes, and the mesh types they hand out, available to Lua scripts. The entry
 * function runs the scene, physics and sprite bindings it depends on, then registers the mesh
 * types, and last the decal classes, each under its script name. Masks and decals are registered
 * as component types as well, while the builder is exposed through its merge function alone.
 */
#include "battlefield/decal/DecalBindings.h"

#include <memory>
#include <vector>

#include "battlefield/decal/Decal.h"
#include "battlefield/decal/DecalBuilder.h"
#include "battlefield/decal/DecalMask.h"
#include "platform/engine/Mesh.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/EngineSpriteBindings.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Behaviour;

namespace {

void RegisterEngineParts(LuaEnv& env) {
    using Engine::Mesh;
    // The lambdas have no declared return type, so vertices and colors reach the binder by value
    // even if the mesh returns references.
    Class<Mesh>(env, "Engine.Mesh")
        .Base<Engine::Object>()
        .Getter("vertexCount", &Mesh::vertexCount)
        .Getter("vertices", [](const Mesh& m) { return m.vertices(); })
        .Getter("colors", [](const Mesh& m) { return m.colors(); });
    using Engine::MeshFilter;
    Class<MeshFilter>(env, "Engine.MeshFilter")
        .Base<Engine::Component>()
        .Getter("baseMesh", [](const MeshFilter& f) { return f.baseMesh(); });
    RegisterComponentType<MeshFilter>(env);
}

}  // namespace

void RegisterDecalBindings(LuaEnv& env) {
    // The engine bindings go first, ahead of the classes below that name engine types as bases or
    // hand them out.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &RegisterEngineSpriteBindings);
    RegisterEngineParts(env);
    // AllDecalMasks is returned by value: the script gets a copy of the list, so changing that
    // copy does not enlist or drop a mask.
    Class<DecalMask>(env, "DecalMask")
        .Base<Behaviour>()
        .StaticGetter("AllDecalMasks", [] { return DecalMask::AllDecalMasks; })
        .Field("triangles", &DecalMask::triangles)
        .Field("vertices", &DecalMask::vertices)
        .Getter("polygon2d", [](DecalMask* m) { return m->polygon2d(); });
    RegisterComponentType<DecalMask>(env);
    Class<Decal>(env, "Decal")
        .Base<Behaviour>()
        .Getter("collider2d", [](Decal* d) { return d->collider2d(); })
        .Field("material", &Decal::material)
        .Field("sprite", &Decal::sprite)
        .Field("mesh", &Decal::mesh)
        .Field("MainTex", &Decal::MainTex)
        .Field("color", &Decal::color)
        .Field("maskList", &Decal::maskList)
        .Method("ReplaceWith", &Decal::ReplaceWith)
        .Method("UpdateMesh", &Decal::UpdateMesh)
        .Method("AddMask", &Decal::AddMask)
        .Method("AddMaskList", &Decal::AddMaskList)
        .Method("BuildMesh", &Decal::BuildMesh)
        .Method("Stamp", &Decal::Stamp)
        .Method("UpdateColor", &Decal::UpdateColor);
    RegisterComponentType<Decal>(env);
    Class<DecalBuilder>(env, "DecalBuilder")
        .Static("Merge", [](Decal* d, std::vector<std::shared_ptr<DecalMask>> masks) {
            // Merge takes the decal by reference, so a null pointer has to be stopped before it is
            // dereferenced.
            if (!d) throw std::invalid_argument("DecalBuilder.Merge: no decal");
            return DecalBuilder::Merge(*d, masks);
        });
}
