/*
 * Takes the callback by value, so the suspended routine owns it throughout the wait.
 */
#include "core/helpers/DelayedCall.h"

Engine::Routine DelayedCall(std::function<void()> callback, float seconds) {
    co_await Engine::WaitSeconds{seconds};
    if (callback) callback();
}
