// Synthetic JWW drawings for the benchmarks (zv-gen) and the tests that draw
// them: tiled dwelling floor plans at 1:100 (walls, grid lines, doors,
// windows, hatching and hidden lines in several line types, circles and
// ellipses, columns as filled areas, points and markers, Japanese room names
// some vertical, bold or italic, dimensions, a carried photo and furniture
// blocks nested three deep, rotated, scaled and mirrored), and deeply nested
// blocks. The same arguments always give the same drawing; another seed
// gives another revision of the same plan grid.
#pragma once

#include "JwwBuilder.h"

#include <cstdint>
#include <vector>

namespace zv::test {

// count objects (the object list and the definitions' members) of floor
// plan tiles; photo: the bytes of the image file the drawing carries.
void BuildPlan(JwwBuilder& b, int64_t count, uint64_t seed, const std::vector<uint8_t>& photo);

// Blocks nested depth deep (each level two half-size copies of the one
// below, one turned a quarter, and two lines), inserted often enough that
// the block tree holds about count members to draw.
void BuildDeep(JwwBuilder& b, int64_t count, uint64_t seed, int depth = 12);

// The format version the builders write.
inline constexpr int32_t kPlanVersion = 700;

}  // namespace zv::test
