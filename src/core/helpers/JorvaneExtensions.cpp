/*
 * Turns texts and loose values into numbers that fall back to 0, and forwards the coordinate
 * setters to TransformExtension. Each conversion hands its parsing to ObjectConversion inside a
 * lambda, and OrZero runs that lambda and absorbs the failure. Callers therefore cannot tell a
 * text that says 0 from one that could not be read.
 */
#include "core/helpers/JorvaneExtensions.h"

#include "core/scene/TransformExtension.h"

namespace {

// The return type is that of the callable, so the 0 of the failure path is converted to float,
// int64_t or whatever the parser yields. Only ConversionException is absorbed; other exceptions
// pass through to the caller.
template <class F>
auto OrZero(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ConversionException&) {
        return 0;
    }
}

}  // namespace

float JorvaneExtensions::ToFloat(std::string_view text) {
    return OrZero([&] { return ObjectConversion::ParseSingle(text); });
}

int32_t JorvaneExtensions::ToInt32(std::string_view text) {
    return OrZero([&] { return ObjectConversion::ParseInteger<int32_t>(text); });
}

int64_t JorvaneExtensions::ToInt64(std::string_view text) {
    return OrZero([&] { return ObjectConversion::ParseInteger<int64_t>(text); });
}

uint8_t JorvaneExtensions::ToByte(std::string_view text) {
    return OrZero([&] { return ObjectConversion::ParseInteger<uint8_t>(text); });
}

int32_t JorvaneExtensions::ToInt32(const Engine::FormatArg& value) {
    // Nil is answered here, without going through the conversion and its exception.
    if (std::holds_alternative<std::monostate>(value.value())) return 0;
    return OrZero([&] { return ObjectConversion::ChangeType<int32_t>(value); });
}

// The coordinate setters are the scene helpers' own, without their chaining result.
void JorvaneExtensions::SetPositionX(Engine::Transform& t, float x) { TransformExtension::PositionX(t, x); }
void JorvaneExtensions::SetPositionY(Engine::Transform& t, float y) { TransformExtension::PositionY(t, y); }
void JorvaneExtensions::SetPositionZ(Engine::Transform& t, float z) { TransformExtension::PositionZ(t, z); }
void JorvaneExtensions::SetLocalPositionX(Engine::Transform& t, float x) { TransformExtension::LocalPositionX(t, x); }
void JorvaneExtensions::SetLocalPositionY(Engine::Transform& t, float y) { TransformExtension::LocalPositionY(t, y); }
void JorvaneExtensions::SetLocalPositionZ(Engine::Transform& t, float z) { TransformExtension::LocalPositionZ(t, z); }
