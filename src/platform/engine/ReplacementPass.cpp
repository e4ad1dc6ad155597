/*
 * Maps program names to the functions that render in their place, and joins the reset registry
 * during static initialisation so that ResetAll empties the map.
 */
#include "platform/engine/ReplacementPass.h"

#include <map>

#include "platform/engine/ResetRegistry.h"

namespace Engine {
namespace {
std::map<std::string, ReplacementPass::Pass>& Passes() {
    static std::map<std::string, ReplacementPass::Pass> passes;
    return passes;
}
const ResetRegistry::Join kResetJoin("ReplacementPass", ResetRegistry::Stage::Platform, &ReplacementPass::ResetForTests);
}  // namespace

void ReplacementPass::Set(const std::string& programName, Pass pass) {
    if (pass) Passes()[programName] = std::move(pass);
    else Passes().erase(programName);
}

// Points into the map, so the result holds only until that name is removed or the map is cleared.
const ReplacementPass::Pass* ReplacementPass::Find(const std::string& programName) {
    auto it = Passes().find(programName);
    return it == Passes().end() ? nullptr : &it->second;
}

void ReplacementPass::ResetForTests() { Passes().clear(); }

}  // namespace Engine
