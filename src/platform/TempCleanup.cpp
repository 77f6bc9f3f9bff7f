#include "platform/TempCleanup.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace zv {
namespace {

enum State : int { kFree, kFile, kFolder };

struct Slot {
  State state = kFree;
  char path[4096];
};

// Never destroyed, so that a signal taken or an exit made while statics are
// destroyed still finds them.
std::recursive_mutex& Registry() {
  static auto* const registry = new std::recursive_mutex;
  return *registry;
}
std::array<Slot, 16> slots;  // trivially destructible

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<bool> ending = false;  // a signal is being taken
constexpr int kPasses = 4000;  // over a folder that others still fill
constexpr int kDepth = 32;     // of folders within a folder

// Removes what the open folder fd holds, folders in it too; closes fd.
// What cannot be removed is left for the next pass.
void EmptyFolder(int fd, int depth) {
  DIR* const dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (::unlinkat(fd, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    if (depth < kDepth)
      EmptyFolder(sub, depth + 1);
    else
      ::close(sub);
    ::unlinkat(fd, name, AT_REMOVEDIR);
  }
  ::closedir(dir);
}

// One pass over path; whether it is gone.
bool RemovePass(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return ::unlink(path) == 0 || errno == ENOENT;
  EmptyFolder(fd, 0);
  return ::rmdir(path) == 0 || errno == ENOENT;
}

// Renames the folder path to a new name beside it (into aside), so that
// nothing more is made under its name; false when it cannot be.
template <size_t N>
bool MoveAside(const char* path, char (&aside)[N]) {
  const int n = std::snprintf(aside, N, "%s.gone-XXXXXX", path);
  if (n < 0 || static_cast<size_t>(n) >= N || !::mkdtemp(aside)) return false;
  if (::rename(path, aside) == 0) return true;  // over the empty folder just made
  ::rmdir(aside);
  return false;
}

// Removes a folder even while other threads make, rename and delete files
// in it; throws nothing.
void RemoveFolder(const char* path) {
  char aside[sizeof Slot::path + 16];
  const char* gone = MoveAside(path, aside) ? aside : path;
  for (int pass = 0; pass < kPasses && !RemovePass(gone); ++pass) ::sched_yield();
}

void Remove(const char* path, bool folder) {
  if (folder)
    RemoveFolder(path);
  else
    ::unlink(path);
}

// Under the registry lock.
void RemoveRegistered() {
  for (Slot& s : slots) {
    if (s.state != kFree) Remove(s.path, s.state == kFolder);
    s.state = kFree;
  }
}

// /dev/null, open above the standard descriptors; -1 when it cannot be.
int OpenNull() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int above = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return above;
}

// Points stdout and stderr at null (or a /dev/null opened now).
void Silence(int null) {
  if (null < 0) null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
}

// Ends the program by sig, as if it had never been held back.
[[noreturn]] void EndBy(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::pthread_kill(::pthread_self(), sig);
  std::_Exit(128 + sig);  // not reached
}

// The one thread that takes the signals. The registry stays locked from
// the signal on, so no temporary path is made or released meanwhile and a
// thread that exits waits for the end by the signal. Once it has the lock
// the tool says nothing more: what fails from then on is the removal's doing.
void TakeSignals(sigset_t set, int null) {
  int sig = 0;
  while (::sigwait(&set, &sig) != 0) {
  }
  ending = true;
  Registry().lock();
  Silence(null);
  RemoveRegistered();
  EndBy(sig);
}

// At exit: waits for a signal being taken, removes what is left and keeps
// the lock, so that none is taken from here on.
void HoldAtExit() {
  Registry().lock();
  RemoveRegistered();
}

int PauseFromEnvironment() {
  const char* v = std::getenv("ZV_TEST_TEMP_PAUSE_MS");
  int ms = 0;
  if (v) std::from_chars(v, v + std::strlen(v), ms);
  return ms;
}

int RegisterLocked(std::string_view path, bool folder) {
  if (path.empty() || path.size() >= sizeof Slot::path) return -1;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].state != kFree) continue;
    std::memcpy(slots[i].path, path.data(), path.size());
    slots[i].path[path.size()] = '\0';
    slots[i].state = folder ? kFolder : kFile;
    return static_cast<int>(i);
  }
  return -1;
}

bool IsSlot(int slot) { return slot >= 0 && static_cast<size_t>(slot) < slots.size(); }

int (*outOfMemory)() = nullptr;
std::terminate_handler terminateBefore = nullptr;

bool IsOutOfMemory(const std::exception_ptr& e) {
  if (!e) return false;
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The lock is kept to the end, so that one thread only says why.
[[noreturn]] void OnTerminate() {
  Registry().lock();
  if (outOfMemory && IsOutOfMemory(std::current_exception())) RemoveTempsAndExit(outOfMemory());
  RemoveRegistered();
  if (terminateBefore) terminateBefore();
  std::abort();
}

}  // namespace

void RemoveTempsOnSignals() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  std::atexit(HoldAtExit);
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kSignals) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&set, sig);
  }
  TempPauseMs = PauseFromEnvironment();
  if (sigisemptyset(&set)) return;  // all three ignored: nothing to take
  // Every thread started from here on inherits the mask.
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(TakeSignals, set, OpenNull()).detach();
}

TTempsHeld::TTempsHeld() { Registry().lock(); }
TTempsHeld::~TTempsHeld() { Registry().unlock(); }

int MakeTemp(const std::function<std::string()>& make, bool folder) {
  const std::lock_guard hold(Registry());
  const std::string path = make();
  if (path.empty()) return -1;
  if (TempPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(TempPauseMs));
  return RegisterLocked(path, folder);
}

int RegisterTemp(std::string_view path, bool folder) {
  const std::lock_guard hold(Registry());
  return RegisterLocked(path, folder);
}

void UnregisterTemp(int slot) {
  const std::lock_guard hold(Registry());
  if (IsSlot(slot)) slots[slot].state = kFree;
}

void RemoveTemp(int slot, std::string_view path, bool folder) {
  const std::lock_guard hold(Registry());
  if (!path.empty() && path.size() < sizeof Slot::path) Remove(std::string(path).c_str(), folder);
  if (IsSlot(slot)) slots[slot].state = kFree;
}

bool UnlessEnding(const std::function<bool()>& put) {
  {
    const std::lock_guard hold(Registry());
    if (!ending) return put();
  }
  for (;;) ::pause();  // the signal's thread ends the process
}

void RemoveTempsAndExit(int status) {
  Registry().lock();
  RemoveRegistered();
  std::_Exit(status);
}

void ExitOnTerminate(int (*onOutOfMemory)()) {
  outOfMemory = onOutOfMemory;
  static const std::terminate_handler before = std::set_terminate(OnTerminate);
  terminateBefore = before;
}

}  // namespace zv
