/*
 * Implements the FP operations that need more than one expression. Division, comparison, sign and
 * hashing go through the serialised integer, so they agree on which values count as equal or zero.
 */
#include "fight/quendal/FP.h"

#include <cstring>

#include "platform/engine/StringFormat.h"

namespace Quendal {

// The order of the tests settles 0 / 0 as 0, while -5 / 0 gives MaxValue. A divisor smaller than
// 2^-32 counts as zero.
FP FP::Div(FP x, FP y) {
    if (x.RawValue() == 0) return Zero;
    if (y.RawValue() == 0) return MaxValue;
    return FP(checkMax(x._floatValue / y._floatValue));
}

int FP::CompareTo(FP other) const {
    int64_t a = RawValue(), b = other.RawValue();
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Folds the high half onto the low half: 1 is 2^32 in serialised form and hashes to 1.
int FP::GetHashCode() const {
    uint64_t raw = static_cast<uint64_t>(RawValue());
    return static_cast<int>(static_cast<uint32_t>(raw) ^ static_cast<uint32_t>(raw >> 32));
}

int FP::Sign(FP v) {
    int64_t raw = v.RawValue();
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

bool FP::IsNaN(FP v) { return v.RawValue() == NaN.RawValue(); }

bool FP::IsInfinity(FP v) {
    int64_t raw = v.RawValue();
    return raw == NegativeInfinity.RawValue() || raw == PositiveInfinity.RawValue();
}

FP FP::Abs(FP v) {
    uint32_t bits;
    std::memcpy(&bits, &v._floatValue, 4);
    bits &= 0x7FFFFFFFu;
    float f;
    std::memcpy(&f, &bits, 4);
    return FP(f);
}

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
FP FP::Round(FP v) {
    FP floor = Floor(v);
    FP fraction = v - floor;
    return fraction < Half ? floor : Ceiling(v);
}

std::string FP::ToString() const { return std::to_string(RawValue()); }

std::string FP::ToString(const std::string& format) const {
    return Engine::FormatArg(_floatValue).ToString(format);
}

}  // namespace Quendal
