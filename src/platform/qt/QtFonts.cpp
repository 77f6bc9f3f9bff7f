#include "platform/qt/QtFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv {
namespace {

const QString kDefaultFamily = QStringLiteral("IPAGothic");

// Outlines are taken at this pixel size and scaled to the size drawn.
constexpr qreal kRefSize = 256.0;
// Synthetic bold widens every stroke by 1/24 em, as FreeType's emboldening.
constexpr qreal kBoldWidth = kRefSize / 24.0;
// The cache is emptied when its outlines hold more path elements than this.
constexpr qsizetype kCacheBudget = 1'000'000;

std::atomic<bool> cacheOn = true;

// A drawing's font name without "@", blanks, "-" and "_", with full-width
// ASCII made half-width and letters upper-cased: the key of the table below.
std::u16string FontKey(std::u16string_view family) {
  std::u16string key;
  for (char16_t c : family) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    if (c == u'@' || c == u' ' || c == 0x3000 || c == u'-' || c == u'_') continue;
    key += c;
  }
  return key;
}

QString KnownFamily(const std::u16string& key) {
  static const std::unordered_map<std::u16string, QString> table = {
      {u"MSゴシック", QStringLiteral("IPAGothic")},   {u"MSGOTHIC", QStringLiteral("IPAGothic")},
      {u"MSPゴシック", QStringLiteral("IPAPGothic")}, {u"MSPGOTHIC", QStringLiteral("IPAPGothic")},
      {u"MS明朝", QStringLiteral("IPAMincho")},       {u"MSMINCHO", QStringLiteral("IPAMincho")},
      {u"MSP明朝", QStringLiteral("IPAPMincho")},     {u"MSPMINCHO", QStringLiteral("IPAPMincho")},
  };
  const auto it = table.find(key);
  return it == table.end() ? QString() : it->second;
}

// Qt's font database and font engines are set up for each thread on first
// use; this keeps the drawing threads from doing that at the same time.
std::mutex& FontMutex() {
  static std::mutex m;
  return m;
}

QString Resolve(std::u16string_view family) {
  std::lock_guard lock(FontMutex());
  const QString known = KnownFamily(FontKey(family));
  if (!known.isEmpty() && QFontDatabase::hasFamily(known)) return known;
  std::u16string_view name = family;
  while (!name.empty() && name.front() == u'@') name.remove_prefix(1);
  const QString q = QString::fromUtf16(name.data(), qsizetype(name.size()));
  return !q.isEmpty() && QFontDatabase::hasFamily(q) ? q : kDefaultFamily;
}

struct Glyph {
  QPainterPath outline;  // baseline at y = 0, left at x = 0, reference size
  QPainterPath bold;     // the widening of synthetic bold, or empty
  qreal advance = 0.0, ascent = 0.0, descent = 0.0;
};

Glyph BuildGlyph(const QString& family, int32_t style, const QString& text) {
  std::lock_guard lock(FontMutex());
  QFont font;
  font.setFamilies({family, kDefaultFamily});
  font.setPixelSize(int(kRefSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setItalic(style & FontItalic);
  font.setUnderline(style & FontUnderline);
  font.setStrikeOut(style & FontStrikeOut);
  const QFontMetricsF fm(font);
  Glyph g;
  g.advance = fm.horizontalAdvance(text);
  g.ascent = fm.ascent();
  g.descent = fm.descent();
  g.outline.addText(0.0, 0.0, font, text);
  g.outline.setFillRule(Qt::WindingFill);
  if (style & FontBold) {
    QPainterPathStroker stroker;
    stroker.setWidth(kBoldWidth);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    g.bold = stroker.createStroke(g.outline);
    g.bold.setFillRule(Qt::WindingFill);
  }
  return g;
}

// Painting a path keeps what it builds for the painter (the path in the
// painter's form, its bounds) inside the path, where every copy shares it.
// An outline is painted once before it is shared, so that the drawing
// threads only read it.
void PrepareForSharing(const Glyph& g) {
  g.outline.boundingRect();
  g.bold.boundingRect();
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&pixel);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(g.outline, Qt::black);
  if (!g.bold.isEmpty()) painter.fillPath(g.bold, Qt::black);
}

struct GlyphKey {
  QString family;
  int32_t style = 0;
  QString text;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    return qHash(k.text, qHash(k.family, size_t(k.style)));
  }
};

// Font names looked up by view, without building a string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// Shared by the threads that draw: an outline stays alive for whoever got
// it, also when the cache is emptied meanwhile.
class GlyphCache {
 public:
  QString Family(std::u16string_view family) {
    std::lock_guard lock(mutex_);
    auto it = families_.find(family);
    if (it == families_.end()) it = families_.emplace(std::u16string(family), Resolve(family)).first;
    return it->second;
  }

  std::shared_ptr<const Glyph> Get(const QString& family, int32_t style, const QString& text) {
    GlyphKey key{family, style, text};
    {
      std::lock_guard lock(mutex_);
      if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    }
    auto g = std::make_shared<const Glyph>(BuildGlyph(family, style, text));
    PrepareForSharing(*g);
    const qsizetype cost = g->outline.elementCount() + g->bold.elementCount() + 1;
    std::lock_guard lock(mutex_);
    if (cost_ + cost > kCacheBudget) ClearLocked();
    const auto [it, added] = glyphs_.emplace(std::move(key), g);
    if (added) cost_ += cost;
    return it->second;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    ClearLocked();
  }

 private:
  void ClearLocked() {
    glyphs_.clear();
    cost_ = 0;
  }

  std::mutex mutex_;
  std::unordered_map<std::u16string, QString, NameHash, std::equal_to<>> families_;
  std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash> glyphs_;
  qsizetype cost_ = 0;
};

GlyphCache& Cache() {
  static GlyphCache cache;
  return cache;
}

void FillGlyph(QPainter& painter, const QRectF& r, qreal size, const Glyph& g, Argb color) {
  const qreal k = size / kRefSize;
  const qreal x = r.center().x() - g.advance * k / 2;
  const qreal baseline = r.center().y() - (g.ascent + g.descent) * k / 2 + g.ascent * k;
  const QTransform old = painter.worldTransform();
  painter.setWorldTransform(QTransform(k, 0.0, 0.0, k, x, baseline) * old);
  const QBrush brush(QColor::fromRgba(color));
  painter.fillPath(g.outline, brush);
  if (!g.bold.isEmpty()) painter.fillPath(g.bold, brush);
  painter.setWorldTransform(old);
}

}  // namespace

QString ResolveFontFamily(std::u16string_view family) {
  return cacheOn ? Cache().Family(family) : Resolve(family);
}

void FillGlyphText(QPainter& painter, const QRectF& r, const Font& f, Argb color,
                   const QString& text) {
  const int32_t style = f.style & (FontBold | FontItalic | FontUnderline | FontStrikeOut);
  const QString family = ResolveFontFamily(f.family);
  if (cacheOn)
    FillGlyph(painter, r, f.size, *Cache().Get(family, style, text), color);
  else
    FillGlyph(painter, r, f.size, BuildGlyph(family, style, text), color);
}

void SetGlyphCache(bool on) {
  cacheOn = on;
  if (!on) Cache().Clear();
}

}  // namespace zv
