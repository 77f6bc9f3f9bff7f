#include "platform/TempCleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv {
namespace {

enum State : int { kFree, kFilling, kFile, kFolder };

struct Slot {
  std::atomic<int> state{kFree};
  char path[4096];
};

std::array<Slot, 16> slots;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A record of getdents64.
struct DirEntry {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

bool IsDots(const char* name) {
  return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// One pass over the folder open at fd, removing the files it lists; how
// many were removed.
int RemoveEntries(int fd) {
  alignas(8) char buf[4096];
  int removed = 0;
  ::lseek(fd, 0, SEEK_SET);
  for (long n; (n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const DirEntry*>(buf + at);
      at += e->reclen;
      removed += !IsDots(e->name) && ::unlinkat(fd, e->name, 0) == 0;
    }
  }
  return removed;
}

// A folder with its files, read with getdents64 (no allocation, no locks).
// Removing entries while reading may skip some, so it reads again until a
// pass removes nothing.
void RemoveFolder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    for (int pass = 0; pass < 64; ++pass)
      if (RemoveEntries(fd) == 0) break;
    ::close(fd);
  }
  ::rmdir(path);
}

void OnSignal(int sig) {
  const int saved = errno;
  for (Slot& s : slots) {
    const int state = s.state.load();
    if (state == kFile) ::unlink(s.path);
    if (state == kFolder) RemoveFolder(s.path);
  }
  errno = saved;
  std::raise(sig);  // the handler is reset: the signal ends the program once this returns
}

}  // namespace

void RemoveTempsOnSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (const int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  for (const int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

int RegisterTemp(std::string_view path, bool folder) {
  if (path.empty() || path.size() >= sizeof Slot::path) return -1;
  for (size_t i = 0; i < slots.size(); ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.data(), path.size());
    slots[i].path[path.size()] = '\0';
    slots[i].state.store(folder ? kFolder : kFile);
    return static_cast<int>(i);
  }
  return -1;
}

void UnregisterTemp(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < slots.size()) slots[slot].state.store(kFree);
}

TSignalsHeld::TSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : kSignals) sigaddset(&held, sig);
  ::pthread_sigmask(SIG_BLOCK, &held, &old_);
}

TSignalsHeld::~TSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace zv
