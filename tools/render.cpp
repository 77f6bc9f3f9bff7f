// zv-render A [B] OUT.png [--size WxH] [--color1 NAME] [--color2 NAME]
//           [--opacity1 X] [--opacity2 X]
// Shows one or two drawings as the window shows them and writes that as
// PNG: the attribute table set up as at start-up, drawing 1 (A) loaded and
// the view fitted to its extent at the given size (default 1400x1000),
// drawing 2 (B) loaded into that view. A and B are JWW drawings, JWS parts,
// JWC drawings or JWK symbols, told apart by their first bytes. Each JWW load
// unpacks the carried files into a temporary image folder (removed
// afterwards) and converts the drawing's pens, line types and layers; a JWS,
// JWC or JWK load resets the pens and line types to the defaults and sets up
// the layers; so both layers use those of the drawing loaded last. Each
// drawing is drawn into its own layer image, in its pens or in the named
// colour of the window's colour lists ("Null": its pens), and the two layers
// are blended over white at their opacities (default 0.5 each, as at the
// window's first start; --opacity1 1 --opacity2 0 gives drawing 1's layer
// alone). Exit status:
//   0  the picture was written, complete;
//   1  a drawing or the picture could not be handled (a JWW drawing or JWS
//      part whose header does not read, a write that failed, an OUT.png
//      that cannot be reached): OUT.png is then as it was;
//   2  a usage error, or an OUT.png that may not be replaced: an existing
//      file that is not a PNG picture (an empty file may be replaced), or
//      the same file as an input. Nothing is read or written then;
//   3  the picture was written but is incomplete: a read stopped early, or
//      a carried file was refused for its name (no plain file name) or
//      could not be written or unpacked (say, TMPDIR full). What is missing
//      is said on stderr.
// Ended by SIGINT, SIGTERM or SIGHUP, it removes its temporary folders and
// file, leaves OUT.png as it was and ends by that signal.
#include "common/ToolFiles.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/LayerDraw.h"
#include "viewer/NamedColors.h"
#include "viewer/PenConvert.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kIncomplete = 3;  // written, but something is missing

struct Layer {
  std::string in;
  std::optional<uint32_t> color;  // one colour for the whole drawing
  double opacity = 0.5;
};

struct Options {
  Layer layers[2];
  int count = 0;  // drawings given
  std::string out;
  int w = 1400, h = 1000;
};

bool ParseInt(std::string_view s, int& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  return x != std::string_view::npos && ParseInt(s.substr(0, x), w) &&
         ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 20000 && h <= 20000;
}

bool ParseOpacity(std::string_view s, double& o) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), o);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && o >= 0 && o <= 1;
}

// A colour of the window's colour lists, by name in any letter case.
bool ParseColor(std::string_view s, std::optional<uint32_t>& c) {
  const int i = zv::NamedColorIndex(zv::FromUtf8(s));
  if (i < 0) return false;
  const zv::TNamedColor& named = zv::NamedColors()[i];
  c = zv::OneColour(named.name, named.color);
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--")) {
      if (++i >= argc) return false;
      const std::string_view v = argv[i];
      bool ok = false;
      if (a == "--size") ok = ParseSize(v, o.w, o.h);
      if (a == "--color1") ok = ParseColor(v, o.layers[0].color);
      if (a == "--color2") ok = ParseColor(v, o.layers[1].color);
      if (a == "--opacity1") ok = ParseOpacity(v, o.layers[0].opacity);
      if (a == "--opacity2") ok = ParseOpacity(v, o.layers[1].opacity);
      if (!ok) return false;
    } else {
      files.emplace_back(a);
    }
  }
  if (files.size() < 2 || files.size() > 3) return false;
  o.out = files.back();
  o.count = static_cast<int>(files.size()) - 1;
  for (int n = 0; n < o.count; ++n) o.layers[n].in = files[n];
  return true;
}

// A drawing with its own image folder, as the window holds drawing 1 and 2,
// or a JWS part, JWC drawing or JWK symbol in its place; a JWS part uses the
// folder for its image paths and carries no files.
struct Drawing {
  using Kind = zv::tools::FileFormat;
  zv::tools::TempFolder images{"zv-render"};
  zv::TJwwData jww;
  zv::TJwsData jws;
  zv::TJwcData jwc;
  zv::TJwkData jwk;
  Kind kind = Kind::Unknown;
  Drawing() {
    jww.BindImageFolder = jws.BindImageFolder = images.folder();
    jww.BindImageExp = !jww.BindImageFolder.empty();
    jww.BindImageExr = true;  // without a folder, what is carried is still counted
  }
  ~Drawing() {
    jww.BindImageDeleteGzFile();
    jww.BindImageDeleteNonGzFile();
  }
  // A JWC drawing is drawn when it holds objects or virtual points; a symbol
  // always shows its reference point.
  void Draw(zv::TLayerImage& layer, std::optional<uint32_t> color) {
    using zv::DrawLayer;
    switch (kind) {
      case Kind::Jwc:
        DrawLayer(layer, jwc.lineN + jwc.arcN + jwc.mojiN + jwc.tenN > 0 || jwc.Enthd.vtenCount > 0,
                  [this] { jwc.GLDrawALL(); }, color);
        break;
      case Kind::Jwk:
        DrawLayer(layer, true, [this] { jwk.GLDrawALL(); }, color);
        break;
      case Kind::Jws:
        DrawLayer(layer, &jws, color);
        break;
      default:
        DrawLayer(layer, &jww, color);
    }
  }
};

// The view fitted to the drawing extent as the window's fit does.
void FitView() {
  using namespace zv;
  const TViewBox v = FitExtentView(ViewW, ViewH);
  ViewMinX = v.minX, ViewMinY = v.minY, ViewMaxX = v.maxX, ViewMaxY = v.maxY;
  ViewScale = v.scale;
}

// False (and said) when the read stopped early.
template <class Doc>
bool Read(Doc& doc, const std::string& path, const std::string& message) {
  if (doc.FileIn(zv::FromNativeName(path))) return true;
  std::fprintf(stderr, "zv-render: %s is damaged (%s); drawing what was read\n", path.c_str(),
               message.c_str());
  return false;
}

// One line of stderr for n (> 0) carried files of path left out, why in the
// singular or plural, the first of them named.
void SayLeftOut(int32_t n, const std::string& path, const char* whyOne, const char* whyMany,
                const std::u16string& first) {
  if (n <= 0) return;
  std::fprintf(stderr, "zv-render: %d carried file%s of %s %s (first: %s); drawn without %s\n", n,
               n == 1 ? "" : "s", path.c_str(), n == 1 ? whyOne : whyMany,
               zv::ToUtf8(first).c_str(), n == 1 ? "it" : "them");
}

// Unpacks the carried files of a JWW drawing; false (and said) when one was
// refused for its name, could not be written or unpacked, or there was no
// folder to write into.
bool Unpack(zv::TJwwData& d, const std::string& path) {
  d.BindImageExplode();
  const zv::TJwwLoadStatus& load = d.LastLoad;
  int32_t missing = load.unwrittenFiles;
  std::u16string first = load.firstUnwritten;
  if (!d.BindImageExp)  // refused names are counted by the reader
    for (const zv::TBindImageType& e : d.BindImage)
      if (zv::IsSafeBindName(e.Fname) && e.Fsize > 0 && missing++ == 0) first = e.Fname;
  SayLeftOut(load.unsafeNames, path, "was left out: its name was refused",
             "were left out: their names were refused", load.firstUnsafeName);
  SayLeftOut(missing, path, "could not be written or unpacked", "could not be written or unpacked",
             first);
  return missing == 0 && load.unsafeNames == 0;
}

// A JWC drawing or JWK symbol: read, the default pens and line types, its
// layers into the attribute table, the extent replaced.
template <class Doc>
bool LoadJwcFamily(const std::string& path, Doc& doc, const zv::TPenSwitches& sw) {
  using namespace zv;
  const bool complete = Read(doc, path, doc.LastError);
  JwcFileColorSet(*GAtt, sw);
  JwcFileLtypeSet(*GAtt, sw);
  doc.SetGAttLayer();
  doc.GetMinMaxZahyo();
  return complete;
}

// A JWW drawing or JWS part whose header does not read has nothing to draw:
// reported with the reader's message.
bool HeaderReads(Drawing& d, const std::u16string& in, const std::string& path) {
  auto check = [&](auto& doc) {
    if (doc.FileCheck(in)) return true;
    doc.FileIn(in);
    std::fprintf(stderr, "zv-render: %s cannot be read (%s)\n", path.c_str(),
                 doc.LastLoad.message.c_str());
    return false;
  };
  using K = Drawing::Kind;
  return d.kind == K::Jww ? check(d.jww) : d.kind == K::Jws ? check(d.jws) : true;
}

enum class Loaded { No, Incomplete, Complete };

Loaded LoadedIf(bool complete) { return complete ? Loaded::Complete : Loaded::Incomplete; }

// Loads a drawing as the window does: read, carried files unpacked, pens,
// line types and layers into the attribute table, the extent replaced. A
// JWS part, JWC drawing or JWK symbol resets pens and line types to the
// defaults.
Loaded Load(const std::string& path, Drawing& d, zv::TPenSwitches& sw) {
  using namespace zv;
  const std::u16string in = FromNativeName(path);
  using K = Drawing::Kind;
  d.kind = tools::FormatOfFile(in);
  if (d.kind == K::Unknown) {
    std::fprintf(stderr, "zv-render: %s is not a JWW, JWS, JWC or JWK drawing\n", path.c_str());
    return Loaded::No;
  }
  if (!HeaderReads(d, in, path)) return Loaded::No;
  CurFileName = in;
  CurFileDate = FileModTime(in).value_or(NowSeconds());
  if (d.kind == K::Jwc) return LoadedIf(LoadJwcFamily(path, d.jwc, sw));
  if (d.kind == K::Jwk) return LoadedIf(LoadJwcFamily(path, d.jwk, sw));
  if (d.kind == K::Jws) {
    const bool complete = Read(d.jws, path, d.jws.LastLoad.message);
    JwsFileColorSet(*GAtt, sw);
    JwsFileLtypeSet(*GAtt, sw);
    d.jws.SetGAttLayer();
    d.jws.GetMinMaxZahyo();
    return LoadedIf(complete);
  }
  const bool read = Read(d.jww, path, d.jww.LastLoad.message);
  const bool unpacked = Unpack(d.jww, path);
  JwwFileColorSet(*GAtt, d.jww, sw);
  JwwFileLtypeSet(*GAtt, d.jww, sw);
  d.jww.SetGAttLayer();
  d.jww.GetMinMaxZahyo();
  return LoadedIf(read && unpacked);
}

int Render(const Options& o) {
  using namespace zv;
  InitSharedStateStartValues(o.w, o.h);
  JWC_def_init();
  JWW_def_init();
  TgraAttribute att;
  SetViewerDefaults(att, 0);
  GAtt = &att;
  struct Release {
    ~Release() {
      delete Graph;
      Graph = nullptr;
      GAtt = nullptr;
    }
  } release;

  TPenSwitches sw;
  Drawing drawings[2];
  bool complete = true;
  for (int n = 0; n < o.count; ++n) {
    const Loaded loaded = Load(o.layers[n].in, drawings[n], sw);
    if (loaded == Loaded::No) return 1;
    complete = complete && loaded == Loaded::Complete;
    if (n == 0) FitView();  // drawing 2 goes into drawing 1's view
  }
  std::unique_ptr<TLayerImage> images[2];
  for (int n = 0; n < 2; ++n) {
    images[n] = std::make_unique<TLayerImage>(ViewW, ViewH, true);
    drawings[n].Draw(*images[n], o.layers[n].color);
  }
  try {
    FinishLayers(*images[0], *images[1]);
  } catch (...) {
    std::fprintf(stderr, "zv-render: the drawing stopped: %s\n",
                 FailureText(std::current_exception()).c_str());
    return 1;
  }
  const QImage out = ComposeLayers(images[0]->Image(), o.layers[0].opacity,
                                   images[1]->Image(), o.layers[1].opacity);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !out.save(&buffer, "PNG") ||
      !WriteFileBytes(FromNativeName(o.out),
                      {reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size())})) {
    std::fprintf(stderr, "zv-render: cannot write %s\n", o.out.c_str());
    return 1;
  }
  return complete ? 0 : kIncomplete;
}

// Whether an existing OUT is a PNG picture (an empty file counts as one).
// Anything that is no plain file is no picture, and is never opened.
bool IsPngOrEmpty(const std::string& out) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> head;
  return zv::ReadFileHead(zv::FromNativeName(out), sizeof kSignature, head) &&
         (head.empty() || std::equal(head.begin(), head.end(), kSignature, std::end(kSignature)));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A forgotten OUT must never cost a drawing: an existing OUT is replaced
// only when it is a PNG picture and none of the inputs (links followed).
// An OUT that cannot be reached (under a plain file, in a folder the user
// may not enter) is a write that fails. The exit status otherwise, said.
std::optional<int> OutRefused(const Options& o) {
  struct stat st {};
  if (::stat(o.out.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;  // a new file
    std::fprintf(stderr, "zv-render: cannot write %s (%s); nothing written\n", o.out.c_str(),
                 std::strerror(errno));
    return 1;
  }
  const char* why = IsPngOrEmpty(o.out) ? nullptr : "exists and is not a PNG picture";
  for (int n = 0; n < o.count && !why; ++n)
    if (SameFile(o.out, o.layers[n].in)) why = "is also an input";
  if (!why) return std::nullopt;
  std::fprintf(stderr, "zv-render: %s %s; nothing written\n", o.out.c_str(), why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zv::FailWritesPastLimits();
  zv::RemoveTempsOnSignals();
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: zv-render A [B] OUT.png [--size WxH] [--color1 NAME]\n"
                 "                 [--color2 NAME] [--opacity1 X] [--opacity2 X]\n");
    return 2;
  }
  if (const std::optional<int> refused = OutRefused(o)) return *refused;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  return Render(o);
}
