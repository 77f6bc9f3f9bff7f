// The real window in a temporary program folder, driven as a user would:
// the open-file dialog answers from a queue, message boxes are recorded,
// pointer and wheel events go to the drawing area. Drawings are built byte
// by byte (JwwBuilder) into a folder of the test's own. The window draws
// without antialiasing so that pixels can be compared exactly.
//
// Waiting on the event loop: Until() runs it until a condition holds and
// Settle() until what it has to do now is done. Neither has a deadline, so a
// busy machine makes a test slower, never failed; a wait that never ends is
// ended by the test's own time limit (ctest).
#pragma once

// First: the builder has a member named emit, which Qt's headers define away.
#include "support/JwwBuilder.h"

#include "ProgramFolder.h"

#include "kernel/UnitVal.h"
#include "viewer/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zv::test {

// Runs the event loop until pred holds, however long that takes.
template <class Pred>
void Until(Pred pred) {
  while (!pred()) QTest::qWait(10);
}

// Runs the event loop until everything it had to do has been done, and what
// that brought on in turn, `passes` deep. A pass runs the loop at least once
// and ends with an event posted behind every pending one, so it is over once
// all that was posted before it has been delivered. Counted in passes, not
// in time: a chain of events that never ends, such as paints that ask for
// more paints, shows in every pass however slow the machine is.
inline void Settle(int passes = 3) {
  struct Marker : QObject {
    bool reached = false;
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      reached = true;
      return true;
    }
  };
  for (int i = 0; i < passes; ++i) {
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), std::numeric_limits<int>::min());
    do QCoreApplication::processEvents();
    while (!marker.reached);
  }
}

// Shows a window and waits until the platform has put it on screen.
inline void ShowExposed(QWidget& w) {
  w.show();
  Until([&w] { return w.windowHandle() && w.windowHandle()->isExposed(); });
}

// A JWW file with pen 1 drawn in print colour `ink` (0x00BBGGRR) on a
// background pen of print colour `paper`; every layer shown, scale 1.
inline JwwBuilder Drawing(int32_t ink = 0x000000, int32_t paper = 0xFFFFFF, int32_t ver = 700) {
  JwwBuilder b(ver);
  for (auto& g : b.header.lgrp) {
    g.anGLay = 2;
    g.adScale = 1.0;
  }
  for (auto& l : b.header.lay) l.aanLay = 2;
  b.header.hd.nPrtDpi = 1;
  b.header.col[0].aPrtPenColor = paper;
  b.header.col[1] = {ink, 1, ink, 1, 0.0};
  return b;
}

inline TEntJwwLine Line(double x1, double y1, double x2, double y2, uint16_t pen = 1) {
  TEntJwwLine l;
  l.att.nPenStyle = 1;
  l.att.nPenColor = pen;
  l.start_x = x1;
  l.start_y = y1;
  l.end_x = x2;
  l.end_y = y2;
  return l;
}

inline void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

class Viewer {
 public:
  ProgramFolder dir;
  TempFolder drawings;
  std::unique_ptr<TForm1> form;
  QStringList answers;   // the dialog's next results; "" cancels
  QStringList messages;  // message boxes shown
  QString dialogFolder, dialogFile;  // how the dialog was shown last: folder, file name

  // before: prepares the program folder (settings, "Jw_win.jwf", ...) before
  // the window starts.
  explicit Viewer(const std::function<void(Viewer&)>& before = {}, QSize size = {}) {
    if (before) before(*this);
    form = std::make_unique<TForm1>(dir.Exe());
    form->Antialiasing = false;
    form->RunOpenDialog = [this](QFileDialog& d) -> std::optional<QString> {
      d.show();  // the dialog as the user sees it, with its file-name field
      dialogFolder = d.directory().absolutePath();
      const auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      dialogFile = edit ? edit->text() : d.selectedFiles().value(0);
      d.hide();
      const QString next = answers.isEmpty() ? QString() : answers.takeFirst();
      if (next.isEmpty()) return std::nullopt;
      return next;
    };
    form->ShowMessage = [this](const QString& text) { messages << text; };
    if (size.isValid()) form->resize(size);
    ShowExposed(*form);
  }
  ~Viewer() {
    if (form) form->close();
  }

  // Writes a drawing into the drawings folder and answers its path.
  QString Save(const QString& name, const JwwBuilder& b) const {
    const QString path = drawings.File(name);
    WriteBytes(path, b.build());
    return path;
  }

  // The browse button of drawing n, the dialog answering path.
  void Choose(int n, const QString& path) {
    answers << path;
    (n == 1 ? form->Button1 : form->Button2)->click();
  }

  QWidget* Area() const { return form->Layout1; }
  QString Mode() const { return form->Label1->text(); }
  QString Status() const { return form->Label2->text(); }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = {}) const {
    QMouseEvent e(type, at, Area()->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(Area(), &e);
  }
  void Move(QPointF at, Qt::MouseButtons held = {}) const {
    Mouse(QEvent::MouseMove, at, Qt::NoButton, held);
  }
  // A drag with one button from a to b, with one move on the way.
  void Drag(Qt::MouseButton button, QPointF a, QPointF b) const {
    Mouse(QEvent::MouseButtonPress, a, button, button);
    Move(b, button);
    Mouse(QEvent::MouseButtonRelease, b, button, Qt::NoButton);
  }
  void Wheel(QPointF at, QPoint delta) const {
    QCursor::setPos(Area()->mapToGlobal(at.toPoint()));
    QWheelEvent e(at, Area()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Area(), &e);
  }

  // The drawing point under pixel (px, py) of the drawing area.
  static QPointF At(double px, double py) {
    return {px / ViewScale + ViewMinX, ViewMaxY - py / ViewScale};
  }
  // The pixel of a drawing point.
  static QPointF PixelOf(double x, double y) {
    return {(x - ViewMinX) * ViewScale, ViewH - (y - ViewMinY) * ViewScale};
  }
  const QImage& Layer(int n) const { return n == 1 ? form->im1() : form->im2(); }
  QRgb Pixel(int layer, QPointF p) const { return Layer(layer).pixel(p.toPoint()); }
  // Whether a pixel within r pixels of p has colour c.
  bool Near(int layer, QPointF p, QRgb c, int r = 1) const {
    const QImage& im = Layer(layer);
    const QPoint q = p.toPoint();
    for (int y = q.y() - r; y <= q.y() + r; ++y)
      for (int x = q.x() - r; x <= q.x() + r; ++x)
        if (im.valid(x, y) && im.pixel(x, y) == c) return true;
    return false;
  }
};

// The view as a tuple of numbers, for comparisons.
struct View {
  double minX, minY, maxX, maxY, scale;
  static View Now() { return {ViewMinX, ViewMinY, ViewMaxX, ViewMaxY, ViewScale}; }
  bool Near(const View& o, double eps = 1e-9) const {
    auto close = [eps](double a, double b) { return std::abs(a - b) <= eps * std::max(1.0, std::abs(a)); };
    return close(minX, o.minX) && close(minY, o.minY) && close(maxX, o.maxX) &&
           close(maxY, o.maxY) && close(scale, o.scale);
  }
};

inline QString ViewText(const View& v) {
  return QStringLiteral("(%1, %2)-(%3, %4) x%5")
      .arg(v.minX, 0, 'g', 12).arg(v.minY, 0, 'g', 12).arg(v.maxX, 0, 'g', 12)
      .arg(v.maxY, 0, 'g', 12).arg(v.scale, 0, 'g', 12);
}

}  // namespace zv::test

#define QCOMPARE_VIEW(actual, expected)                                             \
  QVERIFY2((actual).Near(expected), qPrintable(zv::test::ViewText(actual) + " != " + \
                                               zv::test::ViewText(expected)))
