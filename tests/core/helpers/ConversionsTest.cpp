/*
 * Checks the conversions from text and from loosely typed values to numbers, the typed access to
 * an argument list, the type names and defaults, and the setters for one coordinate of a
 * transform. Two ways of failing stand side by side: the To... functions quietly give zero, while
 * Get logs a failed conversion and throws. The conversion tests are tables whose rows name
 * themselves in a failure through SCOPED_TRACE. Only the Get tests need a fixture, for the
 * captured log and a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/helpers/GenericUtil.h"
#include "core/helpers/JorvaneExtensions.h"
#include "core/log/LogUtil.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "support/TempDir.h"

using Engine::FormatArg;
using JE = JorvaneExtensions;

namespace {

TEST(JorvaneExtensionsTest, TextsToNumbersGiveZeroOnAnyFailure) {
    struct Case {
        const char* text;
        float f;
        int32_t i32;
        int64_t i64;
        int byte;
    };
    // Each text goes through all four parsers, and a zero stands for a failure as well as for a
    // real zero. Blanks around the number and a leading sign are accepted, but a fraction, an
    // exponent or a group comma suits only the float. The range is that of the target: "256" fits
    // all but the byte, and "-7" gives byte 0.
    const Case cases[] = {
        {"", 0, 0, 0, 0},
        {"12", 12, 12, 12, 12},
        {"  -7\t", -7, -7, -7, 0},
        {"+42", 42, 42, 42, 42},
        {"12a", 0, 0, 0, 0},
        {"1.5", 1.5f, 0, 0, 0},
        {".5", 0.5f, 0, 0, 0},
        {"-2.5e2", -250, 0, 0, 0},
        {"1,000.25", 1000.25f, 0, 0, 0},
        {",5", 0, 0, 0, 0},
        {"255", 255, 255, 255, 255},
        {"256", 256, 256, 256, 0},
        {"-0", 0, 0, 0, 0},
        {"2147483648", 2147483648.0f, 0, 2147483648LL, 0},
        {"-2147483648", -2147483648.0f, std::numeric_limits<int32_t>::min(), -2147483648LL, 0},
        {"9223372036854775808", 9223372036854775808.0f, 0, 0, 0},
        {"-9223372036854775808", -9223372036854775808.0f, 0, std::numeric_limits<int64_t>::min(), 0},
        {"1e39", 0, 0, 0, 0},  // beyond the float range
        {"0x10", 0, 0, 0, 0},
        {"+-1", 0, 0, 0, 0},
        {"1 2", 0, 0, 0, 0},
        {"1e", 0, 0, 0, 0},
        {"inf", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(JE::ToFloat(c.text), c.f);
        EXPECT_EQ(JE::ToInt32(c.text), c.i32);
        EXPECT_EQ(JE::ToInt64(c.text), c.i64);
        EXPECT_EQ(JE::ToByte(c.text), c.byte);
    }
    // The full words for infinity and not-a-number are read, unlike "inf" in the table.
    EXPECT_EQ(JE::ToFloat("-Infinity"), -std::numeric_limits<float>::infinity());
    // NaN is not equal even to itself, so a plain comparison would fail here.
    EXPECT_TRUE(std::isnan(JE::ToFloat("NaN")));
    EXPECT_EQ(JE::ToInt32(static_cast<const char*>(nullptr)), 0);
}

TEST(JorvaneExtensionsTest, ObjectsToInt32RoundHalfToEven) {
    struct Case {
        FormatArg value;
        int32_t expected;
    };
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. Rounding comes before the range
    // check, so 2147483647.5 becomes 2147483648 and gives 0, while -2147483648.5 becomes
    // -2147483648 and still fits. Texts are not rounded: "1.0" is no integer text and gives 0.
    const Case cases[] = {
        {FormatArg(), 0},
        {FormatArg(true), 1},
        {FormatArg(false), 0},
        {FormatArg(7), 7},
        {FormatArg(2147483648LL), 0},
        {FormatArg(2.5), 2},
        {FormatArg(3.5), 4},
        {FormatArg(-2.5), -2},
        {FormatArg(2.6f), 3},
        {FormatArg(2147483647.4), 2147483647},
        {FormatArg(2147483647.5), 0},  // rounds past the range
        {FormatArg(-2147483648.5), std::numeric_limits<int32_t>::min()},
        {FormatArg(std::nan("")), 0},
        {FormatArg("12"), 12},
        {FormatArg("12a"), 0},
        {FormatArg("1.0"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(JE::ToInt32(c.value), c.expected);
    }
}

class GetArgTest : public ::testing::Test {
protected:
    // Gives each test its own temporary folder as the persistent folder, so no test works in a
    // real one.
    void SetUp() override { Engine::Application::SetPersistentFolder(dir.str()); }
    TempDir dir;
    Engine::LogCapture log;
};

TEST_F(GetArgTest, ConvertsTheElementOrGivesTheDefault) {
    const std::vector<FormatArg> args{FormatArg(3), FormatArg("2.5"), FormatArg(""), FormatArg(true), FormatArg(7.5)};
    EXPECT_EQ(JE::Get<int>(args, 0, true), 3);
    EXPECT_EQ(JE::Get<float>(args, 1, true), 2.5f);
    EXPECT_EQ(JE::Get<std::string>(args, 0, true), "3");
    EXPECT_EQ(JE::Get<bool>(args, 3, true), true);
    // 7.5 lies halfway and goes to the even 8, by the same rounding as ToInt32.
    EXPECT_EQ(JE::Get<int64_t>(args, 4, true), 8);
    EXPECT_EQ(JE::Get<int>(args, 2, true), 0);  // an empty text gives the default, unlogged
    EXPECT_EQ(log.Count(Engine::LogKind::Error), 0u);

    // Past the end: the default, logged only when asked.
    EXPECT_EQ(JE::Get<int>(args, 5, false), 0);
    EXPECT_EQ(log.Count(Engine::LogKind::Error), 0u);
    EXPECT_EQ(JE::Get<std::string>(args, 9, true), "");
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "[GetArg] 5 args - offset: 9"));
}

// The last argument of Get governs only the log entry for a missing element. A failed conversion
// is logged even when it is false, and the exception still reaches the caller.
TEST_F(GetArgTest, AFailedConversionIsLoggedAndPassedOn) {
    const std::vector<FormatArg> args{FormatArg("12a"), FormatArg(), FormatArg(300)};
    EXPECT_THROW(JE::Get<int>(args, 0, false), ConversionException);
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "[Error get from object[],  '12a' change to type int32_t"));
    EXPECT_THROW(JE::Get<float>(args, 1, false), ConversionException);  // nil to a number
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "[Error get from object[],  '' change to type float"));
    try {
        JE::Get<uint8_t>(args, 2, true);
        FAIL();
    } catch (const ConversionException& e) {
        // 300 is a valid integer but above 255, so the message speaks of the range and not of the
        // text.
        EXPECT_STREQ(e.what(), "300 is outside the range of uint8_t");
    }
}

TEST(GenericUtilTest, TypeNamesAndDefaults) {
    EXPECT_EQ(GenericUtil::GetTypeName<int32_t>(), "int32_t");
    EXPECT_EQ(GenericUtil::GetTypeName<uint64_t>(), "uint64_t");
    // std::string is an alias of a longer template type; the short name is what has to come back.
    EXPECT_EQ(GenericUtil::GetTypeName<std::string>(), "std::string");
    EXPECT_EQ(GenericUtil::GetTypeName<Engine::Vector3>(), "Engine::Vector3");
    EXPECT_EQ(TypeEx::DefaultForType<int>(), 0);
    EXPECT_EQ(TypeEx::DefaultForType<Engine::Vector3>(), Engine::Vector3::zero());
    EXPECT_EQ(TypeEx::DefaultForType<std::shared_ptr<int>>(), nullptr);
}

TEST(JorvaneExtensionsTest, OneCoordinateOfATransform) {
    auto parent = Engine::SceneObject::New("parent");
    auto child = Engine::SceneObject::New("child");
    parent->transform()->SetPosition({10, 20, 30});
    child->transform()->SetParent(parent->transform(), false);
    auto& t = *child->transform();
    // The parent is only moved, not turned or scaled, so world is parent plus local: (10, 20, 30)
    // + (1, 2, 3) = (11, 22, 33).
    t.SetLocalPosition({1, 2, 3});

    JE::SetPositionX(t, 5);
    EXPECT_EQ(t.position(), Engine::Vector3(5, 22, 33));
    JE::SetPositionY(t, -1);
    JE::SetPositionZ(t, 0);
    // The world position is now (5, -1, 0); less the parent's (10, 20, 30) that leaves (-5, -21,
    // -30).
    EXPECT_EQ(t.localPosition(), Engine::Vector3(-5, -21, -30));
    JE::SetLocalPositionX(t, 1);
    JE::SetLocalPositionY(t, 2);
    JE::SetLocalPositionZ(t, 3);
    EXPECT_EQ(t.position(), Engine::Vector3(11, 22, 33));
    EXPECT_EQ(JE::GetPositionY(t), 22);
    EXPECT_EQ(JE::GetLocalPositionZ(t), 3);
    JE::SetLocalScale(t, {2, 3, 4});
    EXPECT_EQ(t.localScale(), Engine::Vector3(2, 3, 4));
    JE::SetLocalScaleZero(t);
    EXPECT_EQ(t.localScale(), Engine::Vector3::zero());
    EXPECT_EQ(JE::ToVector2({1, 2, 3}), Engine::Vector2(1, 2));
}

}  // namespace
