#include "common/ToolRun.h"

#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/stat.h>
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
  if (!tmp) return;
  struct stat st {};
  if (*tmp == '\0' || ::stat(tmp, &st) != 0 || !S_ISDIR(st.st_mode) ||
      ::access(tmp, W_OK | X_OK) != 0)
    ::unsetenv("TMPDIR");
}

// Said from the terminate handler: the lock may be held by the thread that
// failed, so it is only tried.
void SayOutOfMemory() {
  std::unique_lock hold(doingLock, std::try_to_lock);
  std::fprintf(stderr, "%s: out of memory while %s\n", toolName,
               hold.owns_lock() ? doing.c_str() : "working");
}

// Output the tool printed and the system did not take (a full disk, a
// closed pipe) fails the tool.
int FinishOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", toolName,
               errno ? std::strerror(errno) : "write error");
  return status == 0 ? 1 : status;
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

const char* ToolName() { return toolName; }

int RunTool(const char* name, int argc, char** argv, ToolBody body) {
  toolName = name;
  UseUsableTempFolder();  // before any other thread reads the environment
  FailWritesPastLimits();
  RemoveTempsOnSignals();
  ExitOnTerminate([] {
    SayOutOfMemory();
    return doingStatus.load();
  });
  int status = 0;
  try {
    status = body(argc, argv);
  } catch (const std::bad_alloc&) {
    status = OutOfMemory();
  }
  return FinishOutput(status);
}

}  // namespace zv::tools
