#pragma once
#include "platform/lua/LuaEnv.h"

// Script bindings of the fight camera's behaviours (`VTCameraZoomToFitTargets`,
// `VantorLimitTarget`, `CameraSimpleShake`, `CameraZoom`, `CameraLookAtTarget`,
// `CameraDragAndZoom`, `CameraImportentDebug`) and of `Vantor.AnimShake`.
void RegisterCameraBindings(Engine::Lua::LuaEnv& env);
