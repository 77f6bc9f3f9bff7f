/*
 * Parses a settings text into sections of trimmed lines, answers lookups from them and writes them
 * back as a whole. The constructor reads the file through ReadFileBytes and SetText, and GetText
 * rebuilds the text that UpdateFile writes. Lookups go through SectionIndex and IndexOfName, which
 * both scan in order and ignore ASCII case. ParseIniInteger, SplitLines and TrimBlanks are free
 * functions for other line-based files too.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/TextCase.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace zv {

namespace {

// Whether anything is at path, links followed: a dangling link is nothing.
bool Exists(std::u16string_view path) {
  std::error_code ec;
  return std::filesystem::status(ToPath(path), ec).type() != std::filesystem::file_type::not_found;
}

// The part of a line before its first "="; empty when it has none.
std::u16string_view NameOf(std::u16string_view line) {
  const size_t eq = line.find(u'=');
  return eq == std::u16string_view::npos ? std::u16string_view() : line.substr(0, eq);
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // "a\r\nb\rc" gives a, b and c; "a\n" gives only a, and "\n\n" gives two empty lines.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one line end, not two.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

std::optional<int32_t> ParseIniInteger(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  // Only spaces were skipped above, so a tab before the number reaches from_chars and fails.
  bool negative = false;
  if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  // A bare "0x" is not taken as a prefix (size > 2) and stays decimal; from_chars reads the 0,
  // stops at the x, and the text is refused.
  int base = 10;
  if (!s.empty() && s.front() == u'$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  std::string ascii;
  for (char16_t c : s) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  uint64_t v = 0;
  // from_chars takes no sign or blank of its own, so "--5" and "$ 5" fail, and so does a value
  // beyond 64 bits.
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, base);
  if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  if (base == 16) {  // up to 32 bits, taken as a signed pattern
    if (v > 0xFFFFFFFFu) return std::nullopt;
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    // Negated in 32-bit unsigned arithmetic: "$FFFFFFFF" gives -1, "-$1" gives -1, and
    // "-$80000000" gives INT32_MIN without overflow.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
  }
  // The decimal range is -2147483648 to 2147483647; "2147483648" is refused.
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (v > limit) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
}

MemIniFile::MemIniFile(std::u16string fileName) : fileName_(std::move(fileName)) {
  const std::string tooLarge = "larger than " + std::to_string(kMaxFileSize) + " bytes";
  std::vector<uint8_t> bytes;
  // Read with the larger written limit, so that a file this class wrote is not refused before
  // GetText can compare it.
  if (!ReadFileBytes(fileName_, bytes, kMaxWrittenSize)) {
    std::string why = ReadFailure();
    // A missing file leaves readError_ empty and the object empty; the reader's size message names
    // kMaxWrittenSize, so it is replaced by one that names kMaxFileSize.
    if (Exists(fileName_)) readError_ = why.starts_with("larger than ") ? tooLarge : why;
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  SetText(text);
  // Above the limit only a file as this class writes it is taken: one it
  // wrote itself of a file that was within it.
  if (text.size() > kMaxFileSize && GetText() != text) {
    sections_.clear();
    readError_ = tooLarge;
  }
}

void MemIniFile::SetText(std::string_view bytes) {
  // A UTF-8 byte order mark is skipped.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  sections_.clear();
  Section* current = nullptr;
  for (const std::string_view raw : SplitLines(bytes)) {
    // Bytes that are not valid UTF-8 survive as kept characters, which GetText turns back into
    // those bytes.
    const std::u16string text = FromNativeName(raw);
    const std::u16string_view line = TrimBlanks(text);
    if (line.empty() || line.front() == u';') continue;
    // "[ a ]" opens section a; a later section of the same name is kept but never found, since
    // lookups take the first.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      sections_.push_back({std::u16string(TrimBlanks(line.substr(1, line.size() - 2))), {}});
      current = &sections_.back();
      continue;
    }
    if (!current) continue;  // before the first section
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) {
      // A line without "=" is kept, trimmed, and is never matched as a key.
      current->lines.emplace_back(line);
    } else {
      // Only the first "=" splits: " a = b=c " becomes "a=b=c", with key a and value b=c.
      std::u16string kept(TrimBlanks(line.substr(0, eq)));
      kept += u'=';
      kept += TrimBlanks(line.substr(eq + 1));
      current->lines.push_back(std::move(kept));
    }
  }
}

// With no sections the text is empty.
std::string MemIniFile::GetText() const {
  std::u16string text;
  for (const Section& s : sections_) {
    text += u'[' + s.name + u"]\n";
    for (const auto& line : s.lines) text += line + u'\n';
    text += u'\n';
  }
  return ToNativeBytes(text);
}

bool MemIniFile::UpdateFile() const {
  // A file that exists but was not read is never overwritten with this object's empty contents.
  if (readError_) return false;
  const std::string text = GetText();
  return WriteFileBytesOrInPlace(
      fileName_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, kMaxWrittenSize);
}

std::optional<size_t> MemIniFile::SectionIndex(std::u16string_view name) const {
  for (size_t i = 0; i < sections_.size(); ++i)
    if (SameTextAscii(sections_[i].name, name)) return i;
  return std::nullopt;
}

std::optional<size_t> MemIniFile::IndexOfName(const Section& s, std::u16string_view ident) {
  // The "=" test matters: NameOf gives an empty name for a line without one, which an empty ident
  // would otherwise match.
  for (size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].find(u'=') != std::u16string::npos && SameTextAscii(NameOf(s.lines[i]), ident))
      return i;
  return std::nullopt;
}

std::optional<std::u16string> MemIniFile::Find(std::u16string_view section,
                                               std::u16string_view ident) const {
  const auto k = SectionIndex(section);
  if (!k) return std::nullopt;
  const Section& s = sections_[*k];
  const auto i = IndexOfName(s, ident);
  if (!i) return std::nullopt;
  return s.lines[*i].substr(s.lines[*i].find(u'=') + 1);
}

std::u16string MemIniFile::ReadString(std::u16string_view section, std::u16string_view ident,
                                      std::u16string_view def) const {
  auto v = Find(section, ident);
  return v ? std::move(*v) : std::u16string(def);
}

int32_t MemIniFile::ReadInteger(std::u16string_view section, std::u16string_view ident,
                                int32_t def) const {
  const auto v = Find(section, ident);
  if (!v) return def;
  return ParseIniInteger(*v).value_or(def);
}

void MemIniFile::WriteString(std::u16string_view section, std::u16string_view ident,
                             std::u16string_view value) {
  const auto k = SectionIndex(section);
  // A new section takes the name as given; the pointer below is taken after the push_back.
  if (!k) sections_.push_back({std::u16string(section), {}});
  Section* s = k ? &sections_[*k] : &sections_.back();
  std::u16string line(ident);
  line += u'=';
  line += value;
  // The first line of that key is replaced where it stands; otherwise the line is appended to the
  // section.
  if (const auto i = IndexOfName(*s, ident))
    s->lines[*i] = std::move(line);
  else
    s->lines.push_back(std::move(line));
}

void MemIniFile::WriteInteger(std::u16string_view section, std::u16string_view ident,
                              int32_t value) {
  // Sixteen chars fit the longest int32, "-2147483648" of eleven, so to_chars cannot run out of
  // room.
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  WriteString(section, ident, FromUtf8(std::string_view(buf, end - buf)));
}

}  // namespace zv
