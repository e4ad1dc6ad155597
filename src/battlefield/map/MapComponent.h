#pragma once
// The map root: the map's size in pixels (100 pixels make one world unit), the atlases it
// hands to the atlas baker when it comes up, and the terrain layer of its terrain pieces.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/atlasbake/AtlasBake.h"

namespace Vantor {

class MapComponent : public Engine::Behaviour {
public:
    static constexpr float kPixelsPerUnit = 100;

    int mapW = 0;
    int mapH = 0;
    std::shared_ptr<Engine::AtlasBake::BakeResultsAsset> BakeResults;
    std::shared_ptr<Engine::SceneObject> LivingObject;  // authored; nothing reads it
    bool showLine = false;                              // authored; nothing reads it

    // Puts every direct child named "GroundLand..." and all below it, inactive ones included,
    // on the layer "Land" (std::runtime_error when no layer has that name).
    void SetLand();

    // Hands BakeResults, when set and not empty, to the atlas baker.
    void Awake() override;
    void OnDestroy() override;

    // The first map of the scene still alive, by creation order; null when there is none.
    static std::shared_ptr<MapComponent> First();
    static void ResetForTests();
};

}  // namespace Vantor
