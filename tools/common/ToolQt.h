// Qt for a tool that draws. Qt and the libraries under it (fontconfig,
// FreeType, GLib) do not survive a failed allocation, a thread that cannot
// be started or a full descriptor table, so a drawing tool makes sure of
// what Qt needs before it starts it, and ends at once when Qt says it
// failed: one line, its temporary files removed, no further Qt call. What
// else Qt says is not shown: the tool says what went wrong itself.
#pragma once

#include "common/ToolFiles.h"

#include <QGuiApplication>

#include <optional>

namespace zv::tools {

// A started Qt: the application and, where the session gives none
// (XDG_RUNTIME_DIR unset, as under cron or a plain ssh login), a runtime
// folder of the tool's own, removed at the end.
struct TQtRun {
  std::optional<TempFolder> runtime;
  std::optional<QGuiApplication> app;
  // Every thread Qt was to have was started. Otherwise Qt's end waits for
  // ever for the one that was not: the tool then ends with ExitNow.
  bool whole = true;
};

// Starts Qt without a screen (unless QT_QPA_PLATFORM names a platform) for
// drawing on threads: Qt is given the program's name alone, never the
// tool's command line. False, and said, when the address space or the
// descriptors left are too few to start it; ends the tool when Qt has no
// thread to draw with.
bool StartQt(TQtRun& qt);

}  // namespace zv::tools
