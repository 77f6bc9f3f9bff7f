// zv-gen KIND COUNT FILE [SEED]: writes a big synthetic JWW drawing for the
// benchmarks, byte by byte with the tests' fixture builder (the drawings are
// described in tests/support/JwwPlan.h).
//   plan  COUNT objects (the object list and the block definitions' members)
//         of tiled dwelling floor plans;
//   deep  blocks nested twelve deep, inserted often enough that the tree
//         holds about COUNT members to draw.
// The same arguments always give the same bytes (SEED 1 by default); another
// SEED gives another revision of the same plan grid. Ended by SIGINT, SIGTERM
// or SIGHUP, it removes its temporary file and leaves FILE as it was.
#include "common/ToolFiles.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"
#include "support/JwwPlan.h"

#include <QBuffer>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// A small photo carried in the drawing and shown by image texts.
std::vector<uint8_t> PhotoPng() {
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(4 * x, 5 * y, 128 + (x ^ y)));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return {bytes.begin(), bytes.end()};
}

bool Parse(const char* s, int64_t& v) {
  const std::string_view t(s);
  return std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc{} && v > 0;
}

}  // namespace

int main(int argc, char** argv) {
  zv::FailWritesPastLimits();
  zv::RemoveTempsOnSignals();
  int64_t count = 0, seed = 1;
  const std::string_view kind = argc > 1 ? argv[1] : "";
  if ((argc != 4 && argc != 5) || (kind != "plan" && kind != "deep") || !Parse(argv[2], count) ||
      (argc == 5 && !Parse(argv[4], seed))) {
    std::fprintf(stderr, "usage: zv-gen plan|deep COUNT FILE [SEED]\n");
    return 2;
  }
  zv::test::JwwBuilder b(zv::test::kPlanVersion);
  if (kind == "plan")
    zv::test::BuildPlan(b, count, static_cast<uint64_t>(seed), PhotoPng());
  else
    zv::test::BuildDeep(b, count, static_cast<uint64_t>(seed));
  if (!zv::WriteFileBytes(zv::FromNativeName(argv[3]), b.build())) {
    std::fprintf(stderr, "zv-gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
