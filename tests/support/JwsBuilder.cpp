/*
 * Writes a JWS file as the "JwsData" tag and the filler bytes, then the header's version, base
 * point, scales, dummy values and four closing doubles, all in order and little-endian through
 * ByteBuilder; build() appends the object stream after that.
 */
#include "JwsBuilder.h"

namespace zv::test {

std::vector<uint8_t> JwsBuilder::headerBytes() const {
  const TEntJwsHeader& h = header.hd;
  ByteBuilder out;
  out.raw(std::string_view("JwsData")).raw(header.filler).i32(h.jwVer);
  out.f64(h.BasePoint_x).f64(h.BasePoint_y);
  for (double s : header.scales) out.f64(s);
  for (int32_t v : {h.dmy01, h.dmy02, h.dmy03, h.dmy04, h.dmy05, h.dmy06}) out.i32(v);
  for (double v : {h.dmy11, h.dmy12, h.dmy13, h.dmy14, h.dmy15, h.dmy16}) out.f64(v);
  for (double v : {h.Mx1, h.My1, h.Mx2, h.My2}) out.f64(v);
  return out.take();
}

std::vector<uint8_t> JwsBuilder::build() const {
  ByteBuilder out;
  out.raw(headerBytes()).raw(objects.stream());
  return out.take();
}

}  // namespace zv::test
