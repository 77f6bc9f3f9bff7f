#include "platform/MemoryRoom.h"

#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zv {

namespace {

// The size of the process's mappings in bytes (the first field of
// /proc/self/statm, in pages); read without allocating, so that it can be
// asked when memory is short.
uint64_t MappedBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  ssize_t n;
  do n = ::read(fd, text, sizeof text);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  uint64_t pages = 0;
  if (n <= 0 || std::from_chars(text, text + n, pages).ec != std::errc()) return 0;
  return pages * static_cast<uint64_t>(::sysconf(_SC_PAGE_SIZE));
}

}  // namespace

uint64_t AddressSpaceLimit() {
  struct rlimit r {};
  if (::getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return r.rlim_cur;
}

uint64_t AddressSpaceLeft() {
  const uint64_t limit = AddressSpaceLimit();
  if (limit == UINT64_MAX) return limit;
  const uint64_t mapped = MappedBytes();
  return limit > mapped ? limit - mapped : 0;
}

namespace {

std::mutex roomMutex;
uint64_t room = 0;   // as last measured
uint64_t spent = 0;  // asked for since
bool measured = false;
uint64_t roomCap = UINT64_MAX;  // the test seam's pool
uint64_t capSpent = 0;          // taken from it

}  // namespace

bool RoomFor(uint64_t bytes) {
  const std::lock_guard lock(roomMutex);
  const auto fits = [&] {
    return room >= kLibraryReserve && spent <= room - kLibraryReserve &&
           bytes <= room - kLibraryReserve - spent;
  };
  if (!measured || spent + bytes >= room / 16 || !fits()) {
    room = std::min(AvailableMemory(), roomCap - std::min(roomCap, capSpent));
    spent = 0;
    measured = true;
  }
  if (!fits()) return false;
  spent += bytes;
  if (roomCap != UINT64_MAX) capSpent += bytes;
  return true;
}

void NeedRoom(uint64_t bytes) {
  if (!RoomFor(bytes)) throw std::bad_alloc();
}

void SetMemoryRoomCap(uint64_t cap) {
  const std::lock_guard lock(roomMutex);
  roomCap = cap;
  capSpent = 0;
  measured = false;
}

}  // namespace zv
