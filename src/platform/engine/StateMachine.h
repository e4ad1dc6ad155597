#pragma once
// The animation state machine's authored data (a controller): parameters, layers of states
// with their short-name hashes and clips, transitions on parameter conditions, clips with
// events, and state behaviours. Shared by the machines that use it; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Animator;

enum class ParameterKind { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct MachineParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    int32_t nameHash() const;
};

struct MachineClipEvent {
    float time = 0;
    std::string functionName;  // the machine delivers those named "AnimationEvent"
    std::string text;
    int intValue = 0;
    float floatValue = 0;
};

struct MachineClip {
    std::string name;
    float length = 1;
    std::vector<MachineClipEvent> events;
};

// What a state callback learns about its state.
struct MachineStateInfo {
    int32_t shortNameHash = 0;
    float normalizedTime = 0;
    float length = 0;
};

// Placed on states; the machine calls it as its state is entered, updated and left.
class StateBehaviour : public std::enable_shared_from_this<StateBehaviour> {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator&, const MachineStateInfo&, int layer) {}
    virtual void OnStateUpdate(Animator&, const MachineStateInfo&, int layer) {}
    virtual void OnStateExit(Animator&, const MachineStateInfo&, int layer) {}
    virtual void OnStateMove(Animator&, const MachineStateInfo&, int layer) {}
    virtual void OnStateIK(Animator&, const MachineStateInfo&, int layer) {}
    virtual void OnStateMachineEnter(Animator&, int32_t pathHash) {}
    virtual void OnStateMachineExit(Animator&, int32_t pathHash) {}
};

// Kinds of state behaviour that authored controllers may name; registering a name again
// replaces its factory. Thread-safe.
void RegisterStateBehaviourKind(const std::string& name, std::function<std::shared_ptr<StateBehaviour>()> make);
// A new behaviour of that kind, null for an unknown name.
std::shared_ptr<StateBehaviour> MakeStateBehaviour(const std::string& name);

struct MachineState {
    std::string name;
    std::string clip;  // "" for none
    float speed = 1;
    std::vector<std::shared_ptr<StateBehaviour>> behaviours;
    int32_t shortNameHash() const;
};

struct MachineCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
};

struct MachineTransition {
    std::string from;  // "" for any state
    std::string to;
    std::vector<MachineCondition> conditions;  // all must hold; triggers used are reset
};

struct MachineLayer {
    std::string name;
    std::vector<MachineState> states;  // the first is the default state
    std::vector<MachineTransition> transitions;
};

class StateMachineController {
public:
    std::vector<MachineParameter> parameters;
    std::vector<MachineLayer> layers;
    std::vector<MachineClip> clips;

    const MachineClip* FindClip(const std::string& name) const;
    // A layer without states, two states of one layer with the same hash, a transition or a
    // condition naming nothing, or two parameters of one name: invalid_argument naming it.
    void Validate() const;
};

}  // namespace Engine
