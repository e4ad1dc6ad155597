/*
 * Stores shader programs by name, numbers property names, and keeps the typed values that
 * materials and property blocks carry. The setters fill a PropertyValue and hand it to Put, which
 * writes both the current value and the history; the getters read back through Get and convert or
 * fall back by kind. Programs and property ids live in two process-wide tables, and only the
 * program table can be emptied, so ids stay valid across test resets.
 */
#include "platform/engine/Material.h"

#include <unordered_map>

#include "platform/engine/Texture.h"

namespace Engine {
namespace {
// Allocated once and not deleted, so the map can still be used while other static objects are
// being destroyed.
std::map<std::string, std::shared_ptr<ShaderProgram>>& Programs() {
    static auto* m = new std::map<std::string, std::shared_ptr<ShaderProgram>>;
    return *m;
}
// The two members are inverses: names[i] is the name whose id is i, so entries must be added to
// both together and never removed.
struct Ids {
    std::unordered_map<std::string, int> byName;
    std::vector<std::string> names;
};
Ids& IdTable() {
    static auto* t = new Ids;
    return *t;
}
}  // namespace

std::shared_ptr<ShaderProgram> ShaderProgram::Register(const std::string& name, bool supported) {
    auto p = std::make_shared<ShaderProgram>(name, supported);
    // Replacing an entry affects later Find calls only; a material that already holds the old
    // program keeps it alive.
    Programs()[name] = p;
    return p;
}

std::shared_ptr<ShaderProgram> ShaderProgram::Find(const std::string& name) {
    auto it = Programs().find(name);
    return it == Programs().end() ? nullptr : it->second;
}

void ShaderProgram::ResetForTests() { Programs().clear(); }

int PropertyId(const std::string& name) {
    auto& t = IdTable();
    // The current size is the candidate id, and emplace ignores it when the name is known. The
    // first name gets 0, the second 1, and asking for the first again still gives 0.
    auto [it, added] = t.byName.emplace(name, static_cast<int>(t.names.size()));
    if (added) t.names.push_back(name);
    return it->second;
}

const std::string& PropertyName(int id) {
    static const std::string none;
    auto& t = IdTable();
    // A known id yields a reference into the vector, which a later PropertyId call that adds a
    // name may invalidate.
    return id >= 0 && static_cast<size_t>(id) < t.names.size() ? t.names[static_cast<size_t>(id)] : none;
}

void PropertySet::Put(const std::string& name, PropertyValue v) {
    // Dropping half at once keeps the costly front erase rare: at 4096 entries the oldest 2048 go,
    // and the new one makes 2049.
    if (_history.size() >= kMaxHistory) _history.erase(_history.begin(), _history.begin() + kMaxHistory / 2);
    // The history takes a copy first, because the next line moves v away.
    _history.emplace_back(name, v);
    _values[name] = std::move(v);
}

void PropertySet::SetFloat(const std::string& name, float v) {
    PropertyValue p;
    p.kind = PropertyValue::Kind::Float;
    p.f = v;
    Put(name, std::move(p));
}
void PropertySet::SetInt(const std::string& name, int v) {
    PropertyValue p;
    p.kind = PropertyValue::Kind::Int;
    p.i = v;
    p.f = static_cast<float>(v);
    Put(name, std::move(p));
}
void PropertySet::SetColor(const std::string& name, Color v) {
    PropertyValue p;
    p.kind = PropertyValue::Kind::Color;
    p.color = v;
    // Colours and vectors fill both fields, so either getter can read a value set through the
    // other.
    p.vector = {v.r, v.g, v.b, v.a};
    Put(name, std::move(p));
}
void PropertySet::SetVector(const std::string& name, Vector4 v) {
    PropertyValue p;
    p.kind = PropertyValue::Kind::Vector;
    p.vector = v;
    p.color = {v.x, v.y, v.z, v.w};
    Put(name, std::move(p));
}
void PropertySet::SetTexture(const std::string& name, std::shared_ptr<Texture> v) {
    PropertyValue p;
    p.kind = PropertyValue::Kind::Texture;
    p.texture = std::move(v);
    Put(name, std::move(p));
}

std::optional<PropertyValue> PropertySet::Get(const std::string& name) const {
    auto it = _values.find(name);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

float PropertySet::GetFloat(const std::string& name) const {
    auto v = Get(name);
    if (!v) return 0;
    if (v->kind == PropertyValue::Kind::Int) return static_cast<float>(v->i);
    return v->kind == PropertyValue::Kind::Float ? v->f : 0;
}
int PropertySet::GetInt(const std::string& name) const {
    auto v = Get(name);
    if (!v) return 0;
    // The conversion truncates toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (v->kind == PropertyValue::Kind::Float) return static_cast<int>(v->f);
    return v->kind == PropertyValue::Kind::Int ? v->i : 0;
}
Color PropertySet::GetColor(const std::string& name) const {
    auto v = Get(name);
    if (!v || (v->kind != PropertyValue::Kind::Color && v->kind != PropertyValue::Kind::Vector)) return Color::clear();
    return v->color;
}
Vector4 PropertySet::GetVector(const std::string& name) const {
    auto v = Get(name);
    if (!v || (v->kind != PropertyValue::Kind::Color && v->kind != PropertyValue::Kind::Vector)) return {};
    return v->vector;
}
std::shared_ptr<Texture> PropertySet::GetTexture(const std::string& name) const {
    auto v = Get(name);
    return v && v->kind == PropertyValue::Kind::Texture ? v->texture : nullptr;
}

// The base is initialised before _shader, so the name is read before the pointer is moved from.
Material::Material(std::shared_ptr<ShaderProgram> shader)
    : Object(shader ? shader->name() : std::string("material")), _shader(std::move(shader)) {}

// The copy starts with an empty history and default hide flags, and shares the shader program
// rather than cloning it.
Material::Material(const Material& other, int)
    : Object(other.name() + " (own)"), PropertySet(other.ValuesOnly()), _shader(other._shader) {}

}  // namespace Engine
