/*
 * Tells a drawing's format from its first bytes and reads the whole file for a tool. ReadInput
 * reads a short head and matches it against the signature table. It then reads the full file with
 * that format's header check and memory hold, and a failed read leaves its reason in unread.
 */
#include "common/ToolFiles.h"

#include "formats/JwcUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "platform/Files.h"

#include <algorithm>
#include <vector>

namespace zv::tools {

namespace {

struct Signature {
  std::string_view bytes;
  FileFormat format;
};
constexpr Signature kSignatures[] = {
    {"JwwData.", FileFormat::Jww},
    {"JwsData", FileFormat::Jws},
    {"jw_cad(c)data.......", FileFormat::Jwc},
    {"jw_cad(c)sym........", FileFormat::Jwk},
};
// The length of the longest signature, so one head read covers every entry.
constexpr size_t kLongest = 20;

}  // namespace

FileFormat FormatOf(std::span<const uint8_t> bytes) {
  for (const Signature& s : kSignatures)
    if (bytes.size() >= s.bytes.size() && std::equal(s.bytes.begin(), s.bytes.end(), bytes.begin()))
      return s.format;
  return FileFormat::Unknown;
}

TInput ReadInput(std::u16string_view path) {
  TInput in;
  std::vector<uint8_t> head;
  if (!ReadFileHead(path, kLongest, head)) {
    in.unread = ReadFailure();
    return in;
  }
  in.format = FormatOf(head);
  const bool jww = in.format == FileFormat::Jww || in.format == FileFormat::Jws;
  const THeadCheck check = in.format == FileFormat::Jww   ? TJwwData::HeadCheck()
                           : in.format == FileFormat::Jws ? TJwsData::HeadCheck()
                                                          : THeadCheck{};
  const double hold = jww ? TJwwData::kReadHold : TJwcData::kReadHold;
  // A file of unknown format is never read in full: bytes stays empty and unread stays empty.
  if (in.format != FileFormat::Unknown && !ReadFileBytes(path, in.bytes, UINT64_MAX, check, hold))
    in.unread = ReadFailure();
  return in;
}

}  // namespace zv::tools
