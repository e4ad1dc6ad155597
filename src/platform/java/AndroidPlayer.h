#pragma once
// The engine's Java player class as a fake: its static field "currentActivity" holds the
// current activity, an object with
//   "getApplicationContext" -> the activity's application context (the same object each time)
//   "runOnUiThread"(Runnable) -> queues the runnable on the UI thread (UiThread)
#include <memory>

#include "platform/java/JavaBridge.h"

namespace Engine::Java {

class AndroidPlayer {
public:
    static constexpr const char* ClassName = "EnginePlayer";
    static constexpr const char* ActivityClassName = "EnginePlayerActivity";
    static constexpr const char* ContextClassName = "android.app.Application";

    // The class as the bridge registers it by default, with a new activity.
    static std::shared_ptr<FakeJavaClass> MakeClass();
    // A new fake activity with its own context.
    static JavaObject MakeActivity();
    // Sets "currentActivity" on the registered player class (nullptr: no activity).
    static void SetCurrentActivity(JavaObject activity);
};

}  // namespace Engine::Java
