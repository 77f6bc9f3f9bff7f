#include "common/ToolQt.h"

#include "common/ToolRun.h"
#include "platform/MemoryRoom.h"
#include "platform/qt/QtFonts.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <dlfcn.h>
#include <pthread.h>

namespace zv::tools {

namespace {

// The descriptors Qt and the tool hold at once while Qt starts and the tool
// draws, beside one for each of Qt's threads (its event wake-up) and those
// open before: measured 3 (Qt's own, a font configuration file, the file
// the tool reads or writes), with room for a folder and a carried file
// besides.
constexpr int kQtDescriptors = 6;

// The system's answer to the last thread this thread asked it to start:
// every thread of the tool starts through pthread_create below.
thread_local int lastThreadFailure = 0;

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

// Where the threads Qt was asked to start wait until all were asked for.
struct Gate {
  std::mutex mutex;
  std::condition_variable open;
  bool go = false;
};

// Qt does large fills, image conversions and scaling on its global thread
// pool and waits for them; a pool thread that cannot be started never runs
// what it was handed, and the drawing would wait for ever. So the threads
// the pool may use are started here, before anything is drawn, and kept:
// none expires and none is started later. Each waits at the gate until all
// were asked for, so that each start makes a thread of its own. Whether
// the system started it is its answer to that start (EAGAIN under a
// process limit), known at once; a thread that starts late only runs
// later. One that could not be started counts as busy for ever, so the
// pool is that much smaller, and Qt's own end would wait for it for ever;
// no more are asked for then. Each thread takes a descriptor. False when
// one could not be started; ends the tool when not one can be.
bool StartQtThreads(int want) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(want);
  const auto gate = std::make_shared<Gate>();  // a late thread may still find it
  int asked = 0, started = 0;
  while (started == asked && asked < want) {
    lastThreadFailure = 0;
    pool->start([gate] {
      std::unique_lock lock(gate->mutex);
      gate->open.wait(lock, [&] { return gate->go; });
    });
    ++asked;
    if (lastThreadFailure == 0) ++started;
  }
  {
    const std::lock_guard lock(gate->mutex);
    gate->go = true;
  }
  gate->open.notify_all();
  pool->setMaxThreadCount(asked);  // never more threads than were asked for now
  if (started == 0) EndNow("no thread could be started to draw with");
  return started == asked;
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

// Every thread of zv-render starts here, on the system's own call, which
// notes its answer for the thread that asked: Qt's pool says only in its
// log when a thread could not be started.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*start)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  const int answer = next(thread, attr, start, arg);
  zv::tools::lastThreadFailure = answer;
  return answer;
}
