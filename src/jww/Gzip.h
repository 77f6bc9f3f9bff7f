// gzip files through zlib's inflate and deflate with gzip headers, so that
// the stored file name and time are at hand (the gz* file functions hide
// them and pass non-gzip data through unchanged).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zv {

struct TGzipInfo {
  bool hasName = false;
  std::string name;    // raw bytes of the stored file name
  uint32_t mtime = 0;  // 0: none stored
};

using TByteSink = std::function<bool(std::span<const uint8_t>)>;

// Decompresses every member of a gzip file, handing the output to sink in
// pieces; the header of the first member fills info. Bytes after a member
// that do not start another member are ignored. False for data that is not
// valid gzip, for output beyond maxOut bytes, or when sink answers false.
bool Gunzip(std::span<const uint8_t> in, uint64_t maxOut, TGzipInfo& info, const TByteSink& sink);

// Compresses data as one gzip member without name or comment, stamped with
// mtime, at the library's default level.
bool Gzip(std::span<const uint8_t> in, uint32_t mtime, std::vector<uint8_t>& out);

}  // namespace zv
