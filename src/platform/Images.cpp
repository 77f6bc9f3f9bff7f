/*
 * Caches the header sizes and decoded pixels of an inner decoder, and holds the process-wide
 * decoder and trouble observer. Each ReadSize or Decode call first takes the file's key; without
 * one, the call goes straight to the inner decoder. Find refreshes a matching entry or drops a
 * stale one, and Decode calls Evict once it has added pixels. Each entry keeps its position in
 * order_, and each position holds its entry's path.
 */
#include "platform/Images.h"

#include "platform/Files.h"

#include <new>
#include <utility>

#include <sys/stat.h>

namespace zv {
namespace {
ImageDecoder* g_decoder = nullptr;
ImageTroubleObserver g_troubleObserver;

size_t BytesOf(const Bitmap& b) { return b.pixels.size() * sizeof(uint32_t); }
}  // namespace

ImageDecoder* GetImageDecoder() { return g_decoder; }

void SetImageDecoder(ImageDecoder* decoder) { g_decoder = decoder; }

void SetImageTroubleObserver(ImageTroubleObserver observer) {
  g_troubleObserver = std::move(observer);
}

void NoteImageTrouble(ImageTrouble trouble, std::u16string_view path, const std::string& why) {
  if (g_troubleObserver) g_troubleObserver(trouble, path, why);
}

ImageCache::ImageCache(ImageDecoder& inner, size_t capBytes) : inner_(inner), cap_(capBytes) {}

void ImageCache::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) Clear();
}

void ImageCache::Clear() {
  entries_.clear();
  order_.clear();
  bytes_ = 0;
}

std::optional<ImageCache::Key> ImageCache::KeyOf(std::u16string_view path) const {
  struct stat st {};
  // A name that ToPath refuses gives the empty path, so stat fails; such a file is never cached,
  // and neither is any file that is not a regular file.
  if (::stat(ToPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
  const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return Key{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), ns(st.st_mtim),
             ns(st.st_ctim)};
}

// The entry of path when it still describes the file; a stale one is dropped.
ImageCache::Entry* ImageCache::Find(std::u16string_view path, const Key& key) {
  auto it = entries_.find(std::u16string(path));
  if (it == entries_.end()) return nullptr;
  // The file changed after it was kept, so its pixel bytes leave the count before the entry goes.
  if (!(it->second.key == key)) {
    bytes_ -= BytesOf(it->second.bitmap);
    order_.erase(it->second.lru);
    entries_.erase(it);
    return nullptr;
  }
  order_.splice(order_.begin(), order_, it->second.lru);
  return &it->second;
}

std::optional<BitmapSize> ImageCache::ReadSize(std::u16string_view path) {
  const std::optional<Key> key = enabled_ ? KeyOf(path) : std::nullopt;
  if (!key) return inner_.ReadSize(path);
  if (Entry* e = Find(path, *key)) return e->size;
  std::optional<BitmapSize> size = inner_.ReadSize(path);
  // A failed header read is kept too, as nullopt; a size-only entry holds no pixels, so bytes_
  // stays the same and nothing is evicted.
  order_.emplace_front(path);
  Entry& e = entries_[std::u16string(path)];
  e.key = *key;
  e.size = size;
  e.lru = order_.begin();
  return size;
}

Bitmap ImageCache::Decode(std::u16string_view path) {
  const std::optional<Key> key = enabled_ ? KeyOf(path) : std::nullopt;
  if (!key) return inner_.Decode(path);
  if (Entry* e = Find(path, *key); e && e->decoded) return e->bitmap;
  Bitmap bmp;
  try {
    bmp = inner_.Decode(path);
  } catch (const std::bad_alloc&) {  // the kept pixels make room, once
    // There are no kept pixels to free, so the failure goes to the caller.
    if (bytes_ == 0) throw;
    Clear();
    bmp = inner_.Decode(path);
  }
  // Looked up again because Clear drops every entry, and because a size-only entry may already
  // exist.
  Entry* e = Find(path, *key);
  if (!e) {
    order_.emplace_front(path);
    e = &entries_[std::u16string(path)];
    e->key = *key;
    e->lru = order_.begin();
  }
  e->bitmap = bmp;
  e->decoded = true;
  // A rejected image is kept as decoded and empty, so it is not decoded again while the file stays
  // the same; its header size remains.
  if (!bmp.Empty()) e->size = BitmapSize{bmp.width, bmp.height};
  // A 4000 by 3000 image adds 12,000,000 pixels, which is 48,000,000 bytes.
  bytes_ += BytesOf(bmp);
  Evict();
  return bmp;
}

// Drops the least recently used pixels until the cap holds; the entry just
// decoded stays even when it alone exceeds the cap.
void ImageCache::Evict() {
  // Size-only entries sit in order_ too, so they can be evicted here without lowering the byte
  // count.
  while (bytes_ > cap_ && order_.size() > 1) {
    auto it = entries_.find(order_.back());
    bytes_ -= BytesOf(it->second.bitmap);
    entries_.erase(it);
    order_.pop_back();
  }
}

}  // namespace zv
