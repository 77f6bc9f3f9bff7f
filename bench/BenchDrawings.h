// Shared by the drawing benchmarks: the generated drawings loaded as the
// window loads them (carried images unpacked into a folder of their own, the
// extent worked out), made current (pens, line types and layers into the one
// attribute table), the view fitted to them, and every speed switch of the
// drawing path at once.
#pragma once

#include "BenchTargets.h"

#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/LayerDraw.h"
#include "viewer/PenConvert.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace zv::bench {

inline constexpr int kW = 1400, kH = 1000;  // the drawing area

// One attribute table for the run, as the window keeps one.
inline TgraAttribute& Att() {
  static TgraAttribute att;
  return att;
}

// A loaded drawing with its carried files unpacked into a folder of its own.
struct Drawing {
  TJwwData doc;
  std::filesystem::path folder;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // extent

  ~Drawing() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

inline std::unique_ptr<Drawing> Load(const std::filesystem::path& file) {
  auto d = std::make_unique<Drawing>();
  std::string tmpl = (std::filesystem::temp_directory_path() / "zv-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data())) d->folder = tmpl;
  d->doc.BindImageFolder = FromPath(d->folder) + u"/";
  d->doc.BindImageExp = d->doc.BindImageExr = true;
  if (!d->doc.FileIn(FromPath(file))) return nullptr;
  d->doc.BindImageExplode();
  d->doc.GetMinMaxZahyo();
  d->minX = ZahyoMinX, d->minY = ZahyoMinY, d->maxX = ZahyoMaxX, d->maxY = ZahyoMaxY;
  return d;
}

// The drawing loaded last sets pens, line types and layers, as in the window.
inline void MakeCurrent(const Drawing& d) {
  TPenSwitches sw;
  JwwFileColorSet(Att(), d.doc, sw);
  JwwFileLtypeSet(Att(), d.doc, sw);
  d.doc.SetGAttLayer();
}

// The window's fit of the drawing's extent; zoom > 1 looks at the middle of
// it.
inline void SetView(const Drawing& d, double zoom) {
  ZahyoMinX = d.minX, ZahyoMinY = d.minY, ZahyoMaxX = d.maxX, ZahyoMaxY = d.maxY;
  ViewW = kW, ViewH = kH;
  const TViewBox v = FitExtentView(kW, kH, zoom);
  ViewMinX = v.minX, ViewMinY = v.minY, ViewMaxX = v.maxX, ViewMaxY = v.maxY;
  ViewScale = v.scale;
}

// The generated drawing NAME, loaded once; null when it is missing.
inline Drawing* Get(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Drawing>> loaded;
  auto& d = loaded[name];
  if (!d) {
    const std::filesystem::path p = bench::DrawingFile(name);
    if (!p.empty()) d = Load(p);
  }
  return d.get();
}

// Every speed switch of the drawing path that lives outside the canvas.
inline void SetSwitches(TJwwData& doc, TGraph& g, bool on) {
  doc.CullOutside = on;
  g.CullShapes = g.CacheCurves = g.QuickChains = g.SkipSamePen = on;
  SetGlyphCache(on);
  InstallQtImageDecoder().SetEnabled(on);
}

// The drawing NAME made current at the view fitted to it (zoom > 1: closer
// to its middle); null when it is missing.
inline Drawing* Prepare(const std::string& name, double zoom) {
  Drawing* d = Get(name);
  if (!d) return nullptr;
  MakeCurrent(*d);
  SetView(*d, zoom);
  return d;
}

// A GUI application, the attribute table and image decoder as the window
// sets them up, for as long as it lives.
struct AsTheWindow {
  bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");  // before the application
  QGuiApplication app;
  AsTheWindow(int& argc, char** argv) : app(argc, argv) {
    InitSharedStateStartValues(kW, kH);
    JWW_def_init();
    SetViewerDefaults(Att(), 0);
    GAtt = &Att();
    InstallQtImageDecoder();
  }
  ~AsTheWindow() { GAtt = nullptr; }
};

// A drawing benchmark program: set up as the window, the benchmarks that
// reg registers, then the closing lines of targets.
inline int RunAsTheWindow(int argc, char** argv, void (*reg)(), void (*targets)(const Collector&)) {
  AsTheWindow window(argc, argv);
  reg();
  Collector c;
  RunAll(argc, argv, c);
  targets(c);
  return 0;
}

}  // namespace zv::bench
