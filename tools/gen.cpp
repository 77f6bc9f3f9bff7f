// zv-gen KIND COUNT FILE [SEED]: writes a big synthetic JWW drawing for the
// benchmarks, byte by byte with the tests' fixture builder (the drawings are
// described in tests/support/JwwPlan.h).
//   plan  COUNT objects (the object list and the block definitions' members)
//         of tiled dwelling floor plans;
//   deep  blocks nested twelve deep, inserted often enough that the tree
//         holds about COUNT members to draw.
// The same arguments always give the same bytes (SEED 1 by default); another
// SEED gives another revision of the same plan grid. Exit status 0 written,
// 1 the write failed or COUNT is too big to hold in memory (FILE as it
// was), 2 bad usage (named; --help prints the usage and exits 0). Ended by
// a signal (platform/TempCleanup.h), it removes its temporary file; FILE is
// then as it was, or the complete new drawing when the signal came after it
// was in place. The command line, low memory and failed output as every
// tool (common/ToolRun.h).
#include "common/ToolArgs.h"
#include "common/ToolRun.h"
#include "platform/Files.h"
#include "platform/MemoryRoom.h"
#include "platform/SafeFile.h"
#include "support/JwwPlan.h"

#include <QBuffer>
#include <QImage>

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

// A whole number above 0 into v; why it is none otherwise.
std::optional<std::string> Parse(const std::string& s, int64_t& v) {
  const auto why = zv::tools::WholeNumber(s, v);
  if (why == zv::tools::kOutOfRange) return why;
  if (why || v <= 0) return "not a whole number above 0";
  return std::nullopt;
}

constexpr const char* kUsage = "usage: zv-gen plan|deep COUNT FILE [SEED]\n";

// What the builder holds per COUNT at its peak, in bytes, for each kind: the
// drawing's bytes, their copy as the file is put together and the growth of
// both. Measured as the peak resident memory less the tool's base (15 MB):
// plan 369 MB at COUNT 1000000; deep, whose insertions draw 16382 members
// each, 0.18 GB at 10^10, 1.52 GB at 10^11 and 14.9 GB at 10^12 (about
// 0.016 bytes per COUNT, four times the file).
struct Kind {
  std::string_view name;
  double heldPerCount;
};
constexpr Kind kKinds[] = {{"plan", 400}, {"deep", 0.02}};

// 0 for no kind of these.
double HeldPerCount(std::string_view kind) {
  for (const Kind& k : kKinds)
    if (k.name == kind) return k.heldPerCount;
  return 0;
}

// What is wrong with the command line, if anything.
std::optional<std::string> Wrong(const zv::tools::TCommandLine& line, int64_t& count, int64_t& seed) {
  if (auto wrong = zv::tools::OperandCount(line, 3, 4, "needs a kind, COUNT and FILE")) return wrong;
  const std::vector<std::string>& a = line.operands;
  if (HeldPerCount(a[0]) == 0) return "unknown kind " + a[0] + " (plan or deep)";
  if (auto why = Parse(a[1], count)) return "COUNT " + a[1] + ": " + *why;
  if (auto why = a.size() == 4 ? Parse(a[3], seed) : std::nullopt)
    return "SEED " + a[3] + ": " + *why;
  return std::nullopt;
}

int Gen(int argc, char** argv) {
  zv::tools::TCommandLine line;
  std::optional<std::string> wrong = zv::tools::ParseCommandLine(argc, argv, {}, line);
  if (!wrong && line.help) {
    std::printf("%sWrites a synthetic JWW drawing for the benchmarks:\n"
                "  plan  COUNT objects of tiled dwelling floor plans\n"
                "  deep  blocks nested twelve deep, about COUNT members to draw\n"
                "The same arguments give the same bytes; SEED (default 1) another revision.\n",
                kUsage);
    return 0;
  }
  int64_t count = 0, seed = 1;
  if (!wrong) wrong = Wrong(line, count, seed);
  if (wrong) {
    std::fprintf(stderr, "zv-gen: %s\n%s", wrong->c_str(), kUsage);
    return 2;
  }
  const std::string& file = line.operands[2];
  if (!zv::RoomForEach(static_cast<uint64_t>(count), HeldPerCount(line.operands[0]))) {
    std::fprintf(stderr, "zv-gen: COUNT %s: too big to hold in memory\n", line.operands[1].c_str());
    return 1;
  }
  // Open at once at most (measured): Qt's image plug-ins looked at while the
  // photo is made, FILE's temporary file and its folder.
  if (!zv::tools::HasDescriptors(3)) return 1;
  zv::tools::Doing("building the drawing", 1);
  zv::test::JwwBuilder b(zv::test::kPlanVersion);
  if (line.operands[0] == "plan")
    zv::test::BuildPlan(b, count, static_cast<uint64_t>(seed), PhotoPng());
  else
    zv::test::BuildDeep(b, count, static_cast<uint64_t>(seed));
  zv::tools::Doing("writing " + file, 1);
  if (!zv::WriteFileBytes(zv::FromNativeName(file), b.build())) {
    std::fprintf(stderr, "zv-gen: cannot write %s: %s\n", file.c_str(), zv::WriteFailure().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return zv::tools::RunTool("zv-gen", argc, argv, Gen); }
