/*
 * Drives a single clip on the mesh of its own object. Start checks the clip against the mesh and
 * cuts it, and _IsCanPlay stays false if any check fails, which turns Play and Update into no-ops.
 * Update then steps the clip once per frame and, at its end, either restarts it or stops on frame
 * 0.
 */
#include "presentation/meshanim/MeshAnimationPlayer.h"

#include "platform/engine/Mesh.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace MeshAnim {

using Engine::PlatformLog;

void MeshAnimationPlayer::Start() {
    if (!_MeshAnimationAsset) {
        PlatformLog::Warning("Warning:缺少动画数据文件！");
        return;
    }
    auto filter = sceneObject()->FindComponent<Engine::MeshFilter>();
    auto mesh = filter ? filter->ownMesh() : nullptr;
    if (!mesh) {
        PlatformLog::Warning("Warning:目标物体缺少组件 MeshFilter！");
        return;
    }
    if (_MeshAnimationAsset->_VertexNumber != mesh->vertexCount()) {
        PlatformLog::Error("Error:动画数据文件与目标网格不匹配！");
        return;
    }
    std::string why;
    if (!_MeshAnimationAsset->CutFrames(_VerticesAnimationArray, why)) {
        PlatformLog::Error("MeshAnimationPlayer " + name() + ": " + why);
        return;
    }
    // The mesh is taken after the checks, so a clip that was refused never writes to it.
    _Mesh = mesh;
    _Vertice = mesh->vertices();
    _IsCanPlay = true;
    if (_IsPlayOnAwake) Play();
}

void MeshAnimationPlayer::Play() {
    if (!_IsCanPlay) return;
    Restart(_VerticesAnimationArray);
}

void MeshAnimationPlayer::Stop() {
    _IsPlaying = false;
    if (!_VerticesAnimationArray.empty()) Show(_VerticesAnimationArray[0]);
}

void MeshAnimationPlayer::Update() {
    if (!_IsPlaying || !_IsCanPlay) return;
    if (Step(_VerticesAnimationArray)) return;
    if (_IsLoop) Play();
    else Stop();
}

}  // namespace MeshAnim
