#pragma once
// A component that only marks its object: needSortIndex (true by default).
#include "platform/engine/Component.h"

class TypeIdentification : public Engine::Behaviour {
public:
    bool needSortIndex = true;
};
