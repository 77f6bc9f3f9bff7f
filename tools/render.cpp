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
// alone). An image that cannot be decoded (a damaged file), and a carried
// image without bytes (an empty file, which the reader never writes), is
// left out, as the window leaves it out. Exit status:
//   0  the picture was written, complete;
//   1  a drawing or the picture could not be handled (an input that
//      cannot be read, with the system's reason, or of which nothing reads,
//      not even its header; a picture too big to hold in memory, memory
//      that ran out, too few descriptors or no thread to draw with; a write
//      that failed; an OUT.png that cannot be reached): one line says why,
//      and OUT.png is as it was;
//   2  a usage error (named on stderr; --help prints the usage and the
//      colour names and exits 0), or an OUT.png that may not be replaced:
//      an existing file that is not a PNG picture (an empty file may be
//      replaced), or the same file as an input. Nothing is read or written
//      then;
//   3  the picture was written but is incomplete: a read stopped early, a
//      carried file was refused for its name (no plain file name), could
//      not be written or unpacked (say, TMPDIR full) or could not be opened
//      when it was drawn, an image text names a "%temp%" file that the
//      drawing does not carry (none below version 700), or an image had no
//      room to be drawn. What is missing is said on stderr once the picture
//      is in place, with the system's reason where there is one.
// Ended by a signal (platform/TempCleanup.h), it removes its temporary
// folders and file and ends by that signal; OUT.png is then as it was or
// the complete new picture, never in part. Qt
// is started as common/ToolQt.h says. The command line, low memory and
// failed output as every tool (common/ToolRun.h).
#include "common/ToolArgs.h"
#include "common/ToolFiles.h"
#include "common/ToolQt.h"
#include "common/ToolRun.h"
#include "formats/JwcUnit.h"
#include "formats/JwkUnit.h"
#include "formats/JwsUnit.h"
#include "jww/JwwUnit.h"
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/DrawingFailure.h"
#include "platform/Files.h"
#include "platform/Images.h"
#include "platform/Locale.h"
#include "platform/MemoryRoom.h"
#include "platform/SafeFile.h"
#include "platform/TempCleanup.h"
#include "platform/TextCase.h"
#include "platform/qt/QtImageDecoder.h"
#include "viewer/LayerDraw.h"
#include "viewer/NamedColors.h"
#include "viewer/PenConvert.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kIncomplete = 3;  // written, but something is missing

// What the picture lacks, said once it is in place: a tool that fails
// says only why it failed.
std::vector<std::string> notes;

void Note(std::string line) { notes.push_back("zv-render: " + std::move(line)); }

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

constexpr const char* kUsage =
    "usage: zv-render A [B] OUT.png [--size WxH] [--color1 NAME] [--color2 NAME]\n"
    "                 [--opacity1 X] [--opacity2 X]\n";

// The size WxH into w and h; why it is none otherwise.
std::optional<std::string> ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return "not a size WxH";
  const auto ww = zv::tools::WholeNumber(s.substr(0, x), w);
  const auto hh = zv::tools::WholeNumber(s.substr(x + 1), h);
  const auto number = [](const std::optional<std::string>& why) {
    return !why || *why == zv::tools::kOutOfRange;
  };
  if (!number(ww) || !number(hh)) return "not a size WxH";
  if (ww || hh || w < 1 || h < 1 || w > 20000 || h > 20000)
    return "out of range (each from 1 to 20000)";
  return std::nullopt;
}

// An opacity from 0 to 1 into o; why it is none otherwise.
std::optional<std::string> ParseOpacity(std::string_view s, double& o) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), o);
  if (r.ec == std::errc::invalid_argument || r.ptr != s.data() + s.size() || std::isnan(o))
    return "not an opacity from 0 to 1";
  if (r.ec == std::errc::result_out_of_range || o < 0 || o > 1) return "out of range (from 0 to 1)";
  return std::nullopt;
}

// A colour of the window's colour lists, by name in any letter case.
bool ParseColor(std::string_view s, std::optional<uint32_t>& c) {
  const int i = zv::NamedColorIndex(zv::FromUtf8(s));
  if (i < 0) return false;
  const zv::TNamedColor& named = zv::NamedColors()[i];
  c = zv::OneColour(named.name, named.color);
  return true;
}

// The value v of option a into o; what is wrong with it otherwise.
std::optional<std::string> ParseOption(std::string_view a, std::string_view v, Options& o) {
  std::optional<std::string> why;
  if (a == "--size") why = ParseSize(v, o.w, o.h);
  for (int n = 0; n < 2; ++n) {
    const std::string digit(1, static_cast<char>('1' + n));
    if (a == "--color" + digit && !ParseColor(v, o.layers[n].color))
      why = "unknown colour (zv-render --help lists the names)";
    if (a == "--opacity" + digit) why = ParseOpacity(v, o.layers[n].opacity);
  }
  if (!why) return std::nullopt;
  return std::string(a) + " " + std::string(v) + ": " + *why;
}

// The options and files of the command line; what is wrong otherwise.
std::optional<std::string> ParseArgs(const zv::tools::TCommandLine& line, Options& o) {
  for (const auto& [name, value] : line.options)
    if (auto wrong = ParseOption(name, value, o)) return wrong;
  if (auto wrong = zv::tools::OperandCount(line, 2, 3, "needs a drawing and OUT.png")) return wrong;
  const std::vector<std::string>& files = line.operands;
  o.out = files.back();
  o.count = static_cast<int>(files.size()) - 1;
  for (int n = 0; n < o.count; ++n) o.layers[n].in = files[n];
  return std::nullopt;
}

// --help: the usage, what the options take, the colour names.
void PrintHelp() {
  std::string names;
  size_t column = 0;
  for (const zv::TNamedColor& c : zv::NamedColors()) {
    const std::string name = zv::ToUtf8(c.name);
    if (column + name.size() + 1 > 76) names += "\n", column = 0;
    names += (column == 0 ? "  " : " ") + name;
    column += name.size() + (column == 0 ? 2 : 1);
  }
  std::printf(
      "%s"
      "Draws drawing A (fitted) and B (in A's view) as the window does and\n"
      "writes the picture to OUT.png. A and B are JWW drawings, JWS parts, JWC\n"
      "drawings or JWK symbols.\n"
      "  --size WxH      picture size in pixels (default 1400x1000)\n"
      "  --colorN NAME   draw drawing N in one colour (Null: its own pens)\n"
      "  --opacityN X    opacity of drawing N, 0 to 1 (default 0.5)\n"
      "Exit status: 0 written; 1 a drawing or OUT.png could not be handled;\n"
      "2 bad usage or an OUT.png that may not be replaced; 3 written, incomplete.\n"
      "Colour names (any letter case):\n%s\n",
      kUsage, names.c_str());
}

// A drawing with its own image folder, as the window holds drawing 1 and 2,
// or a JWS part, JWC drawing or JWK symbol in its place; a JWS part uses the
// folder for its image paths and carries no files.
struct Drawing {
  using Kind = zv::tools::FileFormat;
  zv::TempFolder images{"zv-render"};
  bool unpackedAll = true;  // every carried file was unpacked (or there are none)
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

// A note for n (> 0) carried files of path left out, why in the singular or
// plural, the first of them named, with the reason for it where there is one.
void NoteLeftOut(int32_t n, const std::string& path, const char* whyOne, const char* whyMany,
                 const std::u16string& first, const std::string& reason = {}) {
  if (n <= 0) return;
  Note(std::to_string(n) + " carried file" + (n == 1 ? "" : "s") + " of " + path + " " +
       (n == 1 ? whyOne : whyMany) + " (first: " + zv::ToUtf8(first) +
       (reason.empty() ? "" : ": " + reason) + "); drawn without " + (n == 1 ? "it" : "them"));
}

// Unpacks the carried files of a JWW drawing; false (and noted, with the
// system's reason) when one was refused for its name, could not be written
// or unpacked, or there was no folder to write into (noFolder: why).
bool Unpack(zv::TJwwData& d, const std::string& path, const std::string& noFolder) {
  d.BindImageExplode();
  const zv::TJwwLoadStatus& load = d.LastLoad;
  int32_t missing = load.unwrittenFiles;
  std::u16string first = load.firstUnwritten;
  std::string reason = load.unwrittenReason;
  if (!d.BindImageExp) {  // refused names are counted by the reader
    for (const zv::TBindImageType& e : d.BindImage)
      if (zv::IsSafeBindName(e.Fname) && e.Fsize > 0 && missing++ == 0) first = e.Fname;
    reason = "no temporary folder: " + noFolder;
  }
  NoteLeftOut(load.unsafeNames, path, "was left out: its name was refused",
             "were left out: their names were refused", load.firstUnsafeName);
  NoteLeftOut(missing, path, "could not be written or unpacked", "could not be written or unpacked",
             first, reason);
  return missing == 0 && load.unsafeNames == 0;
}

enum class Loaded { No, Incomplete, Complete };

template <class Doc>
const std::string& MessageOf(const Doc& doc) {
  if constexpr (requires { doc.LastError; })
    return doc.LastError;
  else
    return doc.LastLoad.message;
}

// Reads a document from the input's bytes. No (said) when nothing could be
// read, its header included; Incomplete (noted) when the read stopped early.
template <class Doc>
Loaded Read(Doc& doc, std::span<const uint8_t> bytes, const std::string& path) {
  zv::tools::Doing("reading " + path, 1);
  if (doc.ReadFromMemory(bytes)) return Loaded::Complete;
  if (zv::tools::RanOutOfMemory(doc)) {
    zv::tools::OutOfMemory();
    return Loaded::No;
  }
  if (!zv::tools::HeaderReads<Doc>(bytes)) {
    std::fprintf(stderr, "zv-render: %s cannot be read (%s)\n", path.c_str(), MessageOf(doc).c_str());
    return Loaded::No;
  }
  Note(path + " is damaged (" + MessageOf(doc) + "); drawn as far as it reads");
  return Loaded::Incomplete;
}

Loaded ReadDrawing(Drawing& d, std::span<const uint8_t> bytes, const std::string& path) {
  using K = Drawing::Kind;
  switch (d.kind) {
    case K::Jwc: return Read(d.jwc, bytes, path);
    case K::Jwk: return Read(d.jwk, bytes, path);
    case K::Jws: return Read(d.jws, bytes, path);
    default: return Read(d.jww, bytes, path);
  }
}

// A JWC drawing or JWK symbol: the default pens and line types, its layers
// into the attribute table, the extent replaced.
template <class Doc>
void SetUpJwcFamily(Doc& doc, const zv::TPenSwitches& sw) {
  using namespace zv;
  JwcFileColorSet(*GAtt, sw);
  JwcFileLtypeSet(*GAtt, sw);
  doc.SetGAttLayer();
  doc.GetMinMaxZahyo();
}

// The drawing just read set up as the window sets it up: a JWW drawing's
// carried files unpacked (false, and said, when some are missing) and its
// pens, line types and layers into the attribute table; a JWS part, JWC
// drawing or JWK symbol resets pens and line types to the defaults. The
// extent replaced.
bool SetUp(Drawing& d, const std::string& path, zv::TPenSwitches& sw) {
  using namespace zv;
  using K = Drawing::Kind;
  if (d.kind == K::Jwc) SetUpJwcFamily(d.jwc, sw);
  if (d.kind == K::Jwk) SetUpJwcFamily(d.jwk, sw);
  if (d.kind == K::Jws) {
    JwsFileColorSet(*GAtt, sw);
    JwsFileLtypeSet(*GAtt, sw);
    d.jws.SetGAttLayer();
    d.jws.GetMinMaxZahyo();
  }
  if (d.kind != K::Jww) return true;
  d.unpackedAll = Unpack(d.jww, path, d.images.failure());
  JwwFileColorSet(*GAtt, d.jww, sw);
  JwwFileLtypeSet(*GAtt, d.jww, sw);
  d.jww.SetGAttLayer();
  d.jww.GetMinMaxZahyo();
  return d.unpackedAll;
}

// Loads a drawing as the window does. No (said) when the file cannot be
// read, is no drawing, or nothing of it could be read.
Loaded Load(const std::string& path, Drawing& d, zv::TPenSwitches& sw) {
  using namespace zv;
  const std::u16string in = FromNativeName(path);
  Loaded loaded = Loaded::No;
  {
    const tools::TInput input = tools::ReadInput(in);
    d.kind = input.format;
    if (!input.unread.empty())
      std::fprintf(stderr, "zv-render: cannot read %s: %s\n", path.c_str(), input.unread.c_str());
    else if (d.kind == Drawing::Kind::Unknown)
      std::fprintf(stderr, "zv-render: %s is %s\n", path.c_str(), tools::kNoDrawing);
    if (!input.unread.empty() || d.kind == Drawing::Kind::Unknown) return Loaded::No;
    CurFileName = in;
    CurFileDate = FileModTime(in).value_or(NowSeconds());
    loaded = ReadDrawing(d, input.bytes, path);
  }
  if (loaded == Loaded::No) return loaded;
  return SetUp(d, path, sw) ? loaded : Loaded::Incomplete;
}

// The picture as PNG into out; false (said, out as it was) when it could
// not be written.
bool WritePicture(const QImage& picture, const std::string& out) {
  QByteArray png;
  QBuffer buffer(&png);
  const bool encoded = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
  if (encoded && zv::WriteFileBytes(zv::FromNativeName(out), {reinterpret_cast<const uint8_t*>(
                                                                  png.constData()),
                                                              size_t(png.size())}))
    return true;
  std::fprintf(stderr, "zv-render: cannot write %s: %s\n", out.c_str(),
               encoded ? zv::WriteFailure().c_str() : "the picture could not be encoded");
  return false;
}

// What drawing the picture holds at its peak beyond what is held once the
// drawings are read: the two layer images and the picture composed of them
// (then the picture and its PNG, no more). The display lists and decoded
// images ask for their room as they grow. As many threads draw as have
// room beside that; nullopt (said) when the images do not fit.
std::optional<unsigned> ThreadsThatFit(int w, int h) {
  const std::optional<unsigned> threads =
      zv::ThreadsThatFit(zv::LayerPoolThreads(), 3 * uint64_t(w) * uint64_t(h) * 4);
  if (!threads)
    std::fprintf(stderr, "zv-render: the picture (%dx%d) is too big to hold in memory\n", w, h);
  return threads;
}

// The images a drawing showed that were not drawn for want of room, or
// whose file could not be found or opened, each once; see NoteImageTroubles.
struct ImageTroubles {
  std::set<std::u16string> noRoom;
  std::set<std::pair<std::u16string, std::string>> gone;  // path, why
};
ImageTroubles imageTroubles;

// What a drawing carries under a file name of its image folder, ASCII
// letter case aside as image paths are found: an entry with bytes (written
// there, or noted as not written), only entries without bytes (an empty
// image, which the reader never writes), or none.
enum class Carried { Bytes, Empty, None };

Carried CarriedAs(const Drawing& d, std::u16string_view name) {
  Carried carried = Carried::None;
  if (d.kind != Drawing::Kind::Jww) return carried;  // only a JWW drawing carries files
  for (const zv::TBindImageType& e : d.jww.BindImage)
    if (zv::IsSafeBindName(e.Fname) && zv::SameTextAscii(zv::PlainName(e.Fname), name)) {
      if (e.Fsize > 0) return Carried::Bytes;
      carried = Carried::Empty;
    }
  return carried;
}

// Notes what the picture lacks of its images: one that had no room, and an
// image of the image folder (a "%temp%" path) that was not there or could
// not be opened when it was drawn, unless the drawing's carried files were
// already noted as not all unpacked: a carried file (removed from the
// image folder meanwhile, say), or a file the drawing names but does not
// carry. An image that could not be decoded (a damaged file) is left out
// as the window leaves it out; so is a carried file without bytes, which
// the reader never writes, and an image file that is not there outside the
// image folders (a path of another machine). Whether anything was noted.
bool NoteImageTroubles(const Options& o, const Drawing (&drawings)[2]) {
  bool any = false;
  for (const std::u16string& path : imageTroubles.noRoom) {
    Note("image " + zv::ToUtf8(path) + " could not be drawn: too big to hold in memory");
    any = true;
  }
  for (const auto& [path, why] : imageTroubles.gone)
    for (int n = 0; n < o.count; ++n) {
      const std::u16string folder = drawings[n].images.folder();
      if (folder.empty() || !path.starts_with(folder) || !drawings[n].unpackedAll) continue;
      const std::u16string name = path.substr(folder.size());
      const std::string named = zv::ToUtf8(name), in = o.layers[n].in;
      switch (CarriedAs(drawings[n], name)) {
        case Carried::Empty: continue;
        case Carried::Bytes:
          Note("carried file " + named + " of " + in + " could not be opened (" + why +
               "); drawn without it");
          break;
        case Carried::None:
          Note(in + " names image %temp%" + named + " but does not carry it; drawn without it");
      }
      any = true;
    }
  return any;
}

// Draws, composes and writes the picture. Memory that runs out ends the
// tool at once, wherever it is found (see DrawingFailed).
int DrawAndWrite(const Options& o, Drawing (&drawings)[2]) {
  using namespace zv;
  tools::Doing("drawing", 1);
  SetImageTroubleObserver([](ImageTrouble trouble, std::u16string_view path, const std::string& why) {
    if (trouble == ImageTrouble::NoRoom)
      imageTroubles.noRoom.emplace(path);
    else
      imageTroubles.gone.emplace(std::u16string(path), why);
  });
  try {
    std::unique_ptr<TLayerImage> images[2];
    for (int n = 0; n < 2; ++n) {
      images[n] = std::make_unique<TLayerImage>(ViewW, ViewH, true);
      drawings[n].Draw(*images[n], o.layers[n].color);
    }
    FinishLayers(*images[0], *images[1]);
    QImage picture = ComposeLayers(images[0]->Image(), o.layers[0].opacity, images[1]->Image(),
                                   o.layers[1].opacity);
    for (auto& image : images) image.reset();
    tools::Doing("writing " + o.out, 1);
    NeedRoom(uint64_t(picture.width()) * uint64_t(picture.height()) * 4);  // the PNG at most
    return WritePicture(picture, o.out) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    tools::EndOutOfMemory();
  } catch (...) {
    DrawingFailed(std::current_exception());
    throw;
  }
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
  const std::optional<unsigned> threads = ThreadsThatFit(int(ViewW), int(ViewH));
  if (!threads) return 1;
  SetLayerPoolThreads(*threads);
  if (const int written = DrawAndWrite(o, drawings); written != 0) return written;
  complete = !NoteImageTroubles(o, drawings) && complete;
  const int status = complete ? 0 : kIncomplete;
  tools::Settle(status);
  for (const std::string& line : notes) std::fprintf(stderr, "%s\n", line.c_str());
  return status;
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
    std::fprintf(stderr, "zv-render: cannot write %s: %s; nothing written\n", o.out.c_str(),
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

int RenderTool(int argc, char** argv) {
  constexpr std::string_view kValued[] = {"--size", "--color1", "--color2", "--opacity1",
                                          "--opacity2"};
  zv::tools::TCommandLine line;
  std::optional<std::string> wrong = zv::tools::ParseCommandLine(argc, argv, kValued, line);
  if (!wrong && line.help) {
    PrintHelp();
    return 0;
  }
  Options o;
  if (!wrong) wrong = ParseArgs(line, o);
  if (wrong) {
    std::fprintf(stderr, "zv-render: %s\n%s", wrong->c_str(), kUsage);
    return 2;
  }
  if (const std::optional<int> refused = OutRefused(o)) return *refused;
  zv::tools::TQtRun qt;
  if (!zv::tools::StartQt(qt)) return 1;
  zv::SetDecimalSeparator(QLocale().decimalPoint().toStdU16String());
  zv::InstallQtImageDecoder();
  const int status = Render(o);
  if (!qt.whole) zv::tools::ExitNow(status);
  return status;
}

}  // namespace

int main(int argc, char** argv) { return zv::tools::RunTool("zv-render", argc, argv, RenderTool); }
