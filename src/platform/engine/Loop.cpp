/*
 * Runs the world one frame at a time and carries out the life cycle of its objects, components and
 * routines. Loop is the outer interface to the single World, which holds the roots, hooks and
 * queues. RunFrame advances the clocks, then goes through starts, fixed steps, updates, routines,
 * delayed and posted calls, late updates, rendering and GUI, and last the queued destroys.
 * Callbacks may change the world, so the walks that make them go over copied lists and check items
 * again. A mutex guards the posted functions; the rest belongs to one thread.
 */
#include "platform/engine/Loop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/EngineInternal.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Particles.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/SceneFog.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"

namespace Engine {
namespace detail {
namespace {
// Rounds of end-of-frame destroys (destroy moments may destroy more); the rest waits a frame.
constexpr int kMaxDestroyRounds = 64;

// Removes the first match only and does nothing when there is none.
template <class T>
void EraseOne(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}
}  // namespace

World& World::Get() {
    static auto* w = new World;  // never destroyed: Post may be called by detached threads at exit
    return *w;
}

// ---------------------------------------------------------------- life cycle

int World::OrderOf(const Component& c) const {
    // Looks up the exact runtime type, so an order set for a base class does not reach its derived
    // classes. Types without an entry have order 0.
    auto it = executionOrder.find(std::type_index(typeid(c)));
    return it == executionOrder.end() ? 0 : it->second;
}

// Sorts by execution order, then by order of attachment, and only after something marked the list
// dirty. The caller gets a copy of owning pointers, so its callbacks can add or destroy behaviours
// during the walk.
std::vector<std::shared_ptr<Behaviour>> World::SortedBehaviours() {
    if (behavioursDirty) {
        std::erase_if(behaviours, [](auto& m) { return !m->IsAlive(); });
        std::sort(behaviours.begin(), behaviours.end(), [this](auto& a, auto& b) {
            int oa = OrderOf(*a), ob = OrderOf(*b);
            return oa != ob ? oa < ob : a->_seq < b->_seq;
        });
        behavioursDirty = false;
    }
    return behaviours;
}

// Reaches disabled behaviours and those not started too. Life is checked just before each call,
// because an earlier callback may have destroyed the behaviour.
void World::ForEachAwoken(const std::function<void(Behaviour&)>& call) {
    for (auto& m : SortedBehaviours())
        if (m->IsAlive() && m->_awoken) Guard([&] { call(*m); });
}

// Returns owning pointers in a list of its own, so the caller can destroy the objects while it
// walks them, which changes roots.
std::vector<std::shared_ptr<SceneObject>> World::RootObjects(bool includeKept) {
    std::vector<std::shared_ptr<SceneObject>> out;
    for (auto* r : roots)
        if (auto go = r->_sceneObject.lock(); go && (includeKept || !go->_survivesSceneLoads)) out.push_back(std::move(go));
    return out;
}

// Needs Start to have been called as well as OnEnable, so a behaviour added during the updates is
// not ready until a later frame has started it.
bool World::Ready(const Behaviour& m) { return m.IsAlive() && m._started && m._enableNotified; }

// Parents come before children and siblings keep their order. For A with children B and C, and D
// under B, the result is A, B, D, C; children are pushed in reverse so that the first is popped
// first.
std::vector<std::shared_ptr<SceneObject>> World::Preorder(SceneObject& root) {
    std::vector<std::shared_ptr<SceneObject>> out;
    std::vector<Transform*> stack{root._transform.get()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto go = t->_sceneObject.lock()) out.push_back(std::move(go));
        for (auto it = t->_children.rbegin(); it != t->_children.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// The owner, sequence number and lists are set before any callback, so Awake sees a component that
// is fully attached.
void World::AttachComponent(SceneObject& go, const std::shared_ptr<Component>& c) {
    c->_sceneObject = std::static_pointer_cast<SceneObject>(go.shared_from_this());
    c->_seq = nextSeq++;
    go._components.push_back(c);
    if (auto m = std::dynamic_pointer_cast<Behaviour>(c)) {
        behaviours.push_back(m);
        behavioursDirty = true;
        pendingStarts.push_back(m);
    }
    // On an inactive object Awake is held back until Refresh finds the object active.
    if (go.activeInScene()) {
        c->_awoken = true;
        Guard([&] { c->Awake(); });
        SyncEnable(*c);
    }
}

// Compares whether the component should be enabled with what it was last told, and calls OnEnable
// or OnDisable only on a difference. Calling it again without a change does nothing.
void World::SyncEnable(Component& c) {
    auto go = c._sceneObject.lock();
    bool want = c.IsAlive() && !c._destroying && c._awoken && c.enabledFlag() && go && go->IsAlive() &&
                !go->_destroying && go->activeInScene();
    if (want == c._enableNotified) return;
    // Set before the callback, so that a change made inside OnEnable or OnDisable is compared with
    // the new state and is neither repeated nor lost.
    c._enableNotified = want;
    // Holds the component alive through its own callback.
    auto keep = c.shared_from_this();
    if (want)
        Guard([&] { c.OnEnable(); });
    else
        Guard([&] { c.OnDisable(); });
}

// Brings the subtree in line with its active state: Awake where it is still owed, then enable or
// disable, parents first.
void World::Refresh(SceneObject& root) {
    for (auto& go : Preorder(root)) {
        auto comps = go->_components;
        for (auto& c : comps) {
            if (!c->IsAlive()) continue;
            // Worked out anew for each component, since a callback just made may have switched the
            // object off or destroyed it.
            bool active = go->IsAlive() && !go->_destroying && go->activeInScene();
            if (active && !c->_awoken) {
                c->_awoken = true;
                Guard([&] { c->Awake(); });
            }
            SyncEnable(*c);
            // Routines stop when the object becomes inactive; disabling only the component leaves
            // them running here.
            if (!active)
                if (auto m = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*m);
        }
    }
}

// Takes the subtree out of the world without calling OnDisable or OnDestroy. DestroyObjectNow
// delivers those first, while Reset skips them.
void World::ForgetObject(SceneObject& go) {
    auto keep = go.shared_from_this();
    // Collected before the links are cut, as the loop below clears every child list.
    auto list = Preorder(go);
    Transform* t = go._transform.get();
    EraseOne(t->_parent ? t->_parent->_children : roots, t);
    t->_parent = nullptr;
    for (auto& o : list) {
        o->_destroying = true;
        for (auto& c : o->_components) {
            c->_destroying = true;
            c->_enableNotified = false;
            c->MarkDead();
            if (auto m = dynamic_cast<Behaviour*>(c.get())) {
                behavioursDirty = true;
                std::erase_if(pendingStarts, [m](auto& p) { return p.get() == m; });
            }
        }
        o->_transform->_children.clear();
        o->_transform->_parent = nullptr;
        // The transform stays as the only component; the others are released here.
        o->_components.assign(1, o->_transform);
        o->MarkDead();
        objects.erase(o->GetObjectId());
    }
}

// OnDestroy goes only to components that had Awake, and at most once. It must come before
// MarkDead, since dead components are passed over.
void World::NotifyDestroy(Component& c) {
    if (!c.IsAlive() || !c._awoken || c._destroyNotified) return;
    c._destroyNotified = true;
    Guard([&] { c.OnDestroy(); });
}

// Destroys in passes over the whole subtree: mark, disable and stop routines, OnDestroy, then
// forget. Every OnDisable therefore runs before the first OnDestroy.
void World::DestroyObjectNow(SceneObject& go) {
    if (!go.IsAlive() || go._destroying) return;
    auto keep = go.shared_from_this();
    auto list = Preorder(go);
    // The whole subtree is marked first, so callbacks can neither move it nor add to it.
    for (auto& o : list) {
        o->_destroying = true;
        for (auto& c : o->_components) c->_destroying = true;
    }
    // Disable every component first, then deliver the destroy moments.
    for (auto& o : list) {
        auto comps = o->_components;
        for (auto& c : comps) {
            if (!c->IsAlive()) continue;
            // The mark set above makes the wanted state false, so each enabled component gets its
            // OnDisable.
            SyncEnable(*c);
            if (auto m = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*m);
        }
    }
    for (auto& o : list) {
        auto comps = o->_components;
        for (auto& c : comps) NotifyDestroy(*c);
    }
    ForgetObject(go);
}

void World::DestroyComponentNow(Component& c) {
    if (!c.IsAlive() || c._destroying) return;
    auto keep = c.shared_from_this();
    // Blocks a second destroy from inside the callbacks and makes SyncEnable deliver OnDisable.
    c._destroying = true;
    SyncEnable(c);
    auto* m = dynamic_cast<Behaviour*>(&c);
    if (m) StopRoutinesOf(*m);
    NotifyDestroy(c);
    c.MarkDead();
    if (auto go = c._sceneObject.lock())
        std::erase_if(go->_components, [&](auto& p) { return p.get() == &c; });
    if (m) {
        behavioursDirty = true;
        std::erase_if(pendingStarts, [m](auto& p) { return p.get() == m; });
    }
}

// Queues an object once, however often it is asked for before the queue is processed. The queue
// owns it until then.
void World::QueueDestroy(Object& obj) {
    if (obj._destroyQueued) return;
    auto self = obj.weak_from_this().lock();
    if (!self) throw std::invalid_argument("Destroy: the object is not owned by a std::shared_ptr");
    obj._destroyQueued = true;
    destroyQueue.push_back(std::move(self));
}

void World::ProcessDestroyQueue() {
    for (int round = 0; round < kMaxDestroyRounds && !destroyQueue.empty(); ++round) {
        // The batch is moved out, so objects queued by destroy callbacks form the next round
        // instead of changing the list being walked.
        auto batch = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& o : batch) {
            o->_destroyQueued = false;
            // An object may have died since it was queued, for example as a child of one destroyed
            // earlier in the batch.
            if (o->IsAlive()) Guard([&] { o->DestroyNow(); });
        }
    }
}

// ---------------------------------------------------------------- routines

std::shared_ptr<RoutineTask> World::StartTask(Behaviour& host, Routine routine) {
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.Release();
    task->root.promise().task = task.get();
    task->current = task->root;
    task->host = std::static_pointer_cast<Behaviour>(host.shared_from_this());
    // Both lists must hold the task before the first step, because a routine that ends at once is
    // removed from them in FinishTask.
    tasks.push_back(task);
    host._routines.push_back(task);
    // Runs the routine up to its first wait before returning, so the returned task may already be
    // finished.
    Drive(task);
    return task;
}

// Runs one step of a routine, from its current wait to the next one or to its end. A task already
// running is left alone, which stops a routine from resuming itself.
void World::Drive(const std::shared_ptr<RoutineTask>& task) {
    if (task->finished || task->running) return;
    auto host = task->host.lock();  // the host outlives the step, even if destroyed during it
    if (!host || !host->IsAlive()) {
        StopTask(task);
        return;
    }
    // The old wait is cleared before resuming; clearing it afterwards would wipe the wait the step
    // has just set.
    task->wait = WaitKind::None;
    task->predicate = nullptr;
    task->op = nullptr;
    task->running = true;
    Guard([&] { task->current.resume(); });
    task->running = false;
    if (task->root.done()) {
        // Taken before FinishTask, which destroys the coroutine frame holding the exception.
        auto error = task->root.promise().exception;
        FinishTask(task);
        if (error) Guard([&] { std::rethrow_exception(error); });
    } else if (task->stopRequested) {
        FinishTask(task);
    }
}

// A coroutine that is running cannot be destroyed, so stopping it from inside only leaves a
// request, which Drive carries out once the step returns.
void World::StopTask(const std::shared_ptr<RoutineTask>& task) {
    if (task->finished) return;
    task->stopRequested = true;
    if (!task->running) FinishTask(task);
}

void World::FinishTask(const std::shared_ptr<RoutineTask>& task) {
    if (task->finished) return;
    task->finished = true;
    // The parameter may refer to an entry of the very list it is erased from; this copy keeps the
    // task alive to the end.
    auto keep = task;
    // The handle is cleared before the frame is destroyed, and finished is already set, so
    // destructors in the frame that stop this task again do nothing.
    if (auto root = std::exchange(task->root, {})) root.destroy();
    task->predicate = nullptr;
    task->op = nullptr;
    EraseOne(tasks, keep);
    if (auto host = task->host.lock()) EraseOne(host->_routines, keep);
}

void World::StopRoutinesOf(Behaviour& m) {
    // A copy, since each finished task erases itself from the behaviour's list.
    auto list = m._routines;
    for (auto& t : list) StopTask(t);
}

// Resumes the routines whose target step has been reached. RunFixedSteps has already raised the
// index for this step.
void World::ResumeFixedStepWaiters() {
    auto& t = Times();
    t.fixedRoutinePhase = true;
    auto list = tasks;
    for (auto& task : list)
        if (!task->finished && task->wait == WaitKind::FixedStep && task->fixedTarget <= t.fixedStepIndex)
            Drive(task);
    t.fixedRoutinePhase = false;
}

// Checks each waiting routine once per frame, after Update. Fixed-step waits are left to
// ResumeFixedStepWaiters.
void World::ResumeFrameWaiters() {
    auto& t = Times();
    auto list = tasks;
    for (auto& task : list) {
        // A wait stamped with this frame is not looked at until a later one, so a routine waiting
        // for the next frame cannot run twice in one.
        if (task->finished || task->running || task->frame >= t.frameCount) continue;
        bool ready = false;
        try {
            switch (task->wait) {
                case WaitKind::Frame: ready = true; break;
                case WaitKind::Seconds: ready = t.time + kTimeEpsilon >= task->until; break;
                case WaitKind::Realtime:
                    ready = Time::realTimeAsDouble() + kTimeEpsilon >= task->until;
                    break;
                case WaitKind::Until: ready = task->predicate(); break;
                case WaitKind::Async: ready = task->op->isDone(); break;
                case WaitKind::None:
                case WaitKind::FixedStep: continue;
            }
        } catch (...) {
            // An exception from the predicate counts as ready, so that the routine is resumed and
            // can handle it.
            task->resumeError = std::current_exception();  // raised at the routine's co_await
            ready = true;
        }
        if (ready) Drive(task);
    }
}

// ---------------------------------------------------------------- phases

void World::RunHooks(LoopHook kind) {
    // Hooks added during the run wait for the next one; a removed hook is still in the copy, so
    // its flag is tested.
    auto list = hooks;
    for (auto& h : list)
        if (h->kind == kind && !h->removed) Guard([&] { h->fn(); });
}

// Calls Start once per behaviour, by execution order and then attachment. Those attached by a
// Start call are not in the copied list and wait for the next frame.
void World::RunPendingStarts() {
    if (pendingStarts.empty()) return;
    auto list = pendingStarts;
    std::sort(list.begin(), list.end(), [this](auto& a, auto& b) {
        int oa = OrderOf(*a), ob = OrderOf(*b);
        return oa != ob ? oa < ob : a->_seq < b->_seq;
    });
    for (auto& m : list) {
        // A behaviour that is not enabled is skipped but stays pending, so it gets Start in the
        // first frame that finds it enabled.
        if (!m->IsAlive() || m->_started || !m->_enableNotified) continue;
        m->_started = true;
        Guard([&] { m->Start(); });
    }
    std::erase_if(pendingStarts, [](auto& m) { return !m->IsAlive() || m->_started; });
}

// Turns the frame's scaled time into whole fixed steps and keeps the remainder. With a step of
// 0.02, an accumulated 0.05 gives two steps and leaves 0.01 for the next frame.
void World::RunFixedSteps() {
    auto& t = Times();
    t.accumulator += t.deltaTime;
    // A frame catches up on a bounded time: beyond it, the time is dropped, not stepped.
    t.accumulator = std::min(t.accumulator, std::max(t.fixedCatchUp, t.fixedStep));
    // The small tolerance keeps rounding in the sums from delaying a step that is due.
    while (t.accumulator + kTimeEpsilon >= t.fixedStep) {
        t.accumulator -= t.fixedStep;
        t.fixedStepTime += t.fixedStep;
        ++t.fixedStepIndex;
        t.inFixedStep = true;
        ForEachReady([](Behaviour& m) { m.FixedUpdate(); });
        RunHooks(LoopHook::AfterFixedStep);
        ResumeFixedStepWaiters();
        t.inFixedStep = false;
    }
}

// Due calls leave the list before any of them runs, so a call scheduled by one of them waits for a
// later frame, even with a delay of 0.
void World::RunDelayedCalls() {
    double now = Times().time;
    std::vector<std::shared_ptr<DelayedCall>> due;
    std::erase_if(delayed, [&](auto& c) {
        if (c->due > now + kTimeEpsilon) return false;
        due.push_back(c);
        return true;
    });
    // Earliest first; the stable sort keeps calls with equal times in the order they were
    // scheduled.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a->due < b->due; });
    for (auto& c : due) {
        if (c->cancelled) continue;
        // An empty weak pointer can mean no owner or one that is gone, so the flag tells them
        // apart. A call whose owner is gone is dropped.
        if (c->hasOwner) {
            auto owner = c->owner.lock();
            if (!owner || !owner->IsAlive()) continue;
        }
        Guard([&] { c->fn(); });
    }
}

void World::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postMutex);
        // Swapped out under the lock and run outside it, so a posted function can call Post
        // without deadlock; what it posts runs in the next frame.
        batch.swap(posted);
    }
    for (auto& fn : batch) Guard([&] { fn(); });
}

// Empties the world without OnDisable or OnDestroy. Execution orders and the id counters are kept.
void World::Reset() {
    // Routines end first, while their hosts and objects still exist for the destructors of their
    // frames.
    auto list = tasks;
    for (auto& t : list) {
        t->stopRequested = true;
        FinishTask(t);
    }
    tasks.clear();
    while (!roots.empty()) {
        auto go = roots.back()->_sceneObject.lock();
        if (!go) {
            roots.pop_back();
            continue;
        }
        ForgetObject(*go);
    }
    objects.clear();
    behaviours.clear();
    behavioursDirty = false;
    pendingStarts.clear();
    // Objects held elsewhere may outlive the queue, and a flag left set would make QueueDestroy
    // ignore them.
    for (auto& o : destroyQueue) o->_destroyQueued = false;
    destroyQueue.clear();
    delayed.clear();
    hooks.clear();
    {
        std::lock_guard lock(postMutex);
        posted.clear();
    }
    paused = false;
    focused = true;
    hasQuit = false;
    firstSceneLoaded = false;
}

}  // namespace detail

using detail::Guard;
using detail::World;

Loop& Loop::Instance() {
    static auto* loop = new Loop;
    return *loop;
}

// Time is advanced before any callback, so the whole frame sees the same frame number and time. A
// dt of 0 is allowed and still counts as a frame.
void Loop::RunFrame(float dt) {
    if (!std::isfinite(dt) || dt < 0) throw std::invalid_argument("Loop::RunFrame: dt must be finite and >= 0");
    auto& w = World::Get();
    if (w.inFrame) throw std::logic_error("Loop::RunFrame called from inside a frame");
    w.inFrame = true;
    // Clears the flags on every way out; after an exception, a flag left set would make the next
    // RunFrame throw.
    struct FrameEnd {
        World& w;
        ~FrameEnd() {
            w.inFrame = false;
            detail::Times().inFixedStep = false;
        }
    } frameEnd{w};

    auto& t = detail::Times();
    ++t.frameCount;
    t.unscaledFrameTime = dt;
    // A dt of 0.5 at a time scale of 0.5 moves scaled time by 0.25 and unscaled time by 0.5.
    t.deltaTime = static_cast<double>(dt) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    Guard([&] { Time::clock()->OnFrame(dt); });

    // Starts come first, so a behaviour started here takes part in this frame's fixed steps and
    // updates.
    w.RunPendingStarts();
    w.RunFixedSteps();
    w.RunHooks(LoopHook::BeforeUpdate);
    w.ForEachReady([](Behaviour& m) { m.Update(); });
    w.ResumeFrameWaiters();
    w.RunDelayedCalls();
    w.RunPosted();
    w.ForEachReady([](Behaviour& m) { m.LateUpdate(); });
    w.RunHooks(LoopHook::Render);
    w.RunHooks(LoopHook::Gui);
    FramePresenter::RunGuiPasses();
    // Queued objects live through rendering and GUI and go only now.
    w.ProcessDestroyQueue();
    if (Application::quitRequested() && !w.hasQuit) Quit();
}

bool Loop::inFrame() { return World::Get().inFrame; }

// Hooks of one kind run in the order they were added. The id returned is the one RemoveHook takes.
int Loop::AddHook(LoopHook hook, std::function<void()> fn) {
    if (!fn) throw std::invalid_argument("Loop::AddHook: empty function");
    auto& w = World::Get();
    auto h = std::make_shared<World::Hook>();
    h->id = w.nextHookId++;
    h->kind = hook;
    h->fn = std::move(fn);
    w.hooks.push_back(h);
    return h->id;
}

void Loop::RemoveHook(int id) {
    auto& w = World::Get();
    std::erase_if(w.hooks, [id](auto& h) {
        if (h->id != id) return false;
        // A run in progress holds its own copy of the list, so erasing alone would not stop the
        // hook there.
        h->removed = true;
        return true;
    });
}

int Loop::CallLater(double seconds, std::function<void()> fn, std::shared_ptr<Object> owner) {
    if (std::isnan(seconds)) throw std::invalid_argument("Loop::CallLater: seconds is NaN");
    if (!fn) throw std::invalid_argument("Loop::CallLater: empty function");
    auto& w = World::Get();
    auto c = std::make_shared<World::DelayedCall>();
    c->id = w.nextCallId++;
    // Measured in scaled time, so the time scale stretches the delay. Negative delays count as 0.
    c->due = detail::Times().time + std::max(0.0, seconds);
    c->fn = std::move(fn);
    c->hasOwner = owner != nullptr;
    // Held weakly, so a waiting call does not keep its owner alive.
    c->owner = owner;
    w.delayed.push_back(c);
    return c->id;
}

void Loop::CancelCall(int id) {
    auto& w = World::Get();
    std::erase_if(w.delayed, [id](auto& c) {
        if (c->id != id) return false;
        c->cancelled = true;
        return true;
    });
}

// May be called from other threads; the function runs in the posted phase of a frame, on the
// thread that runs it.
void Loop::Post(std::function<void()> fn) {
    if (!fn) throw std::invalid_argument("Loop::Post: empty function");
    auto& w = World::Get();
    std::lock_guard lock(w.postMutex);
    w.posted.push_back(std::move(fn));
}

void Loop::SetExecutionOrder(std::type_index type, int order) {
    auto& w = World::Get();
    w.executionOrder[type] = order;
    // Forces a new sort, so behaviours that already exist follow the new order at the next walk.
    w.behavioursDirty = true;
}

int Loop::GetExecutionOrder(std::type_index type) {
    auto& w = World::Get();
    auto it = w.executionOrder.find(type);
    return it == w.executionOrder.end() ? 0 : it->second;
}

void Loop::SetPaused(bool value) {
    auto& w = World::Get();
    if (w.paused == value) return;
    // Stored before the calls, so that OnPause reads the new value and setting the same value
    // again from inside it does nothing.
    w.paused = value;
    w.ForEachAwoken([&](Behaviour& m) { m.OnPause(value); });
}
bool Loop::paused() { return World::Get().paused; }

void Loop::SetFocus(bool value) {
    auto& w = World::Get();
    if (w.focused == value) return;
    w.focused = value;
    w.ForEachAwoken([&](Behaviour& m) { m.OnFocus(value); });
}
bool Loop::focused() { return World::Get().focused; }

// Every OnQuit is delivered before the first object is destroyed. Roots kept across scene loads
// are destroyed as well.
void Loop::Quit() {
    auto& w = World::Get();
    w.ForEachAwoken([](Behaviour& m) { m.OnQuit(); });
    // Destroy moments may create objects; they go too, within reason.
    for (int round = 0; round < detail::kMaxDestroyRounds && !w.roots.empty(); ++round)
        for (auto& go : w.RootObjects(true)) w.DestroyObjectNow(*go);
    // Set last, so hasQuit is still false during the OnQuit and OnDestroy callbacks.
    w.hasQuit = true;
}
bool Loop::hasQuit() { return World::Get().hasQuit; }

// Destroys the old roots at once, except those marked to survive, and then builds the new scene.
// An empty build just unloads.
void Loop::LoadScene(const std::function<void()>& build) {
    auto& w = World::Get();
    for (auto& go : w.RootObjects(false)) w.DestroyObjectNow(*go);
    if (build) Guard(build);
    if (!w.firstSceneLoaded) {
        // Set before the hooks run, so a scene loaded from one of them does not run them again.
        w.firstSceneLoaded = true;
        w.RunHooks(LoopHook::AfterFirstSceneLoad);
    }
}

bool Loop::firstSceneLoaded() { return World::Get().firstSceneLoaded; }

void Loop::ResetForTests() {
    auto& w = World::Get();
    // Refused inside a frame, whose phases are still walking the world's lists.
    if (w.inFrame) throw std::logic_error("Loop::ResetForTests called from inside a frame");
    w.Reset();
    Time::ResetForTests();
    Shader::ClearGlobals();
    SpriteAtlasRequests::ResetForTests();
    Resources::ResetForTests();
    System::ResetForTests();
    Haptics::ResetForTests();
    Application::ClearQuitRequest();
    Layers::ResetForTests();
    Screen::ResetForTests();
    Input::ResetForTests();
    RenderGlobals::ResetForTests();
    RenderTexture::ResetForTests();
    RenderLog::Clear();
    GlobalTextures::Clear();
    RenderTargetPool::ResetForTests();
    ShaderProgram::ResetForTests();
    SceneFog::ResetForTests();
    AnimatorReplay::ResetForTests();
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Loop", Engine::ResetRegistry::Stage::Loop,
                                             &Loop::ResetForTests);
}  // namespace

}  // namespace Engine
