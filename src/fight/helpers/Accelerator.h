#pragma once
// A marker component: the entity id of the object it sits on, with no behaviour of its own.
#include <string>

#include "platform/engine/Component.h"

class Accelerator : public Engine::Behaviour {
public:
    std::string entityId;
};
