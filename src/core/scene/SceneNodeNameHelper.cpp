/*
 * Builds an object's name from a prefix for its kind and two numbers and sets it; tid fills {0}
 * and eid fills {1}, so SetNpcName with 7 and 42 gives "npc_7_42".
 */
#include "core/scene/SceneNodeNameHelper.h"

#include "platform/engine/StringFormat.h"

namespace {
void SetName(Engine::Object& obj, std::string_view format, int tid, int eid) {
    obj.SetName(Engine::CompositeFormat(format, {Engine::FormatArg(tid), Engine::FormatArg(eid)}));
}
}  // namespace

void SceneNodeNameHelper::SetNpcName(Engine::Object& obj, int tid, int eid) { SetName(obj, "npc_{0}_{1}", tid, eid); }
void SceneNodeNameHelper::SetBombName(Engine::Object& obj, int tid, int eid) { SetName(obj, "bomb_{0}_{1}", tid, eid); }
void SceneNodeNameHelper::SetEffectName(Engine::Object& obj, int tid, int eid) {
    SetName(obj, "effect_{0}_{1}", tid, eid);
}
