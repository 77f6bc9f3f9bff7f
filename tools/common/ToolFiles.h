// What the command-line tools share about files: the format a file's first
// bytes name and reading a drawing given to a tool. File names from the
// command line are taken byte for byte (FromNativeName).
#pragma once

#include "jww/ByteCursor.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::tools {

enum class FileFormat { Unknown, Jww, Jws, Jwc, Jwk };

// The format whose signature the bytes start with.
FileFormat FormatOf(std::span<const uint8_t> bytes);

// A drawing given to a tool, read as its document reads a file: a JWW
// drawing's or JWS part's signature and version are checked before the rest
// is held (bytes then holds only them, so that the read fails on them), and
// a file is refused when reading it would need more memory than the system
// can give ("too big to hold in memory").
struct TInput {
  FileFormat format = FileFormat::Unknown;  // also when nothing could be read
  std::vector<uint8_t> bytes;
  std::string unread;  // why the file could not be read; "" when it was
};
TInput ReadInput(std::u16string_view path);
// Whether a document's last read failed for want of memory rather than for
// what the file holds.
template <class Doc>
bool RanOutOfMemory(const Doc& d) {
  if constexpr (requires { d.LastOutOfMemory; })
    return d.LastOutOfMemory;
  else
    return d.LastLoad.outOfMemory;
}

// What a tool says of a file that is no drawing it knows.
inline constexpr const char* kNoDrawing = "not a JWW, JWS, JWC or JWK drawing";

// Whether a document's header reads from bytes: when a read fails and this
// passes, the read stopped after the header.
template <class Doc>
bool HeaderReads(std::span<const uint8_t> bytes) {
  Doc probe;
  ByteCursor c(bytes);
  return probe.FileHeaderInSub(c);
}

}  // namespace zv::tools
