// Set-up shared by the renderer tests: the view window and an attribute table
// installed as GAtt for the life of a test.
#pragma once

#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"

namespace zv::test {

// The view window from its bottom-left corner, scale and pixel size.
inline void SetView(double minX, double minY, double scale, double w, double h) {
  ViewMinX = minX;
  ViewMinY = minY;
  ViewScale = scale;
  ViewW = w;
  ViewH = h;
  ViewMaxX = minX + w / scale;
  ViewMaxY = minY + h / scale;
}

// A fresh attribute table with the window's start-up switches, as GAtt.
struct ScopedAtt {
  TgraAttribute att;
  ScopedAtt() {
    att.SetDisplayMode(true);
    att.SetDispHojo(1);
    att.SetDispKijun(1);
    GAtt = &att;
  }
  ~ScopedAtt() { GAtt = nullptr; }
};

}  // namespace zv::test
