#pragma once
// From Box2D's bodies and fixtures to the package's, in line for the contact path: the solver
// objects' user data hold the package objects' addresses (null for objects made without them).
#include <box2d/box2d.h>

#include "fight/quendal/Body.h"
#include "fight/quendal/Fixture.h"

namespace Quendal::SolverLinks {

inline Fixture* FixtureOf(b2Fixture* f) { return f ? reinterpret_cast<Fixture*>(f->GetUserData().pointer) : nullptr; }
inline Body* BodyOf(b2Body* b) { return b ? reinterpret_cast<Body*>(b->GetUserData().pointer) : nullptr; }

}  // namespace Quendal::SolverLinks
