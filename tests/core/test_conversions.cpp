#include "runtime/core/scale.h"
#include "runtime/error.h"
#include "runtime/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace rt;

namespace {

ErrorCode errorOf(auto&& operation)
{
    try {
        operation();
    } catch (const Error& error) {
        return error.code();
    }
    ADD_FAILURE() << "no run-time error raised";
    return ErrorCode::InvalidCall;
}

std::string utf8(const String& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

}

TEST(Val, ReadsTheLeadingNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::u16string typed;
        double value;
    };
    // clang-format off
    const Case cases[] = {
        { u"12", 12 }, { u"  12", 12 }, { u"\t7", 7 }, { u"+5", 5 }, { u"-3", -3 }, { u"2.5", 2.5 },
        { u"1e3", 1000 }, { u"1E+2", 100 }, { u"2.5e-1", 0.25 }, { u"1e-400", 0 }, { u"1e999", inf },
        { u"-1e999", -inf }, { u"0x10", 0 }, { u"12abc", 12 }, { u"", 0 }, { u" ", 0 }, { u"abc", 0 },
        { u"1.", 1 }, { u".5", 0.5 }, { u"1e", 1 }, { u"1e+", 1 }, { u"--1", 0 }, { u"+-1", 0 },
        { u"3,5", 3 }, { u"1 2", 1 }, { u"\u0663", 0 }, { u"\uff11", 0 }, { u"0.1", 0.1 },
        { std::u16string(400, u'9'), inf }, { u"0." + std::u16string(400, u'0') + u"1", 0 },
        { u"0.000" + std::u16string(20, u'0') + u"15e30", 1.5e6 },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Val(c.typed), c.value) << utf8(c.typed);
}

TEST(Val, MinusZeroIsZero)
{
    EXPECT_EQ(Val(u"-0"), 0.0);
    EXPECT_EQ(CStr(Val(u"-0")), u"0");
}

TEST(Conversion, RoundsToNearestTiesToEven)
{
    struct Case {
        double value;
        int expected;
    };
    const Case cases[] = { { 2.5, 2 }, { 3.5, 4 }, { -0.5, 0 }, { -2.5, -2 }, { 50.5, 50 }, { 0.49999, 0 },
        { 32767.4, 32767 }, { -32768.5, -32768 }, { 1.5, 2 } };
    for (const Case& c : cases) {
        EXPECT_EQ(CInt(c.value), c.expected) << c.value;
        EXPECT_EQ(CLng(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
}

TEST(Conversion, OutOfRangeIsAnOverflowError)
{
    const double bad[] = { 32767.5, -32768.6, 1e10, std::nan(""), std::numeric_limits<double>::infinity() };
    for (double value : bad)
        EXPECT_EQ(errorOf([&] { CInt(value); }), ErrorCode::Overflow) << value;
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { CLng(std::nan("")); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { CSng(1e39); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Checked(std::numeric_limits<double>::infinity()); }), ErrorCode::Overflow);
    EXPECT_EQ(errorOf([] { Variant(40000); }), ErrorCode::Overflow);
}

TEST(Conversion, SingleRoundsOnce)
{
    EXPECT_EQ(CSng(0.1), 0.1f);
    EXPECT_EQ(CSng(-19200.0), -19200.0f);
}

class NumberToText : public testing::Test {
protected:
    void SetUp() override { m_saved = DecimalSeparator(); }
    void TearDown() override { SetDecimalSeparator(m_saved); }
    char16_t m_saved = u'.';
};

TEST_F(NumberToText, WritesDecimalWithTheRegionalSeparator)
{
    SetDecimalSeparator(u',');
    struct Case {
        Variant value;
        std::u16string text;
    };
    // clang-format off
    const Case cases[] = {
        { int16_t(10), u"10" }, { int16_t(-3), u"-3" }, { int16_t(0), u"0" }, { 2.5, u"2,5" }, { 50.0, u"50" },
        { -0.0, u"0" }, { 0.1 + 0.2, u"0,3" }, { 1.0 / 3, u"0,333333333333333" }, { 123456789012345.0, u"123456789012345" },
        { 1e15, u"1E+15" }, { 1e20, u"1E+20" }, { 0.0001, u"0,0001" }, { 0.00001, u"1E-05" }, { -2.75, u"-2,75" },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(CStr(c.value), c.text) << c.value.value();
    SetDecimalSeparator(u'.');
    EXPECT_EQ(CStr(2.5), u"2.5");
    EXPECT_EQ(CStr(int16_t(5)), u"5");
}

// Val reads a point only, whatever the region writes: a count shown with the regional
// separator reads back as its whole part.
TEST_F(NumberToText, ValReadsOnlyThePointWhateverTheRegion)
{
    for (char16_t separator : { u',', u'\u066B' }) { // a comma, the Arabic decimal separator
        SetDecimalSeparator(separator);
        const std::u16string shown = CStr(2.5);
        ASSERT_EQ(shown, std::u16string(u"2") + separator + u"5");
        EXPECT_EQ(Val(shown), 2.0) << int(separator);
        EXPECT_EQ(Val(u"2,5"), 2.0) << int(separator);
        EXPECT_EQ(Val(CStr(-0.75)), 0.0) << int(separator);
        EXPECT_EQ(Val(u"2.5"), 2.5) << int(separator);
    }
}

TEST(VariantNumber, ArithmeticAndComparisonByValue)
{
    Variant one = 1;
    Variant sum = one + Variant(1);
    EXPECT_TRUE(sum.isInteger());
    EXPECT_EQ(sum.integer(), 2);
    Variant product = Variant(100) * Variant(50) + Variant(1000);
    EXPECT_TRUE(product.isInteger());
    EXPECT_EQ(product.integer(), 6000);
    // Leaving the 16-bit range widens instead of failing.
    Variant wide = Variant(32767) + Variant(1);
    EXPECT_FALSE(wide.isInteger());
    EXPECT_EQ(wide.value(), 32768.0);
    EXPECT_EQ(errorOf([] { Variant(1e308) * Variant(10.0); }), ErrorCode::Overflow);

    EXPECT_TRUE(Variant(4) == Variant(4.0));
    EXPECT_TRUE(Variant(2) <= Variant(2.5));
    EXPECT_FALSE(Variant(3) <= Variant(2.5));
    EXPECT_TRUE(Variant(-0.0) == Variant(0));
    EXPECT_TRUE(Variant(50.5) > Variant(50));
    EXPECT_FALSE(Variant(50.0) > Variant(50));
}

TEST(Chr, MakesOneCharacter)
{
    EXPECT_EQ(Chr(13) + Chr(10), u"\r\n");
    EXPECT_EQ(Chr(34), u"\"");
    EXPECT_EQ(errorOf([] { Chr(-1); }), ErrorCode::InvalidCall);
}

// A layer's pixel on a scaled screen: places and sizes to the nearest device pixel,
// halves away from zero (as the platform rounds its own windows), sizes never empty.
TEST(DevicePixels, NearestHalvesAwayFromZero)
{
    using rt::detail::devicePixels;
    using rt::detail::deviceSize;
    struct Case {
        double scale;
        int logical;
        int place;
        int size;
    };
    // clang-format off
    const Case cases[] = {
        { 1.0, 122, 122, 122 },
        { 2.0, 103, 206, 206 },
        { 1.5, 103, 155, 155 }, // 154.5
        { 1.25, 98, 123, 123 }, // 122.5
        { 1.25, 17, 21, 21 }, // 21.25
        { 1.5, -5, -8, 1 }, // off the left edge: -7.5
        { 1.5, -10, -15, 1 },
        { 3.0, 0, 0, 1 },
        { 0.4, 1, 0, 1 },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical << " at " << c.scale);
        EXPECT_EQ(devicePixels(c.logical, c.scale), c.place);
        EXPECT_EQ(deviceSize(c.logical, c.scale), c.size);
    }
    EXPECT_DOUBLE_EQ(rt::detail::logicalPixels(15, 1.5), 10.0);
    EXPECT_DOUBLE_EQ(rt::detail::logicalPixels(7, 1.0), 7.0);
}

TEST(DevicePixels, BackToWholeLogicalPixelsNearestHalvesAwayFromZero)
{
    struct Case {
        double device;
        double scale;
        int logical;
    };
    // clang-format off
    const Case cases[] = {
        { 31, 1.25, 25 }, // 24.8
        { 29, 1.25, 23 }, // 23.2
        { 5, 2.0, 3 }, // 2.5
        { -5, 2.0, -3 },
        { 7, 1.0, 7 },
        { 15, 0.0, 15 }, // no scale known: as given
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(rt::detail::wholeLogicalPixels(c.device, c.scale), c.logical) << c.device << " at " << c.scale;
}
