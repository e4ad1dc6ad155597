#pragma once
// Shaders, materials and property blocks as data: nothing is drawn, every value set is kept
// and can be read back. Property names map to ids once (PropertyId) and back.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace Engine {

class Texture;

// A shader program known by name. The registry is filled by content loading or tests.
class ShaderProgram final : public Object {
public:
    ShaderProgram(std::string name, bool supported) : Object(std::move(name)), _supported(supported) {}
    bool isSupported() const { return _supported; }

    // Registers (or replaces) the program of that name.
    static std::shared_ptr<ShaderProgram> Register(const std::string& name, bool supported = true);
    // Null when no program of that name was registered.
    static std::shared_ptr<ShaderProgram> Find(const std::string& name);
    static void ResetForTests();

private:
    bool _supported;
};

// The id of a property name, stable for the process.
int PropertyId(const std::string& name);
const std::string& PropertyName(int id);

struct PropertyValue {
    enum class Kind { Float, Int, Color, Vector, Texture };
    Kind kind = Kind::Float;
    float f = 0;
    int i = 0;
    Color color;
    Vector4 vector;
    std::shared_ptr<Texture> texture;
};

// Named values, as materials and property blocks hold them.
class PropertySet {
public:
    void SetFloat(const std::string& name, float v);
    void SetInt(const std::string& name, int v);
    void SetColor(const std::string& name, Color v);
    void SetVector(const std::string& name, Vector4 v);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> v);
    void SetFloat(int id, float v) { SetFloat(PropertyName(id), v); }
    void SetInt(int id, int v) { SetInt(PropertyName(id), v); }
    void SetColor(int id, Color v) { SetColor(PropertyName(id), v); }
    void SetTexture(int id, std::shared_ptr<Texture> v) { SetTexture(PropertyName(id), std::move(v)); }

    bool Has(const std::string& name) const { return _values.count(name) != 0; }
    // Zero, transparent black or null when never set (or set as another kind, for the
    // numbers: an int reads as a float and back).
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    std::optional<PropertyValue> Get(const std::string& name) const;

    const std::map<std::string, PropertyValue>& values() const { return _values; }
    bool empty() const { return _values.empty(); }
    void Clear() { _values.clear(); }
    // Takes the other's values (the history starts again).
    void AssignValues(const PropertySet& o) {
        _values = o._values;
        _history.clear();
    }
    // The values alone, without the history.
    PropertySet ValuesOnly() const {
        PropertySet p;
        p._values = _values;
        return p;
    }
    // The latest sets, in order: (name, value), for tests that follow a sequence. Keeps at
    // most kMaxHistory; older entries are dropped in halves.
    static constexpr size_t kMaxHistory = 4096;
    const std::vector<std::pair<std::string, PropertyValue>>& history() const { return _history; }
    void ClearHistory() { _history.clear(); }

private:
    void Put(const std::string& name, PropertyValue v);
    std::map<std::string, PropertyValue> _values;
    std::vector<std::pair<std::string, PropertyValue>> _history;
};

class Material final : public Object, public PropertySet {
public:
    // A null shader gives a material without one (it exists but draws nothing).
    explicit Material(std::shared_ptr<ShaderProgram> shader);
    // A copy (a renderer's own instance): same shader, same values.
    Material(const Material& other, int);

    const std::shared_ptr<ShaderProgram>& shader() const { return _shader; }
    void SetShader(std::shared_ptr<ShaderProgram> shader) { _shader = std::move(shader); }
    int hideFlags() const { return _hideFlags; }
    void SetHideFlags(int flags) { _hideFlags = flags; }

private:
    std::shared_ptr<ShaderProgram> _shader;
    int _hideFlags = 0;
};

// Per-renderer overrides of material values. A renderer's ReadPropertyBlock replaces the
// block's contents with the renderer's own.
class PropertyBlock final : public PropertySet {};

}  // namespace Engine
