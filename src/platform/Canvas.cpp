/*
 * Builds the canvas's affine matrices, chains them, maps points through them, and tests points,
 * rectangles and matrices for NaN or infinite parts.
 */
#include "platform/Canvas.h"

#include <cmath>

namespace zv {

Matrix Matrix::Translation(double x, double y) { return {1.0, 0.0, 0.0, 1.0, x, y}; }

Matrix Matrix::Scaling(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }

Matrix Matrix::Rotation(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // With y downwards, an angle of π/2 maps (1, 0) to (0, 1), a quarter turn clockwise on the
  // screen.
  return {c, s, -s, c, 0.0, 0.0};
}

Matrix Matrix::operator*(const Matrix& b) const {
  // Row-vector product: this matrix's offset also passes through b's linear part, so
  // Translation(1, 0) * Scaling(2, 2) ends with dx 2.
  return {m11 * b.m11 + m12 * b.m21,        m11 * b.m12 + m12 * b.m22,
          m21 * b.m11 + m22 * b.m21,        m21 * b.m12 + m22 * b.m22,
          dx * b.m11 + dy * b.m21 + b.dx,   dx * b.m12 + dy * b.m22 + b.dy};
}

PointF Matrix::Map(PointF p) const {
  return {static_cast<float>(m11 * p.x + m21 * p.y + dx),
          static_cast<float>(m12 * p.x + m22 * p.y + dy)};
}

bool IsFinite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool IsFinite(RectF r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

bool IsFinite(const Matrix& m) {
  return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m21) &&
         std::isfinite(m.m22) && std::isfinite(m.dx) && std::isfinite(m.dy);
}

}  // namespace zv
