// JWS fixtures written byte by byte from the file layout: the 452-byte header
// followed by an object stream of the JWW builder.
//
//   JwsBuilder b(700);
//   b.header.hd.BasePoint_x = 10;
//   b.objects.line(l);
//   std::vector<uint8_t> file = b.build();
#pragma once

#include "JwwBuilder.h"

#include "formats/JwsUnit.h"

#include <array>
#include <string>
#include <vector>

namespace zv::test {

struct JwsHeaderFields {
  TEntJwsHeader hd;  // jwID, n1 and n2 are not file fields
  std::array<double, 16> scales;
  std::string filler = std::string(193, '.');  // bytes 7 to 199
  JwsHeaderFields() { scales.fill(1.0); }
};

class JwsBuilder {
 public:
  // The header's version and the forms of the objects.
  explicit JwsBuilder(int32_t ver) : objects(ver) { header.hd.jwVer = ver; }

  JwsHeaderFields header;
  JwwBuilder objects;  // its object stream follows the header

  std::vector<uint8_t> headerBytes() const;
  std::vector<uint8_t> build() const;
};

}  // namespace zv::test
