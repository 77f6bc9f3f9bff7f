// Temporary files and folders that a command-line tool removes when SIGINT,
// SIGTERM or SIGHUP ends it. A tool calls RemoveTempsOnSignals() first thing,
// before any other thread starts: the signals it takes are then held back in
// every thread, and one thread of its own waits for them, removes what is
// registered and ends the tool as that signal ends a program. Temporary paths
// are made and registered under the lock that thread takes (MakeTemp), so it
// never finds one made and not yet registered. A signal the tool was started
// with ignored (nohup, a background job) stays ignored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zv {

// Takes the signals that are not ignored (tools only: the window closes
// itself on a signal). Call before any other thread is started.
void RemoveTempsOnSignals();

// Makes a temporary file or folder with make(), which answers its path
// ("" when nothing was made), and registers it for removal on a signal,
// with no signal taken in between. The slot to release it with; -1 when
// nothing was made or it could not be registered (a path too long, or too
// many at once). A folder is removed with the files in it (not with
// folders in it).
int MakeTemp(const std::function<std::string()>& make, bool folder);
int RegisterTemp(std::string_view path, bool folder);
// Releases the slot (-1: none) of a path that is gone or kept.
void UnregisterTemp(int slot);
// Removes a temporary path and releases its slot (-1: none), with no signal
// taken meanwhile.
void RemoveTemp(int slot, std::string_view path, bool folder);

// Test seam: the milliseconds MakeTemp waits between making a path and
// registering it, taken from the environment variable
// "ZV_TEST_TEMP_PAUSE_MS" when the signals are taken; 0 otherwise.
inline int TempPauseMs = 0;

}  // namespace zv
