#pragma once
// Constants of the rigid-body core. The solver is Box2D's; where its compiled limits differ
// (translation per step, vertices per polygon) the world and the shapes make up the difference.
#include <atomic>

#include "fight/quendal/FP.h"

namespace Quendal {

class Settings {
public:
    // Settable by the scripts of either state, read by every world's step.
    static inline std::atomic<int> VelocityIterations{8};
    static inline std::atomic<int> PositionIterations{3};
    static inline std::atomic<bool> ContinuousPhysics{false};
    static constexpr FP MaxFloat = FP::MaxValue;
    static constexpr FP MaxFP = FP::MaxValue;
    static constexpr FP Epsilon = FP(1.1920929e-07f);
    static constexpr FP EpsilonSqr = FP(1.1920929e-07f * 1.1920929e-07f);
    static constexpr FP Pi = FP::Pi;
    static inline bool UseFPECollisionCategories = false;
    static constexpr int DefaultFixtureCollisionCategories = 1;
    static constexpr int DefaultFixtureCollidesWith = 2147483647;
    static constexpr int MaxManifoldPoints = 2;
    // Shapes hold up to 32 vertices; a fixture polygon above the solver's 8 is split in pieces.
    static constexpr int MaxPolygonVertices = 32;
    static constexpr int SolverPolygonVertices = 8;
    static constexpr int MaxSubSteps = 8;
    static constexpr int MaxToiContacts = 32;
    static constexpr FP AABBExtension = FP(0.1f);
    // The figure of the package's own settings; the solver predicts the broad-phase boxes with
    // its compiled multiplier (4), which scripts cannot change.
    static constexpr FP AABBMultiplier = FP(2.0f);
    static constexpr float SolverAABBMultiplier = 4.0f;
    static constexpr FP LinearSlop = FP(0.005f);
    static constexpr FP AngularSlop = FP(2.0f / 180.0f * 3.14159274f);
    static constexpr FP PolygonRadius = FP(2.0f * 0.005f);
    static constexpr FP VelocityThreshold = FP(1.0f);
    static constexpr FP MaxLinearCorrection = FP(0.2f);
    static constexpr FP MaxAngularCorrection = FP(8.0f / 180.0f * 3.14159274f);
    static constexpr FP MaxTranslation = FP(10.0f);
    static constexpr FP MaxTranslationSquared = FP(100.0f);
    static constexpr FP MaxRotation = FP(0.5f * 3.14159274f);
    static constexpr FP MaxRotationSquared = FP(0.5f * 3.14159274f * 0.5f * 3.14159274f);
    static constexpr FP Baumgarte = FP(0.2f);
    static constexpr FP ToiBaugarte = FP(0.75f);
    static constexpr FP TimeToSleep = FP(0.5f);
    static constexpr FP LinearSleepTolerance = FP(0.01f);
    static constexpr FP AngularSleepTolerance = FP(2.0f / 180.0f * 3.14159274f);
    static inline bool SkipSanityChecks = false;
    // The solver's own translation limit per step; the world sub-steps to reach MaxTranslation.
    static constexpr float SolverMaxTranslation = 2.0f;
    static constexpr int MaxTranslationSubSteps = 5;
};

}  // namespace Quendal
