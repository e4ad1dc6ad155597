#include "Scenes.h"

const std::map<std::string, SceneBuilder>& PlayerScenes() {
    static const std::map<std::string, SceneBuilder> scenes = {};
    return scenes;
}
