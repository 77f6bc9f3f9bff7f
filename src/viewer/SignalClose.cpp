#include "viewer/SignalClose.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};

void WriteWakeUp(int) {
  const int saved = errno;
  const char b = 1;
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &b, 1);
  errno = saved;
}

}  // namespace

CloseOnSignals::CloseOnSignals(QWidget* window) : window_(window) {
  if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  if (gPipe[0] < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &CloseOnSignals::OnSignal);
  struct sigaction sa = {};
  sa.sa_handler = WriteWakeUp;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    // One the program was started with ignored (nohup) stays ignored.
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &sa, nullptr);
  }
}

CloseOnSignals::~CloseOnSignals() {
  if (!notifier_) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

void CloseOnSignals::OnSignal() {
  char buf[64];
  while (::read(gPipe[0], buf, sizeof buf) > 0) {
  }
  // A modal dialog or a drop-down ends first; the window closes once the
  // handler that opened it has returned.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace zv
