/*
 * Runs a controller's layers as state machines driven by named parameters. Two arrays parallel the
 * controller: _values follows its parameter list by index and _layers its layer list, so both are
 * rebuilt whenever the controller changes. Update feeds frame time to Advance, which moves each
 * layer's clock, raises clip events, runs behaviours and may take a transition; Play forces a
 * state change by the same Exit then Enter pair. Handlers and behaviours receive control in the
 * middle of this and may replace the controller, which is why several methods hold a local
 * shared_ptr to it.
 */
#include "platform/engine/Animator.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine/Time.h"

namespace Engine {

void Animator::SetController(std::shared_ptr<const StateMachineController> controller) {
    CheckAlive();
    // Validation comes before any member changes, so if it throws, the previous controller, values
    // and layer states stay in place.
    if (controller) controller->Validate();
    _controller = std::move(controller);
    _values.clear();
    _layers.clear();
    // With no controller both arrays stay empty: layerCount is 0 and a lookup of any parameter or
    // layer throws.
    if (!_controller) return;
    for (const auto& p : _controller->parameters) _values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    _layers.resize(_controller->layers.size());
    // Entering waits until every value and layer slot exists, because OnStateEnter receives this
    // animator and may read parameters or other layers.
    for (size_t l = 0; l < _layers.size(); ++l) Enter(static_cast<int>(l), 0);
}

// Returns a reference into the controller's own parameter vector, never a copy; ValueOf depends on
// that to work out the index.
const MachineParameter& Animator::Param(const std::string& name, ParameterKind kind) const {
    CheckAlive();
    if (_controller)
        for (const auto& p : _controller->parameters)
            if (p.name == name) {
                if (p.kind != kind) throw std::invalid_argument("parameter '" + name + "' is of another kind");
                return p;
            }
    throw std::invalid_argument("the state machine has no parameter '" + name + "'");
}

Animator::Value& Animator::ValueOf(const std::string& name, ParameterKind kind) {
    const auto& p = Param(name, kind);
    // The element's distance from the start of the vector is its index: the third parameter gives
    // 2, so its value is _values[2].
    return _values[static_cast<size_t>(&p - _controller->parameters.data())];
}

void Animator::SetFloat(const std::string& n, float v) { ValueOf(n, ParameterKind::Float).f = v; }
void Animator::SetInteger(const std::string& n, int v) { ValueOf(n, ParameterKind::Int).i = v; }
void Animator::SetBool(const std::string& n, bool v) { ValueOf(n, ParameterKind::Bool).b = v; }
void Animator::SetTrigger(const std::string& n) { ValueOf(n, ParameterKind::Trigger).b = true; }
void Animator::ResetTrigger(const std::string& n) { ValueOf(n, ParameterKind::Trigger).b = false; }
float Animator::GetFloat(const std::string& n) const {
    // ValueOf has no const form, so the getters cast constness away; they only read through the
    // reference.
    return const_cast<Animator*>(this)->ValueOf(n, ParameterKind::Float).f;
}
int Animator::GetInteger(const std::string& n) const {
    return const_cast<Animator*>(this)->ValueOf(n, ParameterKind::Int).i;
}
bool Animator::GetBool(const std::string& n) const { return const_cast<Animator*>(this)->ValueOf(n, ParameterKind::Bool).b; }

int Animator::layerCount() const {
    CheckAlive();
    return static_cast<int>(_layers.size());
}

const MachineState& Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) throw std::out_of_range("layer " + std::to_string(layer) + " is out of range");
    return _controller->layers[static_cast<size_t>(layer)].states[_layers[static_cast<size_t>(layer)].state];
}

MachineStateInfo Animator::Info(int layer) const {
    const auto& s = currentState(layer);
    const MachineClip* clip = s.clip.empty() ? nullptr : _controller->FindClip(s.clip);
    // A state without a clip has length 0, and its normalized time is then reported as 0 instead
    // of dividing by zero. Time isn't wrapped for looping: 3 seconds into a 2 second clip gives
    // 1.5.
    float length = clip ? clip->length : 0;
    float t = _layers[static_cast<size_t>(layer)].time;
    return {s.shortNameHash(), length > 0 ? t / length : 0, length};
}

MachineStateInfo Animator::GetCurrentStateInfo(int layer) const { return Info(layer); }

std::vector<const MachineClip*> Animator::GetCurrentClips(int layer) const {
    const auto& s = currentState(layer);
    if (s.clip.empty()) return {};
    return {_controller->FindClip(s.clip)};
}

void Animator::Play(const std::string& stateName, int layer) {
    // Called only for its checks: a bad layer, or no controller at all, throws here before
    // _controller is dereferenced below.
    currentState(layer);
    const auto& states = _controller->layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) {
            Exit(layer);
            Enter(layer, i);
            return;
        }
    throw std::invalid_argument("layer " + std::to_string(layer) + " has no state '" + stateName + "'");
}

std::vector<std::shared_ptr<StateBehaviour>> Animator::GetBehaviours() const {
    CheckAlive();
    std::vector<std::shared_ptr<StateBehaviour>> out;
    if (_controller)
        for (const auto& l : _controller->layers)
            for (const auto& s : l.states) out.insert(out.end(), s.behaviours.begin(), s.behaviours.end());
    return out;
}

void Animator::Enter(int layer, size_t state) {
    auto& run = _layers[static_cast<size_t>(layer)];
    run.state = state;
    // The clock is reset before Info is taken, so OnStateEnter sees normalized time 0.
    run.time = 0;
    auto keep = _controller;  // behaviours may replace the controller
    auto info = Info(layer);
    for (const auto& b : currentState(layer).behaviours) b->OnStateEnter(*this, info, layer);
}

// Must run while the layer still points at the state being left, since both the info and the
// behaviour list come from the current state.
void Animator::Exit(int layer) {
    auto keep = _controller;
    auto info = Info(layer);
    for (const auto& b : currentState(layer).behaviours) b->OnStateExit(*this, info, layer);
}

bool Animator::Holds(const MachineCondition& c) const {
    for (size_t i = 0; i < _controller->parameters.size(); ++i) {
        const auto& p = _controller->parameters[i];
        if (p.name != c.parameter) continue;
        const Value& v = _values[i];
        // Every kind is brought to float so one threshold comparison serves all: an integer 3 is
        // Greater than 2.5, and a set bool or trigger counts as 1.
        float x = p.kind == ParameterKind::Float ? v.f : p.kind == ParameterKind::Int ? static_cast<float>(v.i) : (v.b ? 1.0f : 0.0f);
        switch (c.mode) {
            case MachineCondition::Mode::If: return v.b;
            case MachineCondition::Mode::IfNot: return !v.b;
            case MachineCondition::Mode::Greater: return x > c.threshold;
            case MachineCondition::Mode::Less: return x < c.threshold;
            case MachineCondition::Mode::Equals: return x == c.threshold;
            case MachineCondition::Mode::NotEqual: return x != c.threshold;
        }
    }
    // A condition on an unknown parameter fails, so its transition can't be taken.
    return false;
}

void Animator::Update() { Advance(Time::deltaTime()); }

void Animator::Advance(float delta) {
    CheckAlive();
    if (!_controller) return;
    // Keeps the clip, state and transition references below valid if a callback replaces the
    // controller, and gives the later checks something to compare with.
    auto keep = _controller;
    for (int l = 0; l < layerCount(); ++l) {
        auto& run = _layers[static_cast<size_t>(l)];
        const MachineState& state = currentState(l);
        float from = run.time;
        run.time += delta * _speed * state.speed;
        if (const MachineClip* clip = state.clip.empty() ? nullptr : keep->FindClip(state.clip); clip && clipEvents) {
            for (const auto& e : clip->events) {
                if (e.functionName != "AnimationEvent") continue;
                // Finds the event's latest occurrence at or before the new time, counting loops.
                // With length 2, an event at 0.5 and time going from 2.25 to 2.75, floor(2.25 / 2)
                // is 1, so the occurrence is 2.5 and the event is raised. An occurrence lies never
                // after the new time, so when time runs backwards nothing is raised, and an event
                // is raised at most once per call.
                float at = clip->length > 0 ? e.time + std::floor((run.time - e.time) / clip->length) * clip->length : e.time;
                if (at > from && at <= run.time) clipEvents.Invoke(e);
            }
        }
        if (_controller != keep) return;  // an event handler replaced the controller
        auto info = Info(l);
        for (const auto& b : state.behaviours) b->OnStateUpdate(*this, info, l);
        if (_controller != keep || !IsAlive()) return;
        const auto& layer = keep->layers[static_cast<size_t>(l)];
        // Read again after the behaviours ran, since one of them may have called Play; transitions
        // are matched against the state the layer is in now.
        const std::string& name = currentState(l).name;
        for (const auto& t : layer.transitions) {
            // An empty from means any state, but such a transition is skipped when it leads to the
            // current state, which would otherwise restart on every pass. A transition naming its
            // from state may lead back to itself.
            if (!t.from.empty() ? t.from != name : t.to == name) continue;
            // A transition without conditions counts as holding and is taken on the first pass
            // that reaches it.
            bool all = true;
            for (const auto& c : t.conditions) all = all && Holds(c);
            if (!all) continue;
            // Triggers are cleared before Exit and Enter, so one set by a behaviour during the
            // change survives for a later pass. Transitions that weren't taken leave their
            // triggers set.
            for (const auto& c : t.conditions)
                for (size_t i = 0; i < keep->parameters.size(); ++i)
                    if (keep->parameters[i].name == c.parameter && keep->parameters[i].kind == ParameterKind::Trigger)
                        _values[i].b = false;
            size_t to = 0;
            while (layer.states[to].name != t.to) ++to;  // validated: the state exists
            Exit(l);
            Enter(l, to);
            // A layer takes at most one transition per call; the new state's own transitions wait
            // for the next Advance.
            break;
        }
    }
}

}  // namespace Engine
