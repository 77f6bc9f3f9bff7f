// zv-info FILE: reads a JWW drawing, a JWS part, a JWC drawing or a JWK
// symbol (told apart by their first bytes as in zv-render and zv-save) and
// prints, as one JSON object, its format, what the reader made of it and the
// drawing's extent (from the window's start extent; a JWS part's starts at
// its base point). Any other file, or one that cannot be read, gives
// "format": null with the reason. Exit status 0 when the read succeeded, 1
// when it failed, 2 for a usage error.
#include "common/ToolFiles.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"

#include <charconv>
#include <cstdio>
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
std::string DescribeJwcFamily(const char* format, std::u16string_view path, bool& ok) {
  zv::JWC_def_init();
  Doc d;
  ok = d.FileIn(path);
  std::string out = std::string("{\"format\": \"") + format + "\", \"ok\": " +
                    (ok ? "true" : "false") + ", \"message\": " + JsonString(d.LastError);
  for (const auto& [key, value] : {std::pair{"lineN", d.lineN}, std::pair{"arcN", d.arcN},
                                   std::pair{"mojiN", d.mojiN}, std::pair{"tenN", d.tenN}})
    out += std::string(", \"") + key + "\": " + std::to_string(value);
  if constexpr (std::is_same_v<Doc, zv::TJwcData>)
    out += ", \"vtenCount\": " + std::to_string(d.Enthd.vtenCount);
  return out + ", " + ExtentJson(d) + "}\n";
}

// A file that starts as no drawing this program knows, or cannot be read.
std::string DescribeUnknown(std::u16string_view path) {
  std::vector<uint8_t> head;
  const std::string why = zv::ReadFileHead(path, 1, head)
                              ? "not a JWW, JWS, JWC or JWK drawing"
                              : "cannot read: " + zv::ReadFailure();
  return "{\"format\": null, \"ok\": false, \"message\": " + JsonString(why) + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv-info FILE\n");
    return 2;
  }
  const std::u16string path = zv::FromNativeName(argv[1]);
  std::string out;
  bool ok = false;
  using zv::tools::FileFormat;
  switch (zv::tools::FormatOfFile(path)) {
    case FileFormat::Jwc:
      out = DescribeJwcFamily<zv::TJwcData>("JWC", path, ok);
      break;
    case FileFormat::Jwk:
      out = DescribeJwcFamily<zv::TJwkData>("JWK", path, ok);
      break;
    case FileFormat::Jws: {
      zv::TJwsData jws;
      ok = jws.FileIn(path);
      out = Describe("JWS", jws, ok);
      break;
    }
    case FileFormat::Unknown:
      out = DescribeUnknown(path);
      break;
    case FileFormat::Jww: {
      zv::TJwwData d;
      d.BindImageExr = true;  // count the carried files without writing them
      ok = d.FileIn(path);
      out = Describe("JWW", d, ok);
    }
  }
  std::fputs(out.c_str(), stdout);
  return ok ? 0 : 1;
}
