#pragma once
// Seeded MT19937 generator of the physics package: a given seed gives the published sequence.
// A generator may be shared by both script threads (the static `instance` and the helpers'
// generators are reachable from either state): every operation takes the generator's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "fight/quendal/FP.h"
#include "platform/engine/SharedSlot.h"

namespace Quendal {

struct QnVector;

class QnRandom {
public:
    static constexpr int N = 624;
    static constexpr int M = 397;
    static constexpr uint32_t MATRIX_A = 0x9908B0DFu;
    static constexpr uint32_t UPPER_MASK = 0x80000000u;
    static constexpr uint32_t LOWER_MASK = 0x7FFFFFFFu;
    static constexpr int MAX_RAND_INT = 2147483647;

    uint32_t mt[N];
    int mti = N + 1;
    uint32_t mag01[2] = {0u, MATRIX_A};

    // The shared generator of the static operations; the scripts assign it. Never destroyed:
    // a detached fight thread may use it at exit.
    static Engine::SharedSlot<QnRandom>& instance;

    QnRandom();  // seeded with the current wall-clock millisecond
    explicit QnRandom(int seed);
    explicit QnRandom(const std::vector<int>& init);
    QnRandom(const QnRandom& other);  // the same state, taken under the other's lock
    QnRandom& operator=(const QnRandom&) = delete;

    static std::shared_ptr<QnRandom> New(int seed);
    static void Init();  // instance = New(1)

    void Initialize();
    void Initialize(int seed);
    void Initialize(const std::vector<int>& init);

    static int MaxRandomInt() { return MAX_RAND_INT; }

    // The state words and the index, read and written under the lock.
    std::vector<uint32_t> GetMt() const;
    void SetMt(const std::vector<uint32_t>& words);  // exactly N words
    int GetMti() const;
    void SetMti(int value);                          // 0 to N + 1

    // The raw 32-bit output of the generator.
    uint32_t GenRandInt32();
    // 0 to 2147483647.
    int Next();
    int Next(int minValue, int maxValue);
    FP Next(float minValue, float maxValue);
    FP NextFP();

    // The published floating variants.
    double GenRandReal1();  // [0, 1]
    double GenRandReal2();  // [0, 1)
    double GenRandReal3();  // (0, 1)
    double GenRandRes53();  // [0, 1) with 53-bit resolution

    static int CallNext();
    static int Range(int minValue, int maxValue);
    static FP Range(float minValue, float maxValue);
    static FP value();
    static QnVector insideUnitSphere();

private:
    void InitGenrand(uint32_t s);
    void InitByArray(const uint32_t* key, size_t length);
    uint32_t Draw();  // GenRandInt32 with the lock held
    int DrawNext() { return static_cast<int>(Draw() >> 1); }
    FP DrawFP();
    static std::shared_ptr<QnRandom> Shared();

    mutable std::mutex _lock;
};

}  // namespace Quendal
