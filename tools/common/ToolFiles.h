// What the command-line tools share about files: the format a file's first
// bytes name and a temporary folder for the files a drawing carries.
// File names from the command line are taken byte for byte (FromNativeName).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zv::tools {

enum class FileFormat { Unknown, Jww, Jws, Jwc, Jwk };

// The format whose signature the bytes start with.
FileFormat FormatOf(std::span<const uint8_t> bytes);
// The same for the first bytes of a file; Unknown when it cannot be read.
FileFormat FormatOfFile(std::u16string_view path);

// A fresh folder under the system's temporary folder, removed with what it
// holds when the object goes, or when a signal ends the tool.
class TempFolder {
 public:
  explicit TempFolder(std::string_view tool);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // As the documents take it: ending in "/"; empty when none could be made.
  std::u16string folder() const;

 private:
  std::filesystem::path path_;
  int slot_ = -1;  // registered for removal when the tool is ended
};

}  // namespace zv::tools
