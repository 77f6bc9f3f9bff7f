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

// An exit's removal is over: a signal taken from here on ends the process
// at once, and one taken while it went on (its number here) ends it after.
std::atomic<bool> exitRemoved = false;
std::atomic<int> signalDuringExit = 0;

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

// Renames the folder path to a new name beside it (into aside, a buffer
// of kPathMax bytes), so that nothing more is made under its name; "" in
// aside when it cannot be.
void MoveAside(const char* path, char* aside) {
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

bool AnyMaking() {
  for (const Slot& s : slots)
    if (s.state.load() == kMaking) return true;
  return false;
}

// Removes what is registered, then what was being made once it is made
// (a system call or two, with the signals held back on its thread), however
// long that takes: once the end is under way nothing new is begun.
void RemoveAll() {
  RemoveRegistered();
  while (AnyMaking()) SleepMs();
  RemoveRegistered();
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

// A fault the system reports (not one a process sent).
bool IsFault(int sig, const siginfo_t* info) {
  return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
         info->si_code > 0;
}

// Hands a fault to what handled it before (a sanitizer reports it and ends
// the process itself), then ends the process by it: also where it would
// not come again once the handler returned (a memory error reported while
// the process runs on).
[[noreturn]] void EndByFault(int sig, siginfo_t* info, void* context) {
  const struct sigaction was = before[sig];
  ::sigaction(sig, &was, nullptr);
  if (was.sa_flags & SA_SIGINFO) {
    if (was.sa_sigaction) was.sa_sigaction(sig, info, context);
  } else if (was.sa_handler != SIG_DFL && was.sa_handler != SIG_IGN) {
    was.sa_handler(sig);
  }
  EndBy(sig);
}

// A signal taken once an exit has the end ends the process by it when the
// exit's removal is over: here, or on the exit's thread.
[[noreturn]] void EndAfterExitRemoval(int sig) {
  int none = 0;
  signalDuringExit.compare_exchange_strong(none, sig);
  if (exitRemoved.load()) EndBy(signalDuringExit.load());
  Park();
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  if (IsOwnWritePastLimit(sig, info)) return;  // the write fails instead
  int was = kGoingOn;
  if (!end.compare_exchange_strong(was, kBySignal)) {
    if (was == kBySignal) Park();  // another signal ends it
    EndAfterExitRemoval(sig);
  }
  if (IsFault(sig, info)) {
    // What takes a fault may still want to say what it was; a fault may
    // come on a thread that is making a path, which it would wait for.
    RemoveRegistered();
    EndByFault(sig, info, context);
  }
  Silence();
  RemoveAll();
  EndBy(sig);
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

// The end is the calling thread's, for an exit; what is registered goes
// with the caught signals held back on it, so that no signal cuts the
// removal short: one taken meanwhile, here or on another thread, ends the
// process by it after. Where a signal or another exit has the end already,
// the thread waits for that to end the process.
void RemoveForExit(const std::function<void()>& say) {
  const HeldBack held;
  int was = kGoingOn;
  if (!end.compare_exchange_strong(was, kByExit)) Park();
  if (say) say();
  RemoveAll();
  exitRemoved = true;
  if (const int sig = signalDuringExit.load()) EndBy(sig);
}  // one held back on this thread is taken as it is let through, and ends the process

void RemoveAtExit() { RemoveForExit({}); }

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

bool IsSlot(int slot) { return slot >= 0 && static_cast<size_t>(slot) < slots.size(); }

// A path made into a slot (or, where none is free, into a buffer of the
// caller's) and registered there.
struct Made {
  int slot = -1;              // -1 where none was free or nothing was made
  const char* path = nullptr;  // nullptr where nothing was made
};

// Makes a path and registers it in one step, with the caught signals held
// back: make(into) writes the path it makes into a buffer of kPathMax bytes
// (a free slot's, else own) and answers whether it made one. Between
// Reserve and the state that registers the path, make runs system calls
// alone (no lock another thread might hold while a signal waits for this
// one). Once the end is under way nothing is made (errno EINTR).
template <class Make>
Made MakeRegistered(bool folder, char* own, Make make) {
  const HeldBack held;
  const int slot = Reserve();
  if (Ending(slot)) {
    errno = EINTR;
    return {};
  }
  char* into = slot >= 0 ? slots[slot].path : own;
  const bool made = make(into);
  if (slot >= 0) slots[slot].state = made ? (folder ? kFolder : kFile) : kFree;
  return made ? Made{slot, into} : Made{};
}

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

TMadeTemp MakeTemp(std::string& templ, bool folder, int suffix) {
  char own[kPathMax];
  int fd = -1;
  const Made made = MakeRegistered(folder, own, [&](char* into) {
    if (templ.size() >= kPathMax) return errno = ENAMETOOLONG, false;
    std::memcpy(into, templ.c_str(), templ.size() + 1);
    if (folder) return ::mkdtemp(into) != nullptr;
    fd = ::mkostemps(into, suffix, O_CLOEXEC);
    return fd >= 0;
  });
  if (!made.path) {
    const int error = errno;
    templ.clear();
    errno = error;
    return {};
  }
  std::memcpy(templ.data(), made.path, templ.size());  // the name made, as long as the template
  return {made.slot, fd};
}

int RegisterTemp(std::string_view path, bool folder) {
  char own[kPathMax];
  return MakeRegistered(folder, own, [&](char* into) {
           if (path.empty() || path.size() >= kPathMax) return false;
           std::memcpy(into, path.data(), path.size());
           into[path.size()] = '\0';
           return true;
         }).slot;
}

void UnregisterTemp(int slot) {
  if (IsSlot(slot)) slots[slot].state = kFree;
}

// A folder is moved aside and registered under its new name in one step,
// so that a signal taken while it is emptied finds it.
void RemoveTemp(int slot, std::string_view path, bool folder) {
  if (path.empty() || path.size() >= kPathMax) {
    UnregisterTemp(slot);
    return;
  }
  char name[kPathMax];
  std::memcpy(name, path.data(), path.size());
  name[path.size()] = '\0';
  if (!folder) {
    ::unlink(name);
    UnregisterTemp(slot);
    return;
  }
  char own[kPathMax];
  const Made aside = MakeRegistered(true, own, [&](char* into) {
    MoveAside(name, into);
    return into[0] != '\0';
  });
  if (aside.slot >= 0) UnregisterTemp(slot);  // the name registered now is the new one
  EmptyFolder(aside.path ? aside.path : name);
  UnregisterTemp(slot);
  UnregisterTemp(aside.slot);
}

void RemoveTempsAndExit(int status, const std::function<void()>& say) {
  RemoveForExit(say);
  std::_Exit(status);
}

TempFolder::TempFolder(std::string_view prefix) {
  std::string made = (TempRoot() / (std::string(prefix) + "-XXXXXX")).native();
  slot_ = MakeTemp(made, true).slot;
  if (made.empty()) failure_ = std::strerror(errno);
  path_ = made;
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
