#include "platform/TempCleanup.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include "shim/Hold.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The calls a child of these tests can be held at (shim/Hold.h): what an
// exit or a signal removes, and what a thread makes.
extern "C" int unlinkat(int dir, const char* path, int flags) {
  zv::shim::HoldIfDue("unlinkat", path);
  return zv::shim::Next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

extern "C" char* mkdtemp(char* path) {
  char* made = zv::shim::Next<char* (*)(char*)>("mkdtemp")(path);
  if (made) zv::shim::HoldIfDue("mkdtemp", made);
  return made;
}

namespace zv {
namespace {
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs child in a forked process, every signal at its default and let
// through, and answers its wait status. Meanwhile the test does what
// meanwhile does with the child's process number.
template <class Child, class Meanwhile>
int InChild(Child child, Meanwhile meanwhile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) std::signal(s, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    child();
    ::_exit(0);
  }
  meanwhile(pid);
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// With sig, the test sends it once the child calls Ready(), as someone
// else would.
int readyFd = -1;

void Ready() {
  const char b = 1;
  [[maybe_unused]] const ssize_t n = ::write(readyFd, &b, 1);
}

template <class Child>
int InChild(Child child, int sig = 0) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  return InChild(
      [&] {
        ::close(ready[0]);
        readyFd = ready[1];
        child();
      },
      [&](pid_t pid) {
        ::close(ready[1]);
        char b = 0;
        if (sig && ::read(ready[0], &b, 1) == 1) ::kill(pid, sig);
        ::close(ready[0]);
      });
}

// A child held at "CALL:WHICH" (shim/Hold.h) on line.
void HoldAt(const test::HoldLine& line, const std::string& at) {
  for (const std::string& setting : line.Environment(at)) {
    const size_t eq = setting.find('=');
    ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
  }
}

bool EndedBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

[[noreturn]] void WaitForEver() {
  for (;;) ::pause();
}

// Points the child's stdout and stderr at the file said.
void SayTo(const fs::path& said) {
  const int fd = ::open(said.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  ::dup2(fd, STDERR_FILENO);
}

// Makes folder holding n files and registers it; the slot.
int MakeRegistered(const fs::path& folder, int n) {
  fs::create_directory(folder);
  for (int i = 0; i < n; ++i) std::ofstream(folder / ("img" + std::to_string(i) + ".bmp")) << "x";
  return RegisterTemp(folder.native(), true);
}

// A folder registered, holding files and a folder of files of its own.
fs::path MakeNested(const fs::path& dir) {
  const fs::path folder = dir / "carried";
  MakeRegistered(folder, 3);
  fs::create_directory(folder / "sub");
  for (const char* name : {"a.png", "b.png"}) std::ofstream(folder / "sub" / name) << "x";
  return folder;
}

// Makes, renames and deletes files in folder for ever, as extracting
// carried files does, counting its rounds.
std::atomic<unsigned> churned = 0;

void Churn(const std::string& folder) {
  char made[4200], carried[4200], dropped[4200];
  for (unsigned i = 0;; churned = ++i) {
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

// Each signal whose default ends a process, sent by someone else once a
// folder holding files and a writer's temporary file are registered: what
// was registered is gone, the target is as it was, and the child ended by
// that very signal. The real-time signals the tools once kept for
// themselves are among them.
TEST(TempCleanup, EverySignalThatEndsRemovesWhatIsRegisteredAndEndsByIt) {
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,  SIGUSR1,
                         SIGUSR2, SIGPIPE, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,
                         SIGPWR,  SIGABRT, SIGRTMIN, SIGRTMAX - 3, SIGRTMAX - 2, SIGRTMAX};
  for (const int sig : signals) {
    SCOPED_TRACE(sig);
    test::TempDir dir;
    const fs::path folder = dir.path() / "carried", target = dir.path() / "out.jww";
    std::ofstream(target) << "old";
    const int status = InChild(
        [&] {
          RemoveTempsOnSignals();
          fs::create_directory(folder);
          for (const char* name : {"a.png", "b.bmp", ".hidden"}) std::ofstream(folder / name) << "x";
          RegisterTemp(folder.native(), true);
          TSafeFileWriter w(FromPath(target));
          w.Write({reinterpret_cast<const uint8_t*>("new"), 3});
          Ready();
          WaitForEver();
        },
        sig);
    EXPECT_TRUE(EndedBy(status, sig)) << status;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // no temporary file
  }
}

// A write past the file-size limit fails with EFBIG, and the process goes
// on to its end, where what is registered goes too.
TEST(TempCleanup, AWritePastTheFileSizeLimitFailsAndEndsNothing) {
  test::TempDir dir;
  const fs::path big = dir.path() / "big.bin";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    MakeNested(dir.path());
    const rlimit small{1000, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string bytes(4000, 'x');
    const ssize_t first = ::write(fd, bytes.data(), bytes.size());  // up to the limit
    const bool refused = ::write(fd, bytes.data(), bytes.size()) < 0 && errno == EFBIG;
    ::close(fd);
    std::exit(first == 1000 && refused ? 7 : 8);
  });
  EXPECT_TRUE(ExitedWith(status, 7)) << status;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // the folder went
}

// Waits until the folder at path is moved or removed (as an end's removal
// begins with it), told by the system.
void WaitGone(const fs::path& path) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch >= 0 && ::inotify_add_watch(watch, path.c_str(), IN_MOVE_SELF | IN_DELETE_SELF) >= 0) {
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    while (::read(watch, event, sizeof event) < 0 && errno == EINTR) {
    }
  }
  if (watch >= 0) ::close(watch);
}

// A signal, or an exit, while another thread makes a temporary folder and
// has not yet registered it (held there): what is registered goes first,
// then the end waits for the folder being made, however long, and removes
// it too. A thread that would make one once the end is under way makes none.
TEST(TempCleanup, AnEndWhileATempIsMadeOnAnotherThreadWaitsForItAndLeavesNothing) {
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal);
    test::TempDir dir;
    test::HoldLine line;
    int proceed[2];
    ASSERT_EQ(::pipe(proceed), 0);
    const fs::path registered = dir.path() / "registered";
    const int status = InChild(
        [&] {
          RemoveTempsOnSignals();
          MakeRegistered(registered, 3);
          HoldAt(line, "mkdtemp:1");
          std::thread([&] {
            std::string made = (dir.path() / "made-XXXXXX").native();
            MakeTemp(made, true);  // held once the folder is made
            std::string never = (dir.path() / "never-XXXXXX").native();
            MakeTemp(never, true);  // the end is under way: nothing is made
          }).detach();
          char b = 0;
          if (::read(proceed[0], &b, 1) == 1 && !bySignal) std::exit(3);
          WaitForEver();
        },
        [&](pid_t pid) {
          ASSERT_TRUE(line.WaitHeld());
          if (bySignal) ::kill(pid, SIGTERM);
          [[maybe_unused]] const ssize_t n = ::write(proceed[1], "x", 1);
          WaitGone(registered);  // the end has begun its removal
          line.Go();
        });
    ::close(proceed[0]);
    ::close(proceed[1]);
    EXPECT_TRUE(bySignal ? EndedBy(status, SIGTERM) : ExitedWith(status, 3)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A signal the process was started with ignored stays ignored; the others
// are taken.
TEST(TempCleanup, AnIgnoredSignalStaysIgnored) {
  test::TempDir dir;
  const fs::path target = dir.path() / "out.jww";
  const int status = InChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    RemoveTempsOnSignals();
    ::kill(::getpid(), SIGHUP);  // discarded as it is sent
    WriteFileBytes(FromPath(target), {reinterpret_cast<const uint8_t*>("new"), 3});
    ::kill(::getpid(), SIGINT);
    WaitForEver();
  });
  EXPECT_TRUE(EndedBy(status, SIGINT));
  EXPECT_EQ(Slurp(target), "new");
}

// A signal while another thread keeps making, renaming and deleting files
// in a registered folder, after a few more of its rounds each run: the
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
      while (churned < 10u * static_cast<unsigned>(run)) std::this_thread::yield();
      ::kill(::getpid(), SIGTERM);
      WaitForEver();
    });
    EXPECT_TRUE(EndedBy(status, SIGTERM));
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// A signal while another thread removes a registered folder of many files
// (held at its first, middle and last file): the folder, moved aside for
// its removal, is still found and goes.
TEST(TempCleanup, ASignalWhileAFolderIsRemovedLeavesNothing) {
  for (const int at : {1, 1500, 3000}) {
    SCOPED_TRACE(at);
    test::TempDir dir;
    test::HoldLine line;
    const fs::path folder = dir.path() / "carried";
    const int status = InChild(
        [&] {
          RemoveTempsOnSignals();
          const int slot = MakeRegistered(folder, 3000);
          HoldAt(line, "unlinkat:" + std::to_string(at));
          std::thread([&] { RemoveTemp(slot, folder.native(), true); }).detach();
          WaitForEver();
        },
        [&](pid_t pid) {
          ASSERT_TRUE(line.WaitHeld());
          ::kill(pid, SIGTERM);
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
    WaitForEver();
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  EXPECT_EQ(Slurp(said), "before\n");
}

// The signal is taken on another thread while the main thread exits: the
// exit waits for it, and the signal ends the process with nothing left.
TEST(TempCleanup, AnExitDuringTheRemovalWaitsForTheSignal) {
  test::TempDir dir;
  const fs::path first = dir.path() / "first";
  const int status = InChild([&] {
    RemoveTempsOnSignals();
    MakeRegistered(first, 0);
    MakeRegistered(dir.path() / "big", 3000);
    std::thread(WaitForEver).detach();  // takes the signal
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
    ::kill(::getpid(), SIGTERM);
    while (Exists(first)) {
    }
    std::exit(3);
  });
  EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A signal that comes while an exit removes what is registered (held at
// its first, a middle and its last file) waits for the removal and then
// ends the process by that signal, never with the exit's status; nothing
// is left, neither the folder nor what it was moved aside to.
TEST(TempCleanup, ASignalWhileTheExitRemovesEndsItByThatSignalOnceAllIsGone) {
  struct Case {
    const char* what;
    int at;
    bool now;  // RemoveTempsAndExit rather than exit
  };
  for (const Case& c : {Case{"exit, first file", 1, false}, Case{"exit, a middle file", 200, false},
                        Case{"exit, last file", 406, false}, Case{"at once, a middle file", 200, true}}) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::HoldLine line;
    const int status = InChild(
        [&] {
          RemoveTempsOnSignals();
          MakeRegistered(dir.path() / "big", 400);
          MakeNested(dir.path());
          HoldAt(line, "unlinkat:" + std::to_string(c.at));
          if (c.now) RemoveTempsAndExit(5);
          std::exit(3);
        },
        [&](pid_t pid) {
          ASSERT_TRUE(line.WaitHeld());
          ::kill(pid, SIGTERM);  // held back on the exit's thread: pending once kill returns
          line.Go();
        });
    EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// Ending at once from two threads: one says why and ends the process with
// its status, the other waits; an exception nobody catches ends it by
// SIGABRT; a fault goes on to what took it before. What is registered goes
// in each case.
TEST(TempCleanup, EveryWayToEndRemovesWhatIsRegistered) {
  struct Case {
    const char* what;
    void (*end)();
    bool (*ended)(int status);
    const char* said = "";
  };
  const Case cases[] = {
      {"RemoveTempsAndExit on two threads at once",
       [] {
         const auto end = [] { RemoveTempsAndExit(5, [] { std::fputs("why\n", stderr); }); };
         std::thread a(end), b(end);
         a.join(), b.join();
       },
       [](int status) { return ExitedWith(status, 5); }, "why\n"},
      {"an uncaught exception", [] { std::thread([] { throw std::runtime_error("no"); }).join(); },
       [](int status) { return EndedBy(status, SIGABRT); }},
      {"a fault",
       [] {
         volatile uintptr_t page0 = 16;  // no page there
         *reinterpret_cast<volatile int*>(page0) = 1;
       },
       // by the default action, or by a sanitizer's report
       [](int status) {
         return EndedBy(status, SIGSEGV) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
       }},
      {"a memory error reported while the process runs on (it would not fault again)",
       [] {
         siginfo_t info{};
         info.si_signo = SIGBUS;
         info.si_code = BUS_MCEERR_AO;
         ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::gettid(), SIGBUS, &info);
       },
       [](int status) {
         return EndedBy(status, SIGBUS) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const int status = InChild([&] {
      RemoveTempsOnSignals();
      SayTo(dir.path() / "said.txt");
      MakeNested(dir.path());
      c.end();
    });
    EXPECT_TRUE(c.ended(status)) << status;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);  // only said.txt
    if (*c.said) {
      EXPECT_EQ(Slurp(dir.path() / "said.txt"), c.said);
    }
  }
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
      EXPECT_TRUE(ExitedWith(status, 4)) << status;
    else
      EXPECT_TRUE(EndedBy(status, SIGPIPE)) << status;
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// Where no thread can be started (a process limit), a signal still removes
// what is registered and ends the process by it. Run as an ordinary user,
// as the limit does not bind root.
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
    WaitForEver();
  });
  if (ExitedWith(status, 20)) GTEST_SKIP() << "threads cannot be denied here";
  EXPECT_TRUE(EndedBy(status, SIGTERM)) << status;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A process that has used up its descriptors still removes a folder
// holding a folder: the removal takes the descriptors kept for it.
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
      EXPECT_TRUE(ExitedWith(status, 3)) << status;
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
  UnregisterTemp(slots[0]);  // one free slot, which a make that fails gives back
  std::string missing = (dir.path() / "no-folder" / "x-XXXXXX").native();
  EXPECT_EQ(MakeTemp(missing, true).slot, -1);
  EXPECT_TRUE(missing.empty());
  const int again = RegisterTemp(x, false);
  EXPECT_GE(again, 0);
  UnregisterTemp(again);
  for (const int s : slots) UnregisterTemp(s);
  EXPECT_EQ(RegisterTemp(std::string(5000, 'a'), false), -1);
}

// Qt's runtime folder: where the session names none Qt takes, one of the
// program's own (mode 0700, in TMPDIR) is named, and it goes with the
// object; where it names one, nothing is made.
TEST(TempCleanup, ARuntimeFolderIsGivenWhereTheSessionGivesNone) {
  test::TempDir dir;
  const int status = InChild([&] {
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string given;
    {
      const RuntimeFolder runtime("zv-test-run");
      const char* named = std::getenv("XDG_RUNTIME_DIR");
      struct stat st {};
      if (!named || ::stat(named, &st) != 0 || (st.st_mode & 0777) != 0700 ||
          fs::path(named).parent_path() != dir.path() ||
          !fs::path(named).filename().native().starts_with("zv-test-run-"))
        ::_exit(10);
      given = named;
      const RuntimeFolder again("zv-test-run");  // the session's now
      if (std::distance(fs::directory_iterator(dir.path()), {}) != 1) ::_exit(11);
    }
    ::_exit(Exists(given) ? 12 : 0);
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace zv
