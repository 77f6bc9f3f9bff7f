#include "common/ToolRun.h"

#include "platform/DrawingFailure.h"
#include "platform/Files.h"
#include "platform/MemoryRoom.h"
#include "platform/TempCleanup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zv::tools {

namespace {

const char* toolName = "zv";

// What the tool is doing, for a failure that ends it on any thread.
std::mutex doingLock;
std::string doing = "starting";
std::atomic<int> doingStatus = 1;  // read without the lock on a failing thread
std::atomic<int> settled = -1;     // the settled exit status; -1 while not settled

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

// Said when the tool ends for want of memory: the lock may be held by the
// thread that failed, so it is only tried.
void SayOutOfMemory() {
  std::unique_lock hold(doingLock, std::try_to_lock);
  std::fprintf(stderr, "%s: out of memory while %s\n", toolName,
               hold.owns_lock() ? doing.c_str() : "working");
}

// Ends the tool for a failure, said by say; of threads that fail at once,
// one says why. A settled tool ends quietly.
[[noreturn]] void EndSaying(const std::function<void()>& say) {
  if (const int status = settled.load(); status >= 0) RemoveTempsAndExit(status);
  RemoveTempsAndExit(doingStatus, say);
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

// Memory that ran out on a thread of the tool's ends it with one line; any
// other failure that terminates it goes on as before (an abort, which
// removes the temporary files too).
std::terminate_handler terminateBefore = nullptr;
[[noreturn]] void OnTerminate() {
  if (IsOutOfMemory(std::current_exception())) EndOutOfMemory();
  if (terminateBefore) terminateBefore();
  std::abort();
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

void Settle(int status) { settled = status; }

void EndNow(const std::string& why) {
  EndSaying([&] { std::fprintf(stderr, "%s: %s\n", toolName, why.c_str()); });
}

void EndOutOfMemory() { EndSaying(SayOutOfMemory); }

void ExitNow(int status) { RemoveTempsAndExit(FinishOutput(status)); }

int FreeDescriptors(int upTo) {
  std::vector<int> held;
  held.reserve(static_cast<size_t>(std::max(upTo, 0)));
  const int first = upTo > 0 ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
  if (first >= 0) held.push_back(first);
  while (first >= 0 && static_cast<int>(held.size()) < upTo) {
    const int fd = ::fcntl(first, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) break;
    held.push_back(fd);
  }
  for (const int fd : held) ::close(fd);
  return static_cast<int>(held.size());
}

bool HasDescriptors(int count) {
  const int free = FreeDescriptors(count);
  if (free >= count) return true;
  struct rlimit r {};
  ::getrlimit(RLIMIT_NOFILE, &r);
  std::fprintf(stderr, "%s: the open-file limit (%llu) leaves %d descriptor%s free; %d %s needed\n",
               toolName, static_cast<unsigned long long>(r.rlim_cur), free, free == 1 ? "" : "s",
               count, count == 1 ? "is" : "are");
  return false;
}

const char* ToolName() { return toolName; }

int RunTool(const char* name, int argc, char** argv, ToolBody body) {
  toolName = name;
  UseUsableTempFolder();  // before any other thread reads the environment
  RaiseFileLimit();
  FitThreadsToAddressSpace();
  RemoveTempsOnSignals();
  terminateBefore = std::set_terminate(OnTerminate);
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
