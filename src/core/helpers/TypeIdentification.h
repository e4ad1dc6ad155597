#pragma once
// A component that only marks its object: needSortIndex (true by default).
#include "platform/engine/Component.h"

class TypeIdentification : public Engine::MonoBehaviour {
public:
    bool needSortIndex = true;
};
