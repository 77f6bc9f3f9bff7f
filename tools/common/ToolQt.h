// Qt for a tool that draws. A tool needs no screen: Qt always starts on
// its offscreen platform, whatever QT_QPA_PLATFORM says. Qt and the
// libraries under it (fontconfig, FreeType, GLib) do not survive a failed
// allocation, a thread that cannot be started or a full descriptor table,
// so a drawing tool makes sure of what Qt needs before it starts it. What
// Qt says is not shown: the tool says what went wrong itself, from what
// its calls answer. Only a fatal message, after which Qt cannot go on,
// ends the tool (with one line), unless its result is settled.
#pragma once

#include "platform/TempCleanup.h"

#include <QGuiApplication>

#include <optional>

namespace zv::tools {

// A started Qt: the application and, where the session gives none Qt
// takes, a runtime folder of the tool's own.
struct TQtRun {
  std::optional<RuntimeFolder> runtime;
  std::optional<QGuiApplication> app;
  // Every thread Qt was to have was started. Otherwise Qt's end waits for
  // ever for the one that was not: the tool then ends with ExitNow.
  bool whole = true;
};

// Starts Qt for drawing on threads: Qt is given the program's name alone,
// never the tool's command line. False, and said, when the memory or the
// descriptors left are too few to start it; ends the tool when Qt has no
// thread to draw with.
bool StartQt(TQtRun& qt);

}  // namespace zv::tools
