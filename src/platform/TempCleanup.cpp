#include "platform/TempCleanup.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zv {
namespace {

enum State : int { kFree, kFile, kFolder };

constexpr size_t kPathMax = 4096;

struct Slot {
  State state = kFree;
  char path[kPathMax];
};

// Never destroyed, so that a signal taken or an exit made while statics are
// destroyed still finds them.
std::recursive_timed_mutex& Registry() {
  static auto* const registry = new std::recursive_timed_mutex;
  return *registry;
}
std::array<Slot, 16> slots;  // trivially destructible

// The signals that end a tool. SIGPIPE is thread-directed (it goes to the
// thread whose write found the pipe closed), so it is caught where it
// happens and handed to the thread that takes the others.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kPasses = 4000;  // over a folder that others still fill
constexpr int kDepth = 16;     // of folders within a folder
// How long a signal waits for the registry before it is acted on anyway, so
// that no call without a time bound (a file system that hangs) keeps a
// signal from ending the tool.
constexpr auto kLockWait = std::chrono::milliseconds(500);

std::atomic<bool> ending = false;  // a signal is being taken
// Descriptors opened at the start and kept, so that a tool that has used
// up its descriptors can still silence itself and remove its folders.
std::atomic<int> nullFd = -1;   // /dev/null, for stdout and stderr after a signal
std::atomic<int> spareFd = -1;  // closed when a removal finds no free descriptor

// The thread that takes the signals, and how far it is.
enum Taker : int { kNoTaker, kTaking, kParked };
std::atomic<int> taker = kNoTaker;
pthread_t takerThread;
std::atomic<bool> stopTaking = false;  // the exit asks the taker to stop
sigset_t takenSet;                     // what the taker waits for, wakeSignal aside
int wakeSignal = 0;                    // a real-time signal with which the exit stops it
int freezeSignal = 0;                  // one with which the taker stops the other threads
bool freezeCaught = false;             // its handler is in place
std::atomic<bool> freezing = false;    // FreezeOthers sends it
std::atomic<int> frozen = 0;           // threads stopped by it
// How long the taker waits for the other threads to stop: one in a call
// that does not return (a file system that hangs) is passed over.
constexpr long kFreezeWaitMs = 300;

// --- Removal, with system calls only: it runs on the taker, at exit and in
// a signal handler, with memory or descriptors used up.

// Frees a kept descriptor, the spare first; false when none is left.
bool FreeDescriptor() {
  for (std::atomic<int>* kept : {&spareFd, &nullFd}) {
    const int fd = kept->exchange(-1);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

int OpenFolder(const char* path) {
  for (;;) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || !FreeDescriptor()) return fd;
  }
}

struct DirEntry64 {
  ino64_t ino;
  off64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[];
};

bool IsDots(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

// Calls f with the name of each entry of the folder open at fd, "." and
// ".." left out, through a buffer on the stack.
template <class F>
void ForEachName(int fd, F f) {
  alignas(8) char buf[4096];
  for (long n; (n = ::syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const DirEntry64*>(buf + at);
      at += e->reclen;
      if (!IsDots(e->name)) f(e->name);
    }
  }
}

// One pass over path (a buffer of kPathMax bytes, len of them used): its
// files are removed, then one folder in it (also by path, so that a single
// descriptor is open at a time), then the folder itself. Whether path is
// gone; what cannot be removed now is left for the next pass.
bool RemovePass(char* path, size_t len, int depth) {
  const int fd = OpenFolder(path);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    if (errno == ENOTDIR || errno == ELOOP) return ::unlink(path) == 0 || errno == ENOENT;
    return ::rmdir(path) == 0 || errno == ENOENT;  // an empty folder needs no descriptor
  }
  char sub[256] = "";
  ForEachName(fd, [&](const char* name) {
    if (::unlinkat(fd, name, 0) == 0 || errno == ENOENT) return;
    const size_t nameLen = std::strlen(name);
    if ((errno == EISDIR || errno == EPERM) && !sub[0] && nameLen < sizeof sub)
      std::memcpy(sub, name, nameLen + 1);
  });
  ::close(fd);
  if (!sub[0]) return ::rmdir(path) == 0 || errno == ENOENT;
  const size_t subLen = std::strlen(sub);
  if (depth < kDepth && len + 1 + subLen < kPathMax) {
    path[len] = '/';
    std::memcpy(path + len + 1, sub, subLen + 1);
    RemovePass(path, len + 1 + subLen, depth + 1);
    path[len] = '\0';
  }
  return false;  // the next pass looks again
}

// Renames the folder path to a new name beside it (into aside), so that
// nothing more is made under its name; false when it cannot be.
bool MoveAside(const char* path, char (&aside)[kPathMax]) {
  constexpr char kGone[] = ".gone-XXXXXX";
  const size_t len = std::strlen(path);
  if (len + sizeof kGone > kPathMax) return false;
  std::memcpy(aside, path, len);
  std::memcpy(aside + len, kGone, sizeof kGone);
  if (!::mkdtemp(aside)) return false;
  if (::rename(path, aside) == 0) return true;  // over the empty folder just made
  ::rmdir(aside);
  return false;
}

// Removes a folder even while other threads make, rename and delete files
// in it.
void RemoveFolder(const char* path) {
  char gone[kPathMax];
  if (!MoveAside(path, gone)) {
    const size_t len = std::strlen(path);
    if (len >= kPathMax) return;
    std::memcpy(gone, path, len + 1);
  }
  for (int pass = 0; pass < kPasses && !RemovePass(gone, std::strlen(gone), 0); ++pass)
    ::sched_yield();
}

void Remove(const char* path, bool folder) {
  if (folder)
    RemoveFolder(path);
  else
    ::unlink(path);
}

// Under the registry lock, or where it cannot be had.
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

// Points stdout and stderr at /dev/null, so the tool says nothing more.
void Silence() {
  const int null = nullFd.load();
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
}

// Ends the program by sig, as if it had never been held back or caught.
[[noreturn]] void EndBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(sig, &dfl, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  std::_Exit(128 + sig);  // not reached
}

[[noreturn]] void Park() {
  for (;;) ::pause();
}

// A thread stopped for good, where it is, by FreezeOthers (the signal sent
// by anyone else is passed over).
void Freeze(int) {
  if (!freezing) return;
  frozen.fetch_add(1);
  Park();
}

// Stops every other thread of the process where it is, so that none makes,
// renames or writes anything once the removal has begun: no thread of Qt's
// finds its runtime folder gone and makes another. Waits kFreezeWaitMs at
// most for them.
void FreezeOthers() {
  if (!freezeCaught) return;
  const int fd = OpenFolder("/proc/self/task");
  if (fd < 0) return;
  const pid_t pid = ::getpid(), self = static_cast<pid_t>(::syscall(SYS_gettid));
  int asked = 0;
  freezing = true;
  ForEachName(fd, [&](const char* name) {
    pid_t tid = 0;
    for (const char* c = name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
    if (tid > 0 && tid != self && ::syscall(SYS_tgkill, pid, tid, freezeSignal) == 0) ++asked;
  });
  ::close(fd);
  for (long waited = 0; frozen.load() < asked && waited < kFreezeWaitMs; ++waited) {
    const timespec ms{0, 1'000'000};
    ::nanosleep(&ms, nullptr);
  }
}

// Stops the other threads, says nothing more (what fails from then on is
// the removal's doing), removes what is registered and ends by sig.
[[noreturn]] void RemoveAndEndBy(int sig) {
  ending = true;
  FreezeOthers();
  Silence();
  RemoveRegistered();
  EndBy(sig);
}

// Acts on a signal taken by the taker: the registry stays locked from here
// on, so no temporary path is made or released meanwhile and a thread that
// exits waits for the end by the signal. Where the lock is not had within
// kLockWait, it is acted on all the same.
[[noreturn]] void EndBySignal(int sig) {
  ending = true;
  [[maybe_unused]] const bool held = Registry().try_lock_for(kLockWait);
  RemoveAndEndBy(sig);
}

void* TakeSignals(void*) {
  sigset_t wait = takenSet;
  sigaddset(&wait, wakeSignal);
  ::pthread_sigmask(SIG_BLOCK, &wait, nullptr);  // SIGPIPE is blocked here alone
  for (;;) {
    int sig = 0;
    if (::sigwait(&wait, &sig) != 0) continue;
    if (sig != wakeSignal) EndBySignal(sig);
    if (stopTaking) {
      taker = kParked;
      Park();
    }
  }
}

// SIGPIPE, on the thread whose write found the pipe closed: nothing more is
// said, and the taker ends the tool by it.
void HandOnPipe(int) {
  const int saved = errno;
  ending = true;
  Silence();
  ::pthread_kill(takerThread, SIGPIPE);
  errno = saved;
}


void Catch(int sig, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  for (const int s : kSignals) sigaddset(&act.sa_mask, s);
  ::sigaction(sig, &act, nullptr);
}

// The taker on a small stack: it only removes files. It starts with
// SIGPIPE held back, so that one handed to it never finds it catching.
bool StartTaker() {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  ::pthread_attr_setstacksize(&attr, size_t(1) << 20);
  ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
  taker = kTaking;
  const bool started = ::pthread_create(&takerThread, &attr, TakeSignals, nullptr) == 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::pthread_attr_destroy(&attr);
  if (!started) taker = kNoTaker;
  return started;
}

// From here on no signal is taken: the taker is parked once it has taken
// what came before, and a signal that came meanwhile ends the process here.
// A signal being taken ends it too, so this then never returns. Called with
// the registry locked.
void StopTakingSignals() {
  if (taker.load() == kNoTaker) return;
  if (taker.load() == kTaking) {
    stopTaking = true;
    ::pthread_kill(takerThread, wakeSignal);
    while (taker.load() != kParked) {
      if (ending) Park();
      const timespec ms{0, 1'000'000};
      ::nanosleep(&ms, nullptr);
    }
  }
  const timespec now{0, 0};
  sigset_t pending = takenSet;
  sigdelset(&pending, SIGPIPE);
  if (const int sig = ::sigtimedwait(&pending, nullptr, &now); sig > 0) RemoveAndEndBy(sig);
}

// At exit: waits for a signal being taken, removes what is left and keeps
// the lock, so that none is taken from here on.
void HoldAtExit() {
  Registry().lock();
  StopTakingSignals();
  RemoveRegistered();
}

int PauseFromEnvironment() {
  const char* v = std::getenv("ZV_TEST_TEMP_PAUSE_MS");
  int ms = 0;
  if (v) std::from_chars(v, v + std::strlen(v), ms);
  return ms;
}

int RegisterLocked(std::string_view path, bool folder) {
  if (path.empty() || path.size() >= kPathMax) return -1;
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

// The lock is kept to the end, so that one thread only says why.
[[noreturn]] void OnTerminate() {
  Registry().lock();
  if (outOfMemory && IsOutOfMemory(std::current_exception())) RemoveTempsAndExit(outOfMemory());
  StopTakingSignals();
  RemoveRegistered();
  if (terminateBefore) terminateBefore();
  std::abort();
}

void (*drawingFailure)(std::exception_ptr) = nullptr;

}  // namespace

bool IsOutOfMemory(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

void RemoveTempsOnSignals() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  std::atexit(HoldAtExit);
  nullFd = OpenNull();
  spareFd = OpenNull();
  wakeSignal = SIGRTMAX - 2;
  freezeSignal = SIGRTMAX - 3;
  sigemptyset(&takenSet);
  for (const int sig : kSignals) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&takenSet, sig);
  }
  TempPauseMs = PauseFromEnvironment();
  if (sigisemptyset(&takenSet)) return;  // all ignored: nothing to take
  // Every thread started from here on inherits the mask. SIGPIPE stays
  // open: it is caught on the thread it comes to.
  sigset_t held = takenSet;
  sigdelset(&held, SIGPIPE);
  sigaddset(&held, wakeSignal);
  ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
  Catch(freezeSignal, Freeze);
  freezeCaught = true;
  if (StartTaker()) {
    if (sigismember(&takenSet, SIGPIPE)) Catch(SIGPIPE, HandOnPipe);
    return;
  }
  // No thread can be had (a process limit, no memory for a stack): each
  // signal is acted on in a handler instead, without the registry lock, as
  // well as that can be done.
  for (const int sig : kSignals)
    if (sigismember(&takenSet, sig)) Catch(sig, RemoveAndEndBy);
  ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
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
  if (!path.empty() && path.size() < kPathMax) Remove(std::string(path).c_str(), folder);
  if (IsSlot(slot)) slots[slot].state = kFree;
}

bool UnlessEnding(const std::function<bool()>& put) {
  {
    const std::lock_guard hold(Registry());
    if (!ending) return put();
  }
  Park();  // the signal's thread ends the process
}

void RemoveTempsAndExit(int status) {
  Registry().lock();
  StopTakingSignals();
  RemoveRegistered();
  std::_Exit(status);
}

void ExitOnTerminate(int (*onOutOfMemory)()) {
  outOfMemory = onOutOfMemory;
  static const std::terminate_handler before = std::set_terminate(OnTerminate);
  terminateBefore = before;
}

void SetDrawingFailureHandler(void (*handler)(std::exception_ptr)) { drawingFailure = handler; }

void DrawingFailed(const std::exception_ptr& failure) noexcept {
  if (drawingFailure) drawingFailure(failure);
}

}  // namespace zv
