#pragma once
// Byte-order conversions: each returns the value with its bytes in the named order, so the
// value is unchanged when the host already uses that order.
#include <cstdint>

namespace Pelorin {

class Converter {
public:
    static int32_t GetBigEndian(int32_t value);
    static uint16_t GetBigEndian(uint16_t value);
    static uint32_t GetBigEndian(uint32_t value);
    static int64_t GetBigEndian(int64_t value);
    static float GetBigEndian(float value);
    static double GetBigEndian(double value);

    static int32_t GetLittleEndian(int32_t value);
    static uint32_t GetLittleEndian(uint32_t value);
    static uint16_t GetLittleEndian(uint16_t value);
    static double GetLittleEndian(double value);
};

}  // namespace Pelorin
