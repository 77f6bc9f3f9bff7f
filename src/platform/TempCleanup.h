// Temporary files and folders that a command-line tool removes when SIGINT,
// SIGTERM or SIGHUP ends it. The safe writer registers its temporary file,
// the tools their temporary folders; a tool that calls
// RemoveTempsOnSignals() then removes what is registered at that moment and
// ends as the signal ends a program. The handler makes system calls only.
#pragma once

#include <csignal>
#include <string_view>

namespace zv {

// Installs the handlers (tools only: the window closes itself on a signal).
void RemoveTempsOnSignals();

// A path to remove on a signal; the slot to release it with, or -1 when it
// could not be registered (too long, or too many at once). A folder is
// removed with the files in it (not with folders in it).
int RegisterTemp(std::string_view path, bool folder);
void UnregisterTemp(int slot);

// Holds the three signals back for its lifetime, so that a temporary file
// made and registered under it is never left between the two.
class TSignalsHeld {
 public:
  TSignalsHeld();
  ~TSignalsHeld();
  TSignalsHeld(const TSignalsHeld&) = delete;
  TSignalsHeld& operator=(const TSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace zv
