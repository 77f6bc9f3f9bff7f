// zv-gen KIND COUNT FILE [SEED]: writes a big synthetic JWW drawing for the
// benchmarks, byte by byte with the tests' fixture builder (the drawings are
// described in tests/support/JwwPlan.h).
//   plan  COUNT objects (the object list and the block definitions' members)
//         of tiled dwelling floor plans;
//   deep  blocks nested twelve deep, inserted often enough that the tree
//         holds about COUNT members to draw.
// The same arguments always give the same bytes (SEED 1 by default); another
// SEED gives another revision of the same plan grid. Exit status 0 written,
// 1 the write failed (FILE as it was), 2 bad usage (named; --help prints the
// usage and exits 0). Ended by SIGINT, SIGTERM or SIGHUP (unless started
// with that signal ignored), it removes its temporary file; FILE is then as
// it was, or the complete new drawing when the signal came after it was in
// place.
#include "common/ToolFiles.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"
#include "support/JwwPlan.h"

#include <QBuffer>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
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
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size() && v > 0;
}

constexpr const char* kUsage = "usage: zv-gen plan|deep COUNT FILE [SEED]\n";

// What is wrong with the command line, if anything.
std::optional<std::string> Wrong(int argc, char** argv, int64_t& count, int64_t& seed) {
  if (argc < 4) return "needs a kind, COUNT and FILE";
  if (argc > 5) return "takes at most a kind, COUNT, FILE and SEED";
  const std::string_view kind = argv[1];
  if (kind != "plan" && kind != "deep") return "unknown kind " + std::string(kind) + " (plan or deep)";
  if (!Parse(argv[2], count)) return "COUNT " + std::string(argv[2]) + ": not a whole number above 0";
  if (argc == 5 && !Parse(argv[4], seed))
    return "SEED " + std::string(argv[4]) + ": not a whole number above 0";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  zv::FailWritesPastLimits();
  zv::RemoveTempsOnSignals();
  if (zv::tools::AsksForHelp(argc, argv)) {
    std::printf("%sWrites a synthetic JWW drawing for the benchmarks:\n"
                "  plan  COUNT objects of tiled dwelling floor plans\n"
                "  deep  blocks nested twelve deep, about COUNT members to draw\n"
                "The same arguments give the same bytes; SEED (default 1) another revision.\n",
                kUsage);
    return 0;
  }
  int64_t count = 0, seed = 1;
  if (const auto wrong = Wrong(argc, argv, count, seed)) {
    std::fprintf(stderr, "zv-gen: %s\n%s", wrong->c_str(), kUsage);
    return 2;
  }
  zv::test::JwwBuilder b(zv::test::kPlanVersion);
  if (std::string_view(argv[1]) == "plan")
    zv::test::BuildPlan(b, count, static_cast<uint64_t>(seed), PhotoPng());
  else
    zv::test::BuildDeep(b, count, static_cast<uint64_t>(seed));
  if (!zv::WriteFileBytes(zv::FromNativeName(argv[3]), b.build())) {
    std::fprintf(stderr, "zv-gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
