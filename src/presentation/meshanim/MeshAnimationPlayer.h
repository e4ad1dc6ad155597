#pragma once
// Plays one baked vertex clip on its object's mesh.
#include <memory>

#include "platform/engine/Component.h"
#include "presentation/meshanim/MeshAnimationAsset.h"

namespace MeshAnim {

class MeshAnimationPlayer final : public Engine::Behaviour, public FramePlayback {
public:
    std::shared_ptr<MeshAnimationAsset> _MeshAnimationAsset;
    bool _IsLoop = false;
    bool _IsPlayOnAwake = false;
    Frames _VerticesAnimationArray;

    // Takes the mesh filter's own mesh and cuts the clip; warns or errs and stops there without
    // a clip, a mesh filter, or a clip that does not fit the mesh.
    void Start() override;
    void Update() override;
    void Play();
    void Stop();
};

}  // namespace MeshAnim
