#pragma once
// The frame loop. RunFrame(dt) runs, in this order:
//    1. pending starts (Start of components enabled and active, not yet started);
//    2. fixed steps, as many as the scaled time accumulated allows, each:
//       FixedUpdate, the AfterFixedStep hooks, then routines waiting for the fixed step;
//    3. the BeforeUpdate hooks (input snapshot);
//    4. Update;
//    5. routines waiting a frame, seconds, a condition or an async operation;
//    6. delayed calls that are due (CallLater);
//    7. functions posted from other threads (Post);
//    8. LateUpdate;
//    9. the Render hooks, then the Gui hooks and the GUI behaviours' DrawGui;
//   10. end-of-frame destroys (disable, then destroy, children too);
//   11. the quit moment, when Application::Quit was requested.
// Within a phase components are called by execution order: the per-type priority (lower
// first, default 0), then creation order. An exception escaping any callback, routine step,
// hook, delayed or posted call is logged through PlatformLog::Exception and the loop goes on.
//
// Everything here is main-thread only except Post. All members are static; Instance() is
// there for call sites that prefer an object.
#include <functional>
#include <memory>
#include <typeindex>

namespace Engine {

class Object;

enum class LoopHook {
    AfterFixedStep,       // after each fixed step's FixedUpdate (the engine's 2D physics)
    BeforeUpdate,         // before Update (input snapshot)
    Render,               // the render moments, after LateUpdate
    Gui,                  // the GUI events, after the render moments
    AfterFirstSceneLoad,  // once, after the first LoadScene has built its scene
};

class Loop {
public:
    static Loop& Instance();

    // Runs one frame of dt unscaled seconds (finite, >= 0; otherwise invalid_argument).
    // Not re-entrant: calling it from inside a frame throws logic_error.
    static void RunFrame(float dt);
    static bool inFrame();

    static int AddHook(LoopHook hook, std::function<void()> fn);
    static void RemoveHook(int id);

    // Calls fn in the delayed-call phase once `seconds` of scaled time have passed (at the
    // earliest in the next delayed-call phase). With an owner, the call is dropped when the
    // owner has been destroyed by then. Returns an id for CancelCall.
    static int CallLater(double seconds, std::function<void()> fn, std::shared_ptr<Object> owner = nullptr);
    static void CancelCall(int id);

    // Queues fn to run on the main thread in the next frame's posted-call phase. Thread-safe.
    static void Post(std::function<void()> fn);

    template <class T>
    static void SetExecutionOrder(int order) {
        SetExecutionOrder(std::type_index(typeid(T)), order);
    }
    static void SetExecutionOrder(std::type_index type, int order);
    static int GetExecutionOrder(std::type_index type);

    // The application moments; each is delivered only when the state changes, to every
    // living component whose Awake ran, in execution order. Focus starts true.
    static void SetPaused(bool paused);
    static bool paused();
    static void SetFocus(bool focused);
    static bool focused();

    // OnQuit on every living component whose Awake ran, then every object is
    // destroyed (disable, then destroy). RunFrame calls it when Application::Quit is asked.
    static void Quit();
    static bool hasQuit();

    // Destroys every root object not kept by SurviveSceneLoads, now, then runs build (the
    // new scene's objects). The AfterFirstSceneLoad hooks run after the first load.
    static void LoadScene(const std::function<void()>& build = {});
    // Whether the first LoadScene has built its scene (its AfterFirstSceneLoad hooks have run).
    static bool firstSceneLoaded();

    // Destroys every object at once without calling them, stops every routine, and clears
    // delayed and posted calls, hooks, time, shader globals, atlas handlers and counters, and
    // restores the layer names, the screen, input, render settings and the active render texture.
    // Execution orders are kept.
    static void ResetForTests();

private:
    Loop() = default;
};

}  // namespace Engine
