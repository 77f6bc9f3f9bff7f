#include "common/ToolRun.h"

#include "platform/Files.h"
#include "platform/MemoryRoom.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zv::tools {

namespace {

const char* toolName = "zv";

// What the tool is doing, for a failure that ends it on any thread.
std::mutex doingLock;
std::string doing = "starting";
std::atomic<int> doingStatus = 1;  // read without the lock on a failing thread

// A TMPDIR that names no folder the tool may make files in is left out, so
// that the tool, Qt and the C library all use /tmp.
void UseUsableTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && TempRoot() != tmp) ::unsetenv("TMPDIR");
}

// A tool may open as many files as the system lets it.
void RaiseFileLimit() {
  struct rlimit r {};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

// Under an address-space limit, each thread that allocates would reserve a
// heap of its own (64 MiB of address space each) and a stack the size of
// the stack limit, most of it never used: the threads share one heap and
// get stacks of a few megabytes instead, so that the limit goes to what
// the tool holds. Set before any thread starts.
void FitAddressSpace() {
  if (AddressSpaceLimit() == UINT64_MAX) return;
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
  constexpr size_t kStack = size_t(2) << 20;
  pthread_attr_t attr;
  if (::pthread_getattr_default_np(&attr) != 0) return;
  size_t stack = 0;
  if (::pthread_attr_getstacksize(&attr, &stack) == 0 && stack > kStack &&
      ::pthread_attr_setstacksize(&attr, kStack) == 0)
    ::pthread_setattr_default_np(&attr);
  ::pthread_attr_destroy(&attr);
#endif
}

// Said from the terminate handler: the lock may be held by the thread that
// failed, so it is only tried.
void SayOutOfMemory() {
  std::unique_lock hold(doingLock, std::try_to_lock);
  std::fprintf(stderr, "%s: out of memory while %s\n", toolName,
               hold.owns_lock() ? doing.c_str() : "working");
}

// A failure found while drawing ends the tool where it is found.
[[noreturn]] void EndOnDrawingFailure(std::exception_ptr failure) {
  if (!failure || IsOutOfMemory(failure)) EndOutOfMemory();
  std::string why = "the drawing stopped";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    why += std::string(": ") + e.what();
  } catch (...) {
  }
  EndNow(why);
}

// Output the tool printed and the system did not take (a full disk, a
// closed pipe, an error only the close reports) fails the tool. What did
// not reach stderr fails it too; nothing more can be said there.
int FinishOutput(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int err = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (!closed && err == 0) err = errno;
  if (!flushed || !closed) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", toolName,
                 err ? std::strerror(err) : "write error");
    status = status == 0 ? 1 : status;
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = status == 0 ? 1 : status;
  return status;
}

// The descriptors open now below the limit (the one that lists them left
// out); -1 when they cannot be counted (none is left to list them with).
long OpenDescriptors(rlim_t limit) {
  const std::vector<std::string> names = FolderNames("/proc/self/fd");
  if (names.empty()) return -1;
  long open = -1;  // the listing's own
  for (const std::string& name : names) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    open += end != name.c_str() && *end == '\0' && number < limit;
  }
  return open;
}

}  // namespace

void Doing(std::string what, int status) {
  const std::lock_guard hold(doingLock);
  doing = std::move(what);
  doingStatus = status;
}

int OutOfMemory() {
  SayOutOfMemory();
  const std::lock_guard hold(doingLock);
  return doingStatus;
}

// The registry is held from before the line is said to the end, so that of
// two threads that fail at once one only says why.
void EndNow(const std::string& why) {
  const TTempsHeld held;
  std::fprintf(stderr, "%s: %s\n", toolName, why.c_str());
  RemoveTempsAndExit(doingStatus);
}

void EndOutOfMemory() {
  const TTempsHeld held;
  SayOutOfMemory();
  RemoveTempsAndExit(doingStatus);
}

void ExitNow(int status) { RemoveTempsAndExit(FinishOutput(status)); }

long FreeDescriptors() {
  struct rlimit r {};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return LONG_MAX;
  const long open = OpenDescriptors(r.rlim_cur);
  return open < 0 ? 0 : static_cast<long>(r.rlim_cur) - open;
}

bool HasDescriptors(int count) {
  const long free = FreeDescriptors();
  if (free >= count) return true;
  struct rlimit r {};
  ::getrlimit(RLIMIT_NOFILE, &r);
  std::fprintf(stderr, "%s: the open-file limit (%llu) leaves %ld descriptors free; %d are needed\n",
               toolName, static_cast<unsigned long long>(r.rlim_cur), free, count);
  return false;
}

const char* ToolName() { return toolName; }

int RunTool(const char* name, int argc, char** argv, ToolBody body) {
  toolName = name;
  UseUsableTempFolder();  // before any other thread reads the environment
  FailWritesPastLimits();
  RaiseFileLimit();
  FitAddressSpace();
  RemoveTempsOnSignals();
  ExitOnTerminate([] {
    SayOutOfMemory();
    return doingStatus.load();
  });
  SetDrawingFailureHandler(EndOnDrawingFailure);
  int status = 0;
  try {
    status = body(argc, argv);
  } catch (const std::bad_alloc&) {
    status = OutOfMemory();
  }
  return FinishOutput(status);
}

}  // namespace zv::tools
