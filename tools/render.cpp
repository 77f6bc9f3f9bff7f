// zv-render IN.jww OUT.png [--size WxH]: draws a JWW drawing as the window
// draws drawing 1 and writes the layer image as PNG. The attribute table is
// set up as at start-up, the drawing read, its carried files unpacked into a
// temporary image folder (removed afterwards), its pens and line types
// converted, its layers set up, and the view fitted to its extent at the
// given size (default 1400x1000). Exit status 0 when the image was written
// (a read that stopped early is reported and drawn as far as it went), 1
// when the drawing or the image could not be handled, 2 for a usage error.
#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/PenConvert.h"

#include <QGuiApplication>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string in, out;
  int w = 1400, h = 1000;
};

bool ParseSize(const std::string& s, int& w, int& h) {
  char x = 0;
  return std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 &&
         h > 0 && w <= 20000 && h <= 20000;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size") {
      if (++i >= argc || !ParseSize(argv[i], o.w, o.h)) return false;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return false;
  o.in = files[0];
  o.out = files[1];
  return true;
}

// A fresh image folder for the carried files, removed with what it holds.
class ImageFolder {
 public:
  ImageFolder() {
    std::string tmpl = (fs::temp_directory_path() / "zv-render-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ImageFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ImageFolder(const ImageFolder&) = delete;
  ImageFolder& operator=(const ImageFolder&) = delete;
  // As the documents take it: ending in the separator; empty when none.
  std::u16string folder() const { return path_.empty() ? u"" : zv::FromPath(path_) + u"/"; }

 private:
  fs::path path_;
};

// The view fitted to the drawing extent as the window's fit does: the
// extent fills 90 % of the tighter direction, centred.
void FitView() {
  using namespace zv;
  const double w = std::max(std::fabs(ZahyoMaxX - ZahyoMinX), 1e-12);
  const double h = std::max(std::fabs(ZahyoMaxY - ZahyoMinY), 1e-12);
  ViewScale = std::min(ViewW / w * 0.9, ViewH / h * 0.9);
  const double cx = (ZahyoMinX + ZahyoMaxX) / 2, cy = (ZahyoMinY + ZahyoMaxY) / 2;
  ViewMinX = cx - ViewW / 2 / ViewScale;
  ViewMaxX = cx + ViewW / 2 / ViewScale;
  ViewMinY = cy - ViewH / 2 / ViewScale;
  ViewMaxY = cy + ViewH / 2 / ViewScale;
}

// Draws the document into a new layer image of the view's size.
QImage DrawLayer(const zv::TJwwData& doc, zv::TgraAttribute& att) {
  using namespace zv;
  QImage img(static_cast<int>(ViewW), static_cast<int>(ViewH),
             QImage::Format_ARGB32_Premultiplied);
  QtCanvas canvas(img);  // antialiased, as in the window
  TGraph graph(&canvas);
  Graph = &graph;
  canvas.BeginScene();
  graph.GCls(att.GetBackColor());
  canvas.EndScene();
  if (doc.Enthd.n1 > 0 || doc.Enthd.n2 > 0) {
    att.SetAll1Color(false);  // the drawing's own pen colours
    canvas.BeginScene();
    doc.GLDrawALL();
    canvas.EndScene();
  }
  Graph = nullptr;
  return img;
}

int Render(const Options& o) {
  using namespace zv;
  const std::u16string in = FromUtf8(o.in);
  InitSharedStateStartValues(o.w, o.h);
  JWW_def_init();
  TgraAttribute att;
  SetViewerDefaults(att, 0);
  GAtt = &att;
  struct Release {
    ~Release() { GAtt = nullptr; }
  } release;

  ImageFolder images;
  TJwwData doc;
  doc.BindImageFolder = images.folder();
  doc.BindImageExp = doc.BindImageExr = !doc.BindImageFolder.empty();
  if (!doc.FileCheck(in)) {
    std::fprintf(stderr, "zv-render: %s is not a JWW drawing\n", o.in.c_str());
    return 1;
  }
  CurFileName = in;
  CurFileDate = FileModTime(in).value_or(NowSeconds());
  if (!doc.FileIn(in))
    std::fprintf(stderr, "zv-render: the drawing is damaged (%s); drawing what was read\n",
                 doc.LastLoad.message.c_str());
  doc.BindImageExplode();

  TPenSwitches sw;
  JwwFileColorSet(att, doc, sw);
  JwwFileLtypeSet(att, doc, sw);
  doc.SetGAttLayer();
  doc.GetMinMaxZahyo();
  FitView();
  const QImage img = DrawLayer(doc, att);
  doc.BindImageDeleteGzFile();
  doc.BindImageDeleteNonGzFile();
  if (!img.save(QString::fromStdString(o.out), "PNG")) {
    std::fprintf(stderr, "zv-render: cannot write %s\n", o.out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr, "usage: zv-render IN.jww OUT.png [--size WxH]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  return Render(o);
}
