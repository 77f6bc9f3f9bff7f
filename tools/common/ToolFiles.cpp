#include "common/ToolFiles.h"

#include "platform/Files.h"
#include "platform/TempCleanup.h"

#include <algorithm>
#include <cstdlib>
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
constexpr size_t kLongest = 20;

}  // namespace

FileFormat FormatOf(std::span<const uint8_t> bytes) {
  for (const Signature& s : kSignatures)
    if (bytes.size() >= s.bytes.size() && std::equal(s.bytes.begin(), s.bytes.end(), bytes.begin()))
      return s.format;
  return FileFormat::Unknown;
}

FileFormat FormatOfFile(std::u16string_view path) {
  std::vector<uint8_t> head;
  return ReadFileHead(path, kLongest, head) ? FormatOf(head) : FileFormat::Unknown;
}

TempFolder::TempFolder(std::string_view tool) {
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  std::string t = (tmp / (std::string(tool) + "-XXXXXX")).native();
  const TSignalsHeld held;  // a tool ended meanwhile removes it
  if (!::mkdtemp(t.data())) return;
  path_ = t;
  slot_ = RegisterTemp(t, true);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  UnregisterTemp(slot_);
}

std::u16string TempFolder::folder() const {
  return path_.empty() ? std::u16string() : FromPath(path_) + u"/";
}

}  // namespace zv::tools
