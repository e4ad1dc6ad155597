/*
 * Hiding the game stops scaled time; showing it sets exactly 1.
 */
#include "services/FBSDK.h"

#include "platform/engine/Time.h"

namespace Vantor::Sdk {

void FBSDK::OnHideGame(bool shown) { Engine::Time::SetTimeScale(shown ? 1.0f : 0.0f); }

}  // namespace Vantor::Sdk
