// Image decoding with QImageReader: BMP, PNG, TIFF, JPEG and GIF (first
// frame), no automatic orientation, converted once to premultiplied ARGB.
#pragma once

#include "platform/Images.h"

namespace zv {

class QtImageDecoder final : public ImageDecoder {
 public:
  QtImageDecoder();
  std::optional<BitmapSize> ReadSize(std::u16string_view path) override;
  Bitmap Decode(std::u16string_view path) override;
};

// Makes a cached QtImageDecoder the process-wide decoder (once) and answers
// its cache, so callers can switch caching off.
ImageCache& InstallQtImageDecoder();

}  // namespace zv
