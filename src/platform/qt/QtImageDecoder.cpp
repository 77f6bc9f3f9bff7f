#include "platform/qt/QtImageDecoder.h"

#include "platform/Files.h"
#include "platform/MemoryRoom.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace zv {
namespace {

// An image file opened by its exact name (Qt's file names would replace
// bytes that are no UTF-8), with its extension as the format tried first.
// A file that cannot be opened is noted as gone, with the system's reason.
class ImageFile {
 public:
  explicit ImageFile(std::u16string_view path) {
    const int fd = ::open(ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      NoteImageTrouble(ImageTrouble::Gone, path, std::strerror(errno));
    else if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
      ::close(fd);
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

// The bytes of a w x h image of depth bits a pixel as QImage holds it: rows
// padded to 4 bytes. Nullopt where QImage cannot hold such an image (a row
// whose bit count overflows an int).
std::optional<uint64_t> ImageBytes(int32_t w, int32_t h, int depth) {
  if (w <= 0 || h <= 0 || depth <= 0 || w > (INT_MAX - 31) / depth) return std::nullopt;
  return (uint64_t(w) * uint64_t(depth) + 31) / 32 * 4 * uint64_t(h);
}

// The bytes that decoding the image allocates for its pixels as the header
// tells them (0: the header tells no size), or nullopt when the reader
// refuses the image by its allocation limit, as QImageIOHandler does: the
// image at the depth of its format beyond the limit. A format the header
// does not tell is taken as 32 bits a pixel, as the decoders that keep it
// to themselves (GIF) give.
std::optional<uint64_t> DecodedBytes(QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid()) return 0;
  const QImage::Format format = reader.imageFormat();
  const int depth =
      format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  const std::optional<uint64_t> bytes = ImageBytes(size.width(), size.height(), depth);
  const uint64_t limitMb = uint64_t(std::max(QImageReader::allocationLimit(), 0));
  if (!bytes || (limitMb > 0 && *bytes > (limitMb << 20))) return std::nullopt;
  return bytes;
}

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
// room for what will be allocated is asked first, once the reader's own
// checks passed: the decoded pixels at their depth when the header tells
// the size, and a converted copy where the conversion to premultiplied
// ARGB makes one (a format of the same depth is converted in place).
// Running out of room throws std::bad_alloc, so that it can be said rather
// than fail inside Qt. An image the reader refuses, damaged or cut, is
// rejected without asking for room.
Bitmap QtImageDecoder::Decode(std::u16string_view path) {
  ImageFile file(path);
  QImageReader& reader = file.reader();
  const std::optional<uint64_t> bytes = DecodedBytes(reader);
  if (!bytes) return {};
  if (*bytes > 0) NeedRoom(*bytes);
  QImage img = reader.read();
  if (img.isNull()) return {};
  if (img.format() != QImage::Format_ARGB32_Premultiplied) {
    if (img.depth() != 32) NeedRoom(ImageBytes(img.width(), img.height(), 32).value_or(UINT64_MAX));
    img = std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  if (img.isNull()) throw std::bad_alloc();  // a decoded image that could not be converted
  auto owner = std::make_shared<const QImage>(std::move(img));
  Bitmap bmp;
  bmp.width = owner->width();
  bmp.height = owner->height();
  bmp.pixels = {reinterpret_cast<const uint32_t*>(owner->constBits()),
                size_t(bmp.width) * size_t(bmp.height)};
  bmp.owner = std::move(owner);
  return bmp;
}

ImageCache& InstallQtImageDecoder() {
  static QtImageDecoder decoder;
  static ImageCache cache(decoder);
  SetImageDecoder(&cache);
  return cache;
}

}  // namespace zv
