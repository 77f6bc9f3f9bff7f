// SIGTERM, SIGINT and SIGHUP close a window the normal way, from the event
// loop, so that its close handler runs (settings saved, folders cleaned). The
// handler only writes a byte to a pipe; a socket notifier does the rest. A
// signal the program was started with ignored (nohup) stays ignored. Before
// the window takes them and once it has let them go, they end the program
// as every other signal does, its temporary files removed (TempCleanup.h).
#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace zv {

class CloseOnSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; the previous ones come back when this goes.
  explicit CloseOnSignals(QWidget* window);
  ~CloseOnSignals() override;

 private:
  void OnSignal();

  QWidget* window_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[3];
};

}  // namespace zv
