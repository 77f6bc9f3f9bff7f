// A library the tool tests preload into the tools built without
// sanitizers, to make the system behave as it does now and then, or to
// hold the tool at one moment:
//   ZV_SHIM_FAIL_OPEN=NAME  an open for reading of a file named NAME (its
//                           last path component) fails with ENOENT, as when
//                           the file goes from its folder after a check;
//   ZV_SHIM_LATE_THREADS=NAME  every thread the tool starts runs only once
//                           the tool has opened a file named NAME, as on a
//                           machine where a new thread waits long for a
//                           processor;
//   ZV_SHIM_HOLD=...        the tool waits for the test at a call (Hold.h):
//                           create (an open that makes a file), mkdir,
//                           rename, remove, unlinkat, mkdtemp or exit.
// Nothing else changes. Only the tests load it, also into the tools built
// with AddressSanitizer; the tools know nothing of it.
#include "Hold.h"

#include <fcntl.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using zv::shim::HoldIfDue;
using zv::shim::Next;

bool Named(const char* path, const char* variable) {
  const char* name = std::getenv(variable);
  if (!name || !*name || !path) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

// The threads started late wait here until the file is opened.
struct Late {
  std::mutex mutex;
  std::condition_variable opened;
  bool go = false;
};
Late late;

struct ThreadStart {
  void* (*start)(void*);
  void* arg;
};

void* StartLate(void* p) {
  const ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  {
    std::unique_lock lock(late.mutex);
    late.opened.wait(lock, [] { return late.go; });
  }
  return start.start(start.arg);
}

// Whether this open is refused; one of the file threads wait for lets them go.
bool Refused(const char* path, int flags) {
  if (Named(path, "ZV_SHIM_LATE_THREADS")) {
    const std::lock_guard lock(late.mutex);
    late.go = true;
    late.opened.notify_all();
  }
  return (flags & O_ACCMODE) == O_RDONLY && Named(path, "ZV_SHIM_FAIL_OPEN");
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// An open answered fd: one that made a file may be held at.
int Opened(int fd, const char* path, int flags) {
  if (fd >= 0 && (flags & O_CREAT)) HoldIfDue("create", path);
  return fd;
}

// The process holds as it exits, its memory still its own.
__attribute__((destructor)) void HoldAtExit() { HoldIfDue("exit", nullptr); }

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Opened(Next<int (*)(const char*, int, ...)>("open")(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Opened(Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode), path, flags);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Opened(Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode), path, flags);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Opened(Next<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode), path, flags);
}

int __open_2(const char* path, int flags) {
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(const char*, int)>("__open_2")(path, flags);
}

int __open64_2(const char* path, int flags) {
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(const char*, int)>("__open64_2")(path, flags);
}

int rename(const char* from, const char* to) {
  HoldIfDue("rename", to);
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int remove(const char* path) {
  HoldIfDue("remove", path);
  return Next<int (*)(const char*)>("remove")(path);
}

int unlinkat(int dir, const char* path, int flags) {
  HoldIfDue("unlinkat", path);
  return Next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  const auto create = Next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  if (!std::getenv("ZV_SHIM_LATE_THREADS")) return create(thread, attr, start, arg);
  auto late = std::make_unique<ThreadStart>(ThreadStart{start, arg});
  const int answer = create(thread, attr, StartLate, late.get());
  if (answer == 0) late.release();  // the thread's own now
  return answer;
}

int mkdir(const char* path, mode_t mode) {
  const int made = Next<int (*)(const char*, mode_t)>("mkdir")(path, mode);
  if (made == 0) HoldIfDue("mkdir", path);
  return made;
}

char* mkdtemp(char* path) {
  char* made = Next<char* (*)(char*)>("mkdtemp")(path);
  if (made) HoldIfDue("mkdtemp", made);
  return made;
}

}  // extern "C"
