/*
 * A Mersenne Twister with integer, fractional and ranged draws on top. Seeding fills the 624 state
 * words, and Draw hands them out one by one, renewing the whole block when they run out. Public
 * operations take the lock once and then use the Draw functions, which expect it to be held; the
 * mutex is not recursive, so a public method must not be called under it. The static functions
 * fetch the shared generator and forward to it, and they throw while none is set.
 */
#include "fight/quendal/QnRandom.h"

#include <chrono>
#include <stdexcept>

#include "fight/quendal/QnVector.h"

namespace Quendal {

Engine::SharedSlot<QnRandom>& QnRandom::instance = *new Engine::SharedSlot<QnRandom>();

QnRandom::QnRandom() { Initialize(); }
QnRandom::QnRandom(int seed) { Initialize(seed); }
QnRandom::QnRandom(const std::vector<int>& init) { Initialize(init); }
QnRandom::QnRandom(const QnRandom& other) {
    // Only the other generator needs locking, as no one else can see this one yet. mag01 is not
    // copied and takes its in-class values.
    std::lock_guard lock(other._lock);
    std::copy(other.mt, other.mt + N, mt);
    mti = other.mti;
}

std::shared_ptr<QnRandom> QnRandom::New(int seed) { return std::make_shared<QnRandom>(seed); }

// The fixed seed makes the shared sequence the same after each call.
void QnRandom::Init() { instance.store(New(1)); }

void QnRandom::Initialize() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // Leaves a seed from 0 to 999.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    std::lock_guard lock(_lock);
    InitGenrand(static_cast<uint32_t>(ms));
}

void QnRandom::Initialize(int seed) {
    std::lock_guard lock(_lock);
    InitGenrand(static_cast<uint32_t>(seed));
}

void QnRandom::Initialize(const std::vector<int>& init) {
    // Negative values wrap modulo 2^32, so -1 becomes 0xFFFFFFFF.
    std::vector<uint32_t> key(init.begin(), init.end());
    if (key.empty()) {
        // The published array seeding needs one word at least; an empty key seeds like one zero word.
        key.push_back(0u);
    }
    std::lock_guard lock(_lock);
    InitByArray(key.data(), key.size());
}

std::vector<uint32_t> QnRandom::GetMt() const {
    std::lock_guard lock(_lock);
    return std::vector<uint32_t>(mt, mt + N);
}

// Leaves mti alone, so restoring a saved state needs SetMti as well. With mti at 625 the next draw
// would reseed and overwrite these words.
void QnRandom::SetMt(const std::vector<uint32_t>& words) {
    if (words.size() != static_cast<size_t>(N)) throw std::invalid_argument("QnRandom.mt needs exactly 624 words");
    std::lock_guard lock(_lock);
    std::copy(words.begin(), words.end(), mt);
}

int QnRandom::GetMti() const {
    std::lock_guard lock(_lock);
    return mti;
}

void QnRandom::SetMti(int value) {
    // 0 to 623 is the next word to hand out, 624 means the block is used up, and 625 means
    // unseeded.
    if (value < 0 || value > N + 1) throw std::invalid_argument("QnRandom.mti must be from 0 to 625");
    std::lock_guard lock(_lock);
    mti = value;
}

void QnRandom::InitGenrand(uint32_t s) {
    mt[0] = s;
    // The member itself is the loop counter and ends at 624, which makes the next draw renew the
    // block.
    for (mti = 1; mti < N; mti++) {
        mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + static_cast<uint32_t>(mti);
    }
}

void QnRandom::InitByArray(const uint32_t* key, size_t length) {
    InitGenrand(19650218u);
    int i = 1;
    size_t j = 0;
    // Runs at least 624 steps and at least once per key word; a shorter key is repeated through j.
    size_t k = (static_cast<size_t>(N) > length ? static_cast<size_t>(N) : length);
    for (; k; k--) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        i++;
        j++;
        if (i >= N) {
            // The next step reads mt[i - 1] at i = 1, so the last word has to be carried to the
            // front.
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
    // Guarantees a state that is not all zero, from which the generator would yield only zeros.
    mt[0] = 0x80000000u;
}

uint32_t QnRandom::GenRandInt32() {
    std::lock_guard lock(_lock);
    return Draw();
}

uint32_t QnRandom::Draw() {
    uint32_t y;
    if (mti >= N) {
        // InitGenrand leaves mti at 624, and the new words are still mixed below before use.
        if (mti == N + 1) InitGenrand(5489u);
        int kk;
        for (kk = 0; kk < N - M; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
        }
        for (; kk < N - 1; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            // M - N is -227, so these words build on ones already renewed in this pass. The
            // ascending order therefore matters.
            mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        // The last word pairs with mt[0], which is already new.
        y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
        mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
        mti = 0;
    }
    y = mt[mti++];
    // The shifts and masks scramble only the returned value; the state keeps the raw word.
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= (y >> 18);
    return y;
}

int QnRandom::Next() {
    std::lock_guard lock(_lock);
    return DrawNext();
}

int QnRandom::Next(int minValue, int maxValue) {
    // Returns without a draw, so the sequence does not advance.
    if (minValue == maxValue) return minValue;
    // 64-bit arithmetic: maxValue + 1 and hi - lo cannot overflow.
    int64_t lo, hi;
    // Makes the upper bound inclusive: Next(1, 6) has a span of 6 and gives 1 to 6. With the
    // bounds reversed, Next(10, 3) takes lo = 4 and hi = 10 and gives 4 to 9.
    int64_t maxPlusOne = static_cast<int64_t>(maxValue) + 1;
    if (maxPlusOne < minValue) {
        lo = maxPlusOne;
        hi = minValue;
    } else {
        lo = minValue;
        hi = maxPlusOne;
    }
    if (hi == lo) return minValue;  // minValue == maxValue + 1: an empty range
    std::lock_guard lock(_lock);
    int64_t r = lo + static_cast<int64_t>(DrawNext()) % (hi - lo);
    return static_cast<int>(r);
}

// The largest draw equals the divisor, so both 0 and 1 can come out.
FP QnRandom::DrawFP() { return FP(DrawNext()) / FP(2147483647); }

FP QnRandom::NextFP() {
    std::lock_guard lock(_lock);
    return DrawFP();
}

namespace {
// v times 1000 as a single-precision product, truncated toward zero, saturating at the int
// limits (0.7f * 1000 is 700: a double product would give 699.99998 and truncate to 699).
int64_t ScaledToInt(float v) {
    float p = v * 1000.0f;
    // Only NaN differs from itself, and converting it to an integer is undefined.
    if (p != p) return 0;
    if (p >= 2147483647.0f) return 2147483647;
    if (p <= -2147483648.0f) return -2147483648LL;
    return static_cast<int64_t>(p);
}
}  // namespace

FP QnRandom::Next(float minValue, float maxValue) {
    // Works in thousandths, with bounds in either order. For 0.5 and 0.7 these are 500 and 700; a
    // draw of 0.5 gives 201 * 0.5 + 500 = 600.5, floored to 600, so 0.6. Equal bounds still use up
    // a draw.
    int64_t a = ScaledToInt(minValue), b = ScaledToInt(maxValue);
    int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    FP draw = NextFP();
    FP r = FP::Floor(FP(hi - lo + 1) * draw + FP(lo));
    return r / FP(1000);
}

double QnRandom::GenRandReal1() { return GenRandInt32() * (1.0 / 4294967295.0); }
double QnRandom::GenRandReal2() { return GenRandInt32() * (1.0 / 4294967296.0); }
double QnRandom::GenRandReal3() { return (static_cast<double>(GenRandInt32()) + 0.5) * (1.0 / 4294967296.0); }
double QnRandom::GenRandRes53() {
    std::lock_guard lock(_lock);
    // 27 and 26 bits join into one 53-bit number; the single lock keeps both draws adjacent.
    uint32_t a = Draw() >> 5, b = Draw() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

std::shared_ptr<QnRandom> QnRandom::Shared() {
    auto r = instance.load();  // kept for the call: the scripts may replace instance meanwhile
    if (!r) throw std::logic_error("QnRandom.instance is not set");
    return r;
}

int QnRandom::CallNext() { return Shared()->Next(); }
int QnRandom::Range(int minValue, int maxValue) { return Shared()->Next(minValue, maxValue); }
FP QnRandom::Range(float minValue, float maxValue) { return Shared()->Next(minValue, maxValue); }
FP QnRandom::value() { return Shared()->NextFP(); }

QnVector QnRandom::insideUnitSphere() {
    auto r = Shared();
    std::lock_guard lock(r->_lock);  // three successive draws of one generator
    // DrawFP and not NextFP, which would lock again. The draws go to x, y and z in this order,
    // each from 0 to 1.
    FP x = r->DrawFP();
    FP y = r->DrawFP();
    FP z = r->DrawFP();
    return QnVector(x, y, z);
}

}  // namespace Quendal
