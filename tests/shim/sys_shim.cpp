// A library the tool tests preload into the tools built without
// sanitizers, to make the system behave as it does now and then:
//   ZV_SHIM_FAIL_OPEN=NAME  an open for reading of a file named NAME (its
//                           last path component) fails with ENOENT, as when
//                           the file goes from its folder after a check;
//   ZV_SHIM_SLOW_RENAME_MS=N  each rename waits N milliseconds first, so
//                           that a signal comes while a written file is not
//                           yet in place.
// Nothing else changes. Only the tests load it; the tools know nothing of it.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool Refused(const char* path, int flags) {
  const char* name = std::getenv("ZV_SHIM_FAIL_OPEN");
  if (!name || !*name || !path || (flags & O_ACCMODE) != O_RDONLY) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  if (Refused(path, flags)) return errno = ENOENT, -1;
  return Next<int (*)(int, const char*, int, ...)>("openat64")(dir, path, flags, mode);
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
  if (const char* ms = std::getenv("ZV_SHIM_SLOW_RENAME_MS")) {
    const long n = std::strtol(ms, nullptr, 10);
    const timespec wait{n / 1000, (n % 1000) * 1'000'000};
    ::nanosleep(&wait, nullptr);
  }
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"
