#include "platform/qt/QtImageDecoder.h"

#include "platform/Files.h"
#include "platform/MemoryRoom.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <memory>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace zv {
namespace {

// An image file opened by its exact name (Qt's file names would replace
// bytes that are no UTF-8), with its extension as the format tried first.
class ImageFile {
 public:
  explicit ImageFile(std::u16string_view path) {
    const int fd = ::open(ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && !file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) ::close(fd);
    reader_.setDevice(&file_);
    const std::u16string ext = ExtractFileExt(path);
    reader_.setFormat(QString::fromStdU16String(ext).mid(1).toLower().toLatin1());
    reader_.setAutoTransform(false);
  }
  QImageReader& reader() { return reader_; }

 private:
  QFile file_;
  QImageReader reader_;
};

}  // namespace

QtImageDecoder::QtImageDecoder() {
  // Scanned sheets exceed Qt's default limit of 256 MiB.
  QImageReader::setAllocationLimit(2047);
}

std::optional<BitmapSize> QtImageDecoder::ReadSize(std::u16string_view path) {
  ImageFile file(path);
  QImageReader& reader = file.reader();
  if (!reader.canRead()) return std::nullopt;
  QSize size = reader.size();
  if (!size.isValid()) {  // a format that tells its size only by decoding
    const Bitmap bmp = Decode(path);
    if (bmp.Empty()) return std::nullopt;
    size = QSize(bmp.width, bmp.height);
  }
  return BitmapSize{size.width(), size.height()};
}

// An image too big for the memory left is no image that cannot be read:
// room for its pixels and their converted copy is asked before it is
// decoded, and running out of memory throws std::bad_alloc, so that the
// drawing fails where that can be said rather than inside Qt.
Bitmap QtImageDecoder::Decode(std::u16string_view path) {
  ImageFile file(path);
  QImageReader& reader = file.reader();
  if (const QSize size = reader.size(); size.isValid())
    NeedRoom(uint64_t(size.width()) * uint64_t(size.height()) * 4 * 2);
  auto img = std::make_shared<QImage>(reader.read());
  if (img->isNull()) return {};
  if (img->format() != QImage::Format_ARGB32_Premultiplied)
    *img = img->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (img->isNull()) throw std::bad_alloc();  // a decoded image that could not be converted
  Bitmap bmp;
  bmp.width = img->width();
  bmp.height = img->height();
  bmp.pixels = {reinterpret_cast<const uint32_t*>(img->constBits()),
                size_t(bmp.width) * size_t(bmp.height)};
  bmp.owner = std::move(img);
  return bmp;
}

ImageCache& InstallQtImageDecoder() {
  static QtImageDecoder decoder;
  static ImageCache cache(decoder);
  SetImageDecoder(&cache);
  return cache;
}

}  // namespace zv
