// Temporary files and folders that a command-line tool removes when a
// signal ends it (SIGINT, SIGTERM, SIGHUP, and SIGPIPE when its output is a
// pipe whose reader has gone), when it runs out of memory and when it exits
// with some still registered. A tool calls RemoveTempsOnSignals() first
// thing, before any other thread starts: the signals it takes are then held
// back in every thread, and one thread of its own waits for them (SIGPIPE
// is caught where it happens and handed to that thread). On a signal that
// thread takes the registry lock (waiting for it half a second at most,
// so that a call that hangs cannot keep the signal from ending the tool),
// stops the tool's other threads where they are (so that none makes
// anything anew while it removes), points stdout and stderr at /dev/null,
// so the tool says nothing more, removes what is registered and ends the
// tool as that signal ends a program; a thread that exits meanwhile waits for it, and a signal that
// comes while the tool exits still ends it. Temporary paths are made and
// registered under that lock (MakeTemp), so it never finds one made and not
// yet registered. A signal the tool was started with ignored stays ignored.
// Where no thread can be started, the signals are acted on in a handler,
// as well as that can be done. The removal uses system calls only and a
// descriptor kept for it, so it works with memory or descriptors used up.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace zv {

// Takes the signals that are not ignored (tools only: the window closes
// itself on a signal), and removes at exit what is still registered. Call
// before any other thread is started.
void RemoveTempsOnSignals();

// Holds the registry lock: a signal waits while one lives (half a second at
// most). Never hold it across a call without a time bound. MakeTemp,
// RegisterTemp, UnregisterTemp and RemoveTemp may be called under it on the
// same thread.
class TTempsHeld {
 public:
  TTempsHeld();
  ~TTempsHeld();
  TTempsHeld(const TTempsHeld&) = delete;
  TTempsHeld& operator=(const TTempsHeld&) = delete;
};

// Makes a temporary file or folder with make(), which answers its path
// ("" when nothing was made), and registers it for removal on a signal,
// with no signal taken in between. The slot to release it with; -1 when
// nothing was made or it could not be registered (a path too long, or too
// many at once). A folder is removed with what it holds.
int MakeTemp(const std::function<std::string()>& make, bool folder);
int RegisterTemp(std::string_view path, bool folder);
// Releases the slot (-1: none) of a path that is gone or kept.
void UnregisterTemp(int slot);
// Removes a temporary path and releases its slot (-1: none), with no signal
// taken meanwhile.
void RemoveTemp(int slot, std::string_view path, bool folder);

// Runs put, which puts a written file in place (a rename), unless a signal
// is being taken: the calling thread then waits for the end by it, so that
// the target stays as it was. What put answers.
bool UnlessEnding(const std::function<bool()>& put);

// Removes what is registered and ends the process with status at once (no
// exit handlers). The caller says why first.
[[noreturn]] void RemoveTempsAndExit(int status);

// On std::terminate, removes what is registered; for a std::bad_alloc, on any
// thread, outOfMemory() says so once and answers the exit status, else as before.
void ExitOnTerminate(int (*outOfMemory)());

// A failure found while drawing (memory running out in the renderer or in
// Qt, a layer image that could not be made) that ends a tool at once, where
// it is found, with no further Qt call: the tools set the handler, which
// says why and exits; the window, which goes on after a failed draw, sets
// none. DrawingFailed calls the handler, and returns when there is none.
void SetDrawingFailureHandler(void (*handler)(std::exception_ptr));
void DrawingFailed(const std::exception_ptr& failure) noexcept;
// Whether failure is memory running out (a std::bad_alloc).
bool IsOutOfMemory(const std::exception_ptr& failure);

// Test seam: the milliseconds MakeTemp waits between making a path and
// registering it, taken from the environment variable
// "ZV_TEST_TEMP_PAUSE_MS" when the signals are taken; 0 otherwise.
inline int TempPauseMs = 0;

}  // namespace zv
