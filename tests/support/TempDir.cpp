/*
 * Creates a uniquely named folder with mkdtemp from a zv-test-XXXXXX template, throwing if that
 * fails, and removes it with everything in it on destruction.
 */
#include "TempDir.h"

#include "platform/Files.h"

#include <cstdlib>
#include <string>

namespace zv::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
  std::string templ = (parent / "zv-test-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) throw std::filesystem::filesystem_error(
      "mkdtemp", std::make_error_code(std::errc::io_error));
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::folder() const {
  return FromUtf8(path_.string() + "/");
}

}  // namespace zv::test
