/*
 * Builds a StateMachineController from JSON text, reading parameters, clips with their events, and
 * layers with their states and transitions. Small readers fetch each field and check its type and
 * limits, and a bad one ends the load through Fail, whose message says where it was found. The
 * finished controller is validated as a whole before it is returned, so a caller gets a complete
 * controller or a SkeletonDataError, not a partial result.
 */
#include "platform/packages/skeletal/ControllerJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/packages/skeletal/SkeletonData.h"

namespace Engine::Skeletal {

using nlohmann::json;

namespace {
// Being noreturn, it lets the readers use a value straight after its check, with no else branch.
[[noreturn]] void Fail(const std::string& what) { throw SkeletonDataError("state machine: " + what); }

// An absent key counts as an empty list, while an explicit null fails as a non-array. The empty
// array is static because the function returns a reference, which must outlive the call.
const json& List(const json& j, const char* key, const std::string& where) {
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_array()) Fail(where + "." + key + " must be an array");
    if (it->size() > 1024) Fail(where + "." + key + " has more than 1024 entries");
    return *it;
}
// Null counts as absent here. An empty text passes even when the field is required, since only
// presence and type are checked.
std::string Str(const json& j, const char* key, const std::string& where, bool required = true) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (required) Fail(where + "." + key + " is missing");
        return {};
    }
    if (!it->is_string()) Fail(where + "." + key + " must be a text");
    return it->get<std::string>();
}
float Num(const json& j, const char* key, float fallback, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    // is_number comes first because get<double> throws the library's own exception on other types.
    // An explicit null therefore fails, and only an absent key gives the fallback.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || std::fabs(it->get<double>()) > 1e9)
        Fail(where + "." + key + " must be a finite number");
    return it->get<float>();
}
}  // namespace

std::shared_ptr<StateMachineController> ControllerFromJson(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parse work.
    if (text.size() > SkeletonData::kMaxTextBytes) Fail("the text is too large");
    // The false argument turns off parse exceptions; bad syntax gives a discarded value, which is
    // reported through Fail like other errors.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) Fail("not a JSON object");
    auto c = std::make_shared<StateMachineController>();
    for (const auto& p : List(root, "parameters", "machine")) {
        if (!p.is_object()) Fail("a parameter must be an object");
        MachineParameter mp;
        mp.name = Str(p, "name", "parameter");
        std::string kind = Str(p, "kind", "parameter " + mp.name);
        if (kind == "float") mp.kind = ParameterKind::Float;
        else if (kind == "int") mp.kind = ParameterKind::Int;
        else if (kind == "bool") mp.kind = ParameterKind::Bool;
        else if (kind == "trigger") mp.kind = ParameterKind::Trigger;
        else Fail("parameter '" + mp.name + "' has an unknown kind '" + kind + "'");
        c->parameters.push_back(std::move(mp));
    }
    for (const auto& k : List(root, "clips", "machine")) {
        if (!k.is_object()) Fail("a clip must be an object");
        MachineClip clip;
        clip.name = Str(k, "name", "clip");
        clip.length = Num(k, "length", 1, "clip " + clip.name);
        // Zero is allowed, and a clip with no length given gets 1.
        if (clip.length < 0) Fail("clip '" + clip.name + "' has a negative length");
        for (const auto& e : List(k, "events", "clip " + clip.name)) {
            if (!e.is_object()) Fail("an event must be an object");
            MachineClipEvent ev;
            ev.time = Num(e, "time", 0, "event");
            ev.functionName = Str(e, "function", "event", false);
            // An absent, null or empty function name ends up with this default.
            if (ev.functionName.empty()) ev.functionName = "AnimationEvent";
            ev.text = Str(e, "text", "event", false);
            // Num limits the value to 1e9 either way, which fits a 32-bit int. The cast drops the
            // fraction, so 2.9 becomes 2.
            ev.intValue = static_cast<int>(Num(e, "int", 0, "event"));
            ev.floatValue = Num(e, "float", 0, "event");
            clip.events.push_back(std::move(ev));
        }
        c->clips.push_back(std::move(clip));
    }
    for (const auto& l : List(root, "layers", "machine")) {
        if (!l.is_object()) Fail("a layer must be an object");
        MachineLayer layer;
        layer.name = Str(l, "name", "layer");
        for (const auto& s : List(l, "states", "layer " + layer.name)) {
            if (!s.is_object()) Fail("a state must be an object");
            MachineState st;
            st.name = Str(s, "name", "state");
            // Optional: a state without a clip keeps an empty name, which Translator::Apply skips,
            // so that layer adds nothing to the pose.
            st.clip = Str(s, "clip", "state " + st.name, false);
            st.speed = Num(s, "speed", 1, "state " + st.name);
            for (const auto& b : List(s, "behaviours", "state " + st.name)) {
                if (!b.is_string()) Fail("state '" + st.name + "': a behaviour must be a kind's name");
                // Each listing makes its own behaviour object. An unknown kind yields null, which
                // fails the load instead of being left out.
                auto made = MakeStateBehaviour(b.get<std::string>());
                if (!made) Fail("state '" + st.name + "' names no behaviour kind '" + b.get<std::string>() + "'");
                st.behaviours.push_back(std::move(made));
            }
            layer.states.push_back(std::move(st));
        }
        for (const auto& t : List(l, "transitions", "layer " + layer.name)) {
            if (!t.is_object()) Fail("a transition must be an object");
            MachineTransition tr;
            // The source state may be absent and is then left empty, while the target is required.
            tr.from = Str(t, "from", "transition", false);
            tr.to = Str(t, "to", "transition");
            for (const auto& q : List(t, "conditions", "transition")) {
                if (!q.is_object()) Fail("a condition must be an object");
                MachineCondition mc;
                mc.parameter = Str(q, "parameter", "condition");
                std::string mode = Str(q, "mode", "condition", false);
                using M = MachineCondition::Mode;
                // A condition without a mode is an "if". The threshold is read and checked for
                // every mode, and is 0 when absent.
                if (mode.empty() || mode == "if") mc.mode = M::If;
                else if (mode == "ifNot") mc.mode = M::IfNot;
                else if (mode == "greater") mc.mode = M::Greater;
                else if (mode == "less") mc.mode = M::Less;
                else if (mode == "equals") mc.mode = M::Equals;
                else if (mode == "notEqual") mc.mode = M::NotEqual;
                else Fail("a condition has an unknown mode '" + mode + "'");
                mc.threshold = Num(q, "threshold", 0, "condition");
                tr.conditions.push_back(std::move(mc));
            }
            layer.transitions.push_back(std::move(tr));
        }
        c->layers.push_back(std::move(layer));
    }
    // Runs last because it needs all the lists filled. Its invalid_argument is turned into a
    // SkeletonDataError, so a caller has one error type to catch for bad content.
    try {
        c->Validate();
    } catch (const std::invalid_argument& e) {
        Fail(e.what());
    }
    return c;
}

}  // namespace Engine::Skeletal
