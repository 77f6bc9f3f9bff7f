// Skipping objects that cannot touch the view. Every bound here is
// conservative: it holds everything a painter can draw for the object (pen
// dots at centres, marker shapes, text runs), so a skipped object would have
// drawn nothing. An object that cannot be bounded (a text variable, an image
// whose height comes from its file, a number that is not finite) is never
// skipped.
#pragma once

#include "jww/jwwtype.h"

#include <limits>

namespace zv::jwwdraw {

struct Bounds {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();
  bool sure = true;  // false: what the object draws is not bounded here

  void Add(double x, double y);
  void Grow(double r);
  void Unite(const Bounds& b);
  bool Empty() const { return x0 > x1; }
};

Bounds LineBounds(const TEntJwwLine& e);
Bounds ArcBounds(const TEntJwwEnko& e);
Bounds SolidBounds(const TEntJwwSolid& e);
Bounds PointBounds(const TEntJwwTen& e);
// minChars: the text is taken as at least that long (a value computed
// afresh may be longer than the stored one).
Bounds TextBounds(const TEntJwwMoji& e, size_t minChars = 0);
Bounds DimBounds(const TEntJwwSunpo& e, size_t minChars = 0);

// What the members of one block definition can draw, in its own units: the
// box of their points, how far texts reach from their points (scaled by the
// insertion) and how far point markers reach (not scaled).
struct DefBounds {
  Bounds box;
  double textReach = 0.0;
  double markReach = 0.0;
};
DefBounds DefinitionBounds(const TEntJwwBlockDef& d);

// The view window of the current draw, grown by a few pixels.
class ViewCull {
 public:
  explicit ViewCull(bool on);
  bool Outside(const Bounds& b) const;
  // The definition seen through the tree node.
  bool Outside(const DefBounds& d, const TEntJwwBlockTree& n) const;

 private:
  bool on_ = false;
  double x0_ = 0.0, y0_ = 0.0, x1_ = 0.0, y1_ = 0.0;
};

}  // namespace zv::jwwdraw
