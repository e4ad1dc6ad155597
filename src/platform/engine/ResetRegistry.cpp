/*
 * Collects reset functions from static Join objects and runs them in a fixed order, by stage and
 * then by name.
 */
#include "platform/engine/ResetRegistry.h"

#include <algorithm>
#include <tuple>

namespace Engine {

namespace {
struct Entry {
    const char* name;
    ResetRegistry::Stage stage;
    void (*reset)();
};

// Filled during static initialisation, in no particular order: sorted when used.
std::vector<Entry>& Entries() {
    // Made on first use, so a Join in another source file can register before this file's own
    // statics are set up.
    static auto* entries = new std::vector<Entry>;
    return *entries;
}

std::vector<Entry> Sorted() {
    auto v = Entries();
    std::sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) {
        // string_view compares the text of the names; bare const char* would compare addresses.
        return std::make_tuple(a.stage, std::string_view(a.name)) < std::make_tuple(b.stage, std::string_view(b.name));
    });
    return v;
}
}  // namespace

ResetRegistry::Join::Join(const char* name, Stage stage, void (*reset)()) {
    Entries().push_back({name, stage, reset});
}

void ResetRegistry::ResetAll() {
    for (auto& e : Sorted()) e.reset();
}

std::vector<std::string> ResetRegistry::Names() {
    std::vector<std::string> out;
    for (auto& e : Sorted()) out.emplace_back(e.name);
    return out;
}

}  // namespace Engine
