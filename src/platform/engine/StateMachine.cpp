/*
 * Checks authored controllers for broken references and keeps the registry that turns a
 * behaviour's kind name into a new object. The registry is shared by all callers under one mutex;
 * the controller methods only read their own data and take no lock.
 */
#include "platform/engine/StateMachine.h"

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "platform/engine/StateNameHash.h"

namespace Engine {

namespace {
struct Kinds {
    std::mutex mutex;
    std::map<std::string, std::function<std::shared_ptr<StateBehaviour>()>> make;
};
// Built on first use, so registering from another file's static initializer works.
Kinds& kinds() {
    static Kinds k;
    return k;
}
}  // namespace

void RegisterStateBehaviourKind(const std::string& name, std::function<std::shared_ptr<StateBehaviour>()> make) {
    std::lock_guard lock(kinds().mutex);
    kinds().make[name] = std::move(make);
}

std::shared_ptr<StateBehaviour> MakeStateBehaviour(const std::string& name) {
    std::function<std::shared_ptr<StateBehaviour>()> make;
    {
        std::lock_guard lock(kinds().mutex);
        auto it = kinds().make.find(name);
        if (it == kinds().make.end()) return nullptr;
        // The factory is copied out and called after the lock is released. The mutex is not
        // recursive, so a factory that registers or makes another kind would otherwise deadlock.
        make = it->second;
    }
    return make();
}

int32_t MachineParameter::nameHash() const { return StateNameHash(name); }
int32_t MachineState::shortNameHash() const { return StateNameHash(name); }

// The first clip of that name wins. The pointer goes into clips and is invalid once that vector
// reallocates.
const MachineClip* StateMachineController::FindClip(const std::string& name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// Stops at the first problem. Parameter names are gathered first because the conditions of every
// layer are checked against them.
void StateMachineController::Validate() const {
    std::set<std::string> params;
    for (const auto& p : parameters)
        if (!params.insert(p.name).second) throw std::invalid_argument("two parameters are named '" + p.name + "'");
    for (const auto& layer : layers) {
        if (layer.states.empty()) throw std::invalid_argument("layer '" + layer.name + "' has no states");
        // These sets start afresh for each layer, so two layers may use the same state names.
        std::set<int32_t> hashes;
        std::set<std::string> names;
        for (const auto& s : layer.states) {
            // Equal names have equal hashes, so this catches duplicate names as well as different
            // names that collide.
            if (!hashes.insert(s.shortNameHash()).second)
                throw std::invalid_argument("layer '" + layer.name + "' has two states with the hash of '" + s.name + "'");
            names.insert(s.name);
            if (!s.clip.empty() && !FindClip(s.clip))
                throw std::invalid_argument("state '" + s.name + "' names no clip '" + s.clip + "'");
        }
        for (const auto& t : layer.transitions) {
            // An empty source stands for any state, but the target must exist. When the target is
            // found, the message blames the source.
            if ((!t.from.empty() && !names.count(t.from)) || !names.count(t.to))
                throw std::invalid_argument("a transition of layer '" + layer.name + "' names no state '" +
                                            (names.count(t.to) ? t.from : t.to) + "'");
            for (const auto& c : t.conditions)
                if (!params.count(c.parameter))
                    throw std::invalid_argument("a transition of layer '" + layer.name + "' names no parameter '" +
                                                c.parameter + "'");
        }
    }
}

}  // namespace Engine
