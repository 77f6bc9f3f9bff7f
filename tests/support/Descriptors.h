// For a program a test starts: descriptors 0 to 2 alone reach it, whatever
// the test's caller left open (a lock, ctest's log), so that what it can
// open under a limit and what it leaves open do not depend on the caller.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zv::test {

// In the child between fork and exec (async-signal-safe): every descriptor
// from 3 up closes at exec. Marked rather than closed, so that those the
// child still uses until then (the program to run, a pipe that reports a
// failed exec) keep working.
inline void CloseAboveStdioAtExec() {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  rlimit open{};  // a kernel without close_range: one by one
  if (::getrlimit(RLIMIT_NOFILE, &open) != 0) return;
  for (rlim_t fd = 3; fd < open.rlim_cur; ++fd) (void)::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

}  // namespace zv::test
