// The process-wide state shared by window, documents and renderer: view
// window and scale, drawing extent, current file, text-variable values, the
// one attribute table, the text-reference list and the renderer's scratch
// point lists. Everything runs on the user-interface thread; there is exactly
// one of each. Values are 0 or empty until the window's creation sets them.
#pragma once

#include "kernel/Func_.h"
#include "platform/Files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class TgraAttribute;

// A pixel point as the canvas takes it.
struct TPointF {
  float x = 0.0f;
  float y = 0.0f;
};
using TPolygon = std::vector<TPointF>;

inline std::u16string AppExeName;  // full path of the program file
inline std::u16string AppFolder;   // its folder, ending in the path separator
inline std::u16string CurFileName; // drawing loaded last (either layer)
inline std::u16string VarTextT;
inline std::u16string VarTextM1;
inline std::u16string VarTextM2;
inline double CurGroupScale = 0.0; // group scale of the text being drawn
inline double ScaleDivisor = 0.0;
inline int64_t CurFileDate = 0;    // modification time of CurFileName, seconds since the epoch

// View window in drawing units (also the clip window), scale in pixels per
// drawing unit, drawing-area size in pixels.
inline double ViewMinX = 0.0;
inline double ViewMinY = 0.0;
inline double ViewMaxX = 0.0;
inline double ViewMaxY = 0.0;
inline double ViewScale = 0.0;
inline double ViewW = 0.0;
inline double ViewH = 0.0;

// Drawing extent.
inline double ZahyoMinX = 0.0;
inline double ZahyoMinY = 0.0;
inline double ZahyoMaxX = 0.0;
inline double ZahyoMaxY = 0.0;

inline TgraAttribute* GAtt = nullptr;  // created and freed by the window

inline std::vector<TStr2List> RefList;
inline int32_t RefListN = 0;

inline int32_t PolyBufN = 0;
inline TPolygon PolyBuf;
inline int32_t GPointBufN = 0;
inline std::vector<TGraph_Point> GPointBuf;

// The start values the window's creation stores: the view centred on the
// origin at scale 1 for a drawing area of viewW x viewH pixels, the extent
// (-200, -200)-(200, 200), no current file (dated now), empty text
// variables, group scale and divisor 1.
inline void InitSharedStateStartValues(double viewW, double viewH) {
  ViewW = viewW;
  ViewH = viewH;
  ViewScale = 1.0;
  ViewMinX = -ViewW / 2 / ViewScale;
  ViewMinY = -ViewH / 2 / ViewScale;
  ViewMaxX = ViewW / 2 / ViewScale;
  ViewMaxY = ViewH / 2 / ViewScale;
  ZahyoMinX = -200.0;
  ZahyoMinY = -200.0;
  ZahyoMaxX = 200.0;
  ZahyoMaxY = 200.0;
  CurFileName.clear();
  VarTextT.clear();
  VarTextM1.clear();
  VarTextM2.clear();
  CurGroupScale = 1.0;
  ScaleDivisor = 1.0;
  CurFileDate = NowSeconds();
}

}  // namespace zv
