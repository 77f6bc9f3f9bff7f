// Shared by the JWC and JWK tests: files on disk, and the drawing and symbol
// with every kind of object that several tests read, write and draw.
#pragma once

#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "support/JwcBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::test {

inline void SaveBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> LoadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A JWC identification whose character 22 is "f" (group scales as floats)
// or not.
inline std::string JwcId(bool floatScales) {
  return std::string("jw_cad(c)data.......") + (floatScales ? "v2f" : "v2w");
}

// "SSSS:OOOO" of an address, upper-case.
inline std::string Address(uint32_t segment, uint32_t offset) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", segment, offset);
  return buf;
}

// A drawing with every kind of object, stored at 1/16 mm per unit (psize 12,
// drawing width 625): lines, a full circle and an arc, three texts (one
// vertical, one in Shift-JIS) in the string buffer at the default segment,
// points, two virtual points, text types, group scales, layer flags and
// Shift-JIS names. Its header and records are in the forms the writer
// gives them, so that writing it back gives the same bytes.
inline JwcBuilder EveryKindJwc(bool floatScales) {
  JwcBuilder b;
  b.id = JwcId(floatScales);
  b.floatScales = floatScales;
  b.comment1 = Sjis(u"平面図");
  b.comment2 = "rev 2";
  b.unit(625);
  b.field(2, 4, "2");  // vtenCount
  b.field(2, 16, "2.5");
  b.vx[1] = 1.5f;
  b.vy[1] = 2.5f;
  b.vlay[1] = 3;
  b.vx[2] = -4.0f;
  b.vy[2] = 8.0f;
  b.vlay[2] = 17;
  b.scale[0] = 50;
  b.scale[1] = 100;
  b.groupSrch[1] = 0;
  b.layDisp[2] = 0;
  b.groupWlay[3] = 7;
  b.layName[0] = Sjis(u"壁");
  b.layName[1] = "column";
  b.groupName[0] = Sjis(u"一階平面");
  b.line({0, 0, 100, 50, 1, 2, 0, 1, 2, 3}).line({-10, 5, 20, -5, 11, 6, 17});
  b.arc({10, 10, 5, 10000, 0, 0, 0, 2, 3, 1});
  b.arc({-20, 0, 8, 5000, 30 * 65536, 120 * 65536, 15 * 65536, 1, 4, 18, 1, 0, 9});
  const std::string t1 = "AB", t2 = Sjis(u"平面図"), t3 = "C";
  b.buffer = t1 + '\0' + t2 + '\0' + t3 + '\0';
  b.text({0, -10, 30, -10, 0x0000, 0x6000, 3, 0});
  b.text({0, -20, 0, -40, static_cast<uint16_t>(t1.size() + 1), 0x6000, 5, 1, 0x20, 4});
  b.text({5, 5, 6, 5, static_cast<uint16_t>(t1.size() + t2.size() + 2), 0x6000, 10, 33});
  b.field(4, 1, Address(0x6000, static_cast<uint32_t>(b.buffer.size())));
  b.point({3, 4, 0, 5}).point({-3, -4, 18, 1, 1, 2});
  return b;
}

// A symbol at scale 2 with a line, an arc, a point and two texts.
inline JwkBuilder EveryKindJwk() {
  JwkBuilder b;
  b.comment1 = Sjis(u"ドア");
  b.field(4, "0.5").field(5, "-1.25").field(6, "1").field(8, "2");
  b.line({0, 0, 10, 4, 1, 2, 0}).arc({0, 0, 4, 10000, 0, 90 * 65536, 0, 2, 3, 0});
  b.point({2, 2, 0, 3});
  b.buffer = "AB" + std::string(1, '\0') + Sjis(u"扉") + '\0';
  b.text({0, 0, 10, 0, 0, 0, 2, 0}).text({0, 5, 0, 10, 3, 0, 4, 0, 0x20});
  return b;
}

// Every test of the formats starts with the JWC defaults in place, as the
// window sets them before it creates the documents.
class WithJwcDefaults : public ::testing::Test {
 protected:
  void SetUp() override { JWC_def_init(); }
};

}  // namespace zv::test
