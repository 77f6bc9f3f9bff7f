// Image decoding behind a Qt-free interface. The program sets one process-wide
// decoder at start-up (the Qt backend, wrapped in an ImageCache); the kernel
// asks GetImageDecoder() for it. Without one, every image is rejected.
// An image that cannot be had is not drawn and the drawing goes on; what
// kept it away is noted for a tool to report (ImageTrouble).
#pragma once

#include "platform/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

struct BitmapSize {
  int32_t width = 0;
  int32_t height = 0;
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // The size from the file header alone; nullopt when the file is not a
  // readable image.
  virtual std::optional<BitmapSize> ReadSize(std::u16string_view path) = 0;
  // The whole image (the first frame); an empty Bitmap when rejected
  // (damaged, cut, refused by the decoder's own limits). Throws
  // std::bad_alloc when there is no room for its pixels.
  virtual Bitmap Decode(std::u16string_view path) = 0;
};

// Why an image of a drawing is not drawn, beside being no readable image.
enum class ImageTrouble {
  Gone,    // the file could not be found or opened
  NoRoom,  // no room for its pixels
};
// Told of each image not drawn for a trouble: the image's path and why (the
// system's reason where there is one).
using ImageTroubleObserver =
    std::function<void(ImageTrouble, std::u16string_view path, const std::string& why)>;
// The process-wide observer; none by default. It is called on the thread
// that draws (records) the drawing.
void SetImageTroubleObserver(ImageTroubleObserver observer);
// Tells the observer, if any.
void NoteImageTrouble(ImageTrouble trouble, std::u16string_view path, const std::string& why);

// The process-wide decoder (not owned); null until set.
ImageDecoder* GetImageDecoder();
void SetImageDecoder(ImageDecoder* decoder);

// Keeps decoded images and header sizes of another decoder, keyed by path
// and the file's identity on disk (device, inode, size, modification and
// status-change times to the nanosecond), least recently used first out
// once the pixels exceed the memory cap. The status-change time cannot be
// set by a program, so a file replaced by another of the same size and
// stamped with the same modification time (carried images get the time
// stored with them) is still told apart. When memory runs out while an
// image is decoded, the pixels kept make room and it is decoded once more.
// Switched off it passes every call through.
class ImageCache final : public ImageDecoder {
 public:
  explicit ImageCache(ImageDecoder& inner, size_t capBytes = size_t(512) << 20);
  std::optional<BitmapSize> ReadSize(std::u16string_view path) override;
  Bitmap Decode(std::u16string_view path) override;

  void SetEnabled(bool on);
  void Clear();
  size_t Bytes() const { return bytes_; }

 private:
  struct Key {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::optional<BitmapSize> size;
    Bitmap bitmap;
    bool decoded = false;
    std::list<std::u16string>::iterator lru;
  };
  std::optional<Key> KeyOf(std::u16string_view path) const;
  Entry* Find(std::u16string_view path, const Key& key);
  void Evict();

  ImageDecoder& inner_;
  size_t cap_;
  size_t bytes_ = 0;
  bool enabled_ = true;
  std::list<std::u16string> order_;  // most recent first
  std::unordered_map<std::u16string, Entry> entries_;
};

}  // namespace zv
