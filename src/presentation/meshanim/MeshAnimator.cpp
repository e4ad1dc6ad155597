/*
 * Runs a set of vertex clips as a state machine on one mesh. Start validates and cuts every clip
 * up front, so _VerticesAnimationArray runs parallel to the controller's clip list and
 * _PlayingIndex indexes both. Update steps the current clip; when it is over, NextState picks the
 * following clip from the controller's transitions and restarts playback. SetBool changes the
 * conditions NextState reads, while SetCurrentState jumps to a clip without looking at
 * transitions.
 */
#include "presentation/meshanim/MeshAnimator.h"

#include <algorithm>

#include "platform/engine/Mesh.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace MeshAnim {

using Engine::PlatformLog;

void MeshAnimator::Start() {
    auto& c = _MeshAnimatorController;
    if (!c) {
        PlatformLog::Warning("Warning:缺少动画数据文件！");
        return;
    }
    auto filter = sceneObject()->FindComponent<Engine::MeshFilter>();
    auto mesh = filter ? filter->ownMesh() : nullptr;
    if (!mesh) {
        PlatformLog::Warning("Warning:目标物体缺少组件 MeshFilter！");
        return;
    }
    if (c->_MeshAnimationAssets.empty()) {
        PlatformLog::Error("Error:没有动画数据！");
        return;
    }
    if (c->_MeshAnimationVertexNumber != mesh->vertexCount()) {
        PlatformLog::Error("Error:动画数据文件与目标网格不匹配！");
        return;
    }
    // Cut into a local list first, so a clip that fails halfway leaves the component's own list
    // and _IsCanPlay untouched.
    std::vector<Frames> clips;
    for (const auto& clip : c->_MeshAnimationAssets) {
        // Each clip is cut by its own vertex number, so each must fit the mesh too.
        if (!clip || clip->_VertexNumber != mesh->vertexCount()) {
            PlatformLog::Error("Error:动画数据文件与目标网格不匹配！");
            return;
        }
        Frames f;
        std::string why;
        if (!clip->CutFrames(f, why)) {
            PlatformLog::Error("MeshAnimator " + name() + ": " + clip->name() + ": " + why);
            return;
        }
        clips.push_back(std::move(f));
    }
    // A null default clip ends up in the error below, because the loop above has already refused
    // null entries.
    auto it = std::find(c->_MeshAnimationAssets.begin(), c->_MeshAnimationAssets.end(), c->_DefaultAnimation);
    if (it == c->_MeshAnimationAssets.end()) {
        PlatformLog::Error("MeshAnimator " + name() + ": the default clip is not among the controller's clips");
        return;
    }
    _VerticesAnimationArray = std::move(clips);
    _PlayingIndex = static_cast<int>(it - c->_MeshAnimationAssets.begin());
    _Mesh = mesh;
    _Vertice = mesh->vertices();
    _IsCanPlay = true;
    Play();
}

void MeshAnimator::Play() {
    if (!_IsCanPlay) return;
    Restart(_VerticesAnimationArray[static_cast<size_t>(_PlayingIndex)]);
}

void MeshAnimator::Stop() {
    _IsPlaying = false;
    // Frame 0 exists once _IsCanPlay is set, since CutFrames refuses an empty array.
    if (_IsCanPlay) Show(_VerticesAnimationArray[static_cast<size_t>(_PlayingIndex)][0]);
}

void MeshAnimator::Update() {
    if (!_IsPlaying || !_IsCanPlay) return;
    if (!Step(_VerticesAnimationArray[static_cast<size_t>(_PlayingIndex)])) NextState();
}

void MeshAnimator::NextState() {
    const auto& c = *_MeshAnimatorController;
    // A transition counts when its pair, condition and exit flag all exist: with 4 pairs, 3
    // conditions and 4 flags, the first 3 are looked at. Names are not needed here, as SetBool is
    // what uses them.
    size_t n = std::min({c._MeshAnimationTransitions.size(), c._MeshAnimationTransitionType.size(),
                         c._HasExitTimes.size()});
    const int states = static_cast<int>(_VerticesAnimationArray.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& t = c._MeshAnimationTransitions[i];
        if (static_cast<int>(t.x) != _PlayingIndex) continue;
        // An exit time lets the transition pass whatever its condition says; without one the
        // condition must be true.
        if (!c._HasExitTimes[i] && !c._MeshAnimationTransitionType[i]) continue;
        int to = static_cast<int>(t.y);
        // A bad target skips just this entry, so a later transition out of the same state can
        // still be taken.
        if (to < 0 || to >= states) continue;  // names no state
        _PlayingIndex = to;
        break;
    }
    // Reached with or without a transition taken; if none was, _PlayingIndex is unchanged and the
    // same clip starts over.
    Play();
}

// Writes into the controller asset itself, so animators holding the same controller share the
// condition. The new value has its effect when the current clip ends and NextState reads it; an
// unknown name is ignored.
void MeshAnimator::SetBool(const std::string& name, bool value) {
    if (!_MeshAnimatorController) return;
    auto& c = *_MeshAnimatorController;
    auto& names = c._MeshAnimationTransitionName;
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return;
    auto i = static_cast<size_t>(it - names.begin());
    if (i < c._MeshAnimationTransitionType.size()) c._MeshAnimationTransitionType[i] = value;
}

std::string MeshAnimator::GetCurrentState() const {
    if (!_MeshAnimatorController || _PlayingIndex < 0 ||
        static_cast<size_t>(_PlayingIndex) >= _MeshAnimatorController->_MeshAnimationAssets.size())
        return "";
    const auto& clip = _MeshAnimatorController->_MeshAnimationAssets[static_cast<size_t>(_PlayingIndex)];
    return clip ? clip->name() : "";
}

// Switches at once, cutting the current clip short, and restarts even if the named clip is already
// playing. Of clips with equal names the first is taken.
void MeshAnimator::SetCurrentState(const std::string& name) {
    if (!_IsCanPlay) return;
    const auto& clips = _MeshAnimatorController->_MeshAnimationAssets;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] && clips[i]->name() == name) {
            _PlayingIndex = static_cast<int>(i);
            Play();
            return;
        }
    PlatformLog::Warning("Warning:状态机中不存在此动画片段！");
}

}  // namespace MeshAnim
