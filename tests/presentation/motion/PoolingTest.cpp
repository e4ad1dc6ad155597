// Pooled objects: switching the animated and simulated parts of an object tree, parking it in a
// pool and taking it out again.
#include <gtest/gtest.h>

#include <memory>

#include "core/behaviour/LuaBehaviour.h"
#include "core/scene/SceneNodeExtension.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Renderer.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"
#include "platform/packages/skeletal/BoneFollower.h"
#include "platform/packages/skeletal/RenderSeparator.h"
#include "platform/physics2d/BoxCollider.h"
#include "presentation/animation/RegionFollower.h"
#include "presentation/motion/FSTransformComponent.h"
#include "presentation/view/EffectFollower.h"
#include "presentation/view/ViewFixture.h"

using namespace Engine;
using SNE = SceneNodeExtension;

namespace {

// Builds small object trees and runs the scene node helpers over them, then reads the components'
// enabled flags to see which parts were switched. A round trip through a pool is checked first:
// returning stops, disables and moves away, getting undoes that and sets the layer. The other
// tests cover how the walk treats inactive objects, where some kinds of component are switched and
// others are skipped. The parts sit on both the root and its children, so a helper that handled
// the root alone would fail here.
class Pooling : public ViewFixture {
protected:
    static std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const char* name) {
        auto go = SceneObject::New(name);
        go->transform()->SetParent(parent->transform(), false);
        return go;
    }
};

TEST_F(Pooling, ReturnThenGetStopsAndRestartsParticlesAndAnimators) {
    const int map = 9;
    Layers::SetLayerName(map, "Map");
    auto pool = SceneObject::New("pool");
    auto shell = SceneObject::New("shell");
    shell->transform()->SetPosition({3, 4, 5});
    auto smoke = Child(shell, "smoke")->AddComponent<ParticleSystem>();
    smoke->Play();
    auto animator = shell->AddComponent<Animator>();
    auto trail = shell->AddComponent<TrailRenderer>();
    trail->AddPosition({1, 1, 0});
    auto pose = shell->AddComponent<Quendal::FSTransformComponent>();

    // The pool is passed as a plain pointer, so the shared pointer held by the test keeps it
    // alive.
    SNE::ReturnGameObj(*shell, pool->transform().get());
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_FALSE(smoke->hasParticles());
    EXPECT_FALSE(animator->enabled());
    EXPECT_FALSE(pose->enabled());
    EXPECT_FALSE(trail->enabled());
    EXPECT_EQ(shell->transform()->parent(), pool->transform());
    // x and y are replaced while z keeps the 5 set above, so the parked object is out of view at
    // its old depth.
    EXPECT_EQ(shell->transform()->position(), Vector3(-10000, -10000, 5));

    // Switched off by hand so that the activeOwn check shows that taking it out activates the
    // object.
    shell->SetActive(false);
    SNE::GetGameObj(*shell);
    EXPECT_TRUE(shell->activeOwn());
    // The layer comes from the name registered at the top, and the child gets it as well as the
    // root.
    EXPECT_EQ(shell->layer(), map);
    EXPECT_EQ(smoke->sceneObject()->layer(), map);
    EXPECT_EQ(shell->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(pose->enabled());
    EXPECT_TRUE(trail->enabled());
}

TEST_F(Pooling, InactiveChildrenHaveTheirAnimatedPartsSwitchedButTheirRenderersLeftAlone) {
    auto root = SceneObject::New("root");
    auto hidden = Child(root, "hidden");
    auto hiddenRenderer = hidden->AddComponent<SpriteRenderer>();
    auto hiddenAnimator = hidden->AddComponent<Animator>();
    auto hiddenSkeleton = hidden->AddComponent<Skeletal::AnimatorDrivenSkeleton>();
    auto hiddenBehaviour = hidden->AddComponent<LuaBehaviour>();
    auto hiddenCollider = hidden->AddComponent<BoxCollider>();
    auto hiddenEffect = hidden->AddComponent<Vantor::EffectFollower>();
    hidden->SetActive(false);
    auto shown = Child(root, "shown");
    auto shownRenderer = shown->AddComponent<SpriteRenderer>();
    auto shownEffect = shown->AddComponent<Vantor::EffectFollower>();
    auto shownRegion = shown->AddComponent<Vantor::RegionFollower>();
    auto shownCollider = shown->AddComponent<BoxCollider>();
    auto separated = Child(root, "separated");
    // A separator beside a renderer exempts it: this object is active, yet its renderer stays on
    // below.
    separated->AddComponent<Skeletal::RenderSeparator>();
    auto separatedRenderer = separated->AddComponent<SpriteRenderer>();

    SNE::EnableAnimators(*root, false);
    EXPECT_FALSE(hiddenAnimator->enabled());
    EXPECT_FALSE(hiddenSkeleton->enabled());
    EXPECT_FALSE(hiddenBehaviour->enabled());
    // The inactive object splits in two: animator, skeleton and behaviour went off above, while
    // renderer, collider and effect follower are switched on active objects alone.
    EXPECT_TRUE(hiddenRenderer->enabled());
    EXPECT_TRUE(hiddenCollider->enabled());
    EXPECT_TRUE(hiddenEffect->enabled());
    EXPECT_FALSE(shownRenderer->enabled());
    EXPECT_FALSE(shownEffect->enabled());
    EXPECT_FALSE(shownRegion->enabled());
    EXPECT_FALSE(shownCollider->enabled());
    EXPECT_TRUE(separatedRenderer->enabled());
}

TEST_F(Pooling, FollowerTestsLookBelowInactiveObjectsToo) {
    auto root = SceneObject::New("root");
    auto a = Child(root, "a");
    // Asked while the child is active and still empty, so the later true can come from nothing but
    // the added followers.
    EXPECT_FALSE(SNE::HasRegionFollow(*root));
    EXPECT_FALSE(SNE::HasBoneFollow(*root));
    a->AddComponent<Vantor::RegionFollower>();
    a->AddComponent<Skeletal::BoneFollower>();
    a->SetActive(false);
    EXPECT_TRUE(SNE::HasRegionFollow(*root));
    EXPECT_TRUE(SNE::HasBoneFollow(*root));
}

}  // namespace
