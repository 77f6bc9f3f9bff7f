// Fonts of the QPainter backend. Drawings name Windows fonts ("ＭＳ ゴシック",
// "ＭＳ 明朝", their "@" vertical forms, ASCII spellings); they resolve to the
// installed IPA fonts, and any family that is not installed to IPAGothic, so
// Japanese text never falls back to a font without the glyphs. Text is drawn
// as glyph outlines taken at a reference size and scaled, so fractional pixel
// sizes stay fractional; the outlines are cached (switchable, same pixels).
// Text may be drawn on several threads at once (each with its own painter).
#pragma once

#include "platform/Canvas.h"

#include <QString>

#include <string_view>

class QPainter;
class QRectF;

namespace zv {

// The installed family that a drawing's font name stands for.
QString ResolveFontFamily(std::u16string_view family);

// Fills text as one line in color, centred in r both ways and not clipped,
// in the family, size (pixels) and style bits of f, under the painter's
// current transform. The painter's pen and brush are left alone.
void FillGlyphText(QPainter& painter, const QRectF& r, const Font& f, Argb color,
                   const QString& text);

// The outline cache (on by default). Off builds every outline anew; the
// pixels are the same either way.
void SetGlyphCache(bool on);

}  // namespace zv
