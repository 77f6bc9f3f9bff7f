// The program's own settings file, held in memory: sections of "key=value"
// lines. Loading drops comments (";"), blank lines and lines before the first
// section and trims every line; keys and sections match ignoring ASCII case,
// the first match wins; a written key replaces its line where it stands or is
// added at the end of its section, a new section at the end of the file.
// Saving writes the whole file: per section its name line, its lines and one
// empty line, LF at line ends. Texts keep their bytes: valid UTF-8 is read as
// characters, any other byte is kept (FromNativeName) and written back as it
// was, so a value nobody changes comes out byte for byte. Nothing here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class MemIniFile {
 public:
  // A settings file holds a few hundred short lines; a larger file is no
  // settings file of ours and is not read. Written back, a file within the
  // limit grows by a blank line a section (a third at most) and the
  // program's keys: a file as this class writes it is taken up to twice the
  // limit, so that a file taken once is taken again after it was written.
  static constexpr uint64_t kMaxFileSize = 16 << 20;
  static constexpr uint64_t kMaxWrittenSize = 2 * kMaxFileSize;

  MemIniFile() = default;
  // Reads the file; a missing file (a dangling link too) reads as empty. So
  // does one that exists but cannot be read (no permission, an I/O error, no
  // plain file, above kMaxFileSize and not as this class writes it);
  // ReadError then tells why.
  explicit MemIniFile(std::u16string fileName);

  const std::u16string& FileName() const { return fileName_; }
  // Why the file, which exists, could not be read; nothing when it was read
  // or is missing.
  const std::optional<std::string>& ReadError() const { return readError_; }

  void SetText(std::string_view bytes);
  std::string GetText() const;
  // Replaces the whole file as the drawings are saved: a failed write leaves
  // the previous file whole, and a path that is no plain file, or a file
  // that could not be read (ReadError), is refused. False then. Where the
  // file cannot be replaced by another (mounted over, another user's in a
  // sticky folder, in a folder the user may not write), it is written in
  // place, its old bytes put back on a failure.
  bool UpdateFile() const;

  // The value of a key, or nothing when the section or the key is missing.
  std::optional<std::u16string> Find(std::u16string_view section,
                                     std::u16string_view ident) const;
  std::u16string ReadString(std::u16string_view section, std::u16string_view ident,
                            std::u16string_view def) const;
  // Decimal with an optional sign, or hexadecimal after "$" or "0x";
  // anything else (or a value beyond 32 bits) gives def.
  int32_t ReadInteger(std::u16string_view section, std::u16string_view ident,
                      int32_t def) const;
  void WriteString(std::u16string_view section, std::u16string_view ident,
                   std::u16string_view value);
  void WriteInteger(std::u16string_view section, std::u16string_view ident, int32_t value);

 private:
  struct Section {
    std::u16string name;
    std::vector<std::u16string> lines;
  };

  std::optional<size_t> SectionIndex(std::u16string_view name) const;
  static std::optional<size_t> IndexOfName(const Section& s, std::u16string_view ident);

  std::u16string fileName_;
  std::optional<std::string> readError_;
  std::vector<Section> sections_;
};

// The integer grammar of ReadInteger, for one text.
std::optional<int32_t> ParseIniInteger(std::u16string_view s);

// Helpers for the line-based text files the program reads.
// The lines of a text without their ends (CR, LF or CR LF); a last line
// without an end counts. Safe on UTF-8 and Shift-JIS bytes alike.
std::vector<std::string_view> SplitLines(std::string_view text);
// s without blanks and control characters (up to U+0020) at both ends.
std::u16string_view TrimBlanks(std::u16string_view s);

}  // namespace zv
