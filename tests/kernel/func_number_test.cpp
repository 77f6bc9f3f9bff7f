/*
 * Table-driven gtest cases pin down how the number helpers round, parse and format values. They
 * cover rounding to a number of decimals in three modes, strict whole-text integer and double
 * readers, single-precision reading and writing, a shortest general text form, fixed decimals with
 * and without thousands separators, and rounding halves to even. Each row pairs an input with the
 * exact expected result, so most checks use exact equality, and a failing row prints its inputs.
 */
#include "kernel/Func_.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

struct DRoffCase {
  int32_t digits, mode;
  double v, expected;
};

TEST(DRoff, RoundsTheMagnitudeInExtendedPrecision) {
  const DRoffCase cases[] = {
      {1, 2, -2.25, -2.3},
      {1, 0, -2.29, -2.2},
      {12, 2, 3.7, 4.0},  // digits outside 0..9: factor 1
      {-1, 2, 2.5, 3.0},
      {3, 1, 1.00000000000001, 1.0},  // an excess below 1e-10 of a unit is dropped
      {3, 1, 1.0001, 1.001},
      {0, 1, 12.1, 13.0},
      {0, 0, 12.9, 12.0},
      {1, 2, 0.15, 0.1},  // 0.15 lies a hair below: only extended precision sees it
      {2, 2, 0.015, 0.01},
      {3, 2, 0.0045, 0.004},
      {4, 2, 0.00004, 0.0},
      {9, 2, 1e12, 1e12},  // no integer overflow on the way
  };
  // A digit count of -1 behaves like 12, giving whole numbers: 2.5 in mode 2 becomes 3.
  for (const auto& c : cases)
    EXPECT_EQ(DRoff(c.digits, c.mode, c.v), c.expected)
        << c.digits << " " << c.mode << " " << c.v;
}

// signbit is needed because -0.0 == 0.0: a negative value that rounds to zero must come back as
// -0.0, while -0.0 itself gives +0.0.
TEST(DRoff, SignFollowsTheInput) {
  EXPECT_TRUE(std::signbit(DRoff(1, 0, -0.01)));   // rounds to zero, keeps the sign
  EXPECT_FALSE(std::signbit(DRoff(1, 0, -0.0)));  // -0 counts as not negative
  EXPECT_TRUE(std::isnan(DRoff(2, 2, std::nan(""))));
}

struct IntCase {
  std::u16string_view s;
  int32_t v;
};

// IVal and SInt must agree on every row. Only leading spaces are skipped; a trailing blank, a tab,
// a lone sign or prefix, a point or a value beyond 32 bits gives 0. Hex takes $, x, X, 0x or 0X
// and keeps its 32-bit pattern, so $FFFFFFFF reads as -1 while decimal 2147483648 gives 0.
TEST(IVal, ReadsTheWholeTextOrGivesZero) {
  const IntCase cases[] = {
      {u"", 0},         {u"12", 12},       {u"  12", 12},        {u"12 ", 0},
      {u"\t12", 0},     {u"+5", 5},        {u"-7", -7},          {u"+", 0},
      {u"-", 0},        {u"1.5", 0},       {u" $1F", 31},        {u"-$1F", -31},
      {u"x10", 16},     {u"X10", 16},      {u"0x1f", 31},        {u"0X1F", 31},
      {u"$", 0},        {u"0x", 0},        {u"$FFFFFFFF", -1},   {u"$80000000", INT32_MIN},
      {u"$100000000", 0}, {u"2147483647", INT32_MAX}, {u"2147483648", 0},
      {u"-2147483648", INT32_MIN}, {u"-2147483649", 0}, {u"0012", 12},
      {u"\uFF11", 0},  // a full-width digit is not a digit here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IVal(c.s), c.v) << testing::PrintToString(std::u16string(c.s));
    EXPECT_EQ(SInt(c.s), c.v);
  }
}

struct DblCase {
  std::u16string_view s;
  double v;
};

// A number needs digits on at least one side of the point and digits after any exponent sign;
// named values, hex, commas, trailing blanks and a result beyond double range (1e400) all give 0.
TEST(SDbl, ReadsTheWholeTextOrGivesZero) {
  const DblCase cases[] = {
      {u"", 0},        {u"1.", 1.0},        {u".5", 0.5},        {u"-.5", -0.5},
      {u"1,5", 0},     {u"+", 0},           {u".", 0},           {u"e5", 0},
      {u"1e", 0},      {u"1e+", 0},         {u"inf", 0},         {u"nan", 0},
      {u"0x10", 0},    {u"1.5 ", 0},        {u" -1.5e+2", -150.0}, {u"  .5E-1", 0.05},
      {u"2.5e3", 2500.0}, {u"1e400", 0},    {u"0.1", 0.1},       {u"+007", 7.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SDbl(c.s), c.v) << testing::PrintToString(std::u16string(c.s));
}

// The result is a float: "0.1" equals 0.1f rather than 0.1, and 1e39, above the largest float,
// gives 0 rather than infinity.
TEST(SVal, CarriesSinglePrecisionOnly) {
  EXPECT_EQ(SVal(u"0.1"), 0.1f);
  EXPECT_EQ(SVal(u"1e39"), 0.0f);  // beyond the float range
  EXPECT_EQ(SVal(u"x"), 0.0f);
}

struct TextCase {
  double v;
  std::u16string_view text;
};

// Fifteen significant digits with trailing zeros dropped, so 0.1 + 0.2 prints 0.3; plain notation
// runs from 1e-5 to 1e14, and at 1e15, including 999999999999999.9 once rounded, the mantissa, E
// and an unpadded exponent take over.
TEST(GeneralText, ShortestFormWithFifteenDigits) {
  const TextCase cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {2.0, u"2"},
      {-2.5, u"-2.5"},
      {1234.5, u"1234.5"},
      {0.1 + 0.2, u"0.3"},
      {123456789012345.6, u"123456789012346"},
      {1e14, u"100000000000000"},
      {1e15, u"1E15"},
      {999999999999999.9, u"1E15"},
      {1.5e20, u"1.5E20"},
      {0.0001, u"0.0001"},
      {0.00001, u"0.00001"},
      {0.000001, u"1E-6"},
      {-1.5e-7, u"-1.5E-7"},
      {std::numeric_limits<double>::infinity(), u"INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(GeneralText(c.v), c.text) << c.v;
}

TEST(SStr, RoundsHalfUpToThreeDecimals) {
  EXPECT_EQ(SStr(1.23456f), u"1.235");
  EXPECT_EQ(SStr(2.0f), u"2");
  EXPECT_EQ(SStr(0.1f), u"0.1");
  EXPECT_EQ(SStr(-0.0001f), u"0");
  EXPECT_EQ(SStr(1234567.0f), u"1234567");
}

struct FixedCase {
  int32_t d;
  double v;
  std::u16string_view conma, plain;
};

// The decimal count comes first and the output is padded to it; ConmaDStr also groups the integer
// part by threes, with the minus before the first group.
TEST(ConmaDStr, FixedDecimalsWithAndWithoutSeparators) {
  const FixedCase cases[] = {
      {2, 1234.5, u"1,234.50", u"1234.50"},
      {0, 1234567.0, u"1,234,567", u"1234567"},
      {2, -1234.5, u"-1,234.50", u"-1234.50"},
      {3, 123.0, u"123.000", u"123.000"},
      {0, 999.0, u"999", u"999"},
      {0, -1000.0, u"-1,000", u"-1000"},
      {2, -0.001, u"0.00", u"0.00"},  // no minus on a zero
      {-3, 2.0, u"2", u"2"},          // a negative count means none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConmaDStr(c.d, c.v), c.conma) << c.d << " " << c.v;
    EXPECT_EQ(DStr(c.d, c.v), c.plain) << c.d << " " << c.v;
  }
}

// Unlike the half-up modes above, -2.5 goes to -2, the even neighbour, rather than away from zero.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(2.5), 2.0);
  EXPECT_EQ(RoundHalfEven(3.5), 4.0);
  EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
  EXPECT_EQ(RoundHalfEven(2.6), 3.0);
}

}  // namespace
}  // namespace zv
