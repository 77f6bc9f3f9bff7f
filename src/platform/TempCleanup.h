// Temporary files and folders that go however the program ends: at its
// exit, at an end it makes at once (RemoveTempsAndExit), and on any signal
// that ends it. The rules, all kept here:
// - Every signal whose default ends the process is caught, unless it was
//   ignored at start (nohup): that one stays ignored. The handler says
//   nothing more (stdout and stderr go to /dev/null), removes what is
//   registered with system calls alone and ends the process by that same
//   signal, as if it had never been caught. No signal is kept for the
//   program's own use, and no thread is needed to take them.
// - A SIGXFSZ that the process raised itself by writing past the file-size
//   limit is passed over: that write fails instead (EFBIG), as every write
//   past a limit does. One sent by anyone else ends the process.
// - A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL from the system) goes on, once
//   what is registered is gone, to what handled it before (the default, or
//   a sanitizer's report, which may still say what it was), and ends the
//   process by that signal also where nothing faults again (a memory error
//   reported while the process runs on). It waits for no path being made:
//   the fault may be on the thread that makes it.
// - A path is made and registered in one step (MakeTemp), with system calls
//   alone and the signals held back on that thread. An exit or a signal
//   (a fault aside) waits for a path being made, however long that takes,
//   and removes it too. Once the end is under way nothing new is made: a thread
//   that tries waits for a signal's end, or is refused during an exit.
// - Whichever comes first ends the process: a signal, or an exit. An exit
//   removes with the signals held back on its thread; a signal taken
//   meanwhile, on any thread, ends the process by that signal once the
//   removal is over, never cutting it short.
// - The removal needs no free descriptor (it keeps two for that) and no
//   memory. A folder is moved aside first, then emptied until it is gone,
//   also while another thread still fills it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Catches the signals and removes at exit what is still registered. Call
// first thing in main, before any other thread is started.
void RemoveTempsOnSignals();

// A temporary path made by MakeTemp.
struct TMadeTemp {
  int slot = -1;  // to release it with; -1 when it could not be registered (too many at once)
  int fd = -1;    // a file's, open for reading and writing (close-on-exec)
};

// Makes a fresh folder (mode 0700), or a file (mode 0600, open in fd), from
// the path templ, whose last part ends in "XXXXXX" and then suffix more
// characters (as mkdtemp and mkostemps take it): the Xs become characters
// of its own, and templ names the path made. It is made and registered for
// removal in one step. templ is empty, and errno says why, when nothing
// was made (or it is too long to register). A folder is removed with what
// it holds.
TMadeTemp MakeTemp(std::string& templ, bool folder, int suffix = 0);
// Registers a path that exists for removal; the slot, -1 when it cannot be
// (a path too long, or too many at once).
int RegisterTemp(std::string_view path, bool folder);
// Releases the slot (-1: none) of a path that is gone.
void UnregisterTemp(int slot);
// Removes a temporary path and releases its slot (-1: none).
void RemoveTemp(int slot, std::string_view path, bool folder);

// Removes what is registered and ends the process with status at once (no
// exit handlers), once say (when given) has said why. Of threads that call
// it at once, one says why and ends the process; the others wait for that.
[[noreturn]] void RemoveTempsAndExit(int status, const std::function<void()>& say = {});

// A fresh folder in the temporary folder (TMPDIR or /tmp), named prefix,
// "-" and six characters of its own, removed with what it holds when the
// object goes, and whenever the program ends before.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // As the documents take it: ending in "/"; empty when none could be made.
  std::u16string folder() const;
  const std::filesystem::path& path() const { return path_; }
  // Why none could be made (the system's reason); "" when one was.
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path path_;
  std::string failure_;
  int slot_ = -1;
};

// Qt wants a runtime folder of the user's (XDG_RUNTIME_DIR) and makes one
// in the temporary folder, which it leaves behind, where the session gives
// none it takes as it is (cron, a plain ssh login, a container). Where it
// gives none, this makes one of the program's own, a TempFolder named
// prefix, and names it in XDG_RUNTIME_DIR. Construct it before the Qt
// application, which looks at the folder once, while it starts, on the
// thread that starts it, before any other thread exists: a signal during
// that start is taken on that thread, which never goes on, and losing the
// folder later costs Qt nothing.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(std::string_view prefix);

 private:
  std::optional<TempFolder> folder_;
};

}  // namespace zv
