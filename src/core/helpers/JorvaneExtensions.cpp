#include "core/helpers/JorvaneExtensions.h"

namespace {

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
    if (std::holds_alternative<std::monostate>(value.value())) return 0;
    return OrZero([&] { return ObjectConversion::ChangeType<int32_t>(value); });
}

void JorvaneExtensions::SetPositionX(Engine::Transform& t, float x) {
    auto p = t.position();
    p.x = x;
    t.SetPosition(p);
}
void JorvaneExtensions::SetPositionY(Engine::Transform& t, float y) {
    auto p = t.position();
    p.y = y;
    t.SetPosition(p);
}
void JorvaneExtensions::SetPositionZ(Engine::Transform& t, float z) {
    auto p = t.position();
    p.z = z;
    t.SetPosition(p);
}
void JorvaneExtensions::SetLocalPositionX(Engine::Transform& t, float x) {
    auto p = t.localPosition();
    p.x = x;
    t.SetLocalPosition(p);
}
void JorvaneExtensions::SetLocalPositionY(Engine::Transform& t, float y) {
    auto p = t.localPosition();
    p.y = y;
    t.SetLocalPosition(p);
}
void JorvaneExtensions::SetLocalPositionZ(Engine::Transform& t, float z) {
    auto p = t.localPosition();
    p.z = z;
    t.SetLocalPosition(p);
}
