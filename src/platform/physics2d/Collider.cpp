/*
 * Enters a collider into the 2D world when enabled and removes it when disabled.
 */
#include "platform/physics2d/Collider.h"

#include "platform/physics2d/PhysicsWorld2D.h"

namespace Engine {

void Collider::OnEnable() { PhysicsWorld2D::_Enable(*this); }
void Collider::OnDisable() { PhysicsWorld2D::_Disable(*this); }

}  // namespace Engine
