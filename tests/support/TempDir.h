// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace zv::test {

class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::filesystem::path& parent);  // in parent instead
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the documents take it: UTF-16, ending in "/".
  std::u16string folder() const;

 private:
  std::filesystem::path path_;
};

}  // namespace zv::test
