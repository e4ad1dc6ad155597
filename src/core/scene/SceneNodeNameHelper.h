#pragma once
// Names that let the scripts find scene objects again: "npc_{0}_{1}", "bomb_{0}_{1}" and
// "effect_{0}_{1}" with the template id and the entity id in decimal.
#include "platform/engine/Object.h"

class SceneNodeNameHelper {
public:
    static void SetNpcName(Engine::Object& obj, int tid, int eid);
    static void SetBombName(Engine::Object& obj, int tid, int eid);
    static void SetEffectName(Engine::Object& obj, int tid, int eid);
};
