#pragma once
// Plays the clips of a mesh animator controller as states: at the end of a clip the first
// transition out of it that has an exit time or a true condition is taken, else the clip plays
// again.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "presentation/meshanim/MeshAnimationAsset.h"

namespace MeshAnim {

class MeshAnimator final : public Engine::Behaviour, public FramePlayback {
public:
    std::shared_ptr<MeshAnimatorController> _MeshAnimatorController;
    int _PlayingIndex = 0;
    std::vector<Frames> _VerticesAnimationArray;  // one frame list per state

    // The checks of the player against the controller's vertex number (every clip must fit
    // the mesh), then plays the default clip.
    void Start() override;
    void Update() override;
    // Sets the condition of the first transition of that name (the first transition included).
    void SetBool(const std::string& name, bool value);
    // The current clip's name; "" when there is none.
    std::string GetCurrentState() const;
    void SetCurrentState(const std::string& name);
    void Play();
    void Stop();

private:
    void NextState();
};

}  // namespace MeshAnim
