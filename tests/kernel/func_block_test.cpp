#include "kernel/Func_.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zv {
namespace {

constexpr double kPi = std::numbers::pi;

// A transform: insertion point (bx, by), matrix b1..b4, divisor sc.
struct Tf {
  double bx, by, b1, b2, b3, b4, sc = 1.0;
};
constexpr Tf kIdentity{100, 200, 1, 0, 0, 1};
constexpr Tf kTurn90{100, 200, 0, -1, 1, 0};
constexpr Tf kMirrorX{100, 200, -1, 0, 0, 1};

TEST(GetBlockPntParam, ArgumentOrderAndDivisor) {
  double X, Y;
  GetBlockPntParam(X, Y, 3, 5, 2, 100, 200, 1, 2, 3, 4);
  EXPECT_EQ(X, (3 + 100 + 10) / 2.0);
  EXPECT_EQ(Y, (9 + 200 + 20) / 2.0);
  double X1, Y1, X2, Y2;
  GetBlockLineParam(X1, Y1, X2, 1, 2, 7, 3, 1, 100, 200, 0, -1, 1, 0, Y2);
  EXPECT_EQ(X1, 98);
  EXPECT_EQ(Y1, 201);
  EXPECT_EQ(X2, 97);
  EXPECT_EQ(Y2, 207);
}

struct TenCase {
  Tf t;
  int32_t style;
  double angle, X, Y, angle2, scale2;
  int32_t code2;
};

TEST(GetBlockTenParam, MarkersFollowTheTransformedXAxis) {
  const TenCase cases[] = {
      {kTurn90, 100, 0.0, 95, 203, kPi / 2, 2.5, 7},
      {kMirrorX, 100, 0.5, 97, 205, 0.5 + kPi + kPi, 2.5, 7},  // not normalised
      {kIdentity, 100, 0.25, 103, 205, 0.25, 2.5, 7},
      {kTurn90, 1, 0.5, 95, 203, 0, 1.0, 0},  // not a marker
  };
  for (const auto& c : cases) {
    double X, Y, angle2, scale2;
    int32_t code2;
    GetBlockTenParam(c.style, 7, X, 3, 5, c.angle, 2.5, c.t.sc, c.t.bx, c.t.by, c.t.b1, c.t.b2,
                     c.t.b3, c.t.b4, Y, angle2, scale2, code2);
    EXPECT_EQ(X, c.X);
    EXPECT_EQ(Y, c.Y);
    EXPECT_DOUBLE_EQ(angle2, c.angle2);
    EXPECT_EQ(scale2, c.scale2);
    EXPECT_EQ(code2, c.code2);
  }
}

struct MojiOut {
  double X1, Y1, X2, Y2, W, H, SP, Wr, Hr, SPr;
  int32_t type2;
};

MojiOut Moji(const Tf& t, double w, double h, double sp) {
  MojiOut o;
  // The text runs from (1, 2) to (7, 2).
  GetBlockMojiParam(10002, o.X1, o.Y1, 1, 2, 7, 2, w, h, sp, t.sc, t.bx, t.by, t.b1, t.b2, t.b3,
                    t.b4, o.X2, o.Y2, o.W, o.H, o.SP, o.Wr, o.Hr, o.SPr, o.type2);
  return o;
}

TEST(GetBlockMojiParam, IdentityKeepsSizesAndType) {
  const MojiOut o = Moji(kIdentity, 0.00004, 4, 0.123456);
  EXPECT_EQ(o.X1, 101);
  EXPECT_EQ(o.Y2, 202);
  EXPECT_EQ(o.W, 0.00004);
  EXPECT_EQ(o.Wr, 0.0001);  // raised to the smallest size
  EXPECT_EQ(o.Hr, 4);
  EXPECT_EQ(o.SPr, 0.1235);
  EXPECT_EQ(o.type2, 10002);

  Tf halved = kIdentity;
  halved.sc = 2;
  EXPECT_EQ(Moji(halved, 3, 4, 0.5).W, 1.5);
  EXPECT_EQ(Moji(halved, 3, 4, 0.00001).SPr, 0);  // spacing is not raised
}

TEST(GetBlockMojiParam, TurnedAndMirroredTexts) {
  const MojiOut r = Moji(kTurn90, 3, 4, 0.5);
  EXPECT_EQ(r.X1, 98);
  EXPECT_EQ(r.Y1, 201);
  EXPECT_EQ(r.X2, 98);
  EXPECT_EQ(r.Y2, 207);
  EXPECT_DOUBLE_EQ(r.W, 3);
  EXPECT_DOUBLE_EQ(r.H, 4);
  EXPECT_DOUBLE_EQ(r.SP, 0.5);
  EXPECT_EQ(r.Wr, 3);
  EXPECT_EQ(r.type2, 10000);

  const MojiOut m = Moji(kMirrorX, 3, 4, 0.5);
  EXPECT_EQ(m.X1, 93);  // start and end exchanged
  EXPECT_EQ(m.X2, 99);
  EXPECT_EQ(m.Y1, 202);
  EXPECT_DOUBLE_EQ(m.H, 4);

  // A reflection about y = x is not a mirror by this test: no exchange.
  const MojiOut d = Moji(Tf{0, 0, 0, 1, 1, 0}, 3, 4, 0.5);
  EXPECT_EQ(d.X1, 2);
  EXPECT_EQ(d.Y1, 1);
}

TEST(GetBlockSunpoMojiParam, CentresTheValueOnTheLine) {
  double X1, Y1, X2, Y2, W, H, SP, Wr, Hr, SPr;
  int32_t type2;
  auto place = [&](const Tf& t) {
    GetBlockSunpoMojiParam(10002, u"12", X1, 1, 2, 7, 2, 3, 4, 0.5, t.sc, t.bx, t.by, t.b1, t.b2,
                           t.b3, t.b4, Y1, X2, Y2, W, H, SP, Wr, Hr, SPr, type2);
  };
  place(kTurn90);  // run length 1.5 + 0.25 + 1.5 about the middle (98, 204)
  EXPECT_NEAR(X1, 98, 1e-12);
  EXPECT_NEAR(Y1, 202.375, 1e-12);
  EXPECT_NEAR(X2, 98, 1e-12);
  EXPECT_NEAR(Y2, 205.625, 1e-12);
  EXPECT_EQ(type2, 10000);
  place(kIdentity);  // not re-centred
  EXPECT_EQ(X1, 101);
  EXPECT_EQ(X2, 107);
}

struct ValueCase {
  int32_t flags, sFlg;
  double length, scale;
  std::u16string_view text;
};

TEST(GetBlockSunpoValue, ValueFormatWord) {
  const ValueCase cases[] = {
      {0x2040, 0, 1234.5, 1, u"1,234.5"},
      {0x2080, 0, 1234.5, 1, u"1234.50"},
      {0x2000, 0, 1234.5, 1, u"1234.5"},
      {0x0000, 0, 1234.5, 1, u"1235"},
      {0x2040, 0, 1234, 1, u"1,234"},
      {0x0040, 0, 1000, 1, u"1,000"},  // no "." to strip zeros from
      {0x20C0, 0, 1234, 1, u"1,234.00"},
      {0x0030, 0, 1234.5, 1, u"1\uFF4D"},
      {0x0028, 0, 1234.5, 1, u"\uFF11\uFF12\uFF13\uFF15mm"},
      {0x2400, 0x100, 1234.5, 1, u"R1234.5"},
      {0x2800, 0x100, 1234.5, 1, u"1234.5R"},
      {0x2000, 0x100, 1234.5, 1, u"1234.5"},
      {0x2C00, 0x300, 1234.5, 1, u"R1234.5"},
      {0x2400, 0x200, 1234.5, 1, u"\u03C61234.5"},
      {0x2448, 0x100, 1234.5, 1, u"\uFF32\uFF11\uFF0C\uFF12\uFF13\uFF14\uFF0E\uFF15"},
      {0x0010, 0, 1234.5, 1, u"1"},            // metres without the unit
      {0x1210, 0, 1234.5, 1, u"1.3"},          // metres, rounded up to 1 decimal
      {0x0038, 0, 1234.5, 1, u"\uFF11\uFF4D"},  // full-width digit, then the metre unit
      {0x30F0, 0, 1234567, 1, u"1,234.567\uFF4D"},
      {0x2808, 0x200, 1234.5, 1, u"\uFF11\uFF12\uFF13\uFF14\uFF0E\uFF15\u03C6"},  // "φ" stays
      {0x2800, 0, 1234.5, 1, u"1234.5"},       // a symbol place without a symbol
      {0x0100, 0, 12.9, 1, u"12"},
      {0x0200, 0, 12.1, 1, u"13"},
      {0x0300, 0, 12.5, 1, u"13"},  // both bits: half up
      {0x2000, 0, 1234.5, 100, u"123450"},
      {0x2000, 0, 1234.5, 0, u"1234.5"},  // no group scale: 1
      {0xF000, 0, 1.23456789, 1, u"1.23457"},  // 15 decimals wrap to 5
      // A word that arrived sign-extended reads as its 16 bits.
      {static_cast<int32_t>(0xFFFFE080u), 0, 1234.5, 1, u"1234.5000"},
      {static_cast<int32_t>(0xFFFFF040u), 0, 1234.5, 1, u"1,234.5"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    GetBlockSunpoValue(c.flags, c.sFlg, text, 0, 0, c.length, 0, c.scale, 1, 0, 0, 1, 0, 0, 1);
    EXPECT_EQ(text, c.text) << std::hex << c.flags << " " << c.sFlg;
  }
}

TEST(GetBlockSunpoValue, MeasuresTheTransformedLine) {
  std::u16string text;
  // (0, 0)-(3, 4) scaled by 2 and turned: length 10.
  GetBlockSunpoValue(0, 0, text, 0, 0, 3, 4, 1, 1, 100, 200, 0, -2, 2, 0);
  EXPECT_EQ(text, u"10");
  GetBlockSunpoValue(0x1000, 0, text, 0, 0, 3, 4, 1, 4, 0, 0, 1, 0, 0, 1);
  EXPECT_EQ(text, u"1.3");  // divisor 4: 1.25 rounded half up to 1 decimal
}

}  // namespace
}  // namespace zv
