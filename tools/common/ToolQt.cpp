#include "common/ToolQt.h"

#include "common/ToolRun.h"
#include "platform/Files.h"
#include "platform/MemoryRoom.h"
#include "platform/qt/QtFonts.h"

#include <QByteArray>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace zv::tools {

namespace {

// What starting Qt takes beyond what the tool holds before: measured as the
// growth of the address space while Qt starts without a screen, sets up its
// font database and starts its threads (17 MiB on Debian 12 with Qt 6.4 and
// 8 threads), with room to spare.
constexpr uint64_t kQtAddressSpace = uint64_t{48} << 20;
// The descriptors Qt and the tool hold at once while Qt starts and the tool
// draws, beside one for each of Qt's threads (its event wake-up) and those
// open before: measured 3 (Qt's own, a font configuration file, the file
// the tool reads or writes), with room for a folder and a carried file
// besides.
constexpr int kQtDescriptors = 6;

std::atomic<bool> startingThreads = false;
std::atomic<bool> threadFailed = false;

bool Says(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Qt's messages. One that says Qt could not get memory, a thread or a
// paint device ends the tool at once (while Qt's threads are being
// started, a thread that cannot be started is only noted); so does a fatal
// one. The rest are not shown.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::string text;
  try {
    text = message.toStdString();
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
  if (Says(text, "Thread creation error")) {
    if (startingThreads) {
      threadFailed = true;
      return;
    }
    if (AddressSpaceLimit() != UINT64_MAX) EndOutOfMemory();
    EndNow("no thread could be started" + text.substr(text.find("error") + 5));
  }
  if (Says(text, "out of memory") || Says(text, "engine == 0") || Says(text, "null image") ||
      Says(text, "Cannot allocate"))
    EndOutOfMemory();
  if (type == QtFatalMsg) EndNow("Qt cannot go on: " + text);
}

// Qt does large fills, image conversions and scaling on its global thread
// pool and waits for them; a pool thread that cannot be started never runs
// what it was handed, and the drawing would wait for ever. So the threads
// the pool may use are started here, before anything is drawn, and kept:
// none expires and none is started later. A thread that cannot be started
// leaves the pool smaller: it counts as busy for ever, so Qt's own end
// would wait for it for ever. Each of them takes a descriptor. False when
// one could not be started; ends the tool when not one can be.
bool StartQtThreads(int want) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(want);
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, done = 0, started = 0;
  bool go = false;
  startingThreads = true;
  for (threadFailed = false; started < want && !threadFailed; ++started) {
    pool->start([&] {
      std::unique_lock lock(mutex);
      ++running;
      changed.notify_all();
      changed.wait(lock, [&] { return go; });
      ++done;
      changed.notify_all();
    });
  }
  startingThreads = false;
  pool->setMaxThreadCount(started);  // never more threads than are started now
  const int real = threadFailed ? started - 1 : started;
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running == real; });
    go = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done == real; });
  }
  if (real == 0) EndNow("no thread could be started to draw with");
  return real == started;
}

// Qt wants a runtime folder of the user's. Where the session gives none it
// can use, one inside a temporary folder of the tool's: once a signal has
// removed that, Qt cannot make the runtime folder again (it makes one
// level only). The signal stops Qt's thread before it removes the folder,
// so that Qt never finds it gone and makes one elsewhere.
void GiveRuntimeFolder(TQtRun& qt) {
  if (HasUsableRuntimeFolder()) return;
  const std::filesystem::path& folder = qt.runtime.emplace("zv-render-run").path();
  if (folder.empty()) return;
  const std::filesystem::path run = folder / "run";
  if (::mkdir(run.c_str(), 0700) == 0) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run.native()));
}

}  // namespace

bool StartQt(TQtRun& qt) {
  qInstallMessageHandler(OnQtMessage);
  if (const uint64_t left = AddressSpaceLeft(); left < kQtAddressSpace) {
    std::fprintf(stderr, "%s: too little memory to start drawing: the address-space limit leaves %llu MiB\n",
                 ToolName(), static_cast<unsigned long long>(left >> 20));
    return false;
  }
  // As many of Qt's threads as there are descriptors for, one at least.
  if (!HasDescriptors(kQtDescriptors + 1)) return false;
  const int threads = static_cast<int>(
      std::min<long>(std::max(1, QThread::idealThreadCount()), FreeDescriptors() - kQtDescriptors));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  GiveRuntimeFolder(qt);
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
