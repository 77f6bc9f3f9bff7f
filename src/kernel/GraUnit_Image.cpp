// Images: the image text, and image files drawn whole with a fit mode or
// cropped and turned, through the process-wide image decoder. Images are
// culled by the box they are drawn in; errors draw nothing. An image whose
// file is not there, or whose pixels find no room, is noted (ImageTrouble)
// and left out, and the drawing goes on; memory running out while the
// drawing is recorded still ends it.
#include "kernel/ClipUnit.h"
#include "kernel/Func_.h"
#include "kernel/GraUnit.h"
#include "platform/Files.h"
#include "platform/Images.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <numbers>
#include <optional>

namespace zv {
namespace {

constexpr uint32_t kPlaceholderColor = 0xFF0000FF;

// The file an image path names: an image extension, then the path itself
// (a relative one next to the program), else in the folder of the drawing
// loaded last; a path written on Windows is found by ResolvePathCI. An
// image file found nowhere is noted as gone.
std::optional<std::u16string> FindImageFile(std::u16string_view fn) {
  static constexpr std::u16string_view exts[] = {u".BMP", u".PNG",  u".TIF", u".TIFF",
                                                 u".JPG", u".JPEG", u".GIF"};
  const std::u16string ext = StrUpper(ExtractFileExt(fn));
  if (fn.empty() || std::find(std::begin(exts), std::end(exts), ext) == std::end(exts))
    return std::nullopt;
  const bool absolute = fn.front() == u'/' || fn.front() == u'\\';
  for (std::u16string p : {absolute ? std::u16string(fn) : AppFolder + std::u16string(fn),
                           ExtractFilePath(CurFileName) + std::u16string(fn)}) {
    p = ResolvePathCI(p);
    if (FileExists(p)) return p;
  }
  NoteImageTrouble(ImageTrouble::Gone, fn, "no such file");
  return std::nullopt;
}

// Runs a call of the decoder for file; false when it found no room for the
// image, which is then noted and not drawn.
template <class Call>
bool WithRoom(const std::u16string& file, Call&& call) {
  try {
    call();
    return true;
  } catch (const std::bad_alloc&) {
    NoteImageTrouble(ImageTrouble::NoRoom, file, "too big to hold in memory");
    return false;
  }
}

// A box of w × h drawing units is drawn when both sides are 2 to 1e6 pixels.
bool DrawableSize(double w, double h) {
  const double pw = std::fabs(w) * ViewScale, ph = std::fabs(h) * ViewScale;
  return pw >= 2.0 && pw <= 1e6 && ph >= 2.0 && ph <= 1e6;
}

bool Offscreen(std::initializer_list<TGraph_Point> corners) {
  int32_t code = 15;
  for (const TGraph_Point& p : corners)
    code &= ClipSub(p.x, p.y, ViewMinX, ViewMinY, ViewMaxX, ViewMaxY);
  return code != 0;
}

}  // namespace

int32_t TGraph::GLImage(double x1, double y1, double x2, double y2, int32_t Fm,
                        std::u16string_view fn) {
  if (!AllFinite(x1, y1, x2, y2)) return GLNothing;
  const std::optional<std::u16string> file = FindImageFile(fn);
  if (!file) return GLNothing;
  ImageDecoder* decoder = GetImageDecoder();
  try {
    // The aspect from the header decides the box the image is drawn in.
    double ratio = 1.0;
    if (Fm >= 1 && Fm <= 3) {
      std::optional<BitmapSize> size;
      if (decoder && !WithRoom(*file, [&] { size = decoder->ReadSize(*file); })) return GLDrawn;
      if (!size) return GLDrawn;  // rejected by the decoder
      if (size->width <= 0 || size->height <= 0) return GLNothing;
      ratio = double(size->width) / size->height;
    }
    double dx = x2 - x1, dy = y2 - y1, L, R, B, T;
    if (dx > 0) {
      L = x1, R = x2;
      if (Fm == 2) R = x1 + std::fabs(dy) * ratio;
    } else {
      L = x2, R = x1, dx = -dx;
      if (Fm == 2) L = x1 - std::fabs(dy) * ratio;
    }
    if (dy > 0) {
      B = y1, T = y2;
      if (Fm == 1) T = y1 + std::fabs(dx) / ratio;
    } else {
      B = y2, T = y1, dy = -dy;
      if (Fm == 1) B = y1 - std::fabs(dx) / ratio;
    }
    if (Fm == 3) {
      double k = dy * ratio;
      if (k > dx) {
        k = dx / ratio;
        B = B + (dy - k) / 2.0;
        T = B + k;
      } else {
        L = L + (dx - k) / 2.0;
        R = L + k;
      }
    }
    if (!DrawableSize(R - L, T - B)) return GLDot;
    if (Offscreen({{L, B}, {L, T}, {R, T}, {R, B}})) return GLOutside;
    Bitmap bmp;
    if (decoder && !WithRoom(*file, [&] { bmp = decoder->Decode(*file); })) return GLDrawn;
    if (bmp.Empty()) return GLDrawn;  // rejected by the decoder
    double pL, pB, pR, pT;
    GLTransPt(L, B, pL, pB);
    GLTransPt(R, T, pR, pT);
    if (std::fabs(pR - pL) > 4.0 && std::fabs(pT - pB) > 4.0) {
      C->DrawBitmap(bmp, PixelRect(0, 0, bmp.width, bmp.height), PixelRect(pL, pT, pR, pB), 1.0f,
                    true);
    } else {
      SetStrokeColor(kPlaceholderColor);
      GBox(pL, pB, pR, pT);
    }
  } catch (const std::bad_alloc&) {
    throw;  // memory running out while recording ends the drawing, where it can be said
  } catch (const std::exception&) {
  }
  return GLDrawn;
}

int32_t TGraph::GLImage2(double x1, double y1, double x2, double y2, double drx, double dry,
                         double drr, double dan, std::u16string_view fn) {
  if (!AllFinite(x1, y1, x2, y2, dan)) return GLNothing;
  const std::optional<std::u16string> file = FindImageFile(fn);
  if (!file) return GLNothing;
  const double W = std::fabs(x2 - x1), H = std::fabs(y2 - y1);
  if (!DrawableSize(W, H)) return GLDot;
  const double L = std::min(x1, x2), R = std::max(x1, x2);
  const double B = std::min(y1, y2), T = std::max(y1, y2);
  const double ratio2 = H / W;
  TGraph_Point rot[3];
  const TGraph_Point corners[3] = {{R, B}, {R, T}, {L, T}};
  for (int i = 0; i < 3; ++i) dRev(rot[i].x, rot[i].y, corners[i].x, corners[i].y, L, B, dan);
  if (Offscreen({{L, B}, rot[0], rot[1], rot[2]})) return GLOutside;
  if (!(drr > 1e-14) || !std::isfinite(drr)) drr = 1.0;
  if (!(drx > 1e-14) || !std::isfinite(drx)) drx = 0.0;
  if (!(dry > 1e-14) || !std::isfinite(dry)) dry = 0.0;
  const Matrix saved = C->GetMatrix();
  bool turned = false;
  try {
    ImageDecoder* decoder = GetImageDecoder();
    Bitmap bmp;
    if (decoder && !WithRoom(*file, [&] { bmp = decoder->Decode(*file); })) return GLDrawn;
    if (bmp.Empty()) return GLDrawn;  // rejected by the decoder
    const double bw = bmp.width, bh = bmp.height;
    double pL, pB, pR, pT;
    GLTransPt(L, B, pL, pB);
    GLTransPt(R, T, pR, pT);
    const double sx0 = bw * drx;
    const double sy0 = bh - bw * ratio2 * drr - bh * dry;
    const RectF src =
        PixelRect(sx0, sy0, sx0 + std::fabs(bw * drr), sy0 + std::fabs(bw * ratio2 * drr));
    if (std::fabs(pR - pL) > 4.0 && std::fabs(pT - pB) > 4.0) {
      const bool straight =
          std::fabs(dan) <= 1e-12 || std::fabs(std::fabs(dan) - 360.0) <= 1e-12;
      if (!straight) {
        // Turn about the box's bottom-left corner, counter-clockwise on screen.
        C->MultiplyMatrix(Matrix::Translation(-pL, -pB) *
                          Matrix::Rotation(-dan * std::numbers::pi / 180.0) *
                          Matrix::Translation(pL, pB));
        turned = true;
      }
      C->DrawBitmap(bmp, src, PixelRect(pL, pT, pR, pB), 1.0f, true);
    } else {
      SetStrokeColor(kPlaceholderColor);
      GLBoxA(L, B, R, T, dan * std::numbers::pi / 180.0);
    }
  } catch (const std::bad_alloc&) {
    if (turned) C->SetMatrix(saved);
    throw;  // memory running out ends the drawing, where it can be said
  } catch (const std::exception&) {
  }
  if (turned) C->SetMatrix(saved);
  return GLDrawn;
}

}  // namespace zv
