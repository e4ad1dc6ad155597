#include "battlefield/map/Physics2DSeams.h"

#include "platform/engine/ResetRegistry.h"

namespace Vantor {
namespace {
const Engine::ResetRegistry::Join kResetJoin("Vantor::Physics2DSeams", Engine::ResetRegistry::Stage::System,
                                             &Physics2DSeams::ResetForTests);
}  // namespace

Physics2DSeams::RayCast Physics2DSeams::rayCast;
Physics2DSeams::Impulse Physics2DSeams::applyImpulse;
Physics2DSeams::Gravity Physics2DSeams::gravity;
int Physics2DSeams::impulseCount = 0;

void Physics2DSeams::ResetForTests() {
    rayCast = nullptr;
    applyImpulse = nullptr;
    gravity = nullptr;
    impulseCount = 0;
}

}  // namespace Vantor
