#pragma once
// The routine behind Main's Do: waits the given seconds of scaled time (at least one frame),
// then calls the callback once; an empty callback is skipped.
#include <functional>

#include "platform/engine/Routine.h"

Engine::Routine DelayedCall(std::function<void()> callback, float seconds);
