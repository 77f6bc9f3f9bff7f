// Holding a process at one moment, for a test that needs a signal there
// (or a look at the process) and must never race a sleep against it. The
// calls that hold are wrapped by the tests' shim (sys_shim.cpp, preloaded
// into a tool) or by a test program itself. The process is given
//   ZV_SHIM_HOLD=CALL:WHICH  the call to hold at: WHICH is a count (the Nth
//                            such call, from 1) or a name (a call on a file
//                            of that name, the last part of its path);
//                            "exit" alone holds the process as it exits;
//   ZV_SHIM_HOLD_FD=N        its end of the test's line (HoldLine).
// At that call it writes one byte to the line and waits until the test
// writes one back or closes its end. It holds once only. A call that makes
// a path holds once it has made it; any other holds before it is done.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zv::shim {

// The next definition of a wrapped call: the C library's.
template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether this call on path is the one to hold at. Reads the environment
// only, so that it may run in a signal handler.
inline bool Due(const char* call, const char* path) {
  static std::atomic<long> calls = 0;
  const char* hold = std::getenv("ZV_SHIM_HOLD");
  const size_t len = std::strlen(call);
  if (!hold || std::strncmp(hold, call, len) != 0) return false;
  if (hold[len] == '\0') return true;
  if (hold[len] != ':') return false;
  const char* which = hold + len + 1;
  char* end = nullptr;
  const long n = std::strtol(which, &end, 10);
  if (end != which && *end == '\0') return ++calls == n;
  if (!path) return false;
  std::string_view last(path);  // the last part, a trailing "/" aside
  while (last.size() > 1 && last.back() == '/') last.remove_suffix(1);
  if (const size_t slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  return last == which;
}

// Says on the line that the process is held, then waits for the test.
inline void Hold() {
  static std::atomic<bool> held = false;
  const char* fd = std::getenv("ZV_SHIM_HOLD_FD");
  if (!fd || held.exchange(true)) return;
  const int line = std::atoi(fd);
  const int saved = errno;
  const char b = 'h';
  while (::send(line, &b, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
  char go = 0;
  while (::read(line, &go, 1) < 0 && errno == EINTR) {
  }
  errno = saved;
}

inline void HoldIfDue(const char* call, const char* path) {
  if (Due(call, path)) Hold();
}

}  // namespace zv::shim

namespace zv::test {

// The test's end of the line to a process it holds (see above).
class HoldLine {
 public:
  HoldLine() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_) != 0) ends_[0] = ends_[1] = -1;
  }
  ~HoldLine() {
    for (const int fd : ends_)
      if (fd >= 0) ::close(fd);
  }
  HoldLine(const HoldLine&) = delete;
  HoldLine& operator=(const HoldLine&) = delete;

  // The environment that holds the process at "CALL:WHICH".
  std::vector<std::string> Environment(std::string_view at) const {
    return {"ZV_SHIM_HOLD=" + std::string(at), "ZV_SHIM_HOLD_FD=" + std::to_string(ends_[1])};
  }
  // In a child between fork and exec (async-signal-safe): its end reaches
  // the program it runs.
  void KeepAcrossExec() const { ::fcntl(ends_[1], F_SETFD, 0); }
  // In the test once the process is started: only the process holds its end.
  void Started() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }
  // Waits until the process is held; false when it ended (or closed its
  // end) without getting there.
  bool WaitHeld() const {
    char b = 0;
    for (;;) {
      const ssize_t n = ::read(ends_[0], &b, 1);
      if (n == 1) return true;
      if (n == 0 || errno != EINTR) return false;
    }
  }
  // Lets the held process go on.
  void Go() const {
    const char b = 'g';
    while (::send(ends_[0], &b, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
  }

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace zv::test
