/*
 * Computes one effective value from a base and stacked changes. Additive changes are merged into a
 * running sum or product; the others compete in a sorted list whose first entry alone counts,
 * cached by Refresh. The non-virtual Modifier... methods hold the shared part, so the derived
 * classes can run it inside their overrides without calling themselves. FactorModifier adds
 * reductions and pinned values, and GameModifier scales its base by a FactorModifier it owns
 * through a shared pointer. The dictionary methods save and restore this state, and the text forms
 * go through them.
 */
#include "fight/modifiers/Modifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

using Quendal::FP;

namespace {

using Dict = Modifier::Dict;

// The result refers into d, so d must outlive its use.
const Dict& Require(const Dict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) throw std::invalid_argument(std::string("ParseFromObject: the dictionary has no key \"") + key + "\"");
    return *it;
}

// A serialised FP: an integer, or a number with a fraction rounded to the nearest integer
// (ties to even).
FP ReadRaw(const Dict& v, const char* key) {
    // Tested first because is_number_integer is also true for unsigned values, and a large one
    // would turn negative when read as int64_t.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw std::invalid_argument(std::string("ParseFromObject: \"") + key + "\" is out of the 64-bit range");
        return FP::FromRaw(static_cast<int64_t>(v.get<uint64_t>()));
    }
    if (v.is_number_integer()) return FP::FromRaw(v.get<int64_t>());
    if (v.is_number_float()) {
        double r = std::nearbyint(v.get<double>());
        // The upper bound is 2^63 and exclusive, because INT64_MAX has no exact double. Written as
        // a negated test so that NaN is refused too.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            throw std::invalid_argument(std::string("ParseFromObject: \"") + key + "\" is out of the 64-bit range");
        return FP::FromRaw(static_cast<int64_t>(r));
    }
    throw std::invalid_argument(std::string("ParseFromObject: \"") + key + "\" must be a number");
}

FP ReadFP(const Dict& d, const char* key) { return ReadRaw(Require(d, key), key); }

bool ReadBool(const Dict& d, const char* key) {
    const Dict& v = Require(d, key);
    if (!v.is_boolean()) throw std::invalid_argument(std::string("ParseFromObject: \"") + key + "\" must be a boolean");
    return v.get<bool>();
}

// An array replaces the list; null or any other value keeps it.
void ReadList(const Dict& d, const char* key, std::optional<std::vector<FP>>& list) {
    const Dict& v = Require(d, key);
    if (!v.is_array()) return;
    // Filled apart from the target, so an entry that isn't a valid number throws and leaves the
    // old list whole.
    std::vector<FP> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(ReadRaw(e, key));
    list = std::move(out);
}

void RequireObject(const Dict& d) {
    if (!d.is_object()) throw std::invalid_argument("ParseFromObject: the value is not a dictionary");
}

Dict Raw(FP v) { return Dict(v.RawValue()); }

// An absent list is written as null and an empty one as an empty array. ReadList keeps the
// difference: null leaves the target's list alone, while an empty array empties it.
Dict RawList(const std::optional<std::vector<FP>>& list) {
    if (!list) return Dict(nullptr);
    Dict a = Dict::array();
    for (FP v : *list) a.push_back(v.RawValue());
    return a;
}

// The lists are kept in order of their serialised values: descending (boosts) or ascending
// (reductions). A list read from a dictionary may come in any order; it is sorted before its
// next change, which is then an insertion (or removal) in order.
struct Order {
    bool descending;
    bool operator()(FP a, FP b) const { return descending ? a.RawValue() > b.RawValue() : a.RawValue() < b.RawValue(); }
};

void EnsureSorted(std::vector<FP>& v, bool& sorted, Order order) {
    if (sorted) return;
    std::sort(v.begin(), v.end(), order);
    sorted = true;
}

void InsertInOrder(std::vector<FP>& v, bool& sorted, FP m, Order order) {
    EnsureSorted(v, sorted, order);
    // The binary search is valid only if the list was sorted with this same order, so a list must
    // be given the same Order in each call. An equal entry goes after those already there.
    v.insert(std::upper_bound(v.begin(), v.end(), m, order), m);
}

// Removes one entry equal to `m` (equal entries lie together in the sorted list).
void RemoveFirst(std::optional<std::vector<FP>>& list, bool& sorted, FP m, Order order) {
    if (!list) return;
    EnsureSorted(*list, sorted, order);
    // Removing 3 from 5, 3, 3, 1 leaves 5, 3, 1, so two equal boosts must be removed one by one. A
    // value that isn't in the list changes nothing.
    auto [first, last] = std::equal_range(list->begin(), list->end(), m, order);
    auto it = std::find(first, last, m);
    if (it != last) list->erase(it);
}

// Two invalid tables count as the same buff, so a value pinned without a buff can be removed
// without one; a valid table never matches an invalid one.
bool SameBuff(const Engine::Lua::LuaTable& a, const Engine::Lua::LuaTable& b) {
    if (!a.valid() || !b.valid()) return a.valid() == b.valid();
    return a.ref().RawEquals(b.ref());
}

}  // namespace

// ---------------------------------------------------------------- Modifier

Modifier::Modifier() : Modifier(FP::Zero) {}

Modifier::Modifier(FP baseValue) : _baseValue(baseValue) {
    Modifier::Refresh();
    _modifier = FP::Zero;
    _bonus = FP::Zero;
}

void Modifier::BaseValue(FP value) {
    _baseValue = value;
    Refresh();
}

// Base 100, effective entry 30 and bonus 5 give 135, or 120 under a maximum of 120. The limits act
// on the result only, so the stored parts are untouched and the full 135 is back if the maximum is
// raised.
FP Modifier::ModifierTotal() const {
    FP t = (_baseValue + _modifier) + _bonus;
    if (_hasMaxValue && t > _maxValue) return _maxValue;
    if (_hasMinValue && t < _minValue) return _minValue;
    return t;
}

FP Modifier::Total() const { return ModifierTotal(); }

// Additive values sum up in the bonus and need no Refresh, as the total reads it directly. The
// others compete: with 10 and 30 in the list only 30 counts.
void Modifier::ModifierAddModifier(FP modifier, bool additive) {
    if (additive) {
        _bonus += modifier;
        return;
    }
    if (!_modifiers) _modifiers.emplace();
    InsertInOrder(*_modifiers, _modifiersSorted, modifier, Order{true});
    Refresh();
}

// Undoes an add made with the same value and flag. Taking 30 out of 30, 10 makes the effective
// entry fall back to 10, which is why the weaker entries are kept.
void Modifier::ModifierRemoveModifier(FP modifier, bool additive) {
    if (additive) {
        _bonus -= modifier;
        return;
    }
    if (!_modifiers) return;
    RemoveFirst(_modifiers, _modifiersSorted, modifier, Order{true});
    Refresh();
}

void Modifier::AddModifier(FP modifier, bool additive) { ModifierAddModifier(modifier, additive); }
void Modifier::RemoveModifier(FP modifier, bool additive) { ModifierRemoveModifier(modifier, additive); }

// Merges base, bonus and list entries; the limits and pinned values of gm are not taken over.
// Entries go through the virtual AddModifier, so a derived class can sort them its own way.
void Modifier::ModifierAdd(const Modifier& gm) {
    _baseValue += gm._baseValue;
    _bonus += gm._bonus;
    if (!gm._modifiers) return;
    // A copy: `gm` may be this object.
    std::vector<FP> entries = *gm._modifiers;
    for (FP e : entries) AddModifier(e, false);
}

void Modifier::Add(const Modifier& gm) { ModifierAdd(gm); }

// The base value, limits and pinned values stay. Refresh is virtual, so a derived class must empty
// its own lists before calling this.
void Modifier::ModifierClear() {
    _bonus = FP::Zero;
    if (_modifiers) _modifiers->clear();
    Refresh();
}

void Modifier::Clear() { ModifierClear(); }

void Modifier::Refresh() { _modifier = _modifiers && !_modifiers->empty() ? _modifiers->front() : FP::Zero; }

void Modifier::AddFixedModifier(FP modifier, Engine::Lua::LuaTable buff) {
    fixedModifier.push_back({std::move(buff), modifier});
}

void Modifier::RemoveFixedModifier(const Engine::Lua::LuaTable& buff) {
    // Erases the oldest match only; a buff that pinned two values needs two calls.
    auto it = std::find_if(fixedModifier.begin(), fixedModifier.end(),
                           [&](const BuffModifier& b) { return SameBuff(b.buff, buff); });
    if (it != fixedModifier.end()) fixedModifier.erase(it);
}

void Modifier::SetMaxValue(FP value) {
    _maxValue = value;
    _hasMaxValue = true;
}

void Modifier::SetMinValue(FP value) {
    _minValue = value;
    _hasMinValue = true;
}

void Modifier::ModifierConvert(Dict& d) const {
    // The dictionary keeps insertion order, so the order of these assignments is the key order of
    // the serialised text.
    d["baseValue"] = Raw(_baseValue);
    d["modifiers"] = RawList(_modifiers);
    d["modifier"] = Raw(_modifier);
    d["bonus"] = Raw(_bonus);
    d["hasMaxValue"] = _hasMaxValue;
    d["hasMinValue"] = _hasMinValue;
    d["maxValue"] = Raw(_maxValue);
    d["minValue"] = Raw(_minValue);
}

Modifier::Dict Modifier::ConvertToDict() const {
    Dict d = Dict::object();
    ModifierConvert(d);
    return d;
}

void Modifier::ModifierParse(const Dict& d) {
    RequireObject(d);
    _baseValue = ReadFP(d, "baseValue");
    ReadList(d, "modifiers", _modifiers);
    // The file order is unknown, so the next insertion or removal sorts first. The effective entry
    // below is taken as stored, not worked out from the list.
    _modifiersSorted = false;
    _modifier = ReadFP(d, "modifier");
    _bonus = ReadFP(d, "bonus");
    _hasMaxValue = ReadBool(d, "hasMaxValue");
    _hasMinValue = ReadBool(d, "hasMinValue");
    _maxValue = ReadFP(d, "maxValue");
    _minValue = ReadFP(d, "minValue");
}

void Modifier::ParseFromObject(const Dict& propertiesAndValues) { ModifierParse(propertiesAndValues); }

std::string Modifier::Serialize() const { return ConvertToDict().dump(); }

void Modifier::Deserialize(const std::string& str) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which is then reported
    // as invalid_argument like the other input errors.
    Dict d = Dict::parse(str, nullptr, false);
    if (d.is_discarded() || !d.is_object()) throw std::invalid_argument("Deserialize: the text is not a JSON object");
    ParseFromObject(d);
}

bool Modifier::Equals(const Modifier& obj) const { return obj.Total() == Total(); }

// Derived from the object's address by folding the upper half into the lower, so it doesn't change
// when the total does.
int Modifier::GetHashCode() const {
    size_t h = std::hash<const void*>{}(this);
    return static_cast<int>(static_cast<uint32_t>(h) ^ static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32));
}

std::string Modifier::ToString() const {
    float v = Total().AsFloat();
    // NaN and infinity are spelled out here because the G format would print them as NAN and INF.
    if (std::isnan(v)) return "Total = NaN";
    if (std::isinf(v)) return v > 0 ? "Total = Infinity" : "Total = -Infinity";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    return std::string("Total = ") + buf;
}

// ---------------------------------------------------------------- FactorModifier

FactorModifier::FactorModifier() : FactorModifier(FP::Zero) {}

FactorModifier::FactorModifier(FP baseValue) : Modifier(baseValue) { FactorModifier::Refresh(); }

// The newest pinned value replaces everything, limits included. Otherwise the reductions add up to
// one multiplier: a total of 1 with _minus 0.8 and a strongest rival of -0.3 gives 1 * (0.8 - 0.3)
// = 0.5.
FP FactorModifier::Total() const {
    if (!fixedModifier.empty()) return fixedModifier.back().modifier;
    FP minus = _fullReductions > 0 ? FP::Zero : _minus;
    return ModifierTotal() * (minus + _minusModifier);
}

// The sign picks the side: positive values are boosts, zero and negative ones reductions. Additive
// reductions multiply, so -0.2 and then -0.5 leave 0.8 * 0.5 = 0.4. Exactly -1 would make the
// product 0, which no division could undo, so it is only counted.
void FactorModifier::AddModifier(FP modifier, bool additive) {
    if (modifier > FP::Zero) {
        ModifierAddModifier(modifier, additive);
        return;
    }
    if (additive) {
        FP factor = FP::One + modifier;
        if (factor == FP::Zero) ++_fullReductions;
        else _minus = _minus * factor;
        return;
    }
    if (!_minusModifiers) _minusModifiers.emplace();
    InsertInOrder(*_minusModifiers, _minusModifiersSorted, modifier, Order{false});
    Refresh();
}

// Takes the same branches as AddModifier, so value and flag must be those of the add. A product is
// undone by division: 0.4 / 0.5 gives back 0.8.
void FactorModifier::RemoveModifier(FP modifier, bool additive) {
    if (modifier > FP::Zero) {
        ModifierRemoveModifier(modifier, additive);
        return;
    }
    if (additive) {
        FP factor = FP::One + modifier;
        if (factor == FP::Zero && _fullReductions > 0) --_fullReductions;
        else _minus = _minus / factor;
        return;
    }
    if (!_minusModifiers) return;
    RemoveFirst(_minusModifiers, _minusModifiersSorted, modifier, Order{false});
    Refresh();
}

// The products multiply and the counts of full reductions add up. A gm of another class brings
// only the shared part.
void FactorModifier::Add(const Modifier& gm) {
    ModifierAdd(gm);
    if (auto* f = dynamic_cast<const FactorModifier*>(&gm)) {
        FP minus = f->_minus;
        int full = f->_fullReductions;
        std::optional<std::vector<FP>> entries = f->_minusModifiers;  // a copy: `gm` may be this object
        _minus = _minus * minus;
        _fullReductions += full;
        if (entries)
            for (FP e : *entries) AddModifier(e, false);
    }
}

void FactorModifier::Clear() {
    _minus = FP::One;
    _fullReductions = 0;
    _minusModifier = FP::Zero;
    // Must come before ModifierClear, whose Refresh would otherwise bring the first entry back as
    // the effective reduction.
    if (_minusModifiers) _minusModifiers->clear();
    ModifierClear();
}

void FactorModifier::Refresh() {
    Modifier::Refresh();
    _minusModifier = _minusModifiers && !_minusModifiers->empty() ? _minusModifiers->front() : FP::Zero;
}

Modifier::Dict FactorModifier::ConvertToDict() const {
    Dict d = Dict::object();
    ModifierConvert(d);
    // The count has no key of its own; while a full reduction is in force, the product is written
    // as 0.
    d["minus"] = Raw(_fullReductions > 0 ? FP::Zero : _minus);
    d["minusModifier"] = Raw(_minusModifier);
    d["minusModifiers"] = RawList(_minusModifiers);
    return d;
}

void FactorModifier::ParseFactor(const Dict& d) {
    _minus = ReadFP(d, "minus");
    _fullReductions = 0;
    _minusModifier = ReadFP(d, "minusModifier");
    ReadList(d, "minusModifiers", _minusModifiers);
    _minusModifiersSorted = false;
}

void FactorModifier::ParseFromObject(const Dict& propertiesAndValues) {
    ModifierParse(propertiesAndValues);
    ParseFactor(propertiesAndValues);
}

bool FactorModifier::Equals(const Modifier& obj) const {
    return dynamic_cast<const FactorModifier*>(&obj) && obj.Total() == Total();
}

// ---------------------------------------------------------------- GameModifier

GameModifier::GameModifier() : GameModifier(FP::Zero) {}

// The factor starts at 1, so a new modifier's total is its base value.
GameModifier::GameModifier(FP baseValue) : Modifier(baseValue), factor(std::make_shared<FactorModifier>(FP::One)) {}

std::shared_ptr<GameModifier> GameModifier::Create(const std::string& str) {
    auto m = std::make_shared<GameModifier>(FP::Zero);
    m->Deserialize(str);
    return m;
}

// The factor is a public pointer that can be set to null, so each use goes through this check and
// throws logic_error.
FactorModifier& GameModifier::Factor() const {
    if (!factor) throw std::logic_error("GameModifier: factor is nil");
    return *factor;
}

// Only the base is scaled: base 100, entry 30, bonus 20 and factor 0.5 give 50 + 50 = 100.
FP GameModifier::Total() const { return (_modifier + _bonus) + _baseValue * Factor().Total(); }

void GameModifier::Clear() {
    // Comes first so that a missing factor throws before anything is cleared. The factor keeps its
    // own base value.
    Factor().Clear();
    ModifierClear();
}

void GameModifier::Add(const Modifier& gm) {
    ModifierAdd(gm);
    if (auto* g = dynamic_cast<const GameModifier*>(&gm)) Factor().Add(g->Factor());
}

Modifier::Dict GameModifier::ConvertToDict() const {
    Dict d = Dict::object();
    ModifierConvert(d);
    d["factor"] = Factor().ConvertToDict();
    return d;
}

void GameModifier::ParseFromObject(const Dict& propertiesAndValues) {
    ModifierParse(propertiesAndValues);
    const Dict& f = Require(propertiesAndValues, "factor");
    // Fills the existing factor in place, so others holding the same pointer see the new values.
    Factor().ParseFromObject(f);
}

bool GameModifier::Equals(const Modifier& obj) const {
    return dynamic_cast<const GameModifier*>(&obj) && obj.Total() == Total();
}
