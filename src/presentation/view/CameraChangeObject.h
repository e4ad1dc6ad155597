#pragma once
// Camera-change settings for the scripts and the scene; the system reads none of them.
// Values in 1/10000 (10000 is a scale of 1).
#include <vector>

#include "platform/engine/Component.h"

namespace Vantor {

class CameraChangeObject : public Engine::Behaviour {
public:
    std::vector<int> executeRange = std::vector<int>(1);
    int executeType = 0;
    int xMove = 0;
    int yMove = 0;
    int scale = 10000;
    int xEnterSpeed = 500;
    int xLeaveSpeed = 500;
    int yEnterSpeed = 500;
    int yLeaveSpeed = 500;
    int scaleEnterSpeed = 5000;
    int scaleLeaveSpeed = 5000;
};

}  // namespace Vantor
