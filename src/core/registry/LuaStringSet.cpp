/*
 * Numbers strings and finds them again by number, through two maps that change together under one
 * lock.
 */
#include "core/registry/LuaStringSet.h"

LuaStringSet::Fields& LuaStringSet::State() {
    static auto* f = new Fields;  // never destroyed: the fight thread may use it during exit
    return *f;
}

int32_t LuaStringSet::GetIndex(std::string_view text) {
    Fields& f = State();
    std::lock_guard lock(f.Locker);
    if (auto it = f.s2i.find(text); it != f.s2i.end()) return it->second;
    // RemoveStr does not turn the counter back, so a string removed and added again gets a new id.
    int32_t id = ++f.index;
    f.i2s.emplace(id, std::string(text));
    f.s2i.emplace(std::string(text), id);
    return id;
}

std::optional<std::string> LuaStringSet::GetStr(int32_t id) {
    Fields& f = State();
    std::lock_guard lock(f.Locker);
    if (auto it = f.i2s.find(id); it != f.i2s.end()) return it->second;
    return std::nullopt;
}

void LuaStringSet::RemoveStr(std::string_view text) {
    Fields& f = State();
    std::lock_guard lock(f.Locker);
    auto it = f.s2i.find(text);
    if (it == f.s2i.end()) return;
    // i2s goes first: it->second is gone once the s2i entry is erased.
    f.i2s.erase(it->second);
    f.s2i.erase(it);
}
