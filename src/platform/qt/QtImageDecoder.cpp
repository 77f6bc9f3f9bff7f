#include "platform/qt/QtImageDecoder.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <memory>
#include <new>

namespace zv {
namespace {

QString QPath(std::u16string_view path) {
  return QString::fromUtf16(path.data(), qsizetype(path.size()));
}

}  // namespace

QtImageDecoder::QtImageDecoder() {
  // Scanned sheets exceed Qt's default limit of 256 MiB.
  QImageReader::setAllocationLimit(2047);
}

std::optional<BitmapSize> QtImageDecoder::ReadSize(std::u16string_view path) {
  QImageReader reader(QPath(path));
  reader.setAutoTransform(false);
  if (!reader.canRead()) return std::nullopt;
  QSize size = reader.size();
  if (!size.isValid()) {  // a format that tells its size only by decoding
    const Bitmap bmp = Decode(path);
    if (bmp.Empty()) return std::nullopt;
    size = QSize(bmp.width, bmp.height);
  }
  return BitmapSize{size.width(), size.height()};
}

Bitmap QtImageDecoder::Decode(std::u16string_view path) {
  try {
    QImageReader reader(QPath(path));
    reader.setAutoTransform(false);
    auto img = std::make_shared<QImage>(reader.read());
    if (img->isNull()) return {};
    if (img->format() != QImage::Format_ARGB32_Premultiplied)
      *img = img->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (img->isNull()) return {};
    Bitmap bmp;
    bmp.width = img->width();
    bmp.height = img->height();
    bmp.pixels = {reinterpret_cast<const uint32_t*>(img->constBits()),
                  size_t(bmp.width) * size_t(bmp.height)};
    bmp.owner = std::move(img);
    return bmp;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

ImageCache& InstallQtImageDecoder() {
  static QtImageDecoder decoder;
  static ImageCache cache(decoder);
  SetImageDecoder(&cache);
  return cache;
}

}  // namespace zv
