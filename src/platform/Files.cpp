#include "platform/Files.h"

#include "platform/MemoryRoom.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <system_error>

#include <dirent.h>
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
thread_local bool lastReadWantedMemory = false;

bool ReadFailed(std::string why) {
  lastReadWantedMemory = false;
  lastReadFailure = std::move(why);
  return false;
}

bool NoRoomToRead() {
  ReadFailed("too big to hold in memory");
  lastReadWantedMemory = true;
  return false;
}

bool ReadFailedErrno() { return ReadFailed(std::strerror(errno)); }

// Room for n bytes in out, where the caller needs hold bytes for each;
// false (and said) when it cannot be had.
bool SizeBuffer(std::vector<uint8_t>& out, uint64_t n, double hold = 1.0) {
  if (n > out.max_size() || !RoomToRead(n, hold)) return NoRoomToRead();
  try {
    out.resize(static_cast<size_t>(n));
  } catch (const std::exception&) {  // bad_alloc, length_error
    return NoRoomToRead();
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

// What a read takes: up to limit bytes of a file of at most maxSize bytes,
// its head checked first, with hold bytes of memory for each.
struct ReadPlan {
  uint64_t limit = UINT64_MAX;
  uint64_t maxSize = UINT64_MAX;
  THeadCheck head = {};
  double hold = 1.0;
};

// The start of the plain file open at fd, as the plan says.
bool ReadOpenFile(int fd, const ReadPlan& plan, std::vector<uint8_t>& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadFailed("not a plain file");
  const auto size = static_cast<uint64_t>(st.st_size);
  if (const THeadCheck& head = plan.head; head.passes) {
    if (!SizeBuffer(out, std::min<uint64_t>(head.size, size)) || !ReadAll(fd, out)) return false;
    if (!head.passes(out)) return true;  // out holds the head
    if (::lseek(fd, 0, SEEK_SET) != 0) return ReadFailedErrno();
  }
  if (size > plan.maxSize)
    return ReadFailed("larger than " + std::to_string(plan.maxSize) + " bytes");
  return SizeBuffer(out, std::min(plan.limit, size), plan.hold) && ReadAll(fd, out);
}

// The start of a plain file, as ReadOpenFile reads it. Anything else (a
// pipe, a device, a folder) is never opened, and the file is opened without
// waiting, so that one swapped in meanwhile cannot block either.
bool ReadPlainFile(const fs::path& p, const ReadPlan& plan, std::vector<uint8_t>& out) {
  out.clear();
  struct stat st {};
  if (p.empty()) return ReadFailed("no file has this name");
  if (::stat(p.c_str(), &st) != 0) return ReadFailedErrno();
  if (!S_ISREG(st.st_mode)) return ReadFailed("not a plain file");
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ReadFailedErrno();
  const bool ok = ReadOpenFile(fd, plan, out);
  ::close(fd);
  if (!ok) out = {};
  return ok;
}

}  // namespace

bool ReadOpenFileBytes(int fd, std::vector<uint8_t>& out, uint64_t maxSize) {
  out.clear();
  const bool ok = ::lseek(fd, 0, SEEK_SET) == 0 ? ReadOpenFile(fd, {.maxSize = maxSize}, out)
                                                : ReadFailedErrno();
  if (!ok) out = {};
  return ok;
}

bool ReadFileBytes(std::u16string_view path, std::vector<uint8_t>& out, uint64_t maxSize,
                   THeadCheck head, double hold) {
  return ReadPlainFile(ToPath(path), {.maxSize = maxSize, .head = head, .hold = hold}, out);
}

bool ReadFileHead(std::u16string_view path, size_t n, std::vector<uint8_t>& out) {
  return ReadPlainFile(ToPath(path), {.limit = n}, out);
}

std::string ReadFailure() { return lastReadFailure; }

bool ReadFailedForMemory() { return lastReadWantedMemory; }

bool FileExists(std::u16string_view path) {
  std::error_code ec;
  return fs::is_regular_file(ToPath(path), ec);
}

fs::path TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  struct stat st {};
  if (tmp && *tmp && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) &&
      ::access(tmp, W_OK | X_OK) == 0)
    return tmp;
  return "/tmp";
}

bool HasUsableRuntimeFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return run && *run && ::lstat(run, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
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

std::vector<std::string> FolderNames(const fs::path& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir && errno == ENOMEM) throw std::bad_alloc();
  std::vector<std::string> names;
  while (const dirent* e = dir ? ::readdir(dir.get()) : nullptr) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

namespace {

// The entry of folder whose name matches part case-insensitively; empty when
// none does or the folder cannot be listed.
fs::path MatchIn(const fs::path& folder, std::u16string_view part) {
  for (const std::string& name : FolderNames(folder))
    if (SameTextAscii(FromNativeName(name), part)) return folder / name;
  return {};
}

}  // namespace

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
    if (part != u".." && !fs::exists(next, ec)) next = MatchIn(found, part);
    if (next.empty()) return norm;
    found = next;
  }
  std::u16string out = FromPath(relative ? found.lexically_relative(".") : found);
  return out.empty() ? norm : out;
}

}  // namespace zv
