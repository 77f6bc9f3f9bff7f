/*
 * Assembles PNG files byte by byte for tests. Each chunk is a big-endian length, the four type
 * bytes, the data and a CRC-32 over type and data. PngBytes prefixes every row with filter byte 0,
 * deflates all rows at once and writes the signature, IHDR, one IDAT and IEND. CutPngBytes stops
 * after an IDAT holding zero bytes that are sync-flushed but not finished, so a decoder reads the
 * size and then runs out of pixels.
 */
#include "PngBytes.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace zv::test {
namespace {

// Big-endian, as PNG stores its numbers.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

std::vector<uint8_t> Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

std::vector<uint8_t> Ihdr(const PngHeader& h) {
  std::vector<uint8_t> data;
  Be32(data, h.width);
  Be32(data, h.height);
  data.insert(data.end(), {h.bitDepth, h.colourType, 0, 0, 0});  // deflate, filter 0, no interlace
  return PngChunk("IHDR", data);
}

// in deflated; finished, or flushed so that a reader gets all of it and
// waits for more.
std::vector<uint8_t> Deflate(std::span<const uint8_t> in, bool finish) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  // deflateBound sizes the output for the whole input; the 16 spare bytes leave room for the
  // marker a sync flush adds, so one deflate call has space for all of its output.
  std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Finishing must answer Z_STREAM_END and a sync flush Z_OK; any other result throws, after the
  // stream has been freed.
  if (rc != (finish ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate");
  return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& part) {
  out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

size_t PngHeader::RowBytes() const {
  // Channels follow the colour type, and any other type counts as one. For example, width 3 in
  // RGBA at depth 8 gives (3*4*8+7)/8 = 12 bytes, and width 3 in grey at depth 1 gives (3+7)/8 =
  // 1.
  const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
  return (size_t(width) * channels * bitDepth + 7) / 8;
}

std::vector<uint8_t> PngChunk(std::string_view type, std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  Be32(out, uint32_t(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC starts past the four length bytes, so it covers only type and data.
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, uInt(out.size() - 4));
  Be32(out, uint32_t(crc));
  return out;
}

std::vector<uint8_t> PngBytes(const PngHeader& header, std::span<const uint8_t> rows) {
  const size_t rowBytes = header.RowBytes();
  // The rows must hold exactly height times RowBytes bytes; any other length throws instead of
  // writing a mismatched image.
  if (rows.size() != rowBytes * header.height) throw std::invalid_argument("PngBytes: rows");
  std::vector<uint8_t> filtered;
  for (size_t y = 0; y < header.height; ++y) {
    filtered.push_back(0);
    const auto row = rows.subspan(y * rowBytes, rowBytes);
    filtered.insert(filtered.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> out = Signature();
  Append(out, Ihdr(header));
  Append(out, PngChunk("IDAT", Deflate(filtered, true)));
  Append(out, PngChunk("IEND", {}));
  return out;
}

std::vector<uint8_t> CutPngBytes(const PngHeader& header) {
  // Covers the filter byte and the start of the first row, capped at 4096, so a header of 60000
  // RGBA pixels across needs no 240001-byte buffer.
  const std::vector<uint8_t> start(std::min<size_t>(header.RowBytes() + 1, 4096), 0);
  std::vector<uint8_t> out = Signature();
  Append(out, Ihdr(header));
  Append(out, PngChunk("IDAT", Deflate(start, false)));
  return out;
}

}  // namespace zv::test
