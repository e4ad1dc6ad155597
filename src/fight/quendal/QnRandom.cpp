#include "fight/quendal/QnRandom.h"

#include <chrono>
#include <stdexcept>

#include "fight/quendal/QnVector.h"

namespace Quendal {

std::shared_ptr<QnRandom> QnRandom::instance;

QnRandom::QnRandom() { Initialize(); }
QnRandom::QnRandom(int seed) { Initialize(seed); }
QnRandom::QnRandom(const std::vector<int>& init) { Initialize(init); }

std::shared_ptr<QnRandom> QnRandom::New(int seed) { return std::make_shared<QnRandom>(seed); }

void QnRandom::Init() { instance = New(1); }

void QnRandom::Initialize() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    InitGenrand(static_cast<uint32_t>(ms));
}

void QnRandom::Initialize(int seed) { InitGenrand(static_cast<uint32_t>(seed)); }

void QnRandom::Initialize(const std::vector<int>& init) {
    std::vector<uint32_t> key(init.begin(), init.end());
    if (key.empty()) {
        // The published array seeding needs one word at least; an empty key seeds like one zero word.
        key.push_back(0u);
    }
    InitByArray(key.data(), key.size());
}

void QnRandom::InitGenrand(uint32_t s) {
    mt[0] = s;
    for (mti = 1; mti < N; mti++) {
        mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + static_cast<uint32_t>(mti);
    }
}

void QnRandom::InitByArray(const uint32_t* key, size_t length) {
    InitGenrand(19650218u);
    int i = 1;
    size_t j = 0;
    size_t k = (static_cast<size_t>(N) > length ? static_cast<size_t>(N) : length);
    for (; k; k--) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        i++;
        j++;
        if (i >= N) {
            mt[0] = mt[N - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (k = N - 1; k; k--) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        i++;
        if (i >= N) {
            mt[0] = mt[N - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u;
}

uint32_t QnRandom::GenRandInt32() {
    uint32_t y;
    if (mti >= N) {
        if (mti == N + 1) InitGenrand(5489u);
        int kk;
        for (kk = 0; kk < N - M; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
        }
        for (; kk < N - 1; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
        mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
        mti = 0;
    }
    y = mt[mti++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= (y >> 18);
    return y;
}

int QnRandom::Next() { return static_cast<int>(GenRandInt32() >> 1); }

int QnRandom::Next(int minValue, int maxValue) {
    if (minValue == maxValue) return minValue;
    // 64-bit arithmetic: maxValue + 1 and hi - lo cannot overflow.
    int64_t lo, hi;
    int64_t maxPlusOne = static_cast<int64_t>(maxValue) + 1;
    if (maxPlusOne < minValue) {
        lo = maxPlusOne;
        hi = minValue;
    } else {
        lo = minValue;
        hi = maxPlusOne;
    }
    if (hi == lo) return minValue;  // minValue == maxValue + 1: an empty range
    int64_t r = lo + static_cast<int64_t>(Next()) % (hi - lo);
    return static_cast<int>(r);
}

FP QnRandom::NextFP() { return FP(Next()) / FP(2147483647); }

namespace {
// Truncates toward zero, saturating at the int limits.
int64_t ScaledToInt(float v) {
    double d = static_cast<double>(v) * 1000.0;
    if (d != d) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(d);
}
}  // namespace

FP QnRandom::Next(float minValue, float maxValue) {
    int64_t a = ScaledToInt(minValue), b = ScaledToInt(maxValue);
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    FP r = FP::Floor(FP(hi - lo + 1) * NextFP() + FP(lo));
    return r / FP(1000);
}

double QnRandom::GenRandReal1() { return GenRandInt32() * (1.0 / 4294967295.0); }
double QnRandom::GenRandReal2() { return GenRandInt32() * (1.0 / 4294967296.0); }
double QnRandom::GenRandReal3() { return (static_cast<double>(GenRandInt32()) + 0.5) * (1.0 / 4294967296.0); }
double QnRandom::GenRandRes53() {
    uint32_t a = GenRandInt32() >> 5, b = GenRandInt32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

QnRandom& QnRandom::Shared() {
    if (!instance) throw std::logic_error("QnRandom.instance is not set");
    return *instance;
}

int QnRandom::CallNext() { return Shared().Next(); }
int QnRandom::Range(int minValue, int maxValue) { return Shared().Next(minValue, maxValue); }
FP QnRandom::Range(float minValue, float maxValue) { return Shared().Next(minValue, maxValue); }
FP QnRandom::value() { return Shared().NextFP(); }

QnVector QnRandom::insideUnitSphere() {
    FP x = value();
    FP y = value();
    FP z = value();
    return QnVector(x, y, z);
}

}  // namespace Quendal
