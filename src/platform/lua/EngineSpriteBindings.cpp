/*
 * Exposes sprites and sprite atlases to Lua as classes over Object, with getters and no setters,
 * so scripts can read their properties but not assign them through these bindings.
 */
#include "platform/lua/EngineSpriteBindings.h"

#include "platform/engine/SpriteAtlas.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

void RegisterEngineSpriteBindings(LuaEnv& env) {
    // Runs first because both classes below name Object as their base.
    Require(env, &RegisterEngineSceneBindings);
    Class<Sprite>(env, "Engine.Sprite")
        .Base<Object>()
        .Getter("texture", &Sprite::texture)
        .Getter("rect", &Sprite::rect)
        .Getter("uvRect", &Sprite::uvRect)
        .Getter("pivot", &Sprite::pivot)
        .Getter("pixelsPerUnit", &Sprite::pixelsPerUnit);
    // The sprite list is a method, so scripts call GetSprites() instead of reading a property.
    Class<SpriteAtlas>(env, "Engine.SpriteAtlas")
        .Base<Object>()
        .Getter("tag", &SpriteAtlas::tag)
        .Getter("texture", &SpriteAtlas::texture)
        .Getter("spriteCount", &SpriteAtlas::spriteCount)
        .Method("FindSprite", &SpriteAtlas::FindSprite)
        .Method("GetSprites", [](SpriteAtlas& self) { return self.sprites(); });
}

}  // namespace Engine::Lua
