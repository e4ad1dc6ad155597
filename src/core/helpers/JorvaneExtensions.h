#pragma once
// Everyday conversions: texts and loose values to numbers (0 on any failure), typed reads from
// argument arrays, and one-coordinate access to transforms.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/helpers/GenericUtil.h"
#include "core/helpers/ObjectConversion.h"
#include "core/log/LogUtil.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/StringFormat.h"
#include "platform/engine/Transform.h"

namespace Engine {
class LegacyAnimation;
class SceneObject;
class UiRectangle;
}  // namespace Engine

class JorvaneExtensions {
public:
    // The number in the text (see ObjectConversion.h); an empty text or any failure gives 0.
    static float ToFloat(std::string_view text);
    static int32_t ToInt32(std::string_view text);
    static int32_t ToInt32(const std::string& text) { return ToInt32(std::string_view(text)); }
    static int32_t ToInt32(const char* text) { return text ? ToInt32(std::string_view(text)) : 0; }
    static int64_t ToInt64(std::string_view text);
    static uint8_t ToByte(std::string_view text);
    // Nil, a boolean, a number (rounded half to even) or a text; any failure gives 0.
    static int32_t ToInt32(const Engine::FormatArg& value);

    // Element `offset` of the arguments converted to T. Past the end: T's default, logged when
    // isLog is set. A failed conversion of an empty text gives the default; any other failure
    // is logged and thrown on (ConversionException).
    template <class T>
    static T Get(std::span<const Engine::FormatArg> args, int offset, bool isLog) {
        if (offset < 0 || static_cast<size_t>(offset) >= args.size()) {
            if (isLog) LogUtil::Error("[GetArg] {0} args - offset: {1}", {static_cast<int64_t>(args.size()), offset});
            return T{};
        }
        const Engine::FormatArg& arg = args[static_cast<size_t>(offset)];
        try {
            return ObjectConversion::ChangeType<T>(arg);
        } catch (const ConversionException&) {
            if (auto* s = std::get_if<std::string>(&arg.value()); s && s->empty()) return T{};
            LogUtil::Error("[Error get from object[],  '{0}' change to type {1}", {arg, GenericUtil::GetTypeName<T>()});
            throw;
        }
    }
    template <class T>
    static T Get(const std::vector<Engine::FormatArg>& args, int offset, bool isLog) {
        return Get<T>(std::span<const Engine::FormatArg>(args), offset, isLog);
    }

    static Engine::Vector2 ToVector2(Engine::Vector3 v) { return {v.x, v.y}; }

    // One world or local coordinate; the other two are kept.
    static void SetPositionX(Engine::Transform& t, float x);
    static void SetPositionY(Engine::Transform& t, float y);
    static void SetPositionZ(Engine::Transform& t, float z);
    static void SetLocalPositionX(Engine::Transform& t, float x);
    static void SetLocalPositionY(Engine::Transform& t, float y);
    static void SetLocalPositionZ(Engine::Transform& t, float z);
    static float GetPositionX(const Engine::Transform& t) { return t.position().x; }
    static float GetPositionY(const Engine::Transform& t) { return t.position().y; }
    static float GetPositionZ(const Engine::Transform& t) { return t.position().z; }
    static float GetLocalPositionX(const Engine::Transform& t) { return t.localPosition().x; }
    static float GetLocalPositionY(const Engine::Transform& t) { return t.localPosition().y; }
    static float GetLocalPositionZ(const Engine::Transform& t) { return t.localPosition().z; }
    static void SetLocalScale(Engine::Transform& t, Engine::Vector3 s) { t.SetLocalScale(s); }
    static void SetLocalScaleZero(Engine::Transform& t) { t.SetLocalScale(Engine::Vector3::zero()); }

    // x / y of the rectangle's size delta, the other kept.
    static void SetWidth(Engine::UiRectangle& r, float width);
    static void SetHeight(Engine::UiRectangle& r, float height);
    // Whether the object carries a rigid body / a legacy animation component.
    static bool HasRigidbody(const Engine::SceneObject& go);
    static bool HasAnimation(const Engine::SceneObject& go);
    // Playback speed of the animation's default clip; invalid_argument when it has none.
    static void SetSpeed(Engine::LegacyAnimation& animation, float speed);
};
