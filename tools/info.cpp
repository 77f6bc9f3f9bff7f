// zv-info FILE: reads a JWW or JWS drawing (told apart by its first bytes)
// and prints, as one JSON object, its format, what the reader made of it and
// the drawing's extent (for a JWW drawing without objects the start extent of
// the window; a JWS drawing's starts at its base point). Exit status 0 when the read succeeded, 1 when it
// failed, 2 for a usage error.
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"

#include <charconv>
#include <cstdio>
#include <string>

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

// The JSON object of one read document.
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
  zv::ZahyoMinX = zv::ZahyoMinY = -200.0;
  zv::ZahyoMaxX = zv::ZahyoMaxY = 200.0;
  d.GetMinMaxZahyo();
  out += ", \"extent\": [" + JsonNumber(zv::ZahyoMinX) + ", " + JsonNumber(zv::ZahyoMinY) + ", " +
         JsonNumber(zv::ZahyoMaxX) + ", " + JsonNumber(zv::ZahyoMaxY) + "]";
  return out + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zv-info FILE\n");
    return 2;
  }
  const std::u16string path = zv::FromUtf8(argv[1]);
  std::string out;
  bool ok;
  if (zv::TJwsData jws; jws.FileCheck(path)) {
    ok = jws.FileIn(path);
    out = Describe("JWS", jws, ok);
  } else {
    zv::TJwwData d;
    d.BindImageExr = true;  // count the carried files without writing them
    ok = d.FileIn(path);
    out = Describe("JWW", d, ok);
  }
  std::fputs(out.c_str(), stdout);
  return ok ? 0 : 1;
}
