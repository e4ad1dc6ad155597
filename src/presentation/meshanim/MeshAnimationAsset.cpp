/*
 * Cuts a flat vertex array into frames and plays them by adding equal steps to a working copy of
 * the vertices. Restart puts playback on frame 0; each Step then moves the working vertices
 * towards the next recorded frame and hands them to the mesh. Step returns false at the end of the
 * clip and leaves it to the caller to loop, stop or switch.
 */
#include "presentation/meshanim/MeshAnimationAsset.h"

#include <algorithm>

namespace MeshAnim {

using Engine::Vector3;

bool MeshAnimationAsset::CutFrames(Frames& out, std::string& why) const {
    out.clear();
    if (_VertexNumber < 1 || _VertexNumber > Engine::Mesh::kMaxVertices) {
        why = "the clip's vertex number " + std::to_string(_VertexNumber) + " is outside 1 to " +
              std::to_string(Engine::Mesh::kMaxVertices);
        return false;
    }
    const size_t n = static_cast<size_t>(_VertexNumber);
    if (_VerticesAnimationArray.empty() || _VerticesAnimationArray.size() % n != 0) {
        why = "the clip's " + std::to_string(_VerticesAnimationArray.size()) + " vertices are not whole frames of " +
              std::to_string(n);
        return false;
    }
    out.reserve(_VerticesAnimationArray.size() / n);
    // With 3 vertices per frame and 6 in the array, at takes 0 and 3, giving the ranges [0, 3) and
    // [3, 6).
    for (size_t at = 0; at < _VerticesAnimationArray.size(); at += n)
        out.emplace_back(_VerticesAnimationArray.begin() + static_cast<std::ptrdiff_t>(at),
                         _VerticesAnimationArray.begin() + static_cast<std::ptrdiff_t>(at + n));
    return true;
}

void FramePlayback::Show(const std::vector<Vector3>& frame) {
    _Vertice = frame;
    if (_Mesh) _Mesh->SetVertices(_Vertice);
}

void FramePlayback::Restart(const Frames& clip) {
    _AnimationIndex = 0;
    // No pair has index -1, so the next Step computes its fragment afresh even when pair 0 was the
    // last one played.
    _AnimationLastIndex = -1;
    _AnimationPlayControl = 0;
    if (!clip.empty()) Show(clip[0]);
    _IsPlaying = true;
}

bool FramePlayback::Step(const Frames& clip) {
    const int n = static_cast<int>(clip.size());
    // Three frames make two pairs: indexes 0 and 1 are stepped and index 2 ends the clip. A clip
    // of one frame or none ends at once.
    if (_AnimationIndex < 0 || _AnimationIndex + 1 >= n) return false;
    const int s = std::max(_AnimationPlaySpeed, 1);
    const auto& from = clip[static_cast<size_t>(_AnimationIndex)];
    const auto& to = clip[static_cast<size_t>(_AnimationIndex) + 1];
    // The step is computed once per pair: a coordinate going from 0 to 3 at speed 30 gains 0.1 per
    // call.
    if (_AnimationIndex != _AnimationLastIndex) {
        _AnimationLastIndex = _AnimationIndex;
        _AnimationFragment.resize(from.size());
        const float steps = static_cast<float>(s);
        for (size_t i = 0; i < from.size(); ++i) _AnimationFragment[i] = (to[i] - from[i]) / steps;
    }
    if (_Vertice.size() != _AnimationFragment.size()) _Vertice = from;
    for (size_t i = 0; i < _Vertice.size(); ++i) _Vertice[i] = _Vertice[i] + _AnimationFragment[i];
    if (_Mesh) {
        _Mesh->SetVertices(_Vertice);
        _Mesh->ComputeNormals();
    }
    if (++_AnimationPlayControl >= s) {
        _AnimationPlayControl = 0;
        ++_AnimationIndex;
    }
    return true;
}

}  // namespace MeshAnim
