#include "platform/TempCleanup.h"

#include "platform/Files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zv {
namespace {

constexpr size_t kPathMax = 4096;

enum SlotState : int { kFree, kMaking, kFile, kFolder };

struct Slot {
  std::atomic<int> state = kFree;
  char path[kPathMax];  // written only while the slot is kMaking
};
// Trivially destructible, so that a signal taken while statics are
// destroyed still finds them.
std::array<Slot, 16> slots;

// How the process ends, once it does.
enum End : int { kGoingOn, kBySignal, kByExit };
std::atomic<int> end = kGoingOn;

// Descriptors opened at the start and kept, so that a process that has used
// up its descriptors can still silence itself and remove its folders.
std::atomic<int> nullFd = -1;   // /dev/null, for stdout and stderr once a signal is taken
std::atomic<int> spareFd = -1;  // closed when a removal finds no free descriptor

sigset_t caught;               // the signals taken
struct sigaction before[NSIG];  // what each of them did before; written before any is taken

constexpr int kPasses = 4000;  // over a folder that others still fill
constexpr int kDepth = 16;     // of folders within a folder
// How long a signal waits for a path that another thread is making: one in
// a call that does not return (a file system that hangs) is passed over.
constexpr long kMakingWaitMs = 500;

// Every signal whose default action ends the process, SIGKILL aside.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};

template <class F>
void ForEachEndingSignal(F f) {
  for (const int sig : kEnding) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);  // the real-time signals
}

void SleepMs() {
  const timespec ms{0, 1'000'000};
  ::nanosleep(&ms, nullptr);
}

[[noreturn]] void Park() {
  for (;;) ::pause();
}

// --- Removal, with system calls only: it runs in a signal handler and at
// exit, with memory or descriptors used up.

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
// nothing more is made under its name; "" in aside when it cannot be.
void MoveAside(const char* path, char (&aside)[kPathMax]) {
  constexpr char kGone[] = ".gone-XXXXXX";
  const size_t len = std::strlen(path);
  aside[0] = '\0';
  if (len + sizeof kGone > kPathMax) return;
  std::memcpy(aside, path, len);
  std::memcpy(aside + len, kGone, sizeof kGone);
  if (!::mkdtemp(aside)) {
    aside[0] = '\0';
  } else if (::rename(path, aside) != 0) {  // over the empty folder just made
    ::rmdir(aside);
    aside[0] = '\0';
  }
}

// Empties and removes the folder path, even while other threads make,
// rename and delete files in it.
void EmptyFolder(const char* path) {
  char at[kPathMax];
  const size_t len = std::strlen(path);
  if (len >= kPathMax) return;
  std::memcpy(at, path, len + 1);
  for (int pass = 0; pass < kPasses && !RemovePass(at, len, 0); ++pass) ::sched_yield();
}

void RemoveFolder(const char* path) {
  char gone[kPathMax];
  MoveAside(path, gone);
  EmptyFolder(gone[0] ? gone : path);
}

void Remove(const char* path, bool folder) {
  if (folder)
    RemoveFolder(path);
  else
    ::unlink(path);
}

void RemoveRegistered() {
  for (Slot& s : slots) {
    int state = s.state.load();
    if (state != kFile && state != kFolder) continue;
    Remove(s.path, state == kFolder);
    s.state.compare_exchange_strong(state, kFree);
  }
}

// A signal waits for the paths other threads are making.
void WaitForMakers() {
  for (long waited = 0; waited < kMakingWaitMs; ++waited) {
    bool making = false;
    for (const Slot& s : slots) making = making || s.state.load() == kMaking;
    if (!making) return;
    SleepMs();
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

// Points stdout and stderr at /dev/null, so the process says nothing more.
void Silence() {
  const int null = nullFd.load();
  if (null < 0) return;
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
}

// Ends the process by sig, as if it had never been caught.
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

// A write past the file-size limit raises SIGXFSZ as if the process had
// sent it to itself.
bool IsOwnWritePastLimit(int sig, const siginfo_t* info) {
  return sig == SIGXFSZ && info && info->si_code == SI_USER && info->si_pid == ::getpid();
}

// A fault of an instruction, which comes again when the handler returns.
bool IsFault(int sig, const siginfo_t* info) {
  return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
         info->si_code > 0;
}

void OnSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  if (IsOwnWritePastLimit(sig, info)) return;  // the write fails instead
  int was = kGoingOn;
  if (!end.compare_exchange_strong(was, kBySignal) && was == kBySignal) Park();  // another ends it
  const bool fault = IsFault(sig, info);
  if (!fault) Silence();  // what takes a fault may still want to say what it was
  WaitForMakers();
  RemoveRegistered();
  if (fault) {
    ::sigaction(sig, &before[sig], nullptr);
    errno = saved;
    return;
  }
  EndBy(sig);
}

// The end is the calling thread's, for an exit; where a signal or another
// exit has it already, the thread waits for that to end the process.
void ClaimEndForExit() {
  int was = kGoingOn;
  if (!end.compare_exchange_strong(was, kByExit)) Park();
}

void RemoveAtExit() {
  ClaimEndForExit();
  RemoveRegistered();
}

// Holds the caught signals back on this thread while it lives.
class HeldBack {
 public:
  HeldBack() { ::pthread_sigmask(SIG_BLOCK, &caught, &old_); }
  ~HeldBack() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldBack(const HeldBack&) = delete;
  HeldBack& operator=(const HeldBack&) = delete;

 private:
  sigset_t old_;
};

// A free slot, now being made; -1 when none is free.
int Reserve() {
  for (size_t i = 0; i < slots.size(); ++i) {
    int free = kFree;
    if (slots[i].state.compare_exchange_strong(free, kMaking)) return static_cast<int>(i);
  }
  return -1;
}

// Once the end is under way nothing new is made: a thread that tries waits
// for a signal's end, or (at exit) is refused.
bool Ending(int slot) {
  const int now = end.load();
  if (now == kGoingOn) return false;
  if (slot >= 0) slots[slot].state = kFree;
  if (now == kBySignal) Park();
  return true;
}

// Registers path in a slot being made; the slot is freed when the path
// cannot be registered.
int Publish(int slot, std::string_view path, bool folder) {
  if (slot < 0) return -1;
  if (path.empty() || path.size() >= kPathMax) {
    slots[slot].state = kFree;
    return -1;
  }
  std::memcpy(slots[slot].path, path.data(), path.size());
  slots[slot].path[path.size()] = '\0';
  slots[slot].state = folder ? kFolder : kFile;
  return slot;
}

bool IsSlot(int slot) { return slot >= 0 && static_cast<size_t>(slot) < slots.size(); }

}  // namespace

void RemoveTempsOnSignals() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  nullFd = OpenNull();
  spareFd = OpenNull();
  sigemptyset(&caught);
  ForEachEndingSignal([](int sig) {
    if (::sigaction(sig, nullptr, &before[sig]) == 0 && before[sig].sa_handler != SIG_IGN)
      sigaddset(&caught, sig);
  });
  struct sigaction act {};
  act.sa_sigaction = OnSignal;
  act.sa_mask = caught;  // no second one on the same thread meanwhile
  act.sa_flags = SA_SIGINFO | SA_RESTART;
  ForEachEndingSignal([&](int sig) {
    if (sigismember(&caught, sig) == 1) ::sigaction(sig, &act, nullptr);
  });
  std::atexit(RemoveAtExit);
}

int MakeTemp(const std::function<std::string()>& make, bool folder) {
  const HeldBack held;
  const int slot = Reserve();
  if (Ending(slot)) return -1;
  std::string path;
  try {
    path = make();
  } catch (...) {  // nothing was made: the slot is free again
    Publish(slot, {}, folder);
    throw;
  }
  return Publish(slot, path, folder);
}

int RegisterTemp(std::string_view path, bool folder) {
  const HeldBack held;
  const int slot = Reserve();
  if (Ending(slot)) return -1;
  return Publish(slot, path, folder);
}

void UnregisterTemp(int slot) {
  if (IsSlot(slot)) slots[slot].state = kFree;
}

// A folder is moved aside and registered under its new name in one step,
// so that a signal taken while it is emptied finds it.
void RemoveTemp(int slot, std::string_view path, bool folder) {
  const std::string name(path);
  if (!folder || name.empty() || name.size() >= kPathMax) {
    if (!name.empty()) ::unlink(name.c_str());
    UnregisterTemp(slot);
    return;
  }
  char gone[kPathMax] = "";
  const int aside = MakeTemp(
      [&] {
        MoveAside(name.c_str(), gone);
        return std::string(gone);
      },
      true);
  if (aside >= 0) UnregisterTemp(slot);  // the name registered now is the new one
  EmptyFolder(gone[0] ? gone : name.c_str());
  UnregisterTemp(slot);
  UnregisterTemp(aside);
}

void RemoveTempsAndExit(int status, const std::function<void()>& say) {
  ClaimEndForExit();
  if (say) say();
  RemoveRegistered();
  std::_Exit(status);
}

TempFolder::TempFolder(std::string_view prefix) {
  slot_ = MakeTemp(
      [&] {
        path_ = MakeTempFolder(std::string(prefix) + "-");
        if (path_.empty()) failure_ = std::strerror(errno);
        return path_.native();
      },
      true);
}

TempFolder::~TempFolder() {
  if (!path_.empty()) RemoveTemp(slot_, path_.native(), true);
}

std::u16string TempFolder::folder() const {
  return path_.empty() ? std::u16string() : FromPath(path_) + u"/";
}

RuntimeFolder::RuntimeFolder(std::string_view prefix) {
  if (HasUsableRuntimeFolder()) return;
  const TempFolder& made = folder_.emplace(prefix);
  if (!made.path().empty()) ::setenv("XDG_RUNTIME_DIR", made.path().c_str(), 1);
}

}  // namespace zv
