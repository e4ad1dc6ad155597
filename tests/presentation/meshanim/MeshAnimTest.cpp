// Baked vertex animation: frame stepping, the start checks and the animator's transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/Mesh.h"
#include "presentation/meshanim/MeshAnimationPlayer.h"
#include "presentation/meshanim/MeshAnimator.h"

using namespace Engine;
using namespace MeshAnim;

namespace {

// A clip of two vertices per frame: frame k has vertex 0 at (3k, 0, 0) and vertex 1 at (1, k, 0).
std::shared_ptr<MeshAnimationAsset> Clip(const std::string& name, int frames, float offset = 0) {
    // The offset moves vertex 0 along x, so that clips with different offsets can be told apart by
    // a single coordinate.
    auto a = std::make_shared<MeshAnimationAsset>();
    a->SetName(name);
    a->_VertexNumber = 2;
    a->_FrameNumber = frames;
    for (int k = 0; k < frames; ++k) {
        // The array is flat, with the frames one after another: the vertices of frame k are at 2k
        // and 2k + 1.
        a->_VerticesAnimationArray.push_back({3.0f * static_cast<float>(k) + offset, 0, 0});
        a->_VerticesAnimationArray.push_back({1, static_cast<float>(k), 0});
    }
    return a;
}

class MeshAnimTest : public EngineTest::EngineFixture {
protected:
    std::shared_ptr<SceneObject> MeshObject(int vertices = 2) {
        auto go = SceneObject::New("body");
        auto mesh = std::make_shared<Mesh>();
        // All vertices start at the origin. The count is what matters, since the player compares
        // it with the clip's.
        mesh->SetVertices(std::vector<Vector3>(static_cast<size_t>(vertices)));
        go->AddComponent<MeshFilter>()->SetBaseMesh(mesh);
        return go;
    }
    // Positions between frames are interpolated in float, so an exact comparison could fail on
    // rounding.
    static void ExpectNear(Vector3 a, Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(MeshAnimTest, ThreeFramesAtSpeed30ReachTheLastAfter60FramesThenLoopOrStop) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        auto go = MeshObject();
        auto p = go->AddComponent<MeshAnimationPlayer>();
        p->_MeshAnimationAsset = Clip("walk", 3);
        p->_IsLoop = loop;
        p->_IsPlayOnAwake = true;
        // The speed is left at its default, 30 steps from one clip frame to the next. Three frames
        // make two such stretches, 60 steps, and this first frame is already step 1.
        Frames(1);  // starts and plays its first step
        ASSERT_TRUE(p->_IsCanPlay && p->_IsPlaying);
        // The player writes into the filter's own mesh, so the base mesh, which others may share,
        // is not deformed.
        auto mesh = go->FindComponent<MeshFilter>()->ownMesh();
        EXPECT_EQ(p->_Mesh, mesh);
        Frames(29);
        // 1 + 29 = 30 steps complete the first stretch, which puts vertex 0 exactly on frame 1, at
        // x = 3.
        EXPECT_EQ(p->_AnimationIndex, 1);
        ExpectNear(mesh->vertices()[0], {3, 0, 0});
        ExpectNear(mesh->vertices()[1], {1, 1, 0});
        Frames(30);
        EXPECT_EQ(p->_AnimationIndex, 2);
        ExpectNear(mesh->vertices()[0], {6, 0, 0});
        // The normals are computed once for each step, 60 in all, as they no longer fit after the
        // vertices move.
        EXPECT_EQ(mesh->normalsComputeCount(), 60);
        EXPECT_TRUE(p->_IsPlaying);
        Frames(1);  // the clip is over
        EXPECT_EQ(p->_IsPlaying, loop);
        // Both cases show frame 0 on this 61st frame. Looping also sets the index to 0, while a
        // stopped player keeps index 2, so the index alone does not tell which frame is on screen.
        EXPECT_EQ(p->_AnimationIndex, loop ? 0 : 2);  // Stop only shows frame 0
        ExpectNear(mesh->vertices()[0], {0, 0, 0});
        Object::DestroyNow(go);
    }
}

TEST_F(MeshAnimTest, AClipThatDoesNotFitItsMeshNeverPlays) {
    // Each row breaks one rule of the start checks. In the zero row the mesh and the clip agree on
    // 0 vertices, so a comparison of counts alone would let it through; in the last row 5 is two
    // frames of 2 and one vertex left over.
    struct Case {
        const char* what;
        bool asset, filter;
        int meshVertices, vertexNumber;
        size_t arraySize;
        LogKind kind;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no clip", false, true, 2, 2, 4, LogKind::Warning, "Warning:缺少动画数据文件！"},
        {"no mesh filter", true, false, 2, 2, 4, LogKind::Warning, "Warning:目标物体缺少组件 MeshFilter！"},
        {"other vertex count", true, true, 3, 2, 4, LogKind::Error, "Error:动画数据文件与目标网格不匹配！"},
        {"zero vertices", true, true, 0, 0, 0, LogKind::Error, "vertex number 0 is outside"},
        {"a partial frame", true, true, 2, 2, 5, LogKind::Error, "5 vertices are not whole frames of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log ties the expected message to this case and not to an earlier one.
        log.Clear();
        auto go = c.filter ? MeshObject(c.meshVertices) : SceneObject::New("bare");
        auto p = go->AddComponent<MeshAnimationPlayer>();
        p->_IsPlayOnAwake = true;
        if (c.asset) {
            p->_MeshAnimationAsset = std::make_shared<MeshAnimationAsset>();
            p->_MeshAnimationAsset->_VertexNumber = c.vertexNumber;
            p->_MeshAnimationAsset->_VerticesAnimationArray.resize(c.arraySize);
        }
        Frames(2);
        // A failed start check must hold against an explicit Play as well, not only against
        // playing on awake.
        p->Play();
        EXPECT_FALSE(p->_IsCanPlay || p->_IsPlaying);
        EXPECT_TRUE(log.Contains(c.kind, c.message)) << c.message;
        Object::DestroyNow(go);
    }
    // A speed below one counts as one: every rendered frame is a whole step, never NaN.
    auto go = MeshObject();
    auto p = go->AddComponent<MeshAnimationPlayer>();
    p->_MeshAnimationAsset = Clip("fast", 3);
    // Progress within a stretch is a step divided by the speed, so 0 would divide by zero. Taken
    // as 1, the first step already lands on frame 1, with vertex 0 at x = 3.
    p->_AnimationPlaySpeed = 0;
    Frames(1);
    p->Play();
    Frames(1);
    ExpectNear(p->_Vertice[0], {3, 0, 0});
}

TEST_F(MeshAnimTest, TheAnimatorTakesTheFirstTransitionWithAnExitTimeOrATrueCondition) {
    auto c = std::make_shared<MeshAnimatorController>();
    c->_MeshAnimationVertexNumber = 2;
    // The offsets 0, 100 and 200 let vertex 0 show which clip is really drawn, apart from the name
    // the animator reports.
    c->_MeshAnimationAssets = {Clip("idle", 2), Clip("jump", 2, 100), Clip("run", 2, 200)};
    c->_DefaultAnimation = c->_MeshAnimationAssets[0];
    // From idle: to jump on "jump" (false, no exit time), then to run with an exit time.
    c->_MeshAnimationTransitions = {{0, 1}, {0, 2}, {2, 0}};
    // The lists run in parallel: entry i of each describes transition i, its clip indices from and
    // to, its condition, the condition's name and its exit time. They must keep the same length
    // and order.
    c->_MeshAnimationTransitionType = {false, false, false};
    c->_MeshAnimationTransitionName = {"jump", "", "back"};
    c->_HasExitTimes = {false, true, false};
    auto go = MeshObject();
    auto a = go->AddComponent<MeshAnimator>();
    a->_MeshAnimatorController = c;
    // Two steps per stretch and two frames per clip make a clip last two steps; the frame after
    // them ends it and picks the transition.
    a->_AnimationPlaySpeed = 2;
    Frames(1);
    ASSERT_TRUE(a->_IsPlaying);
    EXPECT_EQ(a->GetCurrentState(), "idle");
    Frames(2);  // the two steps of idle's one frame pair, then its end
    // The transition to jump comes first but is false and has no exit time, so it is passed over.
    // The one to run has an exit time and is taken although its own condition is false.
    EXPECT_EQ(a->GetCurrentState(), "run");
    // The frame that switches clips already shows frame 0 of the new one, at x = 200.
    ExpectNear(a->_Vertice[0], {200, 0, 0});
    Frames(3);  // run has no transition that holds: it plays again
    EXPECT_EQ(a->GetCurrentState(), "run");

    // The first transition's condition can be set by its name.
    a->SetCurrentState("idle");
    // The condition is stored in the controller and not in the animator, so another animator with
    // the same controller would see the change too.
    a->SetBool("jump", true);
    EXPECT_TRUE(c->_MeshAnimationTransitionType[0]);
    // Two steps and the end again. Both transitions from idle hold now, and jump wins because it
    // comes first in the list.
    Frames(3);
    EXPECT_EQ(a->GetCurrentState(), "jump");
    // An unknown state name only logs a warning; the current clip goes on.
    a->SetCurrentState("fly");
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Warning:状态机中不存在此动画片段！"));
    EXPECT_EQ(a->GetCurrentState(), "jump");

    // A controller without clips, and a default clip that is not among them.
    for (bool empty : {true, false}) {
        auto bad = std::make_shared<MeshAnimatorController>();
        bad->_MeshAnimationVertexNumber = 2;
        if (!empty) bad->_MeshAnimationAssets = c->_MeshAnimationAssets;
        // This clip is in neither list. With no clips the state name is empty; with clips the name
        // falls back to the first one, idle, but playing stays refused.
        bad->_DefaultAnimation = Clip("elsewhere", 2);
        auto other = MeshObject()->AddComponent<MeshAnimator>();
        other->_MeshAnimatorController = bad;
        Frames(1);
        EXPECT_FALSE(other->_IsCanPlay);
        EXPECT_EQ(other->GetCurrentState(), empty ? "" : "idle");
    }
    // The log is not cleared inside the loop, so both messages, one per round, can be checked
    // here.
    EXPECT_TRUE(log.Contains(LogKind::Error, "Error:没有动画数据！"));
    EXPECT_TRUE(log.Contains(LogKind::Error, "the default clip is not among the controller's clips"));
}

}  // namespace
