// Text entities as a drawing can hold them: any Shift-JIS or UTF-16 text with
// control codes, suffixes and variables, any sizes, angles and fonts. Drawn
// on the trace canvas they must not crash, hang, or hand the canvas a number
// that is not finite.
#include "kernel/GraUnit.h"
#include "kernel/UnitGraAtt.h"
#include "kernel/UnitVal.h"
#include "platform/TraceCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace {

using namespace zv;

double Size(uint8_t b) { return (static_cast<int>(b) - 128) / 8.0; }

void Check(const TraceCanvas& canvas) {
  for (const TraceCall& c : canvas.Calls()) {
    if (!IsFinite(c.state.matrix) || !IsFinite(c.rect)) std::abort();
    for (PointF p : c.points)
      if (!IsFinite(p)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TgraAttribute att;
  GAtt = &att;
  if (size < 8 || size > 4096) return 0;
  ViewScale = 0.25 + data[5] / 8.0;
  ViewW = 200;
  ViewH = 150;
  ViewMinX = -20;
  ViewMinY = -20;
  ViewMaxX = ViewMinX + ViewW / ViewScale;
  ViewMaxY = ViewMinY + ViewH / ViewScale;
  CurFileName = u"/tmp/a/b/plan.jww";
  CurGroupScale = Size(data[6]);
  RefList = {{u"%%a", u"x^!y"}};
  RefListN = 1;

  std::u16string text;
  const std::span<const uint8_t> rest(data + 8, size - 8);
  if (data[7] & 1) {
    text.resize(rest.size() / 2);
    std::memcpy(text.data(), rest.data(), text.size() * 2);
  } else {
    text = ByteStr(rest);
  }
  static const std::u16string fonts[] = {u"", u"ＭＳ ゴシック", u"@ＭＳ 明朝", u"@@@@@x"};
  const double a = data[3] * 0.05;
  TraceCanvas canvas;
  TGraph g(&canvas);
  g.GLPenSet(0, 1 + data[4] % 9, 1, 0);
  g.GLAText3(10, 10, 10 + std::cos(a), 10 + std::sin(a), Size(data[0]), Size(data[1]),
             Size(data[2]), data[4] & 0xF, fonts[(data[7] >> 1) & 3], text);
  Check(canvas);
  RefList.clear();
  RefListN = 0;
  GAtt = nullptr;
  return 0;
}
