// The LuaJIT view on memory laid out as LuaJIT lays out a table (the interpreter linked here is
// Lua 5.3, so the images are built by hand).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "core/sharedarray/LuaAdapterException.h"
#include "core/sharedarray/LuaJitArrAccess.h"
#include "core/sharedarray/LuaJitType.h"
#include "platform/engine/PlatformLog.h"

namespace {

// The value the upper half of a slot holds for an integer in the layouts without 64-bit GC
// references, and the fixture's default for LJ_TISNUM.
constexpr uint32_t kTisnum = 0xFFFFFFF2u;  // -14

// The value passes through uint32_t so that a negative number is not sign-extended over the tag:
// tag 0xFFFFFFF2 with -5 gives 0xFFFFFFF2FFFFFFFB.
uint64_t Dual(uint32_t tag, int32_t v) { return (static_cast<uint64_t>(tag) << 32) | static_cast<uint32_t>(v); }
// The tag fills the 17 bits from bit 47 up, so the word for 0 is 0xFFF9000000000000. Its upper
// half differs from kTisnum, which keeps the two integer layouts apart.
uint64_t Gc64(int32_t v) {
    return (static_cast<uint64_t>(static_cast<int64_t>(-14)) << 47) | static_cast<uint32_t>(v);
}
uint64_t Num(double d) { return std::bit_cast<uint64_t>(d); }

// The header stores the address of this object's own slots, so an image must not be copied or
// moved once built. There is room for eight slots, and asize must not exceed that.
struct JitImage {
    alignas(16) LuaJitGCtab32 header{};
    alignas(16) uint64_t slots[8]{};
    explicit JitImage(uint32_t asize) {
        header.array = reinterpret_cast<uintptr_t>(slots);
        header.asize = asize;
    }
};

class LuaJitArrAccessTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The switches are static and AutoDetectArch rewrites them, so they are put back before and
    // after each test.
    static void Reset() {
        LuaJitType::LJ_TISNUM = kTisnum;
        LuaJitType::LJ_DUALNUM = true;
        LuaJitType::GC64 = false;
    }
};

TEST_F(LuaJitArrAccessTest, SlotsAreKeysZeroToAsizeMinusOne) {
    // An asize of 4 means the keys 0 to 3. The capacity is reported as the highest key, 3, and
    // index 0 is valid here.
    JitImage img(4);
    img.slots[0] = Dual(kTisnum, 9);
    img.slots[1] = Dual(kTisnum, -5);
    img.slots[2] = Num(-2.7);
    img.slots[3] = Num(1e20);
    LuaJitArrAccess v;
    EXPECT_EQ(v.GetArrayCapacity(), 0);
    EXPECT_EQ(v.GetInt(1), 0);
    v.OnPin(&img.header);
    EXPECT_TRUE(v.IsValid());
    EXPECT_EQ(v.ToString(), "LuaJitTablePin " + std::to_string(reinterpret_cast<uintptr_t>(&img.header)));
    EXPECT_EQ(v.GetArrayCapacity(), 3);
    EXPECT_EQ(v.GetInt(0), 9);
    EXPECT_EQ(v.GetInt(1), -5);
    EXPECT_EQ(v.GetDouble(1), -5.0);
    // Doubles are cut towards zero, so -2.7 reads as -2, and one beyond the int range, such as
    // 1e20 below, is held at the limit.
    EXPECT_EQ(v.GetInt(2), -2);
    EXPECT_EQ(v.GetDouble(2), -2.7);
    EXPECT_EQ(v.GetInt(3), 2147483647);
    EXPECT_EQ(v.GetIntFast(1), -5);
    EXPECT_EQ(v.GetDoubleFast(2), -2.7);
    // No 64-bit access.
    v.SetLong(1, 77);
    EXPECT_EQ(v.GetLong(1), 0);
    EXPECT_EQ(img.slots[1], Dual(kTisnum, -5));
    // Writes store doubles.
    v.SetInt(1, -3);
    EXPECT_EQ(img.slots[1], Num(-3.0));
    EXPECT_EQ(v.GetInt(1), -3);
    v.SetDouble(0, 0.5);
    EXPECT_EQ(img.slots[0], Num(0.5));

    // 4 equals asize and is the first index past the end. The message carries the index asked for
    // and then the capacity.
    for (int32_t bad : {-1, 4, 100}) {
        try {
            v.GetInt(bad);
            FAIL() << bad;
        } catch (const LuaAdapterException& e) {
            EXPECT_EQ(std::string(e.what()), "index error " + std::to_string(bad) + " 3");
        }
        EXPECT_THROW(v.SetDouble(bad, 1), LuaAdapterException);
    }
    v.OnGC();
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(v.GetDouble(0), 0.0);
}

TEST_F(LuaJitArrAccessTest, AnEmptyArrayPartHasNoValidIndex) {
    JitImage img(0);
    img.header.array = 0;
    LuaJitArrAccess v;
    v.OnPin(&img.header);
    // With asize 0 the capacity stays at 0 instead of dropping to -1, and index 0 is refused
    // although it does not exceed that capacity.
    EXPECT_EQ(v.GetArrayCapacity(), 0);
    try {
        v.GetInt(0);
        FAIL();
    } catch (const LuaAdapterException& e) {
        EXPECT_STREQ(e.what(), "index error 0 0");
    }
    EXPECT_THROW(v.SetInt(0, 1), LuaAdapterException);
}

TEST_F(LuaJitArrAccessTest, AutoDetectArchFindsTheLayoutOfTheProbe) {
    struct Switches {
        uint32_t tisnum;
        bool dualnum, gc64;
    };
    struct Case {
        const char* what;
        Switches before;
        uint64_t a, c;  // the probe's integers 32167 and -2000000 as laid out
        const char* line;
        Switches after;
    };
    const Switches def{kTisnum, true, false};
    const uint32_t lj64 = 0xFFFEFFFFu;
    // Each row gives the switches before the call, the two integer words of the probe, the log
    // line expected and the switches afterwards. Plain doubles read correctly under the default
    // switches, so that row changes nothing.
    Case cases[] = {
        {"32-bit dual numbers", def, Dual(kTisnum, 32167), Dual(kTisnum, -2000000), "luajit with default arch", def},
        {"doubles only", def, Num(32167), Num(-2000000), "luajit with default arch", def},
        {"64-bit tags", def, Dual(lj64, 32167), Dual(lj64, -2000000), "luajit with LJ64 + !GC64", {lj64, true, false}},
        {"GC64", def, Gc64(32167), Gc64(-2000000), "luajit with LJ64 + GC64", {kTisnum, true, true}},
        {"dual numbers while GC64 was set", {kTisnum, true, true}, Dual(kTisnum, 32167), Dual(kTisnum, -2000000),
         "luajit with LJ32 + !GC64", def},
    };
    for (const auto& c : cases) {
        LuaJitType::LJ_TISNUM = c.before.tisnum;
        LuaJitType::LJ_DUALNUM = c.before.dualnum;
        LuaJitType::GC64 = c.before.gc64;
        JitImage img(4);
        img.slots[1] = c.a;
        // The middle value has a fraction, so it is laid out as a double in each of the layouts.
        img.slots[2] = Num(9527.5);
        img.slots[3] = c.c;
        LuaJitArrAccess v;
        v.OnPin(&img.header);
        Engine::LogCapture log;
        v.AutoDetectArch();
        EXPECT_TRUE(log.Contains(Engine::LogKind::Info, c.line)) << c.what;
        EXPECT_EQ(log.records().size(), 1u) << c.what;
        EXPECT_EQ(LuaJitType::LJ_TISNUM.load(), c.after.tisnum) << c.what;
        EXPECT_EQ(LuaJitType::LJ_DUALNUM.load(), c.after.dualnum) << c.what;
        EXPECT_EQ(LuaJitType::GC64.load(), c.after.gc64) << c.what;
        // The same view now decodes the probe with the switches just found, so no new pin is
        // needed.
        EXPECT_EQ(v.GetInt(3), -2000000) << c.what;
    }
}

TEST_F(LuaJitArrAccessTest, AutoDetectArchFailsWhenNothingFitsAndKeepsTheLastSwitches) {
    JitImage img(4);  // all zero
    LuaJitArrAccess v;
    v.OnPin(&img.header);
    LuaJitArrAccess unbound;
    for (LuaJitArrAccess* view : {&v, &unbound}) {
        // A failed detection leaves LJ_DUALNUM off, so without this the second view would start
        // from other switches than the first. The unbound view reads zeros, which match the probe
        // no better than the empty image does.
        Reset();
        Engine::LogCapture log;
        try {
            view->AutoDetectArch();
            FAIL();
        } catch (const LuaAdapterException& e) {
            EXPECT_STREQ(e.what(), "unknown arch for lua jit, try to modify this function to support it");
        }
        EXPECT_EQ(log.records().size(), 0u);
        EXPECT_EQ(LuaJitType::LJ_TISNUM.load(), kTisnum);
        EXPECT_FALSE(LuaJitType::LJ_DUALNUM.load());
        EXPECT_FALSE(LuaJitType::GC64.load());
    }
    EXPECT_EQ(LuaJitType::LJ_TNUMX, kTisnum);
}

TEST_F(LuaJitArrAccessTest, IntegerTagRules) {
    // GC64: the word shifted right by 47 bits; otherwise the upper 32 bits, with dual numbers.
    LuaJitType::GC64 = true;
    EXPECT_TRUE(LuaJitType::IsInteger(Gc64(1)));
    // Shifted by 47 bits, a word with a 32-bit tag leaves seventeen ones, which is -1 and not -14.
    EXPECT_FALSE(LuaJitType::IsInteger(Dual(kTisnum, 1)));
    LuaJitType::GC64 = false;
    EXPECT_TRUE(LuaJitType::IsInteger(Dual(kTisnum, 1)));
    EXPECT_FALSE(LuaJitType::IsInteger(Gc64(1)));
    EXPECT_FALSE(LuaJitType::IsInteger(Num(1.0)));
    // Without dual numbers no slot counts as an integer, even one that carries the tag.
    LuaJitType::LJ_DUALNUM = false;
    EXPECT_FALSE(LuaJitType::IsInteger(Dual(kTisnum, 1)));
}

}  // namespace
