#pragma once
// Baked vertex animation: clips of whole-mesh vertex frames, a small state machine of clips, and
// the frame-counted playback the player and the animator share. Each pair of recorded frames is
// interpolated over a fixed number of rendered frames. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Object.h"

namespace MeshAnim {

using Frames = std::vector<std::vector<Engine::Vector3>>;

// A clip: frame 0's vertices, then frame 1's, ..., _VertexNumber per frame.
class MeshAnimationAsset : public Engine::Object {
public:
    MeshAnimationAsset() : Engine::Object("mesh animation") {}
    std::string _TargetName;
    int _VertexNumber = 0;
    int _FrameNumber = 0;  // as recorded; the frames are counted from the array
    std::vector<Engine::Vector3> _VerticesAnimationArray;

    // The array cut into frames. False (with the reason) when _VertexNumber is not 1 to
    // Mesh::kMaxVertices or the array is not a whole number of frames.
    bool CutFrames(Frames& out, std::string& why) const;
};

// The clips as states, with transitions (from, to) read as integers; the four transition
// lists are parallel (a transition needs an entry in each).
class MeshAnimatorController : public Engine::Object {
public:
    MeshAnimatorController() : Engine::Object("mesh animator controller") {}
    int _MeshAnimationVertexNumber = 0;
    std::vector<std::shared_ptr<MeshAnimationAsset>> _MeshAnimationAssets;
    std::vector<Engine::Vector2> _MeshAnimationAssetPosition;  // authoring layout
    std::vector<Engine::Vector2> _MeshAnimationTransitions;
    std::vector<bool> _MeshAnimationTransitionType;  // the condition of each transition
    std::vector<std::string> _MeshAnimationTransitionName;
    std::vector<bool> _HasExitTimes;
    std::shared_ptr<MeshAnimationAsset> _DefaultAnimation;
};

// The playback fields of the player and the animator, and the frame stepping.
class FramePlayback {
public:
    int _AnimationPlaySpeed = 30;  // rendered frames per recorded frame step; below 1 counts as 1
    bool _IsCanPlay = false;
    std::shared_ptr<Engine::Mesh> _Mesh;
    std::vector<Engine::Vector3> _Vertice;
    bool _IsPlaying = false;
    int _AnimationIndex = 0, _AnimationLastIndex = -1;
    std::vector<Engine::Vector3> _AnimationFragment;
    int _AnimationPlayControl = 0;

protected:
    // Index 0, last index -1, counter 0, frame 0 shown, playing.
    void Restart(const Frames& clip);
    // Writes the frame to the working vertices and the mesh.
    void Show(const std::vector<Engine::Vector3>& frame);
    // One rendered frame: adds the step of the current frame pair to every vertex. False, with
    // nothing moved, when the clip is at its last frame (it is over).
    bool Step(const Frames& clip);
};

}  // namespace MeshAnim
