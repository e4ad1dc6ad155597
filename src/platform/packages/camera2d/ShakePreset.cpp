/*
 * Turns the JSON text of a bundle entry into a shake preset object. The bundle loader calls the
 * function set up by RegisterBundleKind, which hands the text to Parse; Parse starts from a
 * default preset and overwrites it field by field through three typed readers. A reader gives back
 * its fallback for a missing key and throws for a bad value, so a preset is either complete or not
 * produced. RegisterBundleKind has to run before entries of this kind can load.
 */
#include "platform/packages/camera2d/ShakePreset.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/PlatformLog.h"

namespace Engine::Camera2D {

namespace {
float Number(const nlohmann::json& j, const char* key, float fallback) {
    if (!j.contains(key)) return fallback;
    const auto& v = j.at(key);
    if (!v.is_number()) throw std::invalid_argument(std::string(key) + " is no number");
    auto f = v.get<double>();
    if (!std::isfinite(f)) throw std::invalid_argument(std::string(key) + " is not finite");
    return static_cast<float>(f);
}
bool Flag(const nlohmann::json& j, const char* key, bool fallback) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_boolean()) throw std::invalid_argument(std::string(key) + " is no boolean");
    return j.at(key).get<bool>();
}
Vector3 Vector(const nlohmann::json& j, const char* key, Vector3 fallback) {
    if (!j.contains(key)) return fallback;
    const auto& v = j.at(key);
    // The size is checked before any element is read, because indexing a const array past its end
    // is undefined.
    if (!v.is_array() || v.size() != 3) throw std::invalid_argument(std::string(key) + " is no array of three numbers");
    float c[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
            throw std::invalid_argument(std::string(key) + " is no array of three numbers");
        c[i] = static_cast<float>(v[i].get<double>());
    }
    return {c[0], c[1], c[2]};
}
}  // namespace

std::shared_ptr<ShakePreset> ShakePreset::Parse(const std::string& name, const std::string& json) {
    // The last argument turns parser exceptions off: malformed text comes back discarded and ends
    // in the same invalid_argument as a non-object, the one type the bundle loader catches.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::invalid_argument("a shake preset is a JSON object");
    auto p = std::make_shared<ShakePreset>(name);
    p->Strength = Vector(j, "Strength", p->Strength);
    p->Duration = Number(j, "Duration", p->Duration);
    float vibrato = Number(j, "Vibrato", static_cast<float>(p->Vibrato));
    // Held to the range while still a float, so the cast can't overflow; fractions are cut: 12.7
    // gives 12, -3 gives 0, 5000 gives 1000.
    p->Vibrato = vibrato < 0 ? 0 : vibrato > kMaxVibrato ? kMaxVibrato : static_cast<int>(vibrato);
    p->Randomness = Number(j, "Randomness", p->Randomness);
    p->Smoothness = Number(j, "Smoothness", p->Smoothness);
    p->UseRandomInitialAngle = Flag(j, "UseRandomInitialAngle", p->UseRandomInitialAngle);
    p->InitialAngle = Number(j, "InitialAngle", p->InitialAngle);
    p->Rotation = Vector(j, "Rotation", p->Rotation);
    p->IgnoreTimeScale = Flag(j, "IgnoreTimeScale", p->IgnoreTimeScale);
    return p;
}

void ShakePreset::RegisterBundleKind() {
    AssetBundle::RegisterKind("ShakePreset", [](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
        try {
            return Parse(name, data);
        } catch (const std::invalid_argument& e) {
            PlatformLog::Error(name + ": " + e.what());
            return nullptr;
        }
    });
}

}  // namespace Engine::Camera2D
