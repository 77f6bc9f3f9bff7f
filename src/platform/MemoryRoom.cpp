#include "platform/MemoryRoom.h"

#include "platform/Sanitizer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

// AddressSanitizer's count of its heap and of what it hands out; weak, so
// that a build without it links.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
extern "C" size_t __sanitizer_get_heap_size() __attribute__((weak));

namespace zv {
namespace fs = std::filesystem;

namespace {

// The text of a small system file (a /proc or /sys entry). Such files tell
// no size; they are read to their end. Anything but a plain file (a pipe or
// device mounted over the entry) is never waited on nor read.
std::optional<std::string> SystemText(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};  // also when an append throws
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string text;
  char chunk[4096];
  ssize_t k;
  while ((k = ::read(fd, chunk, sizeof chunk)) > 0 || (k < 0 && errno == EINTR))
    if (k > 0) text.append(chunk, static_cast<size_t>(k));
  if (k < 0) return std::nullopt;
  return text;
}

std::optional<uint64_t> Number(std::string_view t) {
  t.remove_prefix(std::min(t.find_first_not_of(" \t"), t.size()));
  uint64_t v = 0;
  if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc{}) return std::nullopt;
  return v;
}

// The lines of a text, one at a time.
template <class F>
void ForEachLine(std::string_view text, F f) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    f(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The number after "key " at the start of a line of a statistics text.
std::optional<uint64_t> StatNumber(std::string_view text, std::string_view key) {
  std::optional<uint64_t> v;
  ForEachLine(text, [&](std::string_view line) {
    if (!v && line.size() > key.size() && line.starts_with(key) && line[key.size()] == ' ')
      v = Number(line.substr(key.size()));
  });
  return v;
}

std::optional<uint64_t> NumberIn(const fs::path& path) {
  const auto text = SystemText(path);
  return text ? Number(*text) : std::nullopt;
}

// The files of a group's memory limit, its use, and its statistics with the
// file cache the kernel can reclaim, as MemAvailable counts it: the active
// and the inactive list (the whole subtree's first where the hierarchy says
// both).
struct GroupFiles {
  const char *limit, *used, *stat;
  std::string_view cache[2][2];  // the first pair of keys the statistics hold
};
constexpr GroupFiles kV2{"memory.max", "memory.current", "memory.stat",
                         {{"active_file", "inactive_file"}, {}}};
constexpr GroupFiles kV1{"memory.limit_in_bytes", "memory.usage_in_bytes", "memory.stat",
                         {{"total_active_file", "total_inactive_file"},
                          {"active_file", "inactive_file"}}};

// v1 writes "no limit" as the largest number of pages a counter takes.
constexpr uint64_t kNoLimit = uint64_t{1} << 62;

// The room a group's limit leaves: the limit less what the group uses, the
// cache it gives back not counted. "max" (v2), a number from kNoLimit on
// (v1) and a missing file are no limit.
uint64_t GroupRoom(const fs::path& dir, const GroupFiles& f) {
  const auto limit = NumberIn(dir / f.limit), used = NumberIn(dir / f.used);
  if (!limit || !used || *limit >= kNoLimit) return UINT64_MAX;
  uint64_t cache = 0;
  if (const auto stat = SystemText(dir / f.stat))
    for (const auto& keys : f.cache) {
      bool found = false;
      for (std::string_view key : keys)
        if (const auto v = key.empty() ? std::nullopt : StatNumber(*stat, key)) {
          cache += *v;
          found = true;
        }
      if (found) break;
    }
  return *limit - std::min(*limit, *used - std::min(*used, cache));
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t end = std::min(s.find(sep, at), s.size());
    parts.push_back(s.substr(at, end - at));
    if (end == s.size()) return parts;
    at = end + 1;
  }
}

// A path field of mountinfo, whose spaces and the like are written \ooo.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto octal = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '7'; };
    if (s[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The group below a mount's root, relative to it; nullopt when the group
// lies outside what the mount shows or climbs out of it ("..").
std::optional<fs::path> Below(const fs::path& group, const fs::path& mountRoot) {
  const fs::path rel = group.lexically_relative(mountRoot);
  if (rel.empty() || std::find(rel.begin(), rel.end(), "..") != rel.end()) return std::nullopt;
  return rel == "." ? fs::path() : rel;
}

// The room left by a group and every group above it that the mount shows.
uint64_t RoomUpFrom(const fs::path& mountDir, const fs::path& rel, const GroupFiles& f) {
  uint64_t room = UINT64_MAX;
  fs::path dir = rel.empty() ? mountDir : mountDir / rel;
  for (;;) {
    room = std::min(room, GroupRoom(dir, f));
    if (dir == mountDir || !dir.has_relative_path()) return room;
    dir = dir.parent_path();
  }
}

// The memory group of the process in one of the hierarchies of /proc/self/cgroup.
std::optional<fs::path> GroupOf(std::string_view cgroup, bool v2) {
  std::optional<fs::path> found;
  ForEachLine(cgroup, [&](std::string_view line) {
    const size_t a = line.find(':'), b = a == std::string_view::npos ? a : line.find(':', a + 1);
    if (found || b == std::string_view::npos) return;
    const std::string_view id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
    const auto names = Split(controllers, ',');
    const bool memory = std::find(names.begin(), names.end(), "memory") != names.end();
    if (v2 ? id == "0" && controllers.empty() : memory) found = fs::path(line.substr(b + 1));
  });
  return found;
}

}  // namespace

uint64_t GroupMemoryRoom(std::string_view cgroup, std::string_view mountinfo,
                         const fs::path& root) {
  uint64_t room = UINT64_MAX;
  for (const bool v2 : {true, false}) {
    const auto group = GroupOf(cgroup, v2);
    if (!group) continue;
    bool seen = false;
    ForEachLine(mountinfo, [&](std::string_view line) {
      const auto f = Split(line, ' ');
      const auto dash = std::find(f.begin(), f.end(), "-");
      if (seen || f.size() < 5 || f.end() - dash < 4) return;
      const auto options = Split(dash[3], ',');
      const bool memory = std::find(options.begin(), options.end(), "memory") != options.end();
      if (v2 ? dash[1] != "cgroup2" : dash[1] != "cgroup" || !memory) return;
      const auto rel = Below(*group, Unescape(f[3]));
      if (!rel) return;
      seen = true;
      const fs::path point = fs::path(Unescape(f[4])).relative_path();
      const fs::path mountDir = point.empty() ? root : root / point;
      room = std::min(room, RoomUpFrom(mountDir, *rel, v2 ? kV2 : kV1));
    });
  }
  return room;
}

namespace {

// The memory the system counts available: MemAvailable, or where
// /proc/meminfo cannot tell it, the free memory sysinfo gives.
uint64_t SystemRoom() {
  const auto meminfo = SystemText("/proc/meminfo");
  if (const auto kb = meminfo ? StatNumber(*meminfo, "MemAvailable:") : std::nullopt)
    return *kb * 1024;
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return UINT64_MAX;
  return uint64_t{info.freeram} * std::max(info.mem_unit, 1u);
}

// The heap: the address space it holds (what it took from the system, in
// its arenas and in blocks mapped on their own) and the bytes it has handed
// out and not had back. AddressSanitizer's allocator keeps a heap of its
// own, which the C library does not see.
struct THeap {
  uint64_t held = 0, inUse = 0;
};

THeap HeapNow() {
  if constexpr (kAddressSanitizer)
    return {__sanitizer_get_heap_size(), __sanitizer_get_current_allocated_bytes()};
#ifdef __GLIBC__
  const struct mallinfo2 m = ::mallinfo2();
  return {uint64_t{m.arena} + uint64_t{m.hblkhd}, uint64_t{m.uordblks} + uint64_t{m.hblkhd}};
#else
  return {};
#endif
}

// The size of the process's mappings (the first field of /proc/self/statm,
// in pages); read without allocating, so that it can be asked when memory
// is short.
std::optional<uint64_t> MappedBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[128];
  ssize_t n;
  do n = ::read(fd, text, sizeof text);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  const auto pages = n > 0 ? Number({text, static_cast<size_t>(n)}) : std::nullopt;
  if (!pages) return std::nullopt;
  return *pages * static_cast<uint64_t>(::sysconf(_SC_PAGE_SIZE));
}

// The default stack of a thread started from now on.
uint64_t DefaultStack() {
  size_t stack = 0;
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &stack);
    ::pthread_attr_destroy(&attr);
  }
  return stack > 0 ? stack : uint64_t{8} << 20;
}

// The stack each thread takes under an address-space limit.
constexpr size_t kSmallStack = size_t{2} << 20;

}  // namespace

uint64_t AvailableMemory() {
  uint64_t room = UINT64_MAX;
  try {
    room = SystemRoom();
    const auto cgroup = SystemText("/proc/self/cgroup");
    const auto mountinfo = SystemText("/proc/self/mountinfo");
    if (cgroup && mountinfo) room = std::min(room, GroupMemoryRoom(*cgroup, *mountinfo, "/"));
  } catch (const std::exception&) {  // not even the texts can be held
    return 0;
  }
  return std::min(room, AddressSpaceLeft());
}

uint64_t AddressSpaceLimit() {
  struct rlimit r {};
  if (::getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return r.rlim_cur;
}

uint64_t AddressSpaceLeft() {
  const uint64_t limit = AddressSpaceLimit();
  if (limit == UINT64_MAX) return limit;
  const uint64_t mapped = MappedBytes().value_or(HeapNow().held);
  return limit - std::min(limit, mapped);
}

namespace {

std::mutex roomMutex;
uint64_t room = 0;              // as last measured
uint64_t granted = 0;           // since
bool measured = false;
uint64_t roomCap = UINT64_MAX;  // the test seam's
uint64_t heapAtCap = 0;         // the heap in use when it was set

// The room, measured anew, within the seam's cap.
uint64_t MeasuredRoom() {
  uint64_t r = AvailableMemory();
  if (roomCap != UINT64_MAX) {
    const uint64_t heap = HeapNow().inUse;
    const uint64_t grown = heap - std::min(heap, heapAtCap);
    r = std::min(r, roomCap - std::min(roomCap, grown));
  }
  return r;
}

}  // namespace

bool RoomFor(uint64_t bytes) {
  const std::lock_guard lock(roomMutex);
  const auto fits = [&] {
    return room >= kLibraryReserve && granted <= room - kLibraryReserve &&
           bytes <= room - kLibraryReserve - granted;
  };
  if (!measured || bytes >= room / 16 - std::min(room / 16, granted) || !fits()) {
    room = MeasuredRoom();
    granted = 0;
    measured = true;
  }
  if (!fits()) return false;
  granted += bytes;
  return true;
}

void NeedRoom(uint64_t bytes) {
  if (!RoomFor(bytes)) throw std::bad_alloc();
}

bool RoomForEach(uint64_t count, double each) {
  const double bytes = static_cast<double>(count) * std::max(each, 0.0);
  return bytes < 0x1p64 && RoomFor(static_cast<uint64_t>(bytes));
}

bool RoomToRead(uint64_t size, double hold) {
  return size <= kSmallRead || RoomForEach(size, hold);
}

void FitThreadsToAddressSpace() {
  if (AddressSpaceLimit() == UINT64_MAX) return;
#ifdef __GLIBC__
  ::mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) != 0) return;
  size_t stack = 0;
  if (::pthread_attr_getstacksize(&attr, &stack) == 0 && stack > kSmallStack &&
      ::pthread_attr_setstacksize(&attr, kSmallStack) == 0)
    ::pthread_setattr_default_np(&attr);
  ::pthread_attr_destroy(&attr);
#endif
}

std::optional<unsigned> ThreadsThatFit(unsigned want, uint64_t beside) {
  uint64_t left = 0;
  {
    const std::lock_guard lock(roomMutex);
    left = MeasuredRoom();
  }
  if (left < kLibraryReserve || left - kLibraryReserve < beside) return std::nullopt;
  if (AddressSpaceLimit() == UINT64_MAX) return want;
  const uint64_t stacks = (left - kLibraryReserve - beside) / DefaultStack();
  return static_cast<unsigned>(std::min<uint64_t>(want, stacks));
}

void SetMemoryRoomCap(uint64_t cap) {
  const std::lock_guard lock(roomMutex);
  roomCap = cap;
  heapAtCap = HeapNow().inUse;
  measured = false;
}

}  // namespace zv
