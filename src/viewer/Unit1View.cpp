// View control: the shared view window and scale changed by keys, mouse and
// wheel, each change ending in a full draw, and the status texts.
#include "kernel/UnitVal.h"
#include "viewer/LocaleText.h"
#include "viewer/Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr int32_t kLeftPress = 1 | 256 | 512;  // touch and pen count as the left button
constexpr int32_t kRightPress = 2;
constexpr double kClickPixels = 5.0;  // a right drag this short either way is a click

struct TPaper {
  double w, h;  // millimetres
};

// Paper size of a paper code (JWW and JWC); unknown codes give A0.
TPaper PaperSize(int32_t code) {
  switch (code) {
    case 1: return {841, 594};
    case 2: return {594, 420};
    case 3: return {420, 297};
    case 4: return {297, 210};
    case 8: return {1682, 1189};
    case 9: return {2378, 1682};
    case 10: return {3364, 2378};
    case 11: return {4756, 3364};
    case 12: return {10000, 7073};
    case 13: return {50000, 35366};
    case 14: return {100000, 70732};
    default: return {1189, 841};
  }
}

// Four decimals, halves away from zero.
double Round4(double v) {
  const double r = std::trunc(std::abs(v) * 10000.0 + 0.5) / 10000.0;
  return v < 0 ? -r : r;
}

QString CoordinateText(double x, double y) {
  return QStringLiteral("X:") + FloatToLocaleText(Round4(x)) + QStringLiteral("，Y:") +
         FloatToLocaleText(Round4(y));
}

// The mode a right drag from (x1, y1) to (x2, y2) in pixels would take.
QString RightDragMode(double x1, double y1, double x2, double y2) {
  if (std::abs(x2 - x1) <= kClickPixels || std::abs(y2 - y1) <= kClickPixels)
    return QStringLiteral("[画面移動]");
  if (x2 > x1 && y2 > y1) return QStringLiteral("[画面拡大]");
  if (x2 < x1 && y2 < y1) return QStringLiteral("[画面縮小]");
  if (x2 > x1) return QStringLiteral("[全体表示]");
  return QStringLiteral("[用紙範囲表示]");
}

bool Usable(double minX, double minY, double maxX, double maxY, double scale) {
  return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) &&
         std::isfinite(maxY) && std::isfinite(scale) && scale > 0 && maxX > minX && maxY > minY;
}

// A window size within a millionth of the size asked for.
bool Follows(double size, double wanted) {
  return std::abs(size - wanted) <= 1e-6 * std::abs(wanted);
}

}  // namespace

// --- Keys ----------------------------------------------------------------------------

// Keys go to the window before the control that has the focus, so that a
// focused list neither takes them nor changes its selection; not while a
// drop-down or a dialog is open.
bool TForm1::KeyForForm(QObject* receiver) const {
  const auto* w = qobject_cast<const QWidget*>(receiver);
  return w && w->window() == this && !QApplication::activePopupWidget() &&
         !QApplication::activeModalWidget();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const auto* list = qobject_cast<const QComboBox*>(watched);
    if (list && list->window() == this) return true;  // it would change the selection (a load)
  }
  if (event->type() == QEvent::KeyPress && KeyForForm(watched)) {
    int key = static_cast<QKeyEvent*>(event)->key();
    FormKeyDown(key, static_cast<QKeyEvent*>(event)->modifiers());
    if (key == 0) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  if (!Idle()) return;
  switch (Key) {
    case Qt::Key_PageUp:
      dispMouseWheel(mwheel1 != 0 ? 1.0 / mwheel2 : mwheel2);
      break;
    case Qt::Key_PageDown:
      dispMouseWheel(mwheel1 != 0 ? mwheel2 : 1.0 / mwheel2);
      break;
    case Qt::Key_End:
    case Qt::Key_Insert:
      CentreView((ZahyoMaxX + ZahyoMinX) / 2, (ZahyoMaxY + ZahyoMinY) / 2, ViewScale,
                 Layout1->size());
      break;
    case Qt::Key_Home:
      dispBai(0, 0, 1.0);
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const double part = (Shift & Qt::ShiftModifier) ? 10.0 : 2.0;
      double dx = std::abs(ViewMaxX - ViewMinX) / part;
      double dy = std::abs(ViewMaxY - ViewMinY) / part;
      if (Key == Qt::Key_Left) dx = -dx;
      if (Key == Qt::Key_Left || Key == Qt::Key_Right) dy = 0;
      if (Key == Qt::Key_Down) dy = -dy;
      if (Key == Qt::Key_Up || Key == Qt::Key_Down) dx = 0;
      NewView(ViewMinX + dx, ViewMinY + dy, ViewMaxX + dx, ViewMaxY + dy, ViewScale,
              QSizeF(ViewW, ViewH));
      break;
    }
    default:
      return;
  }
  Key = 0;
}

// --- Mouse and wheel -----------------------------------------------------------------

void TForm1::PointToDrawing(double px, double py, double& x, double& y) const {
  x = px / ViewScale + ViewMinX;
  y = ViewMaxY - py / ViewScale;
}

void TForm1::Layout1MouseDown(int32_t Shift, double X, double Y) {
  if (!Idle()) return;
  if ((MouseBtnState & 3) == 0) {
    MouseBtnX = X;
    MouseBtnY = Y;
  }
  MouseBtnState |= Shift;
  if (MouseBtnState & kLeftPress) WrkBmp = im1().isNull() ? QImage() : im1().copy();
}

void TForm1::Layout1MouseMove(int32_t, double X, double Y) {
  if (!Idle()) return;
  double x = 0, y = 0;
  PointToDrawing(X, Y, x, y);
  Label2->setText(CoordinateText(x, y));
  if (MouseBtnState & kRightPress) {
    DrawRBx1 = MouseBtnX;
    DrawRBy1 = MouseBtnY;
    DrawRBx2 = X;
    DrawRBy2 = Y;
    Label1->setText(RightDragMode(DrawRBx1, DrawRBy1, DrawRBx2, DrawRBy2));
    dispRBBox();
  } else if (MouseBtnState & kLeftPress) {
    Label1->setText(QStringLiteral("[ドラッグ移動]"));
    if (WrkBmp.isNull() || im1().isNull()) return;
    // Layer 1 follows the pointer; layer 2 waits for the release.
    QPainter p(&Layout1->Layer()->Image());
    p.fillRect(im1().rect(), Qt::white);
    p.drawImage(QPointF(X - MouseBtnX, Y - MouseBtnY), WrkBmp);
    p.end();
    Layout1->update();
  }
}

void TForm1::Layout1MouseUp(int32_t, double X, double Y) {
  if (!Idle()) return;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PointToDrawing(MouseBtnX, MouseBtnY, x1, y1);
  PointToDrawing(X, Y, x2, y2);
  const int32_t state = MouseBtnState;
  MouseBtnState = 0;
  if (state & kRightPress) {
    Selection1->hide();
    // The click test in pixels: the same as 5 / ViewScale drawing units,
    // and it agrees with the mode shown while dragging.
    if (std::abs(X - MouseBtnX) <= kClickPixels || std::abs(Y - MouseBtnY) <= kClickPixels) {
      Label1->setText(QStringLiteral("[画面移動]"));
      dispMove(x1, y1);
    } else if (x1 < x2 && y1 > y2) {
      dispZoom(x1, y1, x2, y2);
    } else if (x1 > x2 && y1 < y2) {
      dispZoomDown(x1, y1, x2, y2);
    } else if (x1 < x2 && y1 < y2) {
      dispBai(0, 0, 1.0);
    } else {
      dispZoomPap();
    }
  } else if (state & kLeftPress) {
    WrkBmp = QImage();
    const double dx = x1 - x2, dy = y1 - y2;
    if (!NewView(ViewMinX + dx, ViewMinY + dy, ViewMaxX + dx, ViewMaxY + dy, ViewScale,
                 QSizeF(ViewW, ViewH))) {
      NewLayerImages(true);  // the view stays: take back the moved preview
      Layout1->update();
    }
  }
}

void TForm1::Layout1MouseWheel(int32_t, int WheelDelta) {
  if (!Idle()) return;
  const bool out = WheelDelta < 0;
  Label1->setText(out ? QStringLiteral("[ホイール縮小]") : QStringLiteral("[ホイール拡大]"));
  const bool in = (mwheel1 != 0) != out;
  dispMouseWheel(in ? mwheel2 : 1.0 / mwheel2);
}

void TForm1::dispRBBox() {
  const double left = std::min(DrawRBx1, DrawRBx2);
  const double top = std::min(DrawRBy1, DrawRBy2) + Panel2->height() + Panel3->height();
  Selection1->setGeometry(QRectF(left, top, std::abs(DrawRBx2 - DrawRBx1),
                                 std::abs(DrawRBy2 - DrawRBy1))
                              .toRect());
  Selection1->show();
  Selection1->raise();
}

// --- View operations -------------------------------------------------------------------

// Stores the view and draws; a view that cannot be drawn (a drawing area or
// extent that gives no finite positive scale, a zoom run to the end of the
// number range) leaves the old one.
bool TForm1::NewView(double minX, double minY, double maxX, double maxY, double scale,
                     QSizeF area) {
  if (!Usable(minX, minY, maxX, maxY, scale)) return false;
  ViewW = area.width();
  ViewH = area.height();
  ViewMinX = minX;
  ViewMinY = minY;
  ViewMaxX = maxX;
  ViewMaxY = maxY;
  ViewScale = scale;
  dispDraw();
  return true;
}

// The view centred on (cx, cy) at this scale, the size of the area.
void TForm1::CentreView(double cx, double cy, double scale, QSizeF area) {
  const double hw = area.width() / 2 / scale, hh = area.height() / 2 / scale;
  NewView(cx - hw, cy - hh, cx + hw, cy + hh, scale, area);
}

void TForm1::dispMouseWheel(double r) {
  const QPointF at = Layout1->mapFromGlobal(QPointF(QCursor::pos()));
  double mx = 0, my = 0;
  PointToDrawing(at.x(), at.y(), mx, my);
  const double cx = (ViewMinX + ViewMaxX) / 2, cy = (ViewMinY + ViewMaxY) / 2;
  const double hw = (ViewMaxX - ViewMinX) / 2 / r, hh = (ViewMaxY - ViewMinY) / 2 / r;
  const double sx = (mx - cx) - (mx - cx) / r, sy = (my - cy) - (my - cy) / r;
  const double x1 = cx - hw + sx, y1 = cy - hh + sy, x2 = cx + hw + sx, y2 = cy + hh + sy;
  // Deep in, the numbers stop resolving the window and it would no longer
  // shrink with the scale; that zoom is refused.
  if (!Follows(x2 - x1, 2 * hw) || !Follows(y2 - y1, 2 * hh)) return;
  NewView(x1, y1, x2, y2, ViewScale * r, QSizeF(ViewW, ViewH));
}

void TForm1::dispBai(double px, double py, double bai) {
  const QSizeF area = Layout1->size();
  Label2->setText(QStringLiteral("描画中です"));
  const TViewBox v = FitExtentView(area.width(), area.height(), bai, px, py);
  NewView(v.minX, v.minY, v.maxX, v.maxY, v.scale, area);
}

void TForm1::dispMove(double x1, double y1) {
  const QSizeF area = Layout1->size();
  Label2->setText(QStringLiteral("[画面移動]描画中です"));
  const double hw = (ViewMaxX - ViewMinX) / 2, hh = (ViewMaxY - ViewMinY) / 2;
  NewView(x1 - hw, y1 - hh, x1 + hw, y1 + hh, ViewScale, area);
}

void TForm1::dispZoom(double x1, double y1, double x2, double y2) {
  const QSizeF area = Layout1->size();
  Label2->setText(QStringLiteral("[画面拡大]描画中です"));
  const double w = std::max(std::abs(x2 - x1), 0.001), h = std::max(std::abs(y2 - y1), 0.001);
  CentreView((x1 + x2) / 2, (y1 + y2) / 2, std::min(area.width() / w, area.height() / h),
             area);
}

void TForm1::dispZoomDown(double x1, double y1, double x2, double y2) {
  const QSizeF area = Layout1->size();
  Label2->setText(QStringLiteral("[画面縮小]描画中です"));
  const double s = std::min(area.width() / (2 * (ViewMaxX - ViewMinX)),
                            area.height() / (2 * (ViewMaxY - ViewMinY)));
  CentreView((x1 + x2) / 2, (y1 + y2) / 2, s, area);
}

// The paper of the document shown in layer 1 (drawing 1's, centred on the
// origin; a JWC drawing's from the origin; a JWS part's own rectangle),
// else the drawing extent, with a margin of 5 %.
void TForm1::dispZoomPap() {
  const QSizeF area = Layout1->size();
  Label2->setText(QStringLiteral("[用紙範囲表示]描画中です"));
  double x1 = ZahyoMinX, y1 = ZahyoMinY, x2 = ZahyoMaxX, y2 = ZahyoMaxY;
  if (JwType == 3) {
    const TPaper paper = PaperSize(JwwData1->Enthd.nZumen);
    x1 = -paper.w / 2;
    y1 = -paper.h / 2;
    x2 = paper.w / 2;
    y2 = paper.h / 2;
  } else if (JwType == 1) {
    const TPaper paper = PaperSize(JwcData->Enthd.psize);
    x1 = y1 = 0.0;
    x2 = paper.w;
    y2 = paper.h;
  } else if (JwType == 4) {
    x1 = JwsData->Enthd.Mx1;
    y1 = JwsData->Enthd.My1;
    x2 = JwsData->Enthd.Mx2;
    y2 = JwsData->Enthd.My2;
  }
  const double w = std::max(std::abs(x2 - x1) * 1.05, 0.001);
  const double h = std::max(std::abs(y2 - y1) * 1.05, 0.001);
  CentreView((x1 + x2) / 2, (y1 + y2) / 2, std::min(area.width() / w, area.height() / h), area);
}

}  // namespace zv
