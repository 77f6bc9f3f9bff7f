#include "common/ToolQt.h"

#include "common/ToolRun.h"
#include "platform/MemoryRoom.h"
#include "platform/qt/QtFonts.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace zv::tools {

namespace {

// The descriptors Qt and the tool hold at once while Qt starts and the tool
// draws, beside one for each of Qt's threads (its event wake-up) and those
// open before: measured 3 (Qt's own, a font configuration file, the file
// the tool reads or writes), with room for a folder and a carried file
// besides.
constexpr int kQtDescriptors = 6;
// How long a thread Qt was asked to start may take to run: one that has
// not run by then is taken as one that could not be started (a process
// limit). One that was only slow runs later and changes nothing.
constexpr auto kThreadStart = std::chrono::seconds(2);

// Qt's messages are not shown. A fatal one ends the tool: Qt aborts after
// it otherwise.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  std::string text;
  try {
    text = message.toStdString();
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
  EndNow("Qt cannot go on: " + text);
}

// Where the threads Qt was asked to start report that they run.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  bool go = false;
};

// Qt does large fills, image conversions and scaling on its global thread
// pool and waits for them; a pool thread that cannot be started never runs
// what it was handed, and the drawing would wait for ever. So the threads
// the pool may use are started here, one by one, before anything is drawn,
// and kept: none expires and none is started later. Each reports that it
// runs; one that does not within kThreadStart could not be started, and
// no more are asked for. It counts as busy for ever, so the pool is that
// much smaller, and Qt's own end would wait for it for ever. Each thread
// takes a descriptor. False when one could not be started; ends the tool
// when not one can be.
bool StartQtThreads(int want) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(want);
  const auto gate = std::make_shared<Gate>();  // a late thread may still find it
  int asked = 0;
  bool started = true;
  while (started && asked < want) {
    pool->start([gate] {
      std::unique_lock lock(gate->mutex);
      ++gate->running;
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->go; });
    });
    ++asked;
    std::unique_lock lock(gate->mutex);
    started = gate->changed.wait_for(lock, kThreadStart, [&] { return gate->running == asked; });
  }
  int running = 0;
  {
    const std::lock_guard lock(gate->mutex);
    running = gate->running;
    gate->go = true;
    gate->changed.notify_all();
  }
  pool->setMaxThreadCount(asked);  // never more threads than were asked for now
  if (running == 0) EndNow("no thread could be started to draw with");
  return started;
}

}  // namespace

bool StartQt(TQtRun& qt) {
  qInstallMessageHandler(OnQtMessage);
  if (!RoomFor(kQtStartRoom)) {
    std::fprintf(stderr, "%s: too little memory to start drawing\n", ToolName());
    return false;
  }
  // As many of Qt's threads as there are descriptors for, one at least.
  const int ideal = std::max(1, QThread::idealThreadCount());
  if (!HasDescriptors(kQtDescriptors + 1)) return false;
  const int threads = std::min(ideal, FreeDescriptors(kQtDescriptors + ideal) - kQtDescriptors);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qt.runtime.emplace(std::string(ToolName()) + "-run");
  static int argc = 1;
  static char name[64];
  std::snprintf(name, sizeof name, "%s", ToolName());
  static char* argv[] = {name, nullptr};
  qt.app.emplace(argc, argv);
  qt.whole = StartQtThreads(threads);
  ResolveFontFamily(u"ＭＳ ゴシック");  // the font database is set up now, not on a drawing thread
  return true;
}

}  // namespace zv::tools
