// zv-info FILE: reads a JWW drawing, a JWS part, a JWC drawing or a JWK
// symbol (told apart by their first bytes as in zv-render and zv-save) and
// prints, as one JSON object, its format, what the reader made of it and the
// drawing's extent (from the window's start extent; a JWS part's starts at
// its base point). Any other file gives "format": null; a file that cannot
// be read (missing, too big to hold in memory) gives its format where its
// first bytes name one, "ok": false and the reason. A JWW drawing's or JWS
// part's header is checked before the rest of the file is held. Exit status
// 0 when the read succeeded, 1 when it failed, 2 for a usage error (--help
// prints the usage and exits 0). The command line, low memory and failed
// output as every tool (common/ToolRun.h).
#include "common/ToolArgs.h"
#include "common/ToolFiles.h"
#include "common/ToolRun.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"

#include <charconv>
#include <optional>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Reads d from bytes; a read that ran out of memory is said on stderr too.
template <class Doc>
bool ReadSaying(Doc& d, std::span<const uint8_t> bytes) {
  const bool ok = d.ReadFromMemory(bytes);
  if (zv::tools::RanOutOfMemory(d)) zv::tools::OutOfMemory();
  return ok;
}

// The drawing extent after GetMinMaxZahyo, from the window's start extent.
template <class Doc>
std::string ExtentJson(const Doc& d) {
  zv::ZahyoMinX = zv::ZahyoMinY = -200.0;
  zv::ZahyoMaxX = zv::ZahyoMaxY = 200.0;
  d.GetMinMaxZahyo();
  return "\"extent\": [" + JsonNumber(zv::ZahyoMinX) + ", " + JsonNumber(zv::ZahyoMinY) + ", " +
         JsonNumber(zv::ZahyoMaxX) + ", " + JsonNumber(zv::ZahyoMaxY) + "]";
}

// A JWW drawing or a JWS part: the JSON object of one read document.
template <class Doc>
std::string Describe(const char* format, const Doc& d, bool ok) {
  const std::pair<const char*, int32_t> counts[] = {
      {"EntLineN", d.EntLineN},         {"EntEnkoN", d.EntEnkoN},
      {"EntTenN", d.EntTenN},           {"EntMojiN", d.EntMojiN},
      {"EntSunpoN", d.EntSunpoN},       {"EntSolidN", d.EntSolidN},
      {"EntBlockN", d.EntBlockN},       {"EntBlockDefN", d.EntBlockDefN},
      {"EntBlockTreeN", d.EntBlockTreeN}, {"BindImageN", d.BindImageN}};
  std::string out = std::string("{\"format\": \"") + format +
                    "\", \"version\": " + std::to_string(d.Enthd.jwVer) +
                    ", \"ok\": " + (ok ? "true" : "false") +
                    ", \"message\": " + JsonString(d.LastLoad.message);
  for (const auto& [key, value] : counts)
    out += std::string(", \"") + key + "\": " + std::to_string(value);
  return out + ", " + ExtentJson(d) + "}\n";
}

// A JWC drawing or a JWK symbol: its kind, the result, the objects read and
// (JWC) the number of virtual points.
template <class Doc>
std::string DescribeJwcFamily(const char* format, std::span<const uint8_t> bytes, bool& ok) {
  zv::JWC_def_init();
  Doc d;
  ok = ReadSaying(d, bytes);
  std::string out = std::string("{\"format\": \"") + format + "\", \"ok\": " +
                    (ok ? "true" : "false") + ", \"message\": " + JsonString(d.LastError);
  for (const auto& [key, value] : {std::pair{"lineN", d.lineN}, std::pair{"arcN", d.arcN},
                                   std::pair{"mojiN", d.mojiN}, std::pair{"tenN", d.tenN}})
    out += std::string(", \"") + key + "\": " + std::to_string(value);
  if constexpr (std::is_same_v<Doc, zv::TJwcData>)
    out += ", \"vtenCount\": " + std::to_string(d.Enthd.vtenCount);
  return out + ", " + ExtentJson(d) + "}\n";
}

using zv::tools::FileFormat;

// A file that is no drawing this program knows, or that cannot be read:
// its format where its first bytes name one, and why.
std::string DescribeUnread(FileFormat format, const std::string& why) {
  // In the order of FileFormat.
  constexpr const char* kNames[] = {"null", "\"JWW\"", "\"JWS\"", "\"JWC\"", "\"JWK\""};
  return std::string("{\"format\": ") + kNames[static_cast<int>(format)] +
         ", \"ok\": false, \"message\": " + JsonString(why) + "}\n";
}

std::string Describe(const zv::tools::TInput& in, bool& ok) {
  ok = false;
  if (!in.unread.empty()) return DescribeUnread(in.format, "cannot read: " + in.unread);
  switch (in.format) {
    case FileFormat::Jwc:
      return DescribeJwcFamily<zv::TJwcData>("JWC", in.bytes, ok);
    case FileFormat::Jwk:
      return DescribeJwcFamily<zv::TJwkData>("JWK", in.bytes, ok);
    case FileFormat::Jws: {
      zv::TJwsData jws;
      ok = ReadSaying(jws, in.bytes);
      return Describe("JWS", jws, ok);
    }
    case FileFormat::Jww: {
      zv::TJwwData d;
      d.BindImageExr = true;  // count the carried files without writing them
      ok = ReadSaying(d, in.bytes);
      return Describe("JWW", d, ok);
    }
    default:
      return DescribeUnread(in.format, zv::tools::kNoDrawing);
  }
}

int Info(int argc, char** argv) {
  constexpr const char* kUsage = "usage: zv-info FILE\n";
  zv::tools::TCommandLine line;
  std::optional<std::string> wrong = zv::tools::ParseCommandLine(argc, argv, {}, line);
  if (!wrong && line.help) {
    std::printf("%sPrints what the reader makes of a JWW drawing, JWS part, JWC drawing or\n"
                "JWK symbol as one JSON object. Exit status: 0 read, 1 not read, 2 bad usage.\n",
                kUsage);
    return 0;
  }
  if (!wrong) wrong = zv::tools::OperandCount(line, 1, 1, "needs a FILE");
  if (wrong) {
    std::fprintf(stderr, "zv-info: %s\n%s", wrong->c_str(), kUsage);
    return 2;
  }
  const std::string& path = line.operands[0];
  if (!zv::tools::HasDescriptors(1)) return 1;  // the file read (measured)
  zv::tools::Doing("reading " + path, 1);
  bool ok = false;
  const std::string out = Describe(zv::tools::ReadInput(zv::FromNativeName(path)), ok);
  std::fputs(out.c_str(), stdout);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return zv::tools::RunTool("zv-info", argc, argv, Info); }
