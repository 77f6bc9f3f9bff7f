// PNG fixtures written chunk by chunk: the signature, the header chunk, the
// pixel rows deflated into one data chunk, the end chunk, each chunk with
// its CRC. A cut file stops after its first data chunk, as a download or a
// copy that broke off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zv::test {

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bitDepth = 8;
  uint8_t colourType = 6;  // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
  // The bytes of one row as stored, without its filter byte.
  size_t RowBytes() const;
};

// A chunk: its length, type, data and the CRC of type and data.
std::vector<uint8_t> PngChunk(std::string_view type, std::span<const uint8_t> data);

// The whole file; rows holds the height rows of RowBytes() bytes, top to
// bottom (multi-byte samples big-endian), each stored with filter 0.
std::vector<uint8_t> PngBytes(const PngHeader& header, std::span<const uint8_t> rows);

// The file cut after its first data chunk, which holds the start of the
// first row (zero bytes, flushed but not finished): the header tells the
// size, the pixels are not there.
std::vector<uint8_t> CutPngBytes(const PngHeader& header);

}  // namespace zv::test
