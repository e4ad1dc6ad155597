#pragma once
// Developer test scenes the player can run with --scene NAME.
#include <functional>
#include <map>
#include <string>

#include <memory>

#include "platform/engine/Texture.h"

using SceneBuilder = std::function<void()>;
const std::map<std::string, SceneBuilder>& PlayerScenes();

// What the scene shows now, for --snapshot: the scene's own picture when it has one, else the
// main camera's view drawn by the rasteriser (null without a camera).
std::shared_ptr<Engine::Texture2D> ScenePicture(const std::string& scene);
