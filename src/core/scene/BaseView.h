#pragma once
// A component without fields or behaviour that views carry; the scripts reach the component
// helpers on it.
#include "platform/engine/Component.h"

class BaseView : public Engine::Behaviour {
public:
    BaseView() = default;
};
