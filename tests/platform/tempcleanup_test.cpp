#include "platform/TempCleanup.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {
namespace fs = std::filesystem;

// A child registers a folder holding files and a writer's temporary file,
// then is ended by each signal: what it registered is gone, the target is
// as it was, and the child ended by that signal.
TEST(TempCleanup, ASignalRemovesWhatIsRegisteredAndEndsTheTool) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    test::TempDir dir;
    const fs::path folder = dir.path() / "carried", target = dir.path() / "out.jww";
    std::ofstream(target) << "old";
    const pid_t pid = ::fork();
    if (pid == 0) {
      RemoveTempsOnSignals();
      fs::create_directory(folder);
      for (const char* name : {"a.png", "b.bmp", ".hidden"}) std::ofstream(folder / name) << "x";
      RegisterTemp(folder.native(), true);
      TSafeFileWriter w(FromPath(target));
      w.Write({reinterpret_cast<const uint8_t*>("new"), 3});
      ::raise(sig);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_FALSE(fs::exists(folder));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no temporary file
  }
}

TEST(TempCleanup, ReleasedSlotsAreReusedAndOverlongPathsRefused) {
  int slots[40];
  int taken = 0;
  for (int& s : slots) taken += (s = RegisterTemp("/tmp/x", false)) >= 0;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 40);  // a fixed table
  for (const int s : slots) UnregisterTemp(s);
  const int again = RegisterTemp("/tmp/x", false);
  EXPECT_GE(again, 0);
  UnregisterTemp(again);
  EXPECT_EQ(RegisterTemp(std::string(5000, 'a'), false), -1);
}

}  // namespace
}  // namespace zv
