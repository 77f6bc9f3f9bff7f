#include "platform/TempCleanup.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Points the child's stdout and stderr at the file said.
void SayTo(const fs::path& said) {
  const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  ::dup2(fd, STDERR_FILENO);
}

// Makes folder holding n files and registers it.
void MakeRegistered(const fs::path& folder, int n) {
  fs::create_directory(folder);
  for (int i = 0; i < n; ++i) std::ofstream(folder / ("img" + std::to_string(i) + ".bmp")) << "x";
  RegisterTemp(folder.native(), true);
}

// Makes, renames and deletes files in folder for ever, as extracting
// carried files does.
void Churn(const std::string& folder) {
  char made[4200], carried[4200], dropped[4200];
  for (unsigned i = 0;; ++i) {
    std::snprintf(made, sizeof made, "%s/new%u", folder.c_str(), i % 64);
    std::snprintf(carried, sizeof carried, "%s/img%u.bmp", folder.c_str(), i % 400);
    std::snprintf(dropped, sizeof dropped, "%s/img%u.bmp", folder.c_str(), (i + 200) % 400);
    const int fd = ::open(made, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    ::rename(made, carried);
    ::unlink(dropped);
  }
}

bool Exists(const fs::path& p) { return ::access(p.c_str(), F_OK) == 0; }

// Whether sig waits for the thread that takes it.
bool Pending(int sig) {
  sigset_t set;
  return ::sigpending(&set) == 0 && sigismember(&set, sig) == 1;
}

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

// A signal while another thread keeps making, renaming and deleting files
// in a registered folder, at a slightly different moment each run: the
// folder goes, with nothing left beside it.
TEST(TempCleanup, ASignalWhileAFolderIsFilledLeavesNothing) {
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE(run);
    test::TempDir dir;
    const fs::path folder = dir.path() / "carried";
    const int status = InChild([&] {
      RemoveTempsOnSignals();
      MakeRegistered(folder, 400);
      std::thread(Churn, folder.native()).detach();
      std::this_thread::sleep_for(std::chrono::microseconds(100 * run));
      ::kill(::getpid(), SIGTERM);
      for (;;) ::pause();
    });
    EXPECT_TRUE(EndedBy(status, SIGTERM));
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// The first registered folder goes before the second, a big one: a thread
// that says something once the first is gone says it to no one.
TEST(TempCleanup, NothingIsSaidOnceASignalIsTaken) {
  test::TempDir dir;
  const fs::path first = dir.path() / "first", said = dir.path() / "said.txt";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    SayTo(said);
    MakeRegistered(first, 0);
    MakeRegistered(dir.path() / "big", 3000);
    std::atomic<bool> before = false;
    std::thread([&] {
      std::fputs("before\n", stderr);
      before = true;
      while (Exists(first)) {
      }
      for (;;) std::fputs("after\n", stdout), std::fputs("after\n", stderr), std::fflush(stdout);
    }).detach();
    while (!before) std::this_thread::yield();
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  EXPECT_EQ(Slurp(said), "before\n");
}

// The main thread exits while the signal's thread removes a big folder:
// the exit waits, and the signal ends the child with nothing left.
TEST(TempCleanup, AnExitDuringTheRemovalWaitsForTheSignal) {
  test::TempDir dir;
  const fs::path first = dir.path() / "first";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    MakeRegistered(first, 0);
    MakeRegistered(dir.path() / "big", 3000);
    ::kill(::getpid(), SIGTERM);
    while (Exists(first)) {
    }
    std::exit(3);
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A signal that comes while the temporaries are held is acted on once they
// are released; a temporary can be made meanwhile, and the tool still says
// what it has to.
TEST(TempCleanup, ASignalWaitsWhileTheTempsAreHeld) {
  test::TempDir dir;
  const fs::path said = dir.path() / "said.txt";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    SayTo(said);
    {
      const TTempsHeld hold;
      std::string made = (dir.path() / "made-XXXXXX").native();
      const int slot = MakeTemp([&] { return ::mkdtemp(made.data()) ? made : std::string(); }, true);
      ::kill(::getpid(), SIGTERM);
      while (Pending(SIGTERM)) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room to act too early
      std::fprintf(stderr, "%d\n", slot >= 0 && Exists(made));
    }
    for (;;) ::pause();
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  EXPECT_EQ(Slurp(said), "1\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // the made folder went
}

int SayOutOfMemory() {
  std::fputs("zv-test: out of memory\n", stderr);
  return 5;
}

void Throw(bool outOfMemory) {
  if (outOfMemory) throw std::bad_alloc();
  throw std::runtime_error("no");
}

// Ending the tool at once, and a failure that terminates it: what is
// registered goes, and running out of memory is said once with the status
// given, on whichever threads it happens.
TEST(TempCleanup, RunningOutOfMemoryRemovesTheTempsAndExits) {
  struct Case {
    const char* what;
    void (*end)();
    int exitStatus;  // -1: aborted
    int said;
  };
  const Case cases[] = {
      {"RemoveTempsAndExit", [] { RemoveTempsAndExit(SayOutOfMemory()); }, 5, 1},
      {"bad_alloc on two threads",
       [] {
         std::thread a(Throw, true), b(Throw, true);
         a.join(), b.join();
       },
       5, 1},
      {"another exception", [] { std::thread(Throw, false).join(); }, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path said = dir.path() / "said.txt";
    const int status = InChild([&] {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      RemoveTempsOnSignals();
      ExitOnTerminate(SayOutOfMemory);
      SayTo(said);
      MakeRegistered(dir.path() / "carried", 3);
      c.end();
    });
    if (c.exitStatus < 0)
      EXPECT_TRUE(EndedBy(status, SIGABRT));
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << status;
    const std::string text = Slurp(said);
    int says = 0;
    for (size_t at = 0; (at = text.find("out of memory", at)) != std::string::npos; ++at) ++says;
    EXPECT_EQ(says, c.said) << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // the folder went
  }
}

// A folder registered, holding files and a folder of files of its own.
fs::path MakeNested(const fs::path& dir) {
  const fs::path folder = dir / "carried";
  MakeRegistered(folder, 3);
  fs::create_directory(folder / "sub");
  for (const char* name : {"a.png", "b.png"}) std::ofstream(folder / "sub" / name) << "x";
  return folder;
}

// What a tool's stderr being a pipe whose reader has gone does: SIGPIPE
// (here on a thread of the tool's) ends it by SIGPIPE with nothing left;
// started with SIGPIPE ignored, its write fails and it goes on to its end,
// where what is registered goes too.
TEST(TempCleanup, ABrokenPipeEndsTheToolAsSigpipeWithNothingLeft) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored);
    test::TempDir dir;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const int status = InChild([&] {
      std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
      RemoveTempsOnSignals();
      MakeNested(dir.path());
      ::dup2(ends[1], STDERR_FILENO);
      std::thread([] { std::fputs("zv-save: not written: 40 carried files\n", stderr); }).join();
      std::exit(4);
    });
    ::close(ends[1]);
    if (ignored)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
    else
      EXPECT_TRUE(EndedBy(status, SIGPIPE)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A signal taken as the tool exits, a little later each run, ends it by
// that signal and never with the exit's status; nothing is left.
TEST(TempCleanup, ASignalWhileTheToolExitsIsNeverLost) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    test::TempDir dir;
    const int status = InChild([&] {
      RemoveTempsOnSignals();
      MakeNested(dir.path());
      ::kill(::getpid(), SIGTERM);
      std::this_thread::sleep_for(std::chrono::microseconds(20 * run));
      std::exit(3);
    });
    EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A thread that makes a registered folder again whenever it finds it gone
// (as Qt makes its runtime folder): the signal stops it before the folder
// is removed, so nothing is left, in any of 30 runs.
TEST(TempCleanup, ASignalStopsTheOtherThreadsBeforeItRemoves) {
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE(run);
    test::TempDir dir;
    const fs::path folder = dir.path() / "run";
    const int status = InChild([&] {
      RemoveTempsOnSignals();
      MakeRegistered(folder, 0);
      std::thread([&] {
        for (;;) ::mkdir(folder.c_str(), 0700);
      }).detach();
      std::this_thread::sleep_for(std::chrono::microseconds(50 * run));
      ::kill(::getpid(), SIGTERM);
      for (;;) ::pause();
    });
    EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A thread that holds the temporaries and never lets go (a file system that
// hangs) keeps no signal from ending the tool.
TEST(TempCleanup, ASignalEndsTheToolWhileTheTempsAreHeldForEver) {
  test::TempDir dir;
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    MakeNested(dir.path());
    std::atomic<bool> holding = false;
    std::thread([&] {
      const TTempsHeld hold;
      holding = true;
      for (;;) ::pause();
    }).detach();
    while (!holding) std::this_thread::yield();
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Where no thread can be started (a process limit), a signal still removes
// what is registered and ends the tool by it. Run as an ordinary user, as
// the limit does not bind root.
TEST(TempCleanup, WithoutAThreadASignalStillRemovesWhatIsRegistered) {
  test::TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  const int status = InChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(20);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(20);
    try {
      std::thread([] {}).join();
      ::_exit(20);  // threads are still had: nothing to see
    } catch (const std::system_error&) {
    }
    RemoveTempsOnSignals();
    MakeNested(dir.path());
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == 20) GTEST_SKIP() << "threads cannot be denied here";
  EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A tool that has used up its descriptors still removes a folder holding a
// folder: the removal takes the descriptors kept for it.
TEST(TempCleanup, NoFreeDescriptorStillRemovesWhatIsRegistered) {
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal);
    test::TempDir dir;
    const int status = InChild([&] {
      const rlimit few{64, 64};
      ::setrlimit(RLIMIT_NOFILE, &few);
      RemoveTempsOnSignals();
      MakeNested(dir.path());
      while (::open("/dev/null", O_RDONLY) >= 0) {
      }
      if (bySignal) ::kill(::getpid(), SIGTERM);
      std::exit(3);
    });
    if (bySignal)
      EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(TempCleanup, ReleasedSlotsAreReusedAndOverlongPathsRefused) {
  const test::TempDir dir;  // what is registered is removed at exit
  const std::string x = (dir.path() / "x").native();
  int slots[40];
  int taken = 0;
  for (int& s : slots) taken += (s = RegisterTemp(x, false)) >= 0;
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 40);  // a fixed table
  for (const int s : slots) UnregisterTemp(s);
  const int again = RegisterTemp(x, false);
  EXPECT_GE(again, 0);
  UnregisterTemp(again);
  EXPECT_EQ(RegisterTemp(std::string(5000, 'a'), false), -1);
}

}  // namespace
}  // namespace zv
