/*
 * Converts numbers between the host's byte order and a named one by reversing their bytes when the
 * two differ. The order is known at compile time, so each conversion is either a plain return or a
 * reversal. Reversing twice restores the value, so the same call serves for writing and for
 * reading.
 */
#include "net/Converter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Pelorin {
namespace {
// Works on the raw bytes, so one template covers integers and floating-point types: the uint16_t
// 0x1234 becomes 0x3412.
template <class T>
T Reversed(T value) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    std::reverse(b, b + sizeof(T));
    std::memcpy(&value, b, sizeof(T));
    return value;
}
template <class T>
T Big(T value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    else return Reversed(value);
}
template <class T>
T Little(T value) {
    if constexpr (std::endian::native == std::endian::little) return value;
    else return Reversed(value);
}
}  // namespace

int32_t Converter::GetBigEndian(int32_t value) { return Big(value); }
uint16_t Converter::GetBigEndian(uint16_t value) { return Big(value); }
uint32_t Converter::GetBigEndian(uint32_t value) { return Big(value); }
int64_t Converter::GetBigEndian(int64_t value) { return Big(value); }
float Converter::GetBigEndian(float value) { return Big(value); }
double Converter::GetBigEndian(double value) { return Big(value); }

int32_t Converter::GetLittleEndian(int32_t value) { return Little(value); }
uint32_t Converter::GetLittleEndian(uint32_t value) { return Little(value); }
uint16_t Converter::GetLittleEndian(uint16_t value) { return Little(value); }
double Converter::GetLittleEndian(double value) { return Little(value); }

}  // namespace Pelorin
