// Object records for the drawing tests, as a drawing file holds them. Pens
// and layers are given by number; everything else stays zero.
#pragma once

#include "jww/jwwtype.h"

#include <cmath>
#include <numbers>
#include <string>

namespace zv::test {

inline TEntJwwAttr Att(uint16_t pen = 1, uint8_t style = 1, uint16_t layer = 0,
                       uint16_t group = 0) {
  TEntJwwAttr a;
  a.nPenColor = pen;
  a.nPenStyle = style;
  a.nLayer = layer;
  a.nGLayer = group;
  return a;
}

inline TEntJwwLine Line(double x1, double y1, double x2, double y2, TEntJwwAttr a = Att()) {
  TEntJwwLine e;
  e.att = a;
  e.start_x = x1;
  e.start_y = y1;
  e.end_x = x2;
  e.end_y = y2;
  return e;
}

// An arc from sa over da (radians); da = 0 makes a full circle.
inline TEntJwwEnko Arc(double cx, double cy, double r, double sa, double da,
                       TEntJwwAttr a = Att()) {
  TEntJwwEnko e;
  e.att = a;
  e.start_x = cx;
  e.start_y = cy;
  e.dHankei = r;
  e.dHenpeiRitsu = 1.0;
  e.radKaishiKaku = sa;
  e.radEnkoKaku = da;
  e.bZenEnFlg = da == 0.0 ? 1 : 0;
  return e;
}

inline TEntJwwTen Point(double x, double y, TEntJwwAttr a = Att()) {
  TEntJwwTen e;
  e.att = a;
  e.start_x = x;
  e.start_y = y;
  return e;
}

// A text along the x axis, its end point after n characters of width size.
inline TEntJwwMoji Text(double x, double y, std::u16string s, double size = 10.0,
                        TEntJwwAttr a = Att()) {
  TEntJwwMoji e;
  e.att = a;
  e.start_x = x;
  e.start_y = y;
  e.end_x = x + size * static_cast<double>(s.size());
  e.end_y = y;
  e.dSizeX = size;
  e.dSizeY = size;
  e.strFontName = u"ＭＳ ゴシック";
  e.str = std::move(s);
  return e;
}

// The axis-parallel filled rectangle (x1, y1)-(x2, y2); pen 10 takes color
// (0x00BBGGRR).
inline TEntJwwSolid Rect(double x1, double y1, double x2, double y2, TEntJwwAttr a = Att(),
                         uint32_t color = 0) {
  TEntJwwSolid e;
  e.att = a;
  e.start_x = x1;
  e.start_y = y1;
  e.end_x = x2;
  e.end_y = y1;
  e.DPoint2_x = x2;
  e.DPoint2_y = y2;
  e.DPoint3_x = x1;
  e.DPoint3_y = y2;
  e.Color = color;
  return e;
}

// A dimension: its line and its value text above the line's start.
inline TEntJwwSunpo Dim(TEntJwwLine sen, std::u16string value, TEntJwwAttr own = Att()) {
  TEntJwwSunpo e;
  e.att = own;
  e.Sen = sen;
  e.Moji = Text(sen.start_x, sen.start_y + 1.0, std::move(value), 6.0, sen.att);
  return e;
}

// An insertion of definition `number` at (x, y), scaled, then turned by rot.
inline TEntJwwBlock Ins(uint32_t number, double x = 0.0, double y = 0.0, double rot = 0.0, double sx = 1.0,
                        double sy = 1.0, TEntJwwAttr a = Att()) {
  TEntJwwBlock e;
  e.att = a;
  e.DPKijunTen_x = x;
  e.DPKijunTen_y = y;
  e.dBairitsuX = sx;
  e.dBairitsuY = sy;
  e.radKaitenKaku = rot;
  e.nNumber = number;
  return e;
}

inline TEntJwwBlockDef Def(uint32_t number) {
  TEntJwwBlockDef d;
  d.nNumber = number;
  d.strName = u"B" + std::u16string(1, static_cast<char16_t>(u'0' + number % 10));
  return d;
}

}  // namespace zv::test
