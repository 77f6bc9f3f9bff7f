#include "platform/TempCleanup.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace zv {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs child in a forked process, the three signals at their defaults, and
// answers its wait status.
template <class Child>
int InChild(Child child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    child();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

bool EndedBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

// Whether dir holds a writer's temporary file.
bool HoldsTemp(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().native().starts_with(".zv-")) return true;
  return false;
}

// A child registers a folder holding files and a writer's temporary file,
// then is ended by each signal: what it registered is gone, the target is
// as it was, and the child ended by that signal.
TEST(TempCleanup, ASignalRemovesWhatIsRegisteredAndEndsTheTool) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    test::TempDir dir;
    const fs::path folder = dir.path() / "carried", target = dir.path() / "out.jww";
    std::ofstream(target) << "old";
    const int status = InChild([&] {
      RemoveTempsOnSignals();
      fs::create_directory(folder);
      for (const char* name : {"a.png", "b.bmp", ".hidden"}) std::ofstream(folder / name) << "x";
      RegisterTemp(folder.native(), true);
      TSafeFileWriter w(FromPath(target));
      w.Write({reinterpret_cast<const uint8_t*>("new"), 3});
      ::kill(::getpid(), sig);
      for (;;) ::pause();
    });
    EXPECT_TRUE(EndedBy(status, sig));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no temporary file
  }
}

// A signal that comes while another thread has made its temporary file and
// not yet registered it waits for the registration: nothing is left.
TEST(TempCleanup, ASignalWhileATempIsMadeOnAnotherThreadLeavesNothing) {
  test::TempDir dir;
  const fs::path target = dir.path() / "out.png";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    TempPauseMs = 300;
    std::thread([&] { TSafeFileWriter w(FromPath(target)); }).detach();
    while (!HoldsTemp(dir.path())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A signal the tool was started with ignored stays ignored; the others are
// taken.
TEST(TempCleanup, AnIgnoredSignalStaysIgnored) {
  test::TempDir dir;
  const fs::path target = dir.path() / "out.jww";
  const int status = InChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    RemoveTempsOnSignals();
    ::kill(::getpid(), SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WriteFileBytes(FromPath(target), {reinterpret_cast<const uint8_t*>("new"), 3});
    ::kill(::getpid(), SIGINT);
    for (;;) ::pause();
  });
  EXPECT_TRUE(EndedBy(status, SIGINT));
  EXPECT_EQ(Slurp(target), "new");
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
