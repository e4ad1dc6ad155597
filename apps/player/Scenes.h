#pragma once
// Developer test scenes the player can run with --scene NAME.
#include <functional>
#include <map>
#include <string>

using SceneBuilder = std::function<void()>;
const std::map<std::string, SceneBuilder>& PlayerScenes();
