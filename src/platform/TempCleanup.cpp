#include "platform/TempCleanup.h"

#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace zv {
namespace {

enum State : int { kFree, kFile, kFolder };

struct Slot {
  State state = kFree;
  char path[4096];
};

// Never destroyed (both are trivially destructible), so that a signal taken
// while the program ends still finds them.
std::mutex registry;
std::array<Slot, 16> slots;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void Remove(const std::filesystem::path& path, bool folder) {
  std::error_code ec;
  if (folder)
    std::filesystem::remove_all(path, ec);
  else
    std::filesystem::remove(path, ec);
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
// the signal on, so no temporary path is made or released meanwhile.
void TakeSignals(sigset_t set) {
  int sig = 0;
  while (::sigwait(&set, &sig) != 0) {
  }
  registry.lock();
  for (const Slot& s : slots)
    if (s.state != kFree) Remove(s.path, s.state == kFolder);
  EndBy(sig);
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

}  // namespace

void RemoveTempsOnSignals() {
  static bool taken = false;
  if (taken) return;
  taken = true;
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
  std::thread(TakeSignals, set).detach();
}

int MakeTemp(const std::function<std::string()>& make, bool folder) {
  const std::lock_guard hold(registry);
  const std::string path = make();
  if (path.empty()) return -1;
  if (TempPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(TempPauseMs));
  return RegisterLocked(path, folder);
}

int RegisterTemp(std::string_view path, bool folder) {
  const std::lock_guard hold(registry);
  return RegisterLocked(path, folder);
}

void UnregisterTemp(int slot) {
  const std::lock_guard hold(registry);
  if (IsSlot(slot)) slots[slot].state = kFree;
}

void RemoveTemp(int slot, std::string_view path, bool folder) {
  const std::lock_guard hold(registry);
  if (!path.empty()) Remove(path, folder);
  if (IsSlot(slot)) slots[slot].state = kFree;
}

}  // namespace zv
