#include "platform/Files.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <exception>
#include <utility>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace fs = std::filesystem;

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The character at s[i], a surrogate pair joined; an unpaired surrogate
// comes as it is. Moves i past it.
char32_t NextCodePoint(std::u16string_view s, size_t& i) {
  const char32_t c = s[i++];
  if (c < 0xD800 || c > 0xDBFF || i == s.size() || s[i] < 0xDC00 || s[i] > 0xDFFF) return c;
  return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
}

// Where the bytes that are no part of valid UTF-8 go in a file name.
constexpr char16_t kKeptByte = 0xDC00;

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

size_t LastSeparator(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

// Decodes UTF-8; each byte that starts no valid sequence becomes bad(byte).
template <class Bad>
std::u16string DecodeUtf8(std::string_view s, Bad bad) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
               c > 0x10FFFF || IsSurrogate(c)))
      ok = false;  // overlong forms, surrogates and values beyond Unicode
    if (!ok) {
      AppendUtf16(out, bad(b));
      ++i;
      continue;
    }
    AppendUtf16(out, c);
    i += len;
  }
  return out;
}

bool IsKeptByte(char32_t c) { return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF; }

// Appends a kept byte as that byte, any other character as UTF-8.
void AppendNative(std::string& out, char32_t c) {
  if (IsKeptByte(c))
    out += static_cast<char>(c - kKeptByte);
  else
    AppendUtf8(out, c);
}

// s as bytes: UTF-8, each unpaired surrogate as U+FFFD but, with keepBytes,
// the kept bytes as the bytes they stand for.
std::string Encode(std::u16string_view s, bool keepBytes) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const char32_t c = NextCodePoint(s, i);
    if (keepBytes && IsKeptByte(c))
      AppendNative(out, c);
    else
      AppendUtf8(out, IsSurrogate(c) ? 0xFFFD : c);
  }
  return out;
}

}  // namespace

std::string ToUtf8(std::u16string_view s) { return Encode(s, false); }

std::u16string FromUtf8(std::string_view s) {
  return DecodeUtf8(s, [](unsigned char) -> char32_t { return 0xFFFD; });
}

std::u16string FromNativeName(std::string_view bytes) {
  return DecodeUtf8(bytes, [](unsigned char b) -> char32_t { return kKeptByte + b; });
}

std::string ToNativeBytes(std::u16string_view text) { return Encode(text, true); }

std::optional<std::string> ToNativeName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const char32_t c = NextCodePoint(name, i);
    if (c == 0 || (IsSurrogate(c) && !IsKeptByte(c))) return std::nullopt;
    AppendNative(out, c);
  }
  // Kept bytes next to each other may form a valid sequence, which would
  // read back as another name.
  if (FromNativeName(out) != name) return std::nullopt;
  return out;
}

fs::path ToPath(std::u16string_view s) { return fs::path(ToNativeName(s).value_or(std::string())); }

std::u16string FromPath(const fs::path& p) { return FromNativeName(p.native()); }

std::u16string ExtractFilePath(std::u16string_view path) {
  const size_t k = LastSeparator(path);
  return k == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, k + 1));
}

std::u16string ExtractFileName(std::u16string_view path) {
  const size_t k = LastSeparator(path);
  return std::u16string(k == std::u16string_view::npos ? path : path.substr(k + 1));
}

std::u16string ExtractFileExt(std::u16string_view path) {
  const std::u16string name = ExtractFileName(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext) {
  const size_t nameStart = LastSeparator(path) == std::u16string_view::npos ? 0 : LastSeparator(path) + 1;
  const size_t dot = path.rfind(u'.');
  std::u16string out(dot != std::u16string_view::npos && dot >= nameStart ? path.substr(0, dot) : path);
  out += ext;
  return out;
}

namespace {

thread_local std::string lastReadFailure;

bool ReadFailed(std::string why) {
  lastReadFailure = std::move(why);
  return false;
}

bool ReadFailedErrno() { return ReadFailed(std::strerror(errno)); }

// The first number in a small system file (a /proc or /sys entry).
// Such files tell no size; they are read to their end.
std::optional<uint64_t> NumberIn(const char* path, std::string_view after = {}) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[8192];
  size_t n = 0;
  for (ssize_t k; n < sizeof text && (k = ::read(fd, text + n, sizeof text - n)) > 0;)
    n += static_cast<size_t>(k);
  ::close(fd);
  std::string_view t(text, n);
  const size_t at = after.empty() ? 0 : t.find(after);
  if (at == std::string_view::npos) return std::nullopt;
  t.remove_prefix(at + after.size());
  t.remove_prefix(std::min(t.find_first_not_of(" \t"), t.size()));
  uint64_t v = 0;
  if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc{}) return std::nullopt;
  return v;
}

// The memory the system can give now: what it counts as available, within
// the limit of the control group where one is set (containers). A file
// larger than that is never held, even where the system would promise the
// allocation and fail only when it is used.
uint64_t AvailableMemory() {
  uint64_t room = UINT64_MAX;
  if (const auto kb = NumberIn("/proc/meminfo", "MemAvailable:"))
    room = *kb * 1024;
  else if (const long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
           pages > 0 && size > 0)
    room = static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  // The group's limit, its use, and its statistics, whose inactive file
  // cache the system gives back when it must.
  struct Group {
    const char *limit, *used, *stat;
  };
  constexpr Group kGroups[] = {
      {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current", "/sys/fs/cgroup/memory.stat"},
      {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes",
       "/sys/fs/cgroup/memory/memory.stat"}};
  for (const Group& g : kGroups) {
    const auto limit = NumberIn(g.limit), used = NumberIn(g.used);
    if (!limit || !used) continue;
    const uint64_t cache = std::min(*used, NumberIn(g.stat, "inactive_file ").value_or(0));
    room = std::min(room, *limit - std::min(*limit, *used - cache));
  }
  return room;
}

// Reads of up to this size do not ask for the available memory.
constexpr uint64_t kSmallRead = 1 << 20;

// Room for n bytes in out; false (and said) when it cannot be had.
bool SizeBuffer(std::vector<uint8_t>& out, uint64_t n) {
  if (n > out.max_size() || (n > kSmallRead && n > AvailableMemory()))
    return ReadFailed("too big to hold in memory");
  try {
    out.resize(static_cast<size_t>(n));
  } catch (const std::exception&) {  // bad_alloc, length_error
    return ReadFailed("too big to hold in memory");
  }
  return true;
}

bool ReadAll(int fd, std::vector<uint8_t>& out) {
  for (size_t at = 0; at < out.size();) {
    const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadFailedErrno();
    if (n == 0) return ReadFailed("the file got shorter while it was read");
    at += static_cast<size_t>(n);
  }
  return true;
}

// Whether the head of the plain file open at fd passes the check; when it
// does not, out holds the head.
bool HeadPasses(int fd, uint64_t size, THeadCheck head, std::vector<uint8_t>& out, bool& read) {
  read = false;
  if (!head.passes) return true;
  if (!SizeBuffer(out, std::min<uint64_t>(head.size, size)) || !ReadAll(fd, out)) return false;
  read = true;
  return head.passes(out);
}

// Up to limit bytes from the start of the plain file open at fd, which may
// hold at most maxSize bytes, its head checked first.
bool ReadOpenFile(int fd, uint64_t limit, uint64_t maxSize, THeadCheck head,
                  std::vector<uint8_t>& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadFailed("not a plain file");
  const auto size = static_cast<uint64_t>(st.st_size);
  bool headRead = false;
  if (!HeadPasses(fd, size, head, out, headRead)) return headRead;
  if (size > maxSize) return ReadFailed("larger than " + std::to_string(maxSize) + " bytes");
  if (headRead && ::lseek(fd, 0, SEEK_SET) != 0) return ReadFailedErrno();
  return SizeBuffer(out, std::min(limit, size)) && ReadAll(fd, out);
}

// Up to limit bytes from the start of a plain file, as ReadOpenFile reads
// them. Anything else (a pipe, a device, a folder) is never opened, and the
// file is opened without waiting, so that one swapped in meanwhile cannot
// block either.
bool ReadPlainFile(const fs::path& p, uint64_t limit, uint64_t maxSize, THeadCheck head,
                   std::vector<uint8_t>& out) {
  out.clear();
  struct stat st {};
  if (p.empty()) return ReadFailed("no file has this name");
  if (::stat(p.c_str(), &st) != 0) return ReadFailedErrno();
  if (!S_ISREG(st.st_mode)) return ReadFailed("not a plain file");
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ReadFailedErrno();
  const bool ok = ReadOpenFile(fd, limit, maxSize, head, out);
  ::close(fd);
  if (!ok) out = {};
  return ok;
}

}  // namespace

bool ReadOpenFileBytes(int fd, std::vector<uint8_t>& out, uint64_t maxSize) {
  out.clear();
  const bool ok = ::lseek(fd, 0, SEEK_SET) == 0 ? ReadOpenFile(fd, UINT64_MAX, maxSize, {}, out)
                                                : ReadFailedErrno();
  if (!ok) out = {};
  return ok;
}

bool ReadFileBytes(std::u16string_view path, std::vector<uint8_t>& out, uint64_t maxSize,
                   THeadCheck head) {
  return ReadPlainFile(ToPath(path), UINT64_MAX, maxSize, head, out);
}

bool ReadFileHead(std::u16string_view path, size_t n, std::vector<uint8_t>& out) {
  return ReadPlainFile(ToPath(path), n, UINT64_MAX, {}, out);
}

std::string ReadFailure() { return lastReadFailure; }

bool FileExists(std::u16string_view path) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(path), ec);
}

bool DirectoryExists(std::u16string_view path) {
  std::error_code ec;
  return fs::is_directory(ToPath(path), ec);
}

bool DeleteFile(std::u16string_view path) {
  std::error_code ec;
  return fs::remove(ToPath(path), ec);
}

std::optional<int64_t> FileModTime(std::u16string_view path) {
  std::error_code ec;
  const auto t = fs::last_write_time(ToPath(path), ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
}

int64_t NowSeconds() {
  const auto now = std::chrono::system_clock::now();
  return std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
}

std::u16string ResolvePathCI(std::u16string_view path) {
  std::u16string norm(path);
  for (auto& c : norm)
    if (c == u'\\') c = u'/';
  std::error_code ec;
  if (norm.empty() || !ToNativeName(norm) || fs::exists(ToPath(norm), ec)) return norm;

  // Walk the components, matching each one case-insensitively in its folder.
  fs::path found = norm.front() == u'/' ? fs::path("/") : fs::path(".");
  size_t i = norm.front() == u'/' ? 1 : 0;
  const bool relative = norm.front() != u'/';
  while (i <= norm.size()) {
    size_t j = norm.find(u'/', i);
    if (j == std::u16string::npos) j = norm.size();
    const std::u16string_view part = std::u16string_view(norm).substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == u".") continue;
    fs::path next = found / ToPath(part);
    if (part != u".." && !fs::exists(next, ec)) {
      bool matched = false;
      for (fs::directory_iterator it(found, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameTextAscii(FromPath(it->path().filename()), part)) {
          next = it->path();
          matched = true;
          break;
        }
      }
      if (!matched) return norm;
    }
    found = next;
  }
  std::u16string out = FromPath(relative ? found.lexically_relative(".") : found);
  return out.empty() ? norm : out;
}

}  // namespace zv
