// Clipping of points and segments in drawing units against a rectangle (the
// view window). The border belongs to the outside: a point on an edge, or
// within 1e-14 inside it, is outside. Non-finite input is always invisible.
#pragma once

#include <cstdint>

namespace zv {

// Region code bits of a point: 1 left, 2 right, 4 below, 8 above; 0 inside.
int32_t ClipSub(double x, double y, double xa, double ya, double xb, double yb);
// 0 inside, 2 outside.
int32_t ClipPoint(double x, double y, double xa, double ya, double xb, double yb);
// 0 wholly inside (unchanged), 1 ends moved onto the edges, 2 invisible.
int32_t ClipLine(double& x1, double& y1, double& x2, double& y2, double xa, double ya,
                 double xb, double yb);
// What ClipLine would answer; the points stay unchanged.
int32_t ClipPreLine(double x1, double y1, double x2, double y2, double xa, double ya,
                    double xb, double yb);

}  // namespace zv
